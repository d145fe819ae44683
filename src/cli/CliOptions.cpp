#include "cli/CliOptions.h"

#include <algorithm>
#include <functional>
#include <vector>

using namespace chanfold;

void CliOptions::addTo (CLI::App& command)
{
    // Each option is declared by a step kept beside its member's address, so the
    // help lists the options in the order RunSettings declares its members.
    struct Declaration
    {
        const void* member;
        std::function<void()> declare;
    };

    std::vector<Declaration> declarations;

    forEachSetting (Overloaded {
        [&] (const ToggleSetting& s)
        {
            if (s.cliFlag == nullptr)
                return;

            auto& value = settings.*s.snapshot;
            declarations.push_back ({ &value, [&command, &s, &value]
            {
                command.add_flag_callback (s.cliFlag, [&value, flagged = ! s.defaultValue] { value = flagged; },
                                           s.cliHelp);
            } });
        },
        [&] (const NumberSetting& s)
        {
            auto& value = settings.*s.snapshot;
            declarations.push_back ({ &value, [this, &command, &s, &value]
            {
                auto* option = command.add_option (s.cliOption, value, s.cliHelp)
                                   ->check (CLI::Range (s.range.minimum, s.range.maximum));

                // An option that switches its setting on has no default to show: not giving it means off.
                if (s.cliSwitchesOn != nullptr)
                    option->each ([this, on = s.cliSwitchesOn] (const std::string&) { settings.*on = true; });
                else
                    option->capture_default_str();
            } });
        },
        [&] (const ChoiceSetting& s)
        {
            auto& value = settings.*s.snapshot;
            declarations.push_back ({ &value, [&command, &s, &value]
            {
                std::vector<int> values;
                for (int i = 0; i < s.choices.size; ++i)
                    values.push_back (s.choices.items[i].value);

                command.add_option (s.cliOption, value, s.cliHelp)
                    ->check (CLI::IsMember (values))
                    ->capture_default_str();
            } });
        } });

    // Members of one object lie at increasing addresses in declaration order.
    std::sort (declarations.begin(), declarations.end(), [] (const Declaration& a, const Declaration& b)
    {
        return std::less<const void*>() (a.member, b.member);
    });

    for (const auto& d : declarations)
        d.declare();

    command.add_option ("FOLDER", folder, "The target folder")->required()->check (CLI::ExistingDirectory);
}

RunSettings CliOptions::runSettings() const
{
    auto s = settings;
    applySnapshotRules (s);
    return s;
}
