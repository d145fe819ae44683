#pragma once

#include "audiofile/SourceMetadata.h"
#include "model/FileNames.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace chanfold
{

// Registers the formats every worker reads with: WAV, then AIFF.
void registerAudioFormats (juce::AudioFormatManager& formats);

// Sample rates outside this range are not taken as audio: a header that declares a
// rate of a few hertz would turn a small file into gigabytes when resampled.
inline constexpr double lowestPlausibleSampleRate = 1000.0;
inline constexpr double highestPlausibleSampleRate = 1536000.0;

// Why a file gave no reader.
struct ReaderProblem
{
    // True when the file could be opened but its content is not audio the readers
    // can take (a damaged or foreign header); false when the file itself could not
    // be used (permission denied, not a regular file, an implausible sample rate).
    bool corrupt = false;

    // "not a RIFF file", "permission denied", "not a regular file (FIFO)",
    // "implausible sample rate of 1 Hz"; empty when a reader was made.
    juce::String reason;
};

// How much audio a file holds against what its header declares. A file that holds
// less (cut short by a failed copy, a full disk or a crash while it was recorded)
// is read as far as it goes.
struct SourceLength
{
    juce::int64 declaredFrames = 0;
    juce::int64 heldFrames = 0;

    bool isShort() const noexcept { return heldFrames < declaredFrames; }
};

// The one way a file is opened for reading. The file is opened without ever
// blocking and only when it is a regular file; the header is checked before a
// reader sees it and what the reader reports is checked after; a file either
// format would mishandle yields no reader. A length beyond what the file holds is
// cut to the frames present. ".wave" files are read as WAV. The reader reads
// through a GuardedStream.
std::unique_ptr<juce::AudioFormatReader> openAudioReader (juce::AudioFormatManager& formats, const juce::File& file);

// The same, telling why no reader was made, and when asked, how long the file is
// against its header and what metadata an output of it can carry.
std::unique_ptr<juce::AudioFormatReader> openAudioReader (juce::AudioFormatManager& formats, const juce::File& file,
                                                          ReaderProblem& problem, SourceLength* length = nullptr,
                                                          SourceMetadata* metadata = nullptr);

// What went wrong underneath a reader from openAudioReader since it was opened: a
// read of its file that failed or came back short. JUCE's readers fill such a read
// with silence and report success, so every read of samples that must be whole is
// followed by this check. Empty while all is well.
juce::String readerFailure (const juce::AudioFormatReader& reader);

} // namespace chanfold
