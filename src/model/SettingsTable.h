#pragma once

#include "model/RunSettings.h"

#include <array>
#include <tuple>

namespace chanfold
{

// What the settings controls hold, as the window shows them. The window moves
// values between its controls and this record, the settings file stores it, and
// the run snapshot is taken from it, all by the rows of settingsTable below. A
// fresh record holds every setting's default.
struct ControlValues
{
    ControlValues();

    int sampleRateId {};                  // item id of the sample-rate combo box
    int bitDepthId {};                    // item id of the bit-depth combo box

    bool prefixSequential {};
    bool skipEmptyAndDup {};              // the raw toggle, before detection is ANDed in
    bool keepSameFolder {};
    bool normaliseOn {};
    double normaliseTargetDb {};

    double corrThreshold {};
    double midSideTrigger {};
    double chunkSeconds {};
    double pannedMonoMaxDiffDb {};

    bool appendMono {};
    bool detectDupEmpty {};
    bool detectClipped {};
    bool includeSubfolders {};
    bool joinLRMonoPairs {};
    bool stripSilentStereoSide {};
};

// What a control shows when the settings file lacks its key.
enum class WhenAbsent
{
    keepsControl,   // what it shows already
    takesDefault    // the setting's default
};

// An on/off setting: a toggle in the window, stored as a bool (any non-zero
// integer text loads as on). Its command-line flag turns it away from its default.
struct ToggleSetting
{
    const char* key;
    bool RunSettings::* snapshot;
    bool ControlValues::* control;
    bool defaultValue;
    WhenAbsent whenAbsent;
    const char* cliFlag;                  // nullptr when another setting's option sets it
    const char* cliHelp;
    bool RunSettings::* onlyWhile;        // when set, a snapshot has it on only while this is on too
};

// A number on a slider, stored as a double and clamped to its range on loading.
// The command line takes it as a plain number within the range.
struct NumberSetting
{
    const char* key;
    double RunSettings::* snapshot;
    double ControlValues::* control;
    SettingRange range;                   // limits, step and default
    WhenAbsent whenAbsent;
    const char* cliOption;
    const char* cliHelp;
    bool RunSettings::* cliSwitchesOn;    // when set, giving the option also turns this on
};

// The items of a combo box, numbered 1, 2, 3, ... by their item ids.
struct ChoiceList
{
    const ChoiceItem* items;
    int size;

    template <size_t n>
    constexpr ChoiceList (const ChoiceItem (&list)[n]) noexcept : items (list), size ((int) n) {}

