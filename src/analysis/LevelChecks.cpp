#include "analysis/LevelChecks.h"

#include "analysis/SampleBlocks.h"
#include "model/Levels.h"

#include <cmath>

namespace chanfold
{

double emptyLevelGain() noexcept
{
    static const double gain = Levels::dbToGain (Levels::emptyLevelDb);
    return gain;
}

double clipLevelGain() noexcept
{
    static const double gain = Levels::dbToGain (Levels::clipLevelDb);
    return gain;
}

double measurePeak (juce::AudioFormatReader& reader, int channelsToUse, const StopCheck& shouldStop)
{
    if (reader.numChannels < 1 || reader.lengthInSamples < 1)
        return 0.0;

    const bool bothSides = channelsToUse > 1 && reader.numChannels > 1;
    SampleBlocks blocks (reader, bothSides ? 2 : 1);
    float peak = 0.0f;

    const bool complete = blocks.forEach ([&] (const float* const* ch, int n)
    {
        peak = std::max (peak, juce::FloatVectorOperations::findMaximum (ch[0], n) );
        peak = std::max (peak, -juce::FloatVectorOperations::findMinimum (ch[0], n));

        if (bothSides)
        {
            peak = std::max (peak, juce::FloatVectorOperations::findMaximum (ch[1], n));
            peak = std::max (peak, -juce::FloatVectorOperations::findMinimum (ch[1], n));
        }
    }, shouldStop);

    return complete ? (double) peak : 0.0;
}

bool isEmptyPeak (double peak) noexcept
{
    return peak <= emptyLevelGain();
}

bool isClippedPeak (double peak) noexcept
{
    return peak > clipLevelGain();
}

} // namespace chanfold
