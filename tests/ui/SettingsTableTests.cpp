// Every row of the settings table, moved alone away from its default, comes back
// unchanged through the settings file, the window's controls, the run snapshot and
// the command line.

#include "cli/CliOptions.h"
#include "model/SettingsStore.h"
#include "ui/MainComponent.h"
#include "TestAudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace chanfold;

using testaudio::TempFolder;

namespace
{
    // Toggles flip; numbers go to the end of their range further from the default;
    // choices take their last item.
    bool movedValue (const ToggleSetting& s) { return ! s.defaultValue; }

    double movedValue (const NumberSetting& s)
    {
        const auto& r = s.range;
        return r.maximum - r.defaultValue > r.defaultValue - r.minimum ? r.maximum : r.minimum;
    }

    int movedValue (const ChoiceSetting& s) { return s.choices.items[s.choices.size - 1].itemId; }

    // What a snapshot holds for a control value.
    bool snapshotValue (const ToggleSetting&, bool on) { return on; }
    double snapshotValue (const NumberSetting&, double value) { return value; }

    int snapshotValue (const ChoiceSetting& s, int itemId)
    {
        const auto* end = s.choices.items + s.choices.size;
        const auto* item = std::find_if (s.choices.items, end, [itemId] (const ChoiceItem& i) { return i.itemId == itemId; });
        return item != end ? item->value : -1;
    }

    // The command-line words for a moved value: a toggle's flag, or the option of the
    // number that switches the toggle on; a number or a choice as a plain number.
    std::vector<std::string> commandLineWords (const ToggleSetting& s, bool)
    {
        if (s.cliFlag != nullptr)
            return { s.cliFlag };

        std::vector<std::string> words;

        forEachSetting (Overloaded {
            [&] (const NumberSetting& n)
            {
                if (n.cliSwitchesOn == s.snapshot)
                    words = { n.cliOption, juce::String (n.range.defaultValue).toStdString() };
            },
            [] (const auto&) {} });

        return words;
    }

    std::vector<std::string> commandLineWords (const NumberSetting& s, double value)
    {
        return { s.cliOption, juce::String (value).toStdString() };
    }

    std::vector<std::string> commandLineWords (const ChoiceSetting& s, int itemId)
    {
        return { s.cliOption, std::to_string (snapshotValue (s, itemId)) };
    }

    // Giving a number's option also switches on the toggle it belongs to.
    void switchOnByOption (const NumberSetting& s, RunSettings& settings)
    {
        if (s.cliSwitchesOn != nullptr)
            settings.*s.cliSwitchesOn = true;
    }

    template <typename Setting>
    void switchOnByOption (const Setting&, RunSettings&) {}

    RunSettings parseCommandLine (std::vector<std::string> words, const juce::File& folder)
    {
        CLI::App app;
        CliOptions options;
        options.addTo (app);

        words.push_back (folder.getFullPathName().toStdString());
        std::reverse (words.begin(), words.end());   // CLI11 takes a word list last word first
        app.parse (words);

        return options.runSettings();
    }

    void expectEqualValue (double actual, double expected) { EXPECT_DOUBLE_EQ (actual, expected); }
    void expectEqualValue (int actual, int expected) { EXPECT_EQ (actual, expected); }
    void expectEqualValue (bool actual, bool expected) { EXPECT_EQ (actual, expected); }

    void expectSameSnapshot (const RunSettings& actual, const RunSettings& expected, const char* route)
    {
        forEachSetting ([&] (const auto& s)
        {
            SCOPED_TRACE (juce::String (route) + ", snapshot of " + s.key);
            expectEqualValue (actual.*s.snapshot, expected.*s.snapshot);
        });
    }

    void expectSameControls (const ControlValues& actual, const ControlValues& expected, const char* route)
    {
        forEachSetting ([&] (const auto& s)
        {
            SCOPED_TRACE (juce::String (route) + ", control of " + s.key);
            expectEqualValue (actual.*s.control, expected.*s.control);
        });
    }
}

TEST (SettingsTable, EverySettingRoundTripsThroughFileWindowSnapshotAndCommandLine)
{
    TempFolder temp;
    const auto settingsFile = temp.file ("Orvane/Chanfold.settings");

    // Nothing moved: the window starts on the table's defaults, and a command line
    // without options gives their snapshot.
    {
        MainComponent window (settingsFile);
        expectSameControls (window.getControlValues(), ControlValues {}, "first start");
    }

    expectSameSnapshot (captureRunSettings (ControlValues {}), RunSettings {}, "defaults");
    expectSameSnapshot (parseCommandLine ({}, temp.path()), RunSettings {}, "command line without options");

    forEachSetting ([&] (const auto& setting)
    {
        SCOPED_TRACE (setting.key);
        const auto moved = movedValue (setting);

        ControlValues chosen;
        chosen.*setting.control = moved;

        // The snapshot: this setting moved, every other at its default, and a toggle
        // with an "only while" partner on only while the partner is on.
        RunSettings expected;
        expected.*setting.snapshot = snapshotValue (setting, moved);
        ASSERT_NE (expected.*setting.snapshot, RunSettings {}.*setting.snapshot) << "the value must move";

        forEachSetting (Overloaded {
            [&] (const ToggleSetting& t)
            {
                if (t.onlyWhile != nullptr)
                    expected.*t.snapshot = expected.*t.snapshot && expected.*t.onlyWhile;
            },
            [] (const auto&) {} });

        // The settings file, written and read back from disk.
        settingsFile.deleteFile();
        {
            juce::PropertiesFile file (settingsFile, settingsFileOptions());
            saveControlValues (file, chosen);
            ASSERT_TRUE (file.save());
        }

        juce::PropertiesFile reread (settingsFile, settingsFileOptions());
        EXPECT_EQ (reread.getAllProperties().size(), numSettings);
        const auto loaded = loadControlValues (reread, ControlValues {});
        expectSameControls (loaded, chosen, "settings file");

        expectSameSnapshot (captureRunSettings (loaded), expected, "snapshot");

        // The window loads the file into its controls and takes the same snapshot.
        {
            MainComponent window (settingsFile);
            expectSameControls (window.getControlValues(), chosen, "window");
            expectSameSnapshot (window.captureRunSettings(), expected, "window");
        }

        // The command line, in plain numbers.
        auto fromCommandLine = expected;
        switchOnByOption (setting, fromCommandLine);
        expectSameSnapshot (parseCommandLine (commandLineWords (setting, moved), temp.path()), fromCommandLine,
                            "command line");
    });
}
