#pragma once

#include "model/RunSettings.h"
#include "model/SettingsTable.h"

#include <juce_data_structures/juce_data_structures.h>

namespace chanfold
{

// The snapshot a worker thread receives: each setting's value as its row reads it
// from the controls (a choice's value from its row's items by the selected item id,
// the rest unchanged), then the snapshot rules.
RunSettings captureRunSettings (const ControlValues& controls);

// The rules every snapshot obeys, however it was made: a setting with an
// "only while" partner is on only while that partner is on (skipping needs
// duplicate/empty detection).
void applySnapshotRules (RunSettings& settings);

// Writes every control value under its key, in key order.
void saveControlValues (juce::PropertySet& store, const ControlValues& controls);

// Reads the stored keys over the current control values: absent keys fall back
// as their rows say, item ids and numbers are clamped to their items and ranges.
ControlValues loadControlValues (const juce::PropertySet& store, const ControlValues& current);

// Options of the settings file: Chanfold.settings in an Orvane folder of the
// user's application-data directory, XML, saved at once.
juce::PropertiesFile::Options settingsFileOptions();

} // namespace chanfold
