/*
 * Allocates the block buffer a pass reads into, and converts seconds to frames.
 */
#include "analysis/SampleBlocks.h"

namespace chanfold
{

SampleBlocks::SampleBlocks (juce::AudioFormatReader& r, int numChannels)
    : reader (r), guard (guardReads (r)), channels (numChannels)
{
    if (channels < 1)
        return;

    try
    {
        buffer.setSize (channels, framesPerRead);
        buffer.clear();
        ok = true;
    }
    catch (const std::bad_alloc&)
    {
        ok = false;
    }
}

juce::int64 framesForSeconds (double sampleRate, double seconds) noexcept
{
    const auto frames = std::round (sampleRate * seconds);

    // Written as a negation so that NaN also gives 1 frame.
    if (! (frames >= 1.0))
        return 1;

    // Capped before the cast, which is undefined beyond the 64-bit range.
    return frames > 9.0e18 ? (juce::int64) 9.0e18 : (juce::int64) frames;
}

} // namespace chanfold
