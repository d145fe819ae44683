#pragma once

#include "model/StopCheck.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace chanfold
{

// Thresholds of the empty and clip checks, as linear gains of -90 and -0.1 dBFS.
double emptyLevelGain() noexcept;
double clipLevelGain() noexcept;

// The largest absolute sample of channel 0, and of channel 1 too when channelsToUse
// and the reader both have two or more. 0 for a reader without channels or frames.
// A stop request or a failed allocation gives 0 as well; callers that honour stops
// check for one before using the value.
double measurePeak (juce::AudioFormatReader& reader, int channelsToUse, const StopCheck& shouldStop = {});

// A file is empty when its peak is at or below -90 dBFS.
bool isEmptyPeak (double peak) noexcept;

// A file is clipped when its peak is above -0.1 dBFS.
bool isClippedPeak (double peak) noexcept;

} // namespace chanfold
