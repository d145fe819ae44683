#include "model/FileNames.h"

namespace chanfold
{

juce::String nameWithoutExtension (const juce::File& file)
{
    return file.getFileNameWithoutExtension();
}

juce::String extensionOf (const juce::File& file)
{
    return file.getFileExtension();
}

juce::String lowerCaseExtension (const juce::File& file)
{
    return extensionOf (file).toLowerCase();
}

juce::File siblingWithSuffix (const juce::File& file, const juce::String& suffix)
{
    return file.getSiblingFile (nameWithoutExtension (file) + suffix + extensionOf (file));
}

juce::String pathBelow (const juce::File& file, const juce::File& folder)
{
    const auto base = juce::File::addTrailingSeparator (folder.getFullPathName());
    const auto& full = file.getFullPathName();
    const auto below = full.startsWith (base) && full.length() > base.length()
                           ? full.substring (base.length())
                           : file.getRelativePathFrom (folder);

    return below.replaceCharacter (juce::File::getSeparatorChar(), '/');
}

} // namespace chanfold
