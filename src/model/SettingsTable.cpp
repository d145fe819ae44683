/*
 * Fills a new control record with the defaults in settingsTable's rows.
 */
#include "model/SettingsTable.h"

namespace chanfold
{

ControlValues::ControlValues()
{
    // Choices start as item ids: sampleRateId becomes 1, which valueOf maps to 0.
    forEachSetting (Overloaded {
        [this] (const ToggleSetting& s) { this->*s.control = s.defaultValue; },
        [this] (const NumberSetting& s) { this->*s.control = s.range.defaultValue; },
        [this] (const ChoiceSetting& s) { this->*s.control = s.defaultItemId; } });
}

} // namespace chanfold
