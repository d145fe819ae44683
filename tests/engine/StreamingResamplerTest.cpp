// The streaming resampler against the whole-buffer one: the same samples, however
// the input is cut into blocks.

#include "TestAudio.h"
#include "analysis/StreamingResampler.h"
#include "WholeFileReference.h"

#include <gtest/gtest.h>

using namespace chanfold;

using namespace testaudio;

namespace
{
    std::vector<float> streamed (const std::vector<float>& input, double from, double to, int blockSize)
    {
        StreamingResampler resampler (from, to, (juce::int64) input.size());
        std::vector<float> out;
        const auto collect = [&] (const float* s, int n) { out.insert (out.end(), s, s + n); };

        for (size_t start = 0; start < input.size(); start += (size_t) blockSize)
            resampler.push (input.data() + start, (int) std::min ((size_t) blockSize, input.size() - start), collect);

        resampler.finish (collect);
        EXPECT_EQ ((juce::int64) out.size(), resampler.outputLength());
        return out;
    }

    std::vector<float> whole (const std::vector<float>& input, double from, double to)
    {
        juce::AudioBuffer<float> buffer (1, (int) input.size());
        if (! input.empty())
            buffer.copyFrom (0, 0, input.data(), (int) input.size());

        const auto out = resampleBuffer (buffer, from, to);
        return { out.getReadPointer (0), out.getReadPointer (0) + out.getNumSamples() };
    }
}

TEST (StreamingResampler, EqualsTheWholeBufferMethodSampleForSample)
{
    struct Rates { double from, to; };
    const Rates rates[] = {
        { 44100, 48000 }, { 48000, 44100 }, { 96000, 48000 }, { 44100, 192000 },
        { 192000, 44100 }, { 88200, 96000 }, { 48000, 48000 }, { 8000, 44100 },
    };

    // Lengths around the interpolator's memory and the whole method's 65536-sample
    // pieces; blocks from one sample to more than the whole input.
    const int lengths[] = { 1, 4, 9, 1000, 65536 + 3, 140001 };
    const int blocks[] = { 1, 5, 4096, 200000 };

    for (const auto& r : rates)
        for (const auto length : lengths)
        {
            const auto input = noise (length, 0.8, (unsigned) length);
            const auto expected = whole (input, r.from, r.to);

            for (const auto block : blocks)
            {
                if (block == 1 && length > 1000)
                    continue;   // one sample at a time is covered by the short inputs

                SCOPED_TRACE (juce::String (r.from) + " -> " + juce::String (r.to) + ", " + juce::String (length)
                              + " samples in blocks of " + juce::String (block));
                const auto got = streamed (input, r.from, r.to, block);
                ASSERT_EQ (got.size(), expected.size());

                for (size_t i = 0; i < got.size(); ++i)
                    ASSERT_EQ (got[i], expected[i]) << "sample " << i;
            }
        }
}

TEST (StreamingResampler, AnEmptyInputGivesNothingAndOutputKeepsUpWithTheInput)
{
    EXPECT_TRUE (streamed ({}, 44100, 48000, 16).empty());

    // Output comes as the input does, so nothing but a few samples waits in memory.
    StreamingResampler resampler (44100, 48000, 1 << 20);
    const auto block = noise (4096, 0.5, 3);
    juce::int64 produced = 0;

    for (int i = 0; i < 256; ++i)
        resampler.push (block.data(), (int) block.size(), [&] (const float*, int n) { produced += n; });

    EXPECT_NEAR ((double) produced, (1 << 20) * 48000.0 / 44100.0, 8.0);
}
