#include "model/SettingsTable.h"

namespace chanfold
{

ControlValues::ControlValues()
{
    forEachSetting (Overloaded {
        [this] (const ToggleSetting& s) { this->*s.control = s.defaultValue; },
        [this] (const NumberSetting& s) { this->*s.control = s.range.defaultValue; },
        [this] (const ChoiceSetting& s) { this->*s.control = s.defaultItemId; } });

    selectSampleRateItem (sampleRateId);
}

void ControlValues::selectSampleRateItem (int itemId)
{
    for (const auto& item : sampleRateItems)
    {
        if (item.itemId == itemId)
        {
            sampleRateId = itemId;
            sampleRateText = comboItemText (item.caption);
            return;
        }
    }
}

int sampleRateOfControls (const ControlValues& controls)
{
    return sampleRateFromComboText (controls.sampleRateText);
}

int bitDepthOfControls (const ControlValues& controls)
{
    return bitDepthFromItemId (controls.bitDepthId);
}

} // namespace chanfold
