/*
 * Keeps the input queue and the step arithmetic behind the templated push() and finish(). The
 * constructor fixes the output length up front; after that, append() queues samples,
 * outputsAffordable() tells how long a run they allow, and compact() drops the used ones.
 */
#include "analysis/StreamingResampler.h"

#include <cmath>

namespace chanfold
{

StreamingResampler::StreamingResampler (double sourceRate, double targetRate, juce::int64 inputLength)
    : inLength (juce::jmax ((juce::int64) 0, inputLength))
{
    passThrough = sourceRate == targetRate || sourceRate <= 0.0 || targetRate <= 0.0 || inLength < 1;
    outLength = inLength;

    if (passThrough)
        return;

    outLength = juce::jmax ((juce::int64) 1, (juce::int64) std::round (targetRate / sourceRate * (double) inLength));
    speed = sourceRate / targetRate;
    out.resize ((size_t) outputRun);
    interpolator.reset();
}

void StreamingResampler::append (const float* input, int numSamples)
{
    pending.insert (pending.end(), input, input + numSamples);
}

int StreamingResampler::outputsAffordable (int available, int limit, double& after) const noexcept
{
    auto pos = position;
    int needed = 0;
    int outputs = 0;

    while (outputs < limit)
    {
        auto next = pos;
        auto pushes = 0;

        while (next >= 1.0)
        {
            ++pushes;
            next -= 1.0;
        }

        // A step that does not fit is left uncounted, so pos stays at the last affordable output.
        // With position 1, speed 2 and 5 samples, the steps need 1, 2 and 2: 3 outputs.
        if (needed + pushes > available)
            break;

        needed += pushes;
        pos = next + speed;
        ++outputs;
    }

    after = pos;
    return outputs;
}

void StreamingResampler::compact()
{
    if (used > 0)
    {
        pending.erase (pending.begin(), pending.begin() + used);
        used = 0;
    }
}

} // namespace chanfold
