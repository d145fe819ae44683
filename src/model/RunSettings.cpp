#include "model/RunSettings.h"

namespace chanfold
{

int effectiveBitDepth (int sourceBits, int targetBitDepth) noexcept
{
    if (targetBitDepth == 16 || targetBitDepth == 24 || targetBitDepth == 32)
        return targetBitDepth;

    return sourceBits > 0 ? sourceBits : 24;
}

juce::String comboItemText (const char* caption)
{
    return juce::String ("     ") + caption;
}

int sampleRateFromComboText (const juce::String& displayedText)
{
    auto text = displayedText.trim();

    if (text == "Preserve")
        return 0;

    text = text.toLowerCase().replaceCharacter ('k', ' ').trim();
    const auto x = text.getDoubleValue();

    return (int) std::lround (x >= 1000.0 ? x : x * 1000.0);
}

int bitDepthFromItemId (int itemId) noexcept
{
    switch (itemId)
    {
        case 2:  return 16;
        case 3:  return 24;
        case 4:  return 32;
        default: return 0;
    }
}

} // namespace chanfold
