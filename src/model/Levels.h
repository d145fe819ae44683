#pragma once

#include <cmath>

namespace chanfold
{

// Levels are doubles in dBFS; -999 marks a level of zero or one that was not measured.
namespace Levels
{
    inline constexpr double notMeasuredDb = -999.0;
    inline constexpr double emptyLevelDb = -90.0;
    inline constexpr double clipLevelDb = -0.1;

    inline double gainToDb (double gain) noexcept
    {
        return gain > 0.0 ? 20.0 * std::log10 (gain) : notMeasuredDb;
    }

    inline double dbToGain (double db) noexcept
    {
        return std::pow (10.0, db / 20.0);
    }

    // Thresholds of the empty and clip checks, as linear gains of -90 and -0.1 dBFS.
    inline double emptyLevelGain() noexcept
    {
        static const double gain = dbToGain (emptyLevelDb);
        return gain;
    }

    inline double clipLevelGain() noexcept
    {
        static const double gain = dbToGain (clipLevelDb);
        return gain;
    }

    // A file is empty when its peak is at or below -90 dBFS, clipped when above -0.1 dBFS.
    inline bool isEmptyPeak (double peak) noexcept { return peak <= emptyLevelGain(); }
    inline bool isClippedPeak (double peak) noexcept { return peak > clipLevelGain(); }
}

} // namespace chanfold
