// Temporary files a killed run left in its output folders are removed by the next
// run in the same target, and said so; nothing else is ever touched.

#include "TestAudio.h"
#include "audiofile/SafeOutputFile.h"
#include "preflight/FolderDiscovery.h"
#include "processing/LeftoverTemporaries.h"
#include "processing/ProcessingRun.h"

#include <gtest/gtest.h>

using namespace chanfold;
using namespace testaudio;

namespace
{
    // A file with some bytes, last written an hour ago (or at the given time).
    juce::File leftover (const TempFolder& temp, const juce::String& relative,
                         juce::Time written = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1))
    {
        auto f = temp.file (relative);
        f.replaceWithText ("partial audio");
        f.setLastModificationTime (written);
        return f;
    }
}

TEST (LeftoverTemporaries, OnlyThisProgramsOwnOldTemporaryFilesInOutputFoldersGo)
{
    TempFolder temp;
    writeAudio (temp.file ("kick.wav"), { sine (2000, 100.0, 0.5) });

    // Removed: the exact temporary-name pattern, in output folders, written before the run.
    const juce::File removed[] = {
        leftover (temp, "cfd/Mono Files/Drums/.kick.wav.cfdtmp-0123abcd"),
        leftover (temp, "cfd_2/Stereo Files/.pad.aif.cfdtmp-deadbeef"),
        leftover (temp, "cfd_2/.x_ST.wav.cfdtmp-00000000"),
    };

    // Kept: anything else.
    const juce::File kept[] = {
        leftover (temp, ".kick.wav.cfdtmp-0123abcd"),                         // not in an output folder
        leftover (temp, "Drums/.kick.wav.cfdtmp-0123abcd"),
        leftover (temp, "cfd old/.kick.wav.cfdtmp-0123abcd"),                  // not an output folder's name
        leftover (temp, "cfd/Mono Files/.kick.wav.cfdtmp-0123ABCD"),           // not the exact pattern
        leftover (temp, "cfd/Mono Files/.kick.wav.cfdtmp-0123abc"),
        leftover (temp, "cfd/Mono Files/.kick.wav.cfdtmp-0123abcde"),
        leftover (temp, "cfd/Mono Files/kick.wav.cfdtmp-0123abcd"),
        leftover (temp, "cfd/Mono Files/.cfdtmp-0123abcd"),
        leftover (temp, "cfd/Mono Files/kick.wav"),
        leftover (temp, "cfd/Mono Files/.kick.wav.cfdtmp-0badf00d",            // written after the run began
                  juce::Time::getCurrentTime() + juce::RelativeTime::hours (1)),
    };

    // Links are never followed, nor removed: one named like a temporary file, and a
    // "cfd_3" that leads to a folder outside the output folders.
    const auto elsewhere = leftover (temp, "elsewhere/.y.wav.cfdtmp-11111111");
    ASSERT_TRUE (kept[0].createSymbolicLink (temp.file ("cfd/.link.wav.cfdtmp-22222222"), false));
    ASSERT_TRUE (elsewhere.getParentDirectory().createSymbolicLink (temp.path().getChildFile ("cfd_3"), false));

    auto files = findAudioFiles (temp.path(), true);
    sortFileList (files, temp.path());
    juce::StringArray lines;
    ProcessingRun::Callbacks callbacks;
    callbacks.onLogLine = [&] (const juce::String& line, LineKind) { lines.add (line); };
    ProcessingRun run (temp.path(), files, RunSettings {}, std::move (callbacks));
    const auto result = run.run();

    EXPECT_EQ (result.outputFolder, temp.path().getChildFile ("cfd_4"));

    for (const auto& f : removed)
        EXPECT_FALSE (f.exists()) << f.getFullPathName();

    for (const auto& f : kept)
        EXPECT_TRUE (f.existsAsFile()) << f.getFullPathName();

    EXPECT_TRUE (elsewhere.existsAsFile());
    EXPECT_TRUE (temp.file ("cfd/.link.wav.cfdtmp-22222222").isSymbolicLink());

    // The run says how many it removed, right after the header.
    const auto header = lines.indexOf ("Normalise OFF");
    ASSERT_GE (header, 0);
    EXPECT_EQ (lines[header + 3], "Removed 3 temporary files left in earlier output folders by a run that did not finish.");
}

