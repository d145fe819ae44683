#pragma once

#include "audiofile/GuardedStream.h"
#include "model/StopCheck.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace chanfold
{

// How a pass over a file ended.
enum class ReadStatus
{
    complete,
    failed,     // a read failed or came back short, or the buffer could not be made
    stopped     // the stop check asked to give up
};

// Reads a reader from frame 0 to its end in fixed blocks of float samples. The
// analyses accumulate per sample in file order, so how the file is cut into reads
// never changes a result; a small fixed block keeps memory flat whatever the
// sample rate or chunk length. The reader is guarded (see GuardedStream), so a read
// that fails is a failure and never silence.
class SampleBlocks
{
public:
    static constexpr int framesPerRead = 32768;

    // numChannels channels are read (the reader's first ones). allocated() is false
    // when the buffer could not be made.
    SampleBlocks (juce::AudioFormatReader& reader, int numChannels);

    bool allocated() const noexcept { return ok; }

    // Calls visit (const float* const* channels, int numFrames) for each block. The
    // stop check is asked before every read.
    template <typename Visitor>
    ReadStatus forEach (Visitor&& visit, const StopCheck& shouldStop)
    {
        if (! ok)
            return ReadStatus::failed;

        const auto length = reader.lengthInSamples;

        for (juce::int64 start = 0; start < length; start += framesPerRead)
        {
            if (stopRequested (shouldStop))
                return ReadStatus::stopped;

            const auto n = (int) juce::jmin ((juce::int64) framesPerRead, length - start);

            if (! reader.read (buffer.getArrayOfWritePointers(), channels, start, n)
                || (guard != nullptr && guard->hasFailed()))
                return ReadStatus::failed;

            visit (buffer.getArrayOfReadPointers(), n);
        }

        return ReadStatus::complete;
    }

private:
    juce::AudioFormatReader& reader;
    GuardedStream* guard = nullptr;
    juce::AudioBuffer<float> buffer;
    int channels = 0;
    bool ok = false;
};

// A count of frames for a length in seconds: rate × seconds rounded half away from
// zero, at least 1 frame.
juce::int64 framesForSeconds (double sampleRate, double seconds) noexcept;

} // namespace chanfold
