/*
 * Checks how a path is split and rebuilt as text: stem, extension, a sibling name with a suffix,
 * and the path below a folder. In the first table every row goes through all four name functions,
 * so the parts and the name rebuilt from them are tested on the same input.
 */
#include "model/FileNames.h"

#include <gtest/gtest.h>

using namespace chanfold;

TEST (FileNames, NamesSplitAtTheLastDotOfTheFileName)
{
    const struct
    {
        const char* path;
        const char* stem;
        const char* extension;
        const char* lowerCase;
        // In every row this is the stem, then the suffix, then the extension in its original case:
        // take.AIF gives take_MONO.AIF. That also explains /lib/.wav, whose name serves as both
        // parts and so appears twice.
        const char* withMono;
    } cases[] = {
        { "/lib/Kick L.wav", "Kick L", ".wav", ".wav", "/lib/Kick L_MONO.wav" },
        { "/lib/take.AIF", "take", ".AIF", ".aif", "/lib/take_MONO.AIF" },
        { "/lib/pad.v2.Aiff", "pad.v2", ".Aiff", ".aiff", "/lib/pad.v2_MONO.Aiff" },
        { "/lib/loop", "loop", "", "", "/lib/loop_MONO" },
        { "/lib/beats.wav/loop", "loop", "", "", "/lib/beats.wav/loop_MONO" },   // a dot in a folder name is not the file's
        { "/lib/take.wav.bak", "take.wav", ".bak", ".bak", "/lib/take.wav_MONO.bak" },
        { "/lib/.wav", ".wav", ".wav", ".wav", "/lib/.wav_MONO.wav" },           // a leading dot alone: both parts are the name
        { "/lib/x_ST.wav", "x_ST", ".wav", ".wav", "/lib/x_ST_MONO.wav" },
    };

    for (const auto& c : cases)
    {
        const juce::File file (c.path);
        EXPECT_EQ (nameWithoutExtension (file), c.stem) << c.path;
        EXPECT_EQ (extensionOf (file), c.extension) << c.path;
        EXPECT_EQ (lowerCaseExtension (file), c.lowerCase) << c.path;
        EXPECT_EQ (siblingWithSuffix (file, "_MONO").getFullPathName(), c.withMono) << c.path;
    }
}

TEST (FileNames, PathBelowAFolderIsSlashSeparatedAndRelativeElsewhere)
{
    // Only whole folder names count as a match, and a backslash is an ordinary character of a
    // name, not a separator. The folder measured against itself gives a dot, not empty text.
    const struct { const char* file; const char* folder; const char* expected; } cases[] = {
        { "/lib/T/Kick.wav", "/lib/T", "Kick.wav" },
        { "/lib/T/Drums/Deep/Tom.aif", "/lib/T", "Drums/Deep/Tom.aif" },
        { "/lib/x.wav", "/", "lib/x.wav" },
        { "/lib/T/back\\slash.wav", "/lib/T", "back\\slash.wav" },
        { "/lib/T/caf\u00e9/\u65e5.wav", "/lib/T", "caf\u00e9/\u65e5.wav" },
        { "/lib/T2/a.wav", "/lib/T", "../T2/a.wav" },      // shares the folder's name as a prefix only
        { "/lib/Other/a.wav", "/lib/T", "../Other/a.wav" },
        { "/lib/T", "/lib/T", "." },
    };

    // The texts are wrapped as UTF-8 because juce::String expects plain ASCII from a bare char
    // pointer, and one row has accented and Japanese letters.
    for (const auto& c : cases)
        EXPECT_EQ (pathBelow (juce::File (juce::CharPointer_UTF8 (c.file)), juce::File (c.folder)),
                   juce::String (juce::CharPointer_UTF8 (c.expected))) << c.file << " below " << c.folder;
}
