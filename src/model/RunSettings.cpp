/*
 * Resolves output bit depths and pads combo box captions.
 */
#include "model/RunSettings.h"

namespace chanfold
{

int effectiveBitDepth (int sourceBits, int targetBitDepth) noexcept
{
    // Any other target, 0 included, falls through: source 16 with target 0 gives 16.
    if (targetBitDepth == 16 || targetBitDepth == 24 || targetBitDepth == 32)
        return targetBitDepth;

    return sourceBits > 0 ? sourceBits : 24;
}

juce::String comboItemText (const char* caption)
{
    return juce::String ("     ") + caption;
}

} // namespace chanfold
