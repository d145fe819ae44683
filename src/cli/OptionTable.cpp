/*
 * Builds a JSON description of a CLI11 command and its subcommands by walking the declared
 * options, and prints it. A map from option names to settings-file keys is made first and handed
 * down the walk, so options can be matched by name. It reads declarations, not parsed values, so
 * main asks for it after declaring the options and before parsing.
 */
#include "cli/OptionTable.h"

#include "model/SettingsTable.h"

#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstring>
#include <map>

using namespace chanfold;

namespace
{
    // Every command-line name of a run setting, with the settings-file keys it sets:
    // its own, and the key of the switch an option turns on with it.
    std::map<std::string, juce::StringArray> settingKeysByOption()
    {
        std::map<std::string, juce::StringArray> keys;
        std::map<const void*, const char*> keyOfMember;
        RunSettings probe;

        // A member's address in the one probe object identifies its setting. This pass must finish
        // before the next one looks up a switch, whose row may come later in the table; at()
        // throws if the switch has no row.
        forEachSetting ([&] (const auto& s) { keyOfMember[&(probe.*s.snapshot)] = s.key; });

        forEachSetting (Overloaded {
            [&] (const ToggleSetting& s)
            {
                if (s.cliFlag != nullptr)
                    keys[s.cliFlag].add (s.key);
            },
            [&] (const NumberSetting& s)
            {
                keys[s.cliOption].add (s.key);

                if (s.cliSwitchesOn != nullptr)
                    keys[s.cliOption].add (keyOfMember.at (&(probe.*s.cliSwitchesOn)));
            },
            [&] (const ChoiceSetting& s) { keys[s.cliOption].add (s.key); } });

        return keys;
    }

    juce::var toVar (const juce::StringArray& strings)
    {
        juce::Array<juce::var> list;

        for (const auto& s : strings)
            list.add (s);

        return list;
    }

    juce::var describe (const CLI::Option& option, const std::map<std::string, juce::StringArray>& settingKeys)
    {
        auto* o = new juce::DynamicObject();
        juce::StringArray names;

        for (const auto& s : option.get_snames())
            names.add ("-" + juce::String (s));

        for (const auto& l : option.get_lnames())
            names.add ("--" + juce::String (l));

        o->setProperty ("names", toVar (names));

        if (option.get_positional())
            o->setProperty ("positional", juce::String (option.get_name (true)));

        // The type, then what each check accepts ("FLOAT in [0 - 1]", "{16,24}", "DIR").
        auto checks = juce::StringArray::fromTokens (juce::String (option.get_type_name()), ":", {});
        // For --jobs the type name is "INT:INT in [0 - 256]", which gives the type INT and one
        // check. With no type name the array is empty, so checks[0] is an empty string and remove
        // does nothing.
        o->setProperty ("type", checks[0]);
        checks.remove (0);
        o->setProperty ("checks", toVar (checks));

        o->setProperty ("takesValue", option.get_items_expected_max() > 0);
        o->setProperty ("required", option.get_required());
        o->setProperty ("description", juce::String (option.get_description()));

        if (! option.get_default_str().empty())
            o->setProperty ("default", juce::String (option.get_default_str()));

        // Long names were added after short ones, so the last is a long name where there is one.
        // It must equal the settings table's string, dashes included. FOLDER has no such name and
        // --jobs no entry in the map, so neither gets settingKeys.
        if (! names.isEmpty())
            if (const auto keys = settingKeys.find (names[names.size() - 1].toStdString()); keys != settingKeys.end())
                o->setProperty ("settingKeys", toVar (keys->second));

        return o;
    }

    juce::var describe (const CLI::App& app, const std::map<std::string, juce::StringArray>& settingKeys)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("name", juce::String (app.get_name()));
        o->setProperty ("description", juce::String (app.get_description()));

        juce::Array<juce::var> options;

        // Hidden options (no group) are left out, as CLI11's own help leaves them out.
        for (const auto* option : app.get_options())
            if (! option->get_group().empty())
                options.add (describe (*option, settingKeys));

        o->setProperty ("options", options);

        juce::Array<juce::var> subcommands;

        // With no filter CLI11 returns only the subcommands already parsed, which would be none
        // before parsing.
        for (const auto* sub : app.get_subcommands ([] (const CLI::App*) { return true; }))
            subcommands.add (describe (*sub, settingKeys));

        o->setProperty ("subcommands", subcommands);
        return o;
    }
}

namespace optiontable
{
    bool isRequested (int argc, const char* const* argv)
    {
        // argc counts the program name, so the flag must be the only argument; with anything after
        // it, the normal parser gets it.
        return argc == 2 && std::strcmp (argv[1], optionTableArgument) == 0;
    }

    std::string toJson (const CLI::App& app, const std::string& version)
    {
        auto table = describe (app, settingKeysByOption());
        table.getDynamicObject()->setProperty ("version", juce::String (version));
        return juce::JSON::toString (table).toStdString() + "\n";
    }

    int write (const CLI::App& app, const std::string& version)
    {
        const auto json = toJson (app, version);
        // stdout may be buffered, so a full disk can show up only at the flush; both steps must
        // succeed for status 0.
        return std::fwrite (json.data(), 1, json.size(), stdout) == json.size() && std::fflush (stdout) == 0 ? 0 : 1;
    }
}
