#include "cli/CliOptions.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

using namespace chanfold;

namespace
{
    // A toggle's flag turns it away from its default.
    void declare (CLI::App& command, RunSettings& settings, const ToggleSetting& s)
    {
        if (s.cliFlag == nullptr)
            return;

        command.add_flag_callback (
            s.cliFlag, [&value = settings.*s.snapshot, flagged = ! s.defaultValue] { value = flagged; }, s.cliHelp);
    }

    void declare (CLI::App& command, RunSettings& settings, const NumberSetting& s)
    {
        auto* option = command.add_option (s.cliOption, settings.*s.snapshot, s.cliHelp)
                           ->check (CLI::Range (s.range.minimum, s.range.maximum));

        // An option that switches its setting on has no default to show: not giving it means off.
        if (s.cliSwitchesOn != nullptr)
            option->each ([&on = settings.*s.cliSwitchesOn] (const std::string&) { on = true; });
        else
            option->capture_default_str();
    }

    void declare (CLI::App& command, RunSettings& settings, const ChoiceSetting& s)
    {
        std::vector<int> values;

        for (int i = 0; i < s.choices.size; ++i)
            values.push_back (s.choices.items[i].value);

        command.add_option (s.cliOption, settings.*s.snapshot, s.cliHelp)
            ->check (CLI::IsMember (values))
            ->capture_default_str();
    }
}

void CliOptions::addTo (CLI::App& command)
{
    // The help lists the options in the order RunSettings declares its members, and
    // members of one object lie at increasing addresses in declaration order.
    std::vector<std::pair<const void*, std::function<void()>>> declarations;

    forEachSetting ([&] (const auto& setting)
    {
        declarations.push_back ({ &(settings.*setting.snapshot),
                                  [this, &command, row = &setting] { declare (command, settings, *row); } });
    });

    std::sort (declarations.begin(), declarations.end(),
               [] (const auto& a, const auto& b) { return std::less<const void*>() (a.first, b.first); });

    for (const auto& [member, declareOption] : declarations)
        declareOption();

    command.add_option ("FOLDER", folder, "The target folder")->required()->check (CLI::ExistingDirectory);
}

RunSettings CliOptions::runSettings() const
{
    auto s = settings;
    applySnapshotRules (s);
    return s;
}
