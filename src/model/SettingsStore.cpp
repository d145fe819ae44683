/*
 * Moves settings between the controls' record, the run snapshot and a property store by visiting
 * the rows of settingsTable, whose member pointers say which field to read or write. Loading and
 * saving deal in raw control values, so the dependency between toggles is applied to snapshots
 * alone and the stored toggle keeps the user's choice.
 */
#include "model/SettingsStore.h"

namespace chanfold
{

RunSettings captureRunSettings (const ControlValues& c)
{
    RunSettings s;

    forEachSetting (Overloaded {
        [&] (const ToggleSetting& t) { s.*t.snapshot = c.*t.control; },
        [&] (const NumberSetting& n) { s.*n.snapshot = c.*n.control; },
        [&] (const ChoiceSetting& ch) { s.*ch.snapshot = ch.choices.valueOf (c.*ch.control); } });

    // Needs the finished pass: the skipEmptyAndDup row comes before detectDupEmpty, so inside the
    // loop it would be ANDed with the initial true instead of the captured toggle.
    applySnapshotRules (s);
    return s;
}

void applySnapshotRules (RunSettings& s)
{
    forEachSetting (Overloaded {
        [&] (const ToggleSetting& t)
        {
            if (t.onlyWhile != nullptr)
                s.*t.snapshot = s.*t.snapshot && s.*t.onlyWhile;
        },
        [] (const auto&) {} });
}

void saveControlValues (juce::PropertySet& store, const ControlValues& c)
{
    forEachSetting ([&] (const auto& setting) { store.setValue (setting.key, c.*setting.control); });
}

ControlValues loadControlValues (const juce::PropertySet& store, const ControlValues& current)
{
    const ControlValues defaults;
    ControlValues c = current;

    const auto fallback = [&] (const auto& setting)
    {
        // An absent normaliseOn loads as off even if the control is on; an absent appendMono stays
        // as it is.
        return (setting.whenAbsent == WhenAbsent::keepsControl ? current : defaults).*setting.control;
    };

    forEachSetting (Overloaded {
        [&] (const ToggleSetting& t) { c.*t.control = store.getBoolValue (t.key, fallback (t)); },
        [&] (const NumberSetting& n) { c.*n.control = n.range.clamp (store.getDoubleValue (n.key, fallback (n))); },
        [&] (const ChoiceSetting& ch)
        {
            // Clamps the item id, not its value: with six sample rates, a stored 9 becomes 6 and 0
            // becomes 1.
            c.*ch.control = juce::jlimit (1, ch.choices.size, store.getIntValue (ch.key, fallback (ch)));
        } });

    return c;
}

juce::PropertiesFile::Options settingsFileOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Chanfold";
    options.filenameSuffix = "settings";
    options.folderName = "Orvane";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 0;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

} // namespace chanfold
