#include "model/FileFacts.h"

#include "model/RunSettings.h"

namespace chanfold
{

juce::String channelClassName (int channels)
{
    if (channels == 1) return "mono";
    if (channels == 2) return "stereo";
    return "multi";
}

juce::String displayName (const juce::File& file, const juce::File& targetFolder, bool includeSubfolders)
{
    if (! includeSubfolders)
        return file.getFileName();

    // Only the platform's own separator is one: on Linux a backslash is part of a name.
    return file.getRelativePathFrom (targetFolder).replaceCharacter (juce::File::getSeparatorChar(), '/');
}

juce::String formatFileNumber (int number)
{
    return juce::String (number).paddedLeft ('0', 3);
}

bool needsSampleRateChange (int fileSampleRate, int targetSampleRate) noexcept
{
    return targetSampleRate > 0 && fileSampleRate > 0 && fileSampleRate != targetSampleRate;
}

bool needsBitDepthChange (int fileBits, int targetBitDepth) noexcept
{
    return targetBitDepth != 0 && fileBits > 0 && fileBits != effectiveBitDepth (fileBits, targetBitDepth);
}

} // namespace chanfold
