// Every failed write says why: a full disk (here a file-size limit, which fails the
// same writes), a name too long for the file system, a folder that takes no new
// files, an output that cannot fit, a refused format. A failed output never lands
// under a final name and is never counted as written.

#include "TestAudio.h"
#include "TestFolders.h"
#include "audiofile/SafeOutputFile.h"
#include "preflight/FolderDiscovery.h"
#include "WholeFileReference.h"
#include "processing/ProcessingRun.h"

#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

using namespace chanfold;
using namespace testaudio;
using namespace testfolders;

namespace
{
    constexpr int frames = 100000;

    LevelOptions levels (bool normaliseOn = true, int bits = 0)
    {
        LevelOptions o;
        o.chunkSeconds = 0.1;
        o.normaliseOn = normaliseOn;
        o.targetBitDepth = bits;
        return o;
    }

    struct Sources
    {
        juce::File mono, stereo, left, right;
    };

    Sources makeSources (const TempFolder& folder)
    {
        return { writeAudio (folder.file ("src/mono.wav"), { noise (frames, 0.5, 1) }, 44100.0, 24),
                 writeAudio (folder.file ("src/stereo.aif"), { noise (frames, 0.5, 2), noise (frames, 0.4, 3) }, 44100.0, 24),
                 writeAudio (folder.file ("src/p L.wav"), { noise (frames, 0.5, 4) }, 44100.0, 24),
                 writeAudio (folder.file ("src/p R.wav"), { noise (frames, 0.5, 5) }, 44100.0, 24) };
    }

    // Every kind of output, each giving its outcome as (status, reason).
    struct Operation
    {
        const char* name;
        std::function<WriteOutcome (const juce::File& destination)> run;
    };

    WriteOutcome asWrite (const CopyOutcome& c)
    {
        return { c.copied ? WriteStatus::written : WriteStatus::writeFailed, {}, c.reason };
    }

    std::vector<Operation> operationsOn (const Sources& s)
    {
        auto& f = formats();
        return {
            { "copy", [=] (const juce::File& d) { return asWrite (copyPreservingExisting (s.mono, d)); } },
            { "rewrite", [=, &f] (const juce::File& d) { return writeAsRun (f, s.mono, d, OutputForm::allChannels, levels (true, 16)); } },
            { "dual mono", [=, &f] (const juce::File& d) { return writeAsRun (f, s.stereo, d, OutputForm::dualMono, levels()); } },
            { "mono conversion", [=, &f] (const juce::File& d) { return writeAsRun (f, s.stereo, d, OutputForm::average, levels()); } },
            { "whole file", [=, &f] (const juce::File& d) { return convertWholeFile (f, s.stereo, d, OutputForm::allChannels, 48000, levels()); } },
            { "join", [=, &f] (const juce::File& d) { return joinPairToStereo (f, pairOf (s.left, s.right, frames), d, 0, 24, true, -1.0, false); } },
        };
    }

    int filesUnder (const juce::File& folder)
    {
        return folder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no).size();
    }
}

TEST (WriteFailureReasons, AWriteThatRunsOutOfRoomSaysSoAndLeavesNothing)
{
    TempFolder folder;
    const auto s = makeSources (folder);

    for (const auto& op : operationsOn (s))
    {
        SCOPED_TRACE (op.name);
        const auto out = folder.file (juce::String ("out/") + op.name + "/x").getParentDirectory();
        out.createDirectory();

        WriteOutcome outcome;
        {
            FileSizeLimit limited (20000);
            outcome = op.run (out.getChildFile ("limited" + s.stereo.getFileExtension()));
        }

        EXPECT_EQ (outcome.status, WriteStatus::writeFailed);
        EXPECT_EQ (outcome.reason, "writing failed: file too large");
        EXPECT_EQ (filesUnder (out), 0);
    }
}

