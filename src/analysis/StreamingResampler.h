#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace chanfold
{

// Resamples one channel block by block with JUCE's 5-point Lagrange interpolator and
// gives exactly the samples that resampling the whole channel at once gives: the
// output length is targetRate / sourceRate x the input length, rounded, at least 1
// (an empty input stays empty); the interpolator's state is carried from block to
// block; 8 copies of the last input sample are appended at the end. Equal rates, or
// a rate of 0 or less, pass the input through. Memory does not grow with the input:
// only the few input samples the interpolator has not used yet are kept.
class StreamingResampler
{
public:
    static constexpr int guardSamples = 8;

    StreamingResampler (double sourceRate, double targetRate, juce::int64 inputLength);

    juce::int64 outputLength() const noexcept { return outLength; }

    // Feeds the next input samples. emit (const float* samples, int n) receives each
    // run of output as soon as the input allows it. Feeding more than inputLength
    // samples in all is a mistake the extra samples are ignored for.
    template <typename Emit>
    void push (const float* input, int numSamples, Emit&& emit)
    {
        numSamples = (int) juce::jmin ((juce::int64) numSamples, inLength - fed);

        if (numSamples <= 0)
            return;

        fed += numSamples;
        last = input[numSamples - 1];

        if (passThrough)
        {
            emit (input, numSamples);
            produced += numSamples;
            return;
        }

        if (produced >= outLength)
            return;

        append (input, numSamples);
        produceSafely (emit);
    }

    // Appends the guard samples and produces the rest of the output. Call once, after
    // all the input was pushed.
    template <typename Emit>
    void finish (Emit&& emit)
    {
        if (passThrough || fed < 1)
            return;

        for (int i = 0; i < guardSamples; ++i)
            append (&last, 1);

        produceToTheEnd (emit);
    }

private:
    // Whole-channel resampling produces its output in pieces of this many samples; at
    // the very end, where the input may run out, the pieces are kept.
    static constexpr int wholePiece = 1 << 16;
    static constexpr int outputRun = 8192;

    void append (const float* input, int numSamples);

    // How many more outputs the interpolator can make from `available` input samples
    // without running past them, up to `limit`, found by running a replica of its
    // position counter; `after` receives the counter's value after them.
    int outputsAffordable (int available, int limit, double& after) const noexcept;

    template <typename Emit>
    void produceSafely (Emit& emit)
    {
        for (;;)
        {
            const auto available = (int) pending.size() - used;
            double after = position;
            const auto k = outputsAffordable (available, (int) juce::jmin ((juce::int64) outputRun, outLength - produced),
                                              after);
            if (k <= 0)
                break;

            used += interpolator.process (speed, pending.data() + used, out.data(), k, available, 0);
            position = after;
            produced += k;
            emit ((const float*) out.data(), k);
        }

        compact();
    }

    // The last outputs, made exactly as whole-channel resampling makes them: in its
    // pieces, each told how much input is left; a piece that runs past the input and
    // its guard continues on zeros, and every piece after it is silence.
    template <typename Emit>
    void produceToTheEnd (Emit& emit)
    {
        out.resize ((size_t) wholePiece);

        while (produced < outLength)
        {
            const auto available = (int) pending.size() - used;
            const auto toPieceEnd = wholePiece - (int) (produced % wholePiece);
            const auto n = (int) juce::jmin ((juce::int64) toPieceEnd, outLength - produced);

            if (available <= 0)
            {
                std::fill (out.begin(), out.end(), 0.0f);

                while (produced < outLength)
                {
                    const auto z = (int) juce::jmin ((juce::int64) wholePiece, outLength - produced);
                    emit ((const float*) out.data(), z);
                    produced += z;
                }

                break;
            }

            used += interpolator.process (speed, pending.data() + used, out.data(), n, available, 0);
            produced += n;
            emit ((const float*) out.data(), n);
        }
    }

    void compact();

    juce::LagrangeInterpolator interpolator;
    std::vector<float> pending;     // input not yet used, from index `used` on
    std::vector<float> out;
    int used = 0;
    double speed = 1.0;
    double position = 1.0;          // the interpolator's sub-sample position, replicated
    juce::int64 inLength = 0, outLength = 0, fed = 0, produced = 0;
    float last = 0.0f;
    bool passThrough = true;
};

} // namespace chanfold
