#pragma once

// The tests' independent reference for what runs write: the conversions computed
// on whole files held in memory (read, form the output channel(s), resample, scale,
// write), the plain way. Runs never take this path; it exists to check the streamed
// path they do take against a whole-file computation, byte for byte. The
// benchmark library writer compares the two on a long file too.

#include "RunWrites.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace chanfold
{

// A whole source held in memory.
struct WholeFile
{
    juce::AudioBuffer<float> buffer;
    int sampleRate = 0;           // rounded
    int bitsPerSample = 0;
    int numChannels = 0;
    juce::StringPairArray metadata;   // the values JUCE's reader took from the metadata
    SourceMetadata chunks;            // the metadata an output carries
};

// Reads every frame of every channel. Fails for no reader, a length outside
// 1 ... 2147483647 frames, a failed read, a stop request, or a file too large to
// hold in memory: the samples and one working copy of the same size must fit in
// three quarters of the physical memory.
bool readWholeFile (juce::AudioFormatManager& formats, const juce::File& source, WholeFile& out,
                    const StopCheck& shouldStop = {});

// 5-point Lagrange resampling with 8 guard copies of the last sample; output
// length targetRate / sourceRate x input length, rounded, at least 1 (an empty
// buffer stays empty). Equal rates, or a rate of 0 or less, give a copy. A stop
// request or a failed allocation gives a buffer without channels.
juce::AudioBuffer<float> resampleBuffer (const juce::AudioBuffer<float>& buffer, double sourceRate, double targetRate,
                                         const StopCheck& shouldStop = {});

// A one-channel copy of a channel (index clamped to the buffer's channels).
juce::AudioBuffer<float> extractChannel (const juce::AudioBuffer<float>& buffer, int channel);

// (channel 0 + channel 1) x 0.5, or a copy of channel 0 for fewer than two channels.
juce::AudioBuffer<float> averageToMono (const juce::AudioBuffer<float>& buffer);

// Largest absolute sample of channel 0, or of channels 0 and 1 when asked.
double bufferPeak (const juce::AudioBuffer<float>& buffer, bool twoChannels);

// Writes all frames of the buffer as one new file (on the next free name when the
// destination is taken), with the metadata chunks given.
WriteOutcome writeBufferFile (const juce::File& destination, const juce::String& formatExtension,
                              const juce::AudioBuffer<float>& buffer, int sampleRate, int bitsPerSample,
                              const OutputMetadata& metadata, const StopCheck& shouldStop = {});

// The whole-file conversion of a source to the given form: read, form the output
// channel(s), resample to targetSampleRate (0 keeps the source's rate), normalise,
// apply the clip factor, write. It holds the file in memory several times over.
WriteOutcome convertWholeFile (juce::AudioFormatManager& formats, const juce::File& source,
                               const juce::File& destination, OutputForm form, int targetSampleRate,
                               const LevelOptions& options, const StopCheck& shouldStop = {});

} // namespace chanfold
