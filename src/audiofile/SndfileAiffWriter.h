#pragma once

// The 32-bit AIFF writer behind createOutputWriter: libsndfile writing onto a JUCE
// output stream through its virtual I/O.

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace chanfold
{

// A writer of 32-bit AIFF: float samples (AIFF-C) or integer samples (plain AIFF).
// The chunks JUCE's AIFF writer makes of the metadata (markers, comments, instrument)
// are carried over unchanged. Null when libsndfile refuses, with the reason in
// whyRefused; the stream is handed over only to a writer that was made.
std::unique_ptr<juce::AudioFormatWriter> createSndfileAiffWriter (std::unique_ptr<juce::OutputStream>& stream,
                                                                  int sampleRate, int numChannels, bool floatSamples,
                                                                  const juce::StringPairArray& metadata,
                                                                  juce::String& whyRefused);

} // namespace chanfold