TEST (LeftoverTemporaries, ARunWithNothingToRemoveSaysNothing)
{
    TempFolder temp;
    writeAudio (temp.file ("kick.wav"), { sine (2000, 100.0, 0.5) });
    temp.file ("cfd/Mono Files/kick.wav").replaceWithText ("an earlier output");

    EXPECT_EQ (removeLeftoverTemporaries (temp.path(), juce::Time::getCurrentTime()), 0);

    juce::StringArray lines;
    ProcessingRun::Callbacks callbacks;
    callbacks.onLogLine = [&] (const juce::String& line, LineKind) { lines.add (line); };
    ProcessingRun run (temp.path(), findAudioFiles (temp.path(), true), RunSettings {}, std::move (callbacks));
    run.run();

    for (const auto& line : lines)
        EXPECT_FALSE (line.startsWith ("Removed ")) << line;

    EXPECT_TRUE (temp.file ("cfd/Mono Files/kick.wav").existsAsFile());
}

TEST (LeftoverTemporaries, TheOutputFolderOfARunningRunIsLeftAlone)
{
    TempFolder temp;
    writeAudio (temp.file ("kick.wav"), { sine (2000, 100.0, 0.5) });

    // Another run cleaning up while this one works: an old-looking temporary file
    // in this run's output folder is one of its own that waits to be placed.
    juce::File waiting;
    int removedDuringTheRun = -1;
    ProcessingRun::Callbacks callbacks;
    callbacks.onRunFiles = [&] (const juce::File& outputFolder, const juce::File&)
    {
        waiting = outputFolder.getChildFile (".snare.wav.cfdtmp-0123abcd");
        waiting.replaceWithText ("audio being written");
        waiting.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1));
        removedDuringTheRun = removeLeftoverTemporaries (temp.path(), juce::Time::getCurrentTime());
    };

    ProcessingRun run (temp.path(), findAudioFiles (temp.path(), true), RunSettings {}, std::move (callbacks));
    run.run();

    EXPECT_EQ (removedDuringTheRun, 0);
    EXPECT_TRUE (waiting.existsAsFile());

    // Once the run has ended, the file is a leftover like any other.
    EXPECT_EQ (removeLeftoverTemporaries (temp.path(), juce::Time::getCurrentTime()), 1);
    EXPECT_FALSE (waiting.exists());

    // Held by an object of its own, as another process's run would hold it.
    const auto old = leftover (temp, "cfd_7/.pad.wav.cfdtmp-89abcdef");
    {
        const OutputFolderInUse inUse (temp.path().getChildFile ("cfd_7"));
        EXPECT_EQ (removeLeftoverTemporaries (temp.path(), juce::Time::getCurrentTime()), 0);
        EXPECT_TRUE (old.existsAsFile());
    }

    EXPECT_EQ (removeLeftoverTemporaries (temp.path(), juce::Time::getCurrentTime()), 1);
}

TEST (LeftoverTemporaries, OutputFolderNamesAndTheTemporaryNamePattern)
{
    for (const auto* name : { "cfd", "cfd_2", "cfd_10", "cfd_123456" })
        EXPECT_TRUE (isOutputFolderName (name)) << name;

    for (const auto* name : { "CFD", "cfd_", "cfd_x", "cfd_2b", "cfd 2", "cfdold", "Cfd_2", "xcfd" })
        EXPECT_FALSE (isOutputFolderName (name)) << name;

    EXPECT_TRUE (isExactOutputTemporaryName (".a.wav.cfdtmp-0123abcd"));
    EXPECT_TRUE (isExactOutputTemporaryName (".name with spaces.aiff.cfdtmp-ffffffff"));
    EXPECT_FALSE (isExactOutputTemporaryName ("a.wav.cfdtmp-0123abcd"));
    EXPECT_FALSE (isExactOutputTemporaryName (".a.wav.cfdtmp-0123abcd.wav"));
    EXPECT_FALSE (isExactOutputTemporaryName (".a.wav.cfdtmp-0123abcg"));
    EXPECT_FALSE (isExactOutputTemporaryName (".cfdtmp-0123abcd"));
}
