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
    writeFailed,   // no writer, a refused format, a failed write, flush or rename
    stopped        // a stop request ended the operation; nothing was left behind
};

struct WriteOutcome
{
    WriteStatus status = WriteStatus::writeFailed;
    juce::File destination;       // where the output landed (written only)

    bool succeeded() const noexcept { return status == WriteStatus::written; }
};

// A writer for an output file of the given format extension (lower case, ".aif"
// and ".aiff" give AIFF, anything else WAV) on an already open stream. 32 bits is
// float. The stream passes to the writer only when one is created; a refused
// setting returns null and the stream stays with the caller.
std::unique_ptr<juce::AudioFormatWriter> createOutputWriter (std::unique_ptr<juce::OutputStream>& stream,
                                                             const juce::String& formatExtension,
                                                             int sampleRate, int numChannels, int bitsPerSample,
                                                             const juce::StringPairArray& metadata);

} // namespace chanfold
