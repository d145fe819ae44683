// What the folder scan cannot hand on is named, never dropped: folders it cannot
// list, names that are not valid UTF-8. Special files named like audio are listed
// and found unreadable later; a backslash on Linux is part of a name.

#include "TestAudio.h"
#include "TestFolders.h"
#include "model/FileFacts.h"
#include "preflight/FolderDiscovery.h"
#include "preflight/PreflightRun.h"

#include <gtest/gtest.h>

using namespace chanfold;
using namespace testaudio;
using namespace testfolders;

namespace
{
    // Keeps the order in which the scan reported the problems, so the array comparisons below
    // check that order as well as the wording.
    juce::StringArray namesOf (const std::vector<DiscoveryProblem>& problems)
    {
        juce::StringArray lines;
        for (const auto& p : problems)
            lines.add (notReadLine (p));
        return lines;
    }

    // Takes the list by value because sortFileList reorders it in place, and the caller's result
    // has to stay as the scan left it. The names therefore come out in list order, whatever order
    // the file system gave.
    juce::StringArray relativeNames (std::vector<juce::File> files, const juce::File& target)
    {
        sortFileList (files, target);
        juce::StringArray names;
        for (const auto& f : files)
            names.add (f.getRelativePathFrom (target));
        return names;
    }
}

TEST (DiscoveryProblems, FlatAndRecursiveScansNameWhatTheyCannotTake)
{
    TempFolder temp;
    const auto& target = temp.path();
    const juce::MemoryBlock bytes ("RIFF", 4);

    temp.file ("a.wav").replaceWithText ("x");
    // A pipe is listed by its name like a plain file. Opening it for reading would block, since
    // nothing here writes to it, so the scan has to get by without reading contents.
    ASSERT_TRUE (makeFifo (temp.file ("b pipe.wav")));
    temp.file ("beats.wav/inside.wav").replaceWithText ("x");       // a folder named like audio
    // The byte 0xFF cannot occur in valid UTF-8. The dot ends the hex escape, so the name is c,
    // that one byte, then ".wav".
    ASSERT_TRUE (writeFileWithRawName (target, "c\xff.wav", bytes));
    ASSERT_TRUE (writeFileWithRawName (target, "d\xff.txt", bytes)); // not audio: not looked at
    temp.file ("Sub/e.aif").replaceWithText ("x");
    ASSERT_TRUE (writeFileWithRawName (target.getChildFile ("Sub"), "f\xfe.aiff", bytes));

    // Flat: the target's own files only.
    const auto flat = discoverAudioFiles (target, false);
    EXPECT_EQ (relativeNames (flat.files, target), (juce::StringArray { "a.wav", "b pipe.wav" }));
    // The bad byte appears as the four characters \xFF, which keeps the line printable. Neither
    // the folder "beats.wav" nor the bad name inside Sub is mentioned by a flat scan.
    EXPECT_EQ (namesOf (flat.problems), (juce::StringArray { "c\\xFF.wav (unreadable: the name is not valid UTF-8)" }));

    // Recursive: the subfolders too.
    const auto all = discoverAudioFiles (target, true);
    EXPECT_EQ (relativeNames (all.files, target),
               (juce::StringArray { "a.wav", "b pipe.wav", "beats.wav/inside.wav", "Sub/e.aif" }));
    // A problem below the target carries its folder, Sub/ here, and the target's own problem comes
    // first.
    EXPECT_EQ (namesOf (all.problems), (juce::StringArray { "c\\xFF.wav (unreadable: the name is not valid UTF-8)",
                                                            "Sub/f\\xFE.aiff (unreadable: the name is not valid UTF-8)" }));
    EXPECT_EQ (findAudioFiles (target, true).size(), all.files.size());
}

