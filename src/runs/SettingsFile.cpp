/*
 * Holds one PropertiesFile for its whole life: load() reads it over the caller's values, and
 * save() changes it in memory first, then writes it out if needed.
 */
#include "runs/SettingsFile.h"

#include "model/SettingsStore.h"

namespace chanfold
{

SettingsFile::SettingsFile (const juce::File& file)
    : properties (file, settingsFileOptions())
{
}

juce::File SettingsFile::defaultFile()
{
    return settingsFileOptions().getDefaultFile();
}

ControlValues SettingsFile::load (const ControlValues& current) const
{
    return loadControlValues (properties, current);
}

void SettingsFile::save (const ControlValues& values)
{
    saveControlValues (properties, values);
    properties.saveIfNeeded();
}

} // namespace chanfold
