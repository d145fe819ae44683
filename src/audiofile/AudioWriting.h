#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace chanfold
{

enum class WriteStatus
{
    written,
    readFailed,    // the source could not be read (or not whole, or too large for memory),
                   // or the files of a pair cannot be joined
    writeFailed,   // no writer, a refused format, a failed write, flush or rename, no room
    stopped        // a stop request ended the operation; nothing was left behind
};

struct WriteOutcome
{
    WriteStatus status = WriteStatus::writeFailed;
    juce::File destination;       // where the output landed (written only)
    juce::String reason;          // why it failed, for the log ("AIFF cannot be written at 12 bits")
    juce::StringArray metadataLeftOut {};   // what of the source's metadata the output could not carry, and why

    bool succeeded() const noexcept { return status == WriteStatus::written; }
};

// How a 32-bit output stores its samples. Every other depth is integer PCM.
enum class ThirtyTwoBitSamples
{
    floatingPoint,
    integer
};

// A writer for an output file of the given format extension (lower case, ".aif"
// and ".aiff" give AIFF, anything else WAV) on an already open stream. 32 bits is
// float unless integer samples are asked for. WAV and AIFF up to 24 bits come from
// JUCE; JUCE 7 has no 32-bit AIFF writer, so 32-bit AIFF comes from libsndfile:
// float as AIFF-C with 32-bit float samples, integer as plain AIFF with 32-bit
// samples, both under the source's extension and carrying the same marker, comment
// and instrument chunks JUCE's AIFF writer makes of the metadata. The stream passes
// to the writer only when one is created; a refused setting returns null, the
// stream stays with the caller, and whyRefused (when given) says why.
std::unique_ptr<juce::AudioFormatWriter> createOutputWriter (std::unique_ptr<juce::OutputStream>& stream,
                                                             const juce::String& formatExtension,
                                                             int sampleRate, int numChannels, int bitsPerSample,
                                                             const juce::StringPairArray& metadata,
                                                             juce::String* whyRefused = nullptr,
                                                             ThirtyTwoBitSamples thirtyTwoBits
                                                                 = ThirtyTwoBitSamples::floatingPoint);

// "WAV" or "AIFF": the format an output of this extension is written in.
juce::String outputFormatName (const juce::String& formatExtension);

} // namespace chanfold
