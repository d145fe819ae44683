#pragma once

#include "model/SettingsTable.h"

#include <juce_data_structures/juce_data_structures.h>

namespace chanfold
{

// Where the window's settings persist: Chanfold.settings (by default in an Orvane
// folder of the user's application-data directory), every key of the settings
// table, written at once on each save.
class SettingsFile
{
public:
    explicit SettingsFile (const juce::File& file);

    static juce::File defaultFile();

    // The stored values over the current ones (absent keys fall back as their
    // rows say); reading never writes the file.
    ControlValues load (const ControlValues& current) const;

    void save (const ControlValues& values);

private:
    juce::PropertiesFile properties;

    JUCE_DECLARE_NON_COPYABLE (SettingsFile)
};

} // namespace chanfold