TEST (DiscoveryProblems, FoldersThatCannotBeListedAreNamed)
{
    TempFolder temp;
    temp.file ("a.wav").replaceWithText ("x");
    temp.file ("Locked/b.wav").replaceWithText ("x");
    temp.file ("Open/Deeper/c.wav").replaceWithText ("x");
    // The files are made before the modes are taken away, as nothing can be created in these
    // folders afterwards without superuser rights. Open itself stays listable, so one of the two
    // failures lies a level deeper.
    ASSERT_TRUE (setMode (temp.file ("Open/Deeper"), 0));
    ASSERT_TRUE (setMode (temp.file ("Locked"), 0));

    // Declared outside the blocks so that the results outlive them and can be checked once the
    // modes are restored.
    DiscoveredFiles nested, whole;
    {
        // Permissions do not bind the superuser, who would list both folders and find no problem.
        // The assertion stops the test if the rights could not be dropped, and the block limits
        // how long they stay so.
        WithoutSuperuserRights unprivileged;
        ASSERT_TRUE (unprivileged.isActive());
        nested = discoverAudioFiles (temp.path(), true);
    }

    // A target that cannot be listed at all is named by its own name.
    ASSERT_TRUE (setMode (temp.path(), 0));
    {
        WithoutSuperuserRights unprivileged;
        ASSERT_TRUE (unprivileged.isActive());
        whole = discoverAudioFiles (temp.path(), false);
    }

    // The parent comes first: without search permission on it, an ordinary user cannot reach the
    // two folders inside.
    setMode (temp.path(), 0755);
    setMode (temp.file ("Locked"), 0755);
    setMode (temp.file ("Open/Deeper"), 0755);

    EXPECT_EQ (relativeNames (nested.files, temp.path()), (juce::StringArray { "a.wav" }));
    // Open is not named, since listing it worked; only the folder that refused is reported, with
    // its path from the target.
    EXPECT_EQ (namesOf (nested.problems), (juce::StringArray { "Locked (unreadable folder: permission denied)",
                                                               "Open/Deeper (unreadable folder: permission denied)" }));
    EXPECT_TRUE (whole.files.empty());
    EXPECT_EQ (namesOf (whole.problems),
               (juce::StringArray { temp.path().getFileName() + " (unreadable folder: permission denied)" }));
}

TEST (DiscoveryProblems, AnEmptyListStillNamesWhatCouldNotBeRead)
{
    TempFolder temp;
    ASSERT_TRUE (writeFileWithRawName (temp.path(), "only\xff.wav", juce::MemoryBlock ("RIFF", 4)));

    // Both variables are captured by reference, so they are declared before the run that writes to
    // them. The flag starts false, so it turns true only if the file callback was called, and with
    // an empty list.
    juce::String text;
    bool finishedWithNoFiles = false;
    PreflightRun run (RunSettings {}, temp.path(), {},
                      [&] (std::vector<juce::File> files) { finishedWithNoFiles = files.empty(); },
                      [&] (const juce::String& t) { text = t; });
    ASSERT_TRUE (run.run());

    EXPECT_TRUE (finishedWithNoFiles);
    EXPECT_EQ (run.getNotRead().size(), 1u);
    // Only the end of the text is compared, so lines before the count are left open. The problem
    // still appears although no file was found, and a count of one takes the singular wording.
    EXPECT_TRUE (text.endsWith ("Found 0 audio files in " + temp.path().getFileName() + ":\n\n"
                                "No supported audio files found.\n\n"
                                "1 folder or file could not be read (processing counts it as failed):\n"
                                "only\\xFF.wav (unreadable: the name is not valid UTF-8)\n\n")) << text;
}

TEST (DiscoveryProblems, ABackslashIsPartOfANameInTheReport)
{
    // Nothing has to exist at this path, as only names are worked out. With the last argument true
    // the name includes the folders below the target; with false it is the file name alone.
    // Splitting at the backslash would give "slash.wav" in the second case.
    const juce::File target ("/srv/Audio/Kit");
    EXPECT_EQ (displayName (target.getChildFile ("Drums/back\\slash.wav"), target, true), "Drums/back\\slash.wav");
    EXPECT_EQ (displayName (target.getChildFile ("Drums/back\\slash.wav"), target, false), "back\\slash.wav");
}