    // The value of the item with this id, 0 when there is none.
    constexpr int valueOf (int itemId) const noexcept
    {
        for (int i = 0; i < size; ++i)
            if (items[i].itemId == itemId)
                return items[i].value;

        return 0;
    }
};

// A choice in a combo box, stored as its item id and clamped to the items on
// loading. The snapshot holds the selected item's value, which the command line
// takes as a plain number (one of the items' values).
struct ChoiceSetting
{
    const char* key;
    int RunSettings::* snapshot;
    int ControlValues::* control;         // the selected item id
    ChoiceList choices;
    int defaultItemId;
    WhenAbsent whenAbsent;
    const char* cliOption;
    const char* cliHelp;
};

// Every run setting, once, in the order the settings file stores them. The settings
// file, the run snapshot, the command line and the window's controls all work from
// these rows. A new setting needs its members in RunSettings and ControlValues, its
// row here, and its control in the window (MainComponent::forEachSettingControl).
inline constexpr std::tuple settingsTable {
    ChoiceSetting { "sampleRateId", &RunSettings::targetSampleRate, &ControlValues::sampleRateId,
                    sampleRateItems, 1, WhenAbsent::keepsControl,
                    "--sample-rate", "Output sample rate in Hz (0 = preserve)" },
    ChoiceSetting { "bitDepthId", &RunSettings::targetBitDepth, &ControlValues::bitDepthId,
                    bitDepthItems, 1, WhenAbsent::keepsControl,
                    "--bit-depth", "Output bit depth (0 = preserve, 32 = float)" },

    ToggleSetting { "prefixSequential", &RunSettings::prefixSequential, &ControlValues::prefixSequential,
                    false, WhenAbsent::keepsControl,
                    "--prefix", "Prefix output names with a sequential number", nullptr },
    ToggleSetting { "skipEmptyAndDup", &RunSettings::skipEmptyAndDup, &ControlValues::skipEmptyAndDup,
                    true, WhenAbsent::keepsControl,
                    "--no-skip", "Process empty files and every copy of duplicates", &RunSettings::detectDupEmpty },
    ToggleSetting { "keepSameFolder", &RunSettings::keepSameFolder, &ControlValues::keepSameFolder,
                    false, WhenAbsent::keepsControl,
                    "--same-folder", "Write mono and stereo files into one folder", nullptr },
    ToggleSetting { "normaliseOn", &RunSettings::normaliseOn, &ControlValues::normaliseOn,
                    false, WhenAbsent::takesDefault,
                    nullptr, nullptr, nullptr },

    NumberSetting { "normaliseTargetDb", &RunSettings::normaliseTargetDb, &ControlValues::normaliseTargetDb,
                    SettingRanges::normaliseTargetDb, WhenAbsent::keepsControl,
                    "--normalise", "Peak-normalise to this level in dBFS", &RunSettings::normaliseOn },
    NumberSetting { "corrThreshold", &RunSettings::corrThreshold, &ControlValues::corrThreshold,
                    SettingRanges::corrThreshold, WhenAbsent::keepsControl,
                    "--corr-threshold", "Minimum median correlation for dual/panned mono", nullptr },
    NumberSetting { "midSideTrigger", &RunSettings::midSideTrigger, &ControlValues::midSideTrigger,
                    SettingRanges::midSideTrigger, WhenAbsent::keepsControl,
                    "--mid-side-trigger", "Maximum median side/mid ratio for dual mono, dB", nullptr },
    NumberSetting { "chunkSeconds", &RunSettings::chunkSeconds, &ControlValues::chunkSeconds,
                    SettingRanges::chunkSeconds, WhenAbsent::keepsControl,
                    "--chunk-seconds", "Analysis chunk length in seconds", nullptr },
    NumberSetting { "pannedMonoMaxDiffDb", &RunSettings::pannedMonoMaxDiffDb, &ControlValues::pannedMonoMaxDiffDb,
                    SettingRanges::pannedMonoMaxDiffDb, WhenAbsent::takesDefault,
                    "--pan-bias", "Largest L/R level difference treated as panned mono, dB (0 = off)", nullptr },

    ToggleSetting { "appendMono", &RunSettings::appendMono, &ControlValues::appendMono,
                    false, WhenAbsent::keepsControl,
                    "--append-mono", "Append _MONO to files converted to mono", nullptr },
    ToggleSetting { "detectDupEmpty", &RunSettings::detectDupEmpty, &ControlValues::detectDupEmpty,
                    true, WhenAbsent::keepsControl,
                    "--no-detect-dup-empty", "Do not look for duplicate and empty files", nullptr },
    ToggleSetting { "detectClipped", &RunSettings::detectClipped, &ControlValues::detectClipped,
                    true, WhenAbsent::keepsControl,
                    "--no-detect-clipped", "Do not look for clipped files", nullptr },
    ToggleSetting { "includeSubfolders", &RunSettings::includeSubfolders, &ControlValues::includeSubfolders,
                    true, WhenAbsent::takesDefault,
                    "--no-subfolders", "Scan the target folder only, not its subfolders", nullptr },
    ToggleSetting { "joinLRMonoPairs", &RunSettings::joinLRMonoPairs, &ControlValues::joinLRMonoPairs,
                    false, WhenAbsent::takesDefault,
                    "--join-pairs", "Join L/R mono file pairs into stereo files", nullptr },
    ToggleSetting { "stripSilentStereoSide", &RunSettings::stripSilentStereoSide, &ControlValues::stripSilentStereoSide,
                    false, WhenAbsent::takesDefault,
                    "--strip-silent-side", "Convert stereo files with one silent side to mono", nullptr },
};

inline constexpr int numSettings = (int) std::tuple_size_v<decltype (settingsTable)>;

// Calls visit with every row of the table, in table order.
template <typename Visit>
constexpr void forEachSetting (Visit&& visit)
{
    std::apply ([&visit] (const auto&... setting) { (visit (setting), ...); }, settingsTable);
}

// One callable made of several lambdas, for visiting rows of different kinds.
template <typename... Lambdas>
struct Overloaded : Lambdas...
{
    using Lambdas::operator()...;
};

template <typename... Lambdas>
Overloaded (Lambdas...) -> Overloaded<Lambdas...>;

// The persisted keys, in the order they are written.
inline constexpr auto settingsKeys = std::apply (
    [] (const auto&... setting) { return std::array<const char*, sizeof... (setting)> { setting.key... }; },
    settingsTable);

//==============================================================================
// Checks of the table against the records, made while compiling.
namespace SettingsTableChecks
{
    // Converts to any member type, to count an aggregate's members by the longest
    // brace list it accepts. Only ever named in unevaluated expressions.
    struct AnyMember
    {
        template <typename T>
        constexpr operator T() const noexcept;
    };

    template <typename T, typename... Members>
    constexpr auto bracesFit (int) -> decltype (T { Members {}... }, true) { return true; }

    template <typename T, typename... Members>
    constexpr bool bracesFit (long) { return false; }

    template <typename T, typename... Members>
    constexpr int memberCount()
    {
        if constexpr (bracesFit<T, Members..., AnyMember> (0))
            return memberCount<T, Members..., AnyMember>();
        else
            return (int) sizeof... (Members);
    }

    // A default-made RunSettings is the snapshot of every setting at its default,
    // and every combo box numbers its items 1, 2, 3, ...
    constexpr bool defaultsAgree()
    {
        constexpr RunSettings defaults {};
        bool agree = true;

        forEachSetting (Overloaded {
            [&] (const ToggleSetting& s)
            {
                const bool on = s.defaultValue && (s.onlyWhile == nullptr || defaults.*s.onlyWhile);
                agree = agree && defaults.*s.snapshot == on;
            },
            [&] (const NumberSetting& s) { agree = agree && defaults.*s.snapshot == s.range.defaultValue; },
            [&] (const ChoiceSetting& s)
            {
                for (int i = 0; i < s.choices.size; ++i)
                    agree = agree && s.choices.items[i].itemId == i + 1;

                agree = agree && defaults.*s.snapshot == s.choices.valueOf (s.defaultItemId);
            } });

        return agree;
    }

    static_assert (memberCount<RunSettings>() == numSettings, "every RunSettings member needs its row in settingsTable");
    static_assert (defaultsAgree(), "RunSettings' initial values must be the snapshot of the table's defaults");
}

} // namespace chanfold
