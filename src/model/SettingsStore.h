#pragma once

#include "model/RunSettings.h"

#include <juce_data_structures/juce_data_structures.h>

namespace chanfold
{

// What the settings controls hold, as the window shows them. The window moves
// values between its controls and this record; the rules that turn it into a
// run snapshot and into stored keys live here, so the command line applies the
// very same rules.
struct ControlValues
{
    int sampleRateId = 1;                 // item id of the sample-rate combo box
    juce::String sampleRateText = comboItemText ("Preserve"); // its displayed text
    int bitDepthId = 1;                   // item id of the bit-depth combo box

    bool prefixSequential = false;
    bool skipEmptyAndDup = true;          // the raw toggle, before detection is ANDed in
    bool keepSameFolder = false;
    bool normaliseOn = false;
    double normaliseTargetDb = SettingRanges::normaliseTargetDb.defaultValue;

    double corrThreshold = SettingRanges::corrThreshold.defaultValue;
    double midSideTrigger = SettingRanges::midSideTrigger.defaultValue;
    double chunkSeconds = SettingRanges::chunkSeconds.defaultValue;
    double pannedMonoMaxDiffDb = SettingRanges::pannedMonoMaxDiffDb.defaultValue;

    bool appendMono = false;
    bool detectDupEmpty = true;
    bool detectClipped = true;
    bool includeSubfolders = true;
    bool joinLRMonoPairs = false;
    bool stripSilentStereoSide = false;

    // Selects a sample-rate item by id, keeping the displayed text in step.
    void selectSampleRateItem (int itemId);
};

// The snapshot a worker thread receives: the analysis and normalisation values
// unchanged, the sample rate parsed from the combo text, the bit depth from the
// item id, and skipping only while duplicate/empty detection is on.
RunSettings captureRunSettings (const ControlValues& controls);

// The seventeen persisted keys, in the order they are written.
extern const char* const settingsKeys[17];

// Writes every control value under its key, in key order.
void saveControlValues (juce::PropertySet& store, const ControlValues& controls);

// Reads the stored keys over the current control values: absent keys fall back
// as the controls expect, item ids and the bounded sliders are clamped.
ControlValues loadControlValues (const juce::PropertySet& store, const ControlValues& current);

// Options of the settings file: Chanfold.settings in an Orvane folder of the
// user's application-data directory, XML, saved at once.
juce::PropertiesFile::Options settingsFileOptions();

} // namespace chanfold
