#include "model/FileNames.h"

#include <cstring>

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
    // Compared as the paths' bytes where they lie: this runs once per report line.
    const auto separator = (char) juce::File::getSeparatorChar();
    const auto* full = file.getFullPathName().toRawUTF8();
    const auto* base = folder.getFullPathName().toRawUTF8();
    const auto baseBytes = std::strlen (base);

    if (baseBytes > 0 && std::strncmp (full, base, baseBytes) == 0)
    {
        auto* below = full + baseBytes;

        if (base[baseBytes - 1] != separator && *below == separator)
            ++below;

        if (*below != 0 && below[-1] == separator)
        {
            // The end of a String's own UTF-8 is copied as it is: a String made of a char
            // pointer (fromUTF8 too) decodes and encodes it again a character at a time.
            juce::String path;
            const auto bytes = std::strlen (below);
            path.preallocateBytes (bytes);
            path.appendCharPointer (juce::CharPointer_UTF8 (below), juce::CharPointer_UTF8 (below + bytes));
            return separator == '/' ? path : path.replaceCharacter (separator, '/');
        }
    }

    return file.getRelativePathFrom (folder).replaceCharacter (separator, '/');
}

} // namespace chanfold
