#pragma once

#include "model/Levels.h"
#include "model/StopCheck.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace chanfold
{

// Thresholds of the empty and clip checks, as linear gains of -90 and -0.1 dBFS.
using Levels::emptyLevelGain;
using Levels::clipLevelGain;

// The largest absolute sample of each of a file's first two channels, and of their
// average (L + R) x 0.5 when asked, fed blocks of samples. These answer the empty
// and clip checks and the normalisation of every streamed output of the file.
class PeakMeter
{
public:
    explicit PeakMeter (bool withAverage = false) : average (withAverage) {}

    void add (const float* const* channels, int numChannels, int numFrames);

    // Channel 0 or 1; 0 for a channel never fed.
    double channelPeak (int channel) const noexcept { return (double) peaks[channel == 0 ? 0 : 1]; }

    double averagePeak() const noexcept { return (double) averaged; }

private:
    float peaks[2] {};
    float averaged = 0.0f;
    bool average = false;
    juce::HeapBlock<float> scratch;
    int scratchSize = 0;
};

// The largest absolute sample of channel 0, and of channel 1 too when channelsToUse
// and the reader both have two or more. 0 for a reader without channels or frames.
// A stop request, a failed read or a failed allocation gives 0 as well; callers that
// honour stops check for one before using the value.
double measurePeak (juce::AudioFormatReader& reader, int channelsToUse, const StopCheck& shouldStop = {});

// A file is empty when its peak is at or below -90 dBFS, clipped when above -0.1 dBFS.
using Levels::isEmptyPeak;
using Levels::isClippedPeak;

} // namespace chanfold
