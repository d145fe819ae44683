#pragma once

#include "model/FileNames.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace chanfold
{

// Registers the formats every worker reads with: WAV, then AIFF.
void registerAudioFormats (juce::AudioFormatManager& formats);

// The one way a file is opened for reading. The header is checked before a reader
// sees it and what the reader reports is checked after; a file either format would
// mishandle yields no reader. A length beyond what the file holds is cut to the
// frames present. ".wave" files are read as WAV. The reader reads through a
// GuardedStream.
std::unique_ptr<juce::AudioFormatReader> openAudioReader (juce::AudioFormatManager& formats, const juce::File& file);

} // namespace chanfold
