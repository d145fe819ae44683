/*
 * Keeps running absolute maxima of two channels and of their average across blocks, and gets a
 * single whole-file peak by running the shared measuring pass with only peaks asked for.
 */
#include "analysis/LevelChecks.h"

#include "analysis/FileMeasurement.h"
#include "model/Levels.h"

#include <algorithm>

namespace chanfold
{

void PeakMeter::add (const float* const* channels, int numChannels, int numFrames)
{
    if (numFrames <= 0)
        return;

    for (int c = 0; c < juce::jmin (2, numChannels); ++c)
    {
        const auto range = juce::FloatVectorOperations::findMinAndMax (channels[c], numFrames);
        peaks[c] = std::max (peaks[c], range.getEnd());
        // The block's lowest sample is negated, so a block from -0.8 to 0.5 raises the peak to
        // 0.8. Peaks start at 0 and never fall.
        peaks[c] = std::max (peaks[c], -range.getStart());
    }

    if (average && numChannels >= 2)
    {
        // The scratch buffer only grows, so a block no longer than the largest so far allocates
        // nothing.
        if (scratchSize < numFrames)
        {
            scratch.allocate ((size_t) numFrames, false);
            scratchSize = numFrames;
        }

        const auto* l = channels[0];
        const auto* r = channels[1];

        for (int i = 0; i < numFrames; ++i)
            scratch[i] = (l[i] + r[i]) * 0.5f;

        const auto range = juce::FloatVectorOperations::findMinAndMax (scratch.get(), numFrames);
        averaged = std::max (averaged, std::max (range.getEnd(), -range.getStart()));
    }
}

double measurePeak (juce::AudioFormatReader& reader, int channelsToUse, const StopCheck& shouldStop)
{
    if (reader.numChannels < 1 || reader.lengthInSamples < 1)
        return 0.0;

    MeasurementRequest request;
    request.peaks = true;
    request.channels = channelsToUse > 1 ? 2 : 1;

    const auto measured = measureFile (reader, request, shouldStop);
    return measured.status == ReadStatus::complete ? measured.peak() : 0.0;
}

} // namespace chanfold
