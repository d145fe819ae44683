#pragma once

#include <juce_core/juce_core.h>

namespace chanfold
{

// One run's choices, copied by value into every worker. Field order, defaults and
// ranges are those of the window's controls. Every member has its row in
// settingsTable (model/SettingsTable.h), which checks these initial values.
struct RunSettings
{
    double chunkSeconds = 3.0;
    double corrThreshold = 0.99;
    double midSideTrigger = -50.0;
    double pannedMonoMaxDiffDb = 0.0;
    int targetSampleRate = 0;      // Hz; 0 keeps each file's rate
    int targetBitDepth = 0;        // 0 keeps each file's depth; 32 means 32-bit float
    bool normaliseOn = false;
    double normaliseTargetDb = -3.0;
    bool detectDupEmpty = true;
    bool detectClipped = true;
    bool skipEmptyAndDup = true;   // already ANDed with detectDupEmpty in a snapshot
    bool includeSubfolders = true;
    bool appendMono = false;
    bool prefixSequential = false;
    bool keepSameFolder = false;
    bool joinLRMonoPairs = false;
    bool stripSilentStereoSide = false;
};

// The value range, step and reset value of one numeric control.
struct SettingRange
{
    double minimum;
    double maximum;
    double step;
    double defaultValue;

    double clamp (double v) const noexcept { return juce::jlimit (minimum, maximum, v); }
    bool contains (double v) const noexcept { return v >= minimum && v <= maximum; }
};

namespace SettingRanges
{
    inline constexpr SettingRange chunkSeconds        { 0.01, 10.0, 0.01, 3.0 };
    inline constexpr SettingRange corrThreshold       { 0.5, 0.99, 0.0001, 0.99 };
    inline constexpr SettingRange midSideTrigger      { -90.0, -1.0, 0.1, -50.0 };
    inline constexpr SettingRange pannedMonoMaxDiffDb { 0.0, 24.0, 1.0, 0.0 };
    inline constexpr SettingRange normaliseTargetDb   { -24.0, 0.0, 0.1, -3.0 };
}

// The bit depth a file is written with: the target when one is set, else the
// source's own depth, else 24.
int effectiveBitDepth (int sourceBits, int targetBitDepth) noexcept;

// The sample rates and bit depths the two combo boxes offer, by item id.
struct ChoiceItem
{
    int itemId;
    const char* caption;
    int value;
};

inline constexpr ChoiceItem sampleRateItems[] = {
    { 1, "Preserve", 0 }, { 2, "44.1k", 44100 }, { 3, "48k", 48000 },
    { 4, "88.2k", 88200 }, { 5, "96k", 96000 }, { 6, "192k", 192000 },
};

inline constexpr ChoiceItem bitDepthItems[] = {
    { 1, "Preserve", 0 }, { 2, "16-bit", 16 }, { 3, "24-bit", 24 }, { 4, "32-bit float", 32 },
};

// Combo item texts carry five leading spaces; captions are stored without them.
juce::String comboItemText (const char* caption);


} // namespace chanfold
