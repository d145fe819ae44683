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

} // namespace chanfold