TEST (WriteFailureReasons, NamesTooLongAndFoldersThatRefuseFilesSayWhy)
{
    TempFolder folder;
    const auto s = makeSources (folder);
    const auto tooLong = juce::String::repeatedString ("n", 260) + ".wav";
    const auto locked = folder.file ("locked/x").getParentDirectory();
    locked.createDirectory();

    for (const auto& op : operationsOn (s))
    {
        SCOPED_TRACE (op.name);
        const auto out = folder.file (juce::String ("out/") + op.name + "/x").getParentDirectory();

        const auto longName = op.run (out.getChildFile (tooLong));
        EXPECT_EQ (longName.status, WriteStatus::writeFailed);
        EXPECT_EQ (longName.reason, "could not give the finished file its output name: file name too long");
        EXPECT_EQ (filesUnder (out), 0);

        LockedFolder refusing (locked);
        if (! refusing.isLocked())
            continue;

        const auto inLocked = op.run (locked.getChildFile ("x.wav"));
        EXPECT_EQ (inLocked.status, WriteStatus::writeFailed);
        EXPECT_TRUE (inLocked.reason == "could not create a file in " + locked.getFullPathName() + ": permission denied"
                     || inLocked.reason == "could not create a file in " + locked.getFullPathName() + ": operation not permitted")
            << inLocked.reason;

        const auto below = op.run (locked.getChildFile ("Sub/x.wav"));
        EXPECT_TRUE (below.reason.startsWith ("could not create the folder " + locked.getChildFile ("Sub").getFullPathName() + ": "))
            << below.reason;

        refusing.unlock();
        EXPECT_EQ (filesUnder (locked), 0);
    }
}

TEST (WriteFailureReasons, AnOutputThatCannotFitIsRefusedBeforeWriting)
{
    TempFolder folder;

    // Sparse sources that claim far more than the disk holds, yet take no room:
    // a 15 TiB file to copy, and a WAV declaring 2^31 frames of 1000 channels.
    const juce::int64 huge = (juce::int64) 15 << 40;
    const auto bigFile = folder.file ("big.bin");
    {
        juce::FileOutputStream out (bigFile);
        ASSERT_TRUE (out.openedOk());
        out.setPosition (huge);
        if (! out.truncate().wasOk() || bigFile.getSize() != huge)
            GTEST_SKIP() << "this file system cannot hold a sparse file of 15 TiB";
    }

    if (folder.path().getBytesFreeOnVolume() >= huge)
        GTEST_SKIP() << "this disk has room for 15 TiB";

    const auto copy = copyPreservingExisting (bigFile, folder.file ("out/big.bin"));
    EXPECT_FALSE (copy.succeeded());
    EXPECT_TRUE (copy.reason.startsWith ("not enough free space: the output needs about 15360.0 GB, ")) << copy.reason;
    EXPECT_TRUE (copy.reason.endsWith (" free")) << copy.reason;

    const auto wide = folder.file ("wide.wav");
    ASSERT_TRUE (writeSparseRf64 (wide, 1000, 2147483647));

    const auto rewrite = writeAsRun (formats(), wide, folder.file ("out/wide.wav"), OutputForm::allChannels, levels (false));
    EXPECT_EQ (rewrite.status, WriteStatus::writeFailed);
    EXPECT_TRUE (rewrite.reason.startsWith ("not enough free space: the output needs about ")) << rewrite.reason;
    EXPECT_EQ (filesUnder (folder.file ("out")), 0);
}

TEST (WriteFailureReasons, AFailedOutputIsLoggedWithItsReasonAndNeverCountedAsWritten)
{
    TempFolder temp;
    writeAudio (temp.file ("big.wav"), { noise (frames, 0.5, 1) }, 44100.0, 24);
    writeAudio (temp.file ("small.wav"), { noise (500, 0.5, 2) }, 44100.0, 24);

    auto files = findAudioFiles (temp.path(), true);
    sortFileList (files, temp.path());

    RunSettings settings;
    settings.normaliseOn = true;   // both are rewritten
    juce::StringArray lines;
    ProcessingRun::Callbacks callbacks;
    callbacks.onLogLine = [&] (const juce::String& line, LineKind) { lines.add (line); };
    ProcessingRun run (temp.path(), files, settings, std::move (callbacks));

    ProcessingRun::Result result;
    {
        // Room for the log and the small output, not for the big one.
        FileSizeLimit limited (100000);
        result = run.run();
    }

    EXPECT_TRUE (lines.contains ("Processed: 001 big.wav -> Mono -> Rewrite FAILED (writing failed: file too large)"));
    EXPECT_TRUE (lines.contains ("Decision: Mono -> Rewrite FAILED (writing failed: file too large)"));
    EXPECT_TRUE (lines.contains ("Decision: Mono -> Rewritten"));
    EXPECT_EQ (result.counters.errors, 1);
    EXPECT_EQ (result.counters.filesRewritten, 1);
    EXPECT_EQ (result.outcome.outputsWritten, 1);
    EXPECT_TRUE (result.outcome.logProblem.isEmpty()) << result.outcome.logProblem;

    const auto monoFolder = result.outputFolder.getChildFile ("Mono Files");
    EXPECT_FALSE (monoFolder.getChildFile ("big.wav").exists());
    EXPECT_TRUE (monoFolder.getChildFile ("small.wav").existsAsFile());
    EXPECT_EQ (filesUnder (monoFolder), 1);
}
