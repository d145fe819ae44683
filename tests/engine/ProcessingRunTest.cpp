/*
 * Runs ProcessingRun from start to end on generated files and compares the files it writes, the
 * lines it logs and the values it passes to its callbacks. The helper process sorts the folder's
 * files unless it is given a list, performs the run and returns a RunRecord; other helpers turn
 * folders and log lines into values that compare easily. List order matters throughout, because
 * log numbers, name prefixes and the choice of which identical file is the duplicate follow from
 * it. Output goes into a new folder inside the source folder (cfd, then cfd_2 and so on), so tests
 * that run twice take the location from the result. The last test covers the wording of the
 * completion sentence.
 */
#include "processing/ProcessingRun.h"
#include "audiofile/SafeOutputFile.h"
#include "analysis/Fingerprint.h"
#include "preflight/FolderDiscovery.h"

#include "ParsedAudioHeader.h"
#include "TestAudio.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

using namespace chanfold;

using namespace testaudio;

namespace
{
    // Holds the returned result next to what the callbacks reported, so that a test can check that
    // the two agree.
    struct RunRecord
    {
        ProcessingRun::Result result;
        juce::StringArray logLines;
        std::vector<int> progressNumbers;
        std::optional<std::pair<int, int>> finished;   // outputs written, total files
        juce::String error;
        int runFilesCalls = 0;
    };

    // Files are found first and sorted afterwards, relative to the folder; a file's position in
    // this list, counted from 1, is the number it carries in the log.
    std::vector<juce::File> sortedFiles (const juce::File& folder, bool subfolders = true)
    {
        auto files = findAudioFiles (folder, subfolders);
        sortFileList (files, folder);
        return files;
    }

    // An empty list means "take the folder's own files", so a run over no files cannot be
    // requested here by passing an empty vector. Files and callbacks are moved into the run, while
    // the callbacks keep writing into the local record until run() returns.
    RunRecord process (const juce::File& folder, const RunSettings& settings, StopCheck stop = {},
                       std::vector<juce::File> files = {})
    {
        if (files.empty())
            files = sortedFiles (folder, settings.includeSubfolders);

        RunRecord r;
        ProcessingRun::Callbacks callbacks;
        callbacks.onLogLine = [&] (const juce::String& line, LineKind) { r.logLines.add (line); };
        callbacks.onProgress = [&] (int number, int, const juce::String&) { r.progressNumbers.push_back (number); };
        callbacks.onRunFiles = [&] (const juce::File&, const juce::File&) { ++r.runFilesCalls; };
        callbacks.onFinished = [&] (const juce::File&, const juce::File&, int outputs, int total) { r.finished = { outputs, total }; };
        callbacks.onError = [&] (const juce::String& message) { r.error = message; };

        ProcessingRun run (folder, std::move (files), settings, std::move (callbacks), std::move (stop));
        r.result = run.run();
        return r;
    }

    // Paths are relative, so they can be compared between temporary folders, and sorted with case
    // taken into account, because a directory listing has no promised order. An expected list must
    // be in the same order to match.
    juce::StringArray relativeFilesUnder (const juce::File& folder)
    {
        juce::StringArray names;
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, true, "*"))
            names.add (f.getRelativePathFrom (folder));
        names.sort (false);
        return names;
    }

    // Keyed by full path, so a later check can open each file again and compare its content with
    // the earlier state.
    std::map<juce::String, juce::String> fingerprintsOf (const juce::File& folder)
    {
        std::map<juce::String, juce::String> hashes;
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, true, "*"))
            hashes[f.getFullPathName()] = contentFingerprint (f);
        return hashes;
    }

    bool anyTemporaryFileUnder (const juce::File& folder)
    {
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, true, "*"))
            if (isOutputTemporaryName (f.getFileName()))
                return true;
        return false;
    }

    // Returns what follows the label on the first line that starts with it: "  Errors: 1" with the
    // label "  Errors: " gives "1". Labels need their leading and trailing spaces. A missing label
    // gives a text that no expected value equals, so the failure message shows what went wrong.
    juce::String footerValue (const juce::StringArray& lines, const juce::String& label)
    {
        for (const auto& line : lines)
            if (line.startsWith (label))
                return line.fromFirstOccurrenceOf (label, false, false);
        return "<missing>";
    }

    // Shared by the tests as read-only inputs. The length also serves the resampling test, where
    // 22050 frames at 44100 Hz come to exactly 24000 at 48000 Hz.
    const int frames = 22050;
    const auto tone = sine (frames, 440.0, 0.5);
    const std::vector<float> silence ((size_t) frames, 0.0f);

    // A small library with one file of every kind.
    void writeLibrary (const TempFolder& temp)
    {
        writeAudio (temp.file ("Drums/Kick L.wav"), { tone });
        // One hundred frames shorter than the left half, so that joining has to pad this side.
        writeAudio (temp.file ("Drums/Kick R.wav"), { std::vector<float> (tone.begin(), tone.end() - 100) });
        writeAudio (temp.file ("Drums/dual.wav"), { tone, tone });
        writeAudio (temp.file ("Pads/panned.wav"), { tone, scaled (tone, 0.5f) });
        // The silent side is the left one, so keeping the first channel by default would be
        // noticed.
        writeAudio (temp.file ("Pads/one side.aif"), { silence, tone });
        writeAudio (temp.file ("Pads/wide.wav"), { noise (frames, 0.4, 1), noise (frames, 0.4, 2) });
        // Has the same samples as Drums/Kick L.wav, yet it is expected to be copied and not
        // skipped as a duplicate, since members of a pair are not compared with other files.
        writeAudio (temp.file ("mono.wav"), { tone });
        writeAudio (temp.file ("quiet.wav"), { silence });
        writeAudio (temp.file ("surround.wav"), { tone, tone, tone, tone, tone, tone });
        // The name sorts last, so mono.wav is handled first and this copy is the one skipped.
        temp.file ("mono.wav").copyFileTo (temp.file ("zz copy.wav"));
        temp.file ("broken.wav").replaceWithText ("no audio here");
    }
}

TEST (ProcessingRun, WritesEachKindToItsPlaceAndLogsIt)
{
    TempFolder temp;
    writeLibrary (temp);
    // Taken before the run, so the map holds just the sources and none of the output that later
    // appears under the same folder.
    const auto before = fingerprintsOf (temp.path());

    RunSettings settings;
    settings.joinLRMonoPairs = true;
    settings.stripSilentStereoSide = true;
    settings.pannedMonoMaxDiffDb = 12.0;
    // Marks files that were folded down to mono; mono.wav was mono already and keeps its name.
    settings.appendMono = true;
    // Puts the list number in front of the output name. Numbers are not closed up: 001 failed to
    // read and 004 is the right half of the pair, so both are absent from the output.
    settings.prefixSequential = true;

    const auto r = process (temp.path(), settings);
    const auto out = temp.path().getChildFile ("cfd");

    ASSERT_TRUE (r.result.foldersCreated);
    EXPECT_EQ (r.result.outputFolder, out);

    // List order (upper-cased paths): broken, Drums/dual, Drums/Kick L, Drums/Kick R,
    // mono, Pads/one side, Pads/panned, Pads/wide, quiet, surround, zz copy.
    juce::StringArray expected {
        "Mono Files/Drums/002 dual_MONO.wav",
        "Mono Files/Pads/006 one side_MONO.aif",
        "Mono Files/Pads/007 panned_MONO_panL25.wav",
        "Mono Files/005 mono.wav",
        "Stereo Files/Drums/003 Kick_ST.wav",
        "Stereo Files/Pads/008 wide.wav",
        r.result.logFile.getFileName(),
    };
    expected.sort (false);
    // Compares the whole tree, so a surplus file fails the test just as a missing one does.
    EXPECT_EQ (relativeFilesUnder (out), expected);

    // Mono folds and the join, read back independently of JUCE's readers.
    const auto dual = parseAudioHeader (out.getChildFile ("Mono Files/Drums/002 dual_MONO.wav"));
    EXPECT_EQ (dual.channels, 1);
    EXPECT_EQ (dual.frames, frames);
    const auto joined = parseAudioHeader (out.getChildFile ("Stereo Files/Drums/003 Kick_ST.wav"));
    EXPECT_EQ (joined.channels, 2);
    // The join is as long as the longer half: the right side had 21950 frames and was filled up to
    // 22050.
    EXPECT_EQ (joined.frames, frames);
    const auto oneSide = parseAudioHeader (out.getChildFile ("Mono Files/Pads/006 one side_MONO.aif"));
    EXPECT_EQ (oneSide.container.substring (0, 3), "AIF");
    EXPECT_EQ (oneSide.channels, 1);
    const auto kept = readAll (out.getChildFile ("Mono Files/Pads/006 one side_MONO.aif"));
    ASSERT_EQ (kept.size(), 1u);
    EXPECT_NEAR (kept[0][1000], tone[1000], 1.0e-4);   // the right side was the one kept

    // The log: its file holds exactly the echoed lines, and the decisions are there.
    EXPECT_EQ (r.result.logFile.loadFileAsString(), r.logLines.joinIntoString ("\n") + "\n");
    const auto log = r.logLines.joinIntoString ("\n");
    EXPECT_TRUE (log.contains ("Processed: 003 Kick L.wav -> L/R mono pair -> Joined to stereo (shorter side padded)\n"
                               "Path: /" + temp.path().getFileName() + "/Drums/Kick L.wav\n"));
    EXPECT_FALSE (log.contains ("Processed: 004"));   // the right half has no entry of its own
    EXPECT_TRUE (log.contains ("Processed: 006 one side.aif -> One-sided stereo -> Converted to mono from RIGHT\n"));
    EXPECT_TRUE (log.contains ("Processed: 007 panned.wav -> Panned mono stereo -> Converted to mono, estimated pan L25, L/R diff 6.0 dB\n"));
    EXPECT_TRUE (log.contains ("Processed: 001 broken.wav -> Read FAILED (not a RIFF file)\nPath: /" + temp.path().getFileName()
                               + "/broken.wav\nDecision: Error: could not create audio reader (not a RIFF file)\n\n\n"));
    EXPECT_TRUE (log.contains ("Processed: 009 quiet.wav -> Skipped (empty file, peak <= -90.0 dBFS)\n"));
    EXPECT_TRUE (log.contains ("Processed: 010 surround.wav -> Multi-channel (6) -> Skipped\n"));
    EXPECT_TRUE (log.contains ("Processed: 011 zz copy.wav -> Skipped (duplicate of an already processed file)\n"));
    EXPECT_TRUE (log.contains ("Measured correlation: 1.0000 | Median Side/Mid: "));

    EXPECT_EQ (footerValue (r.logLines, "  File converted to mono: "), "1");
    EXPECT_EQ (footerValue (r.logLines, "  L/R mono pairs joined: "), "1");
    EXPECT_EQ (footerValue (r.logLines, "  Silent-side stereo converted: "), "1");
    EXPECT_EQ (footerValue (r.logLines, "  Panned-mono stereo converted: "), "1");
    // One dual-mono fold, one join, one silent-side and one panned conversion make the 4. With the
    // two plain copies below that gives the 6 outputs expected from onFinished.
    EXPECT_EQ (footerValue (r.logLines, "  Files rewritten: "), "4");
    EXPECT_EQ (footerValue (r.logLines, "  Mono files copied: "), "1");
    EXPECT_EQ (footerValue (r.logLines, "  Stereo files copied: "), "1");
    EXPECT_EQ (footerValue (r.logLines, "  Empty files skipped: "), "1");
    EXPECT_EQ (footerValue (r.logLines, "  Duplicate files skipped: "), "1");
    EXPECT_EQ (footerValue (r.logLines, "  Multi-channel skipped: "), "1");
    EXPECT_EQ (footerValue (r.logLines, "  Errors: "), "1");
    EXPECT_EQ (footerValue (r.logLines, "  Output bitrate: "), "24bit");
    EXPECT_EQ (r.logLines[r.logLines.size() - 1], "Orvane Chanfold | Process complete.");

    EXPECT_EQ (r.finished, (std::optional<std::pair<int, int>> { { 6, 11 } }));
    EXPECT_EQ (r.runFilesCalls, 1);
    // Every position in the list reports progress, including the unreadable file, the skipped ones
    // and the right half of the pair. Six outputs, four files skipped or failed and that right
    // half add up to 11.
    EXPECT_EQ (r.progressNumbers.size(), 11u);

    // Sources stay byte-identical and no temporary file is left anywhere.
    for (const auto& [path, hash] : before)
        EXPECT_EQ (contentFingerprint (juce::File (path)), hash) << path;
    EXPECT_FALSE (anyTemporaryFileUnder (temp.path()));
}

// Three identical tones and one silent file go through twice. With default settings one file is
// written, two are skipped as duplicates and one as empty; with skipping off all four are copied.
TEST (ProcessingRun, SkippingFollowsTheSettings)
{
    TempFolder temp;
    for (auto* name : { "a.wav", "b.wav", "c.wav" })
        writeAudio (temp.file (name), { tone });
    writeAudio (temp.file ("d silent.wav"), { silence });

    RunSettings skipping;
    const auto skipped = process (temp.path(), skipping);
    EXPECT_EQ (footerValue (skipped.logLines, "  Duplicate files skipped: "), "2");
    EXPECT_EQ (footerValue (skipped.logLines, "  Empty files skipped: "), "1");
    EXPECT_EQ (skipped.finished->first, 1);

    RunSettings keeping;
    keeping.skipEmptyAndDup = false;
    const auto kept = process (temp.path(), keeping);
    // The first run's cfd is still there, so the next free name is used.
    EXPECT_EQ (kept.result.outputFolder.getFileName(), "cfd_2");
    EXPECT_EQ (footerValue (kept.logLines, "  Mono files copied: "), "4");
    EXPECT_EQ (kept.finished->first, 4);
    EXPECT_EQ (relativeFilesUnder (kept.result.outputFolder.getChildFile ("Mono Files")),
               (juce::StringArray { "a.wav", "b.wav", "c.wav", "d silent.wav" }));

    // A third run into the same target: earlier output folders are never read back.
    const auto third = process (temp.path(), keeping, {}, sortedFiles (temp.path()));
    EXPECT_EQ (third.result.outputFolder.getFileName(), "cfd_3");
    // Still four sources, although two output folders with copies of them now lie inside the
    // target.
    EXPECT_EQ (third.finished->second, 4);
}

TEST (ProcessingRun, ClippedStereoIsRewrittenALittleQuieter)
{
    TempFolder temp;
    auto left = noise (frames, 0.5, 3);
    // One full-scale sample in noise that otherwise stays lower; it alone decides that the file is
    // rewritten and not copied.
    left[500] = 1.0f;
    writeAudio (temp.file ("hot.wav"), { left, noise (frames, 0.5, 4) }, 44100.0, 32);

    RunSettings settings;
    // Both detection and skipping are off, which shows that the clipping treatment does not depend
    // on them.
    settings.detectDupEmpty = false;
    settings.skipEmptyAndDup = false;
    const auto r = process (temp.path(), settings);

    // On a StringArray, contains compares whole lines, so this also fails if anything is added to
    // the decision. The checks on joined log text elsewhere look for a part of it.
    EXPECT_TRUE (r.logLines.contains ("Decision: Stereo -> Rewritten"));
    const auto written = readAll (r.result.outputFolder.getChildFile ("Stereo Files/hot.wav"));
    ASSERT_EQ (written.size(), 2u);
    // The peak comes down by 0.01 dB: 10 to the power of -0.0005 is about 0.99885. The input is
    // written with 32 bits, which leaves room for the tight tolerance.
    EXPECT_NEAR (written[0][500], std::pow (10.0, -0.01 / 20.0), 1.0e-6);
}

TEST (ProcessingRun, ResamplesAndConvertsDepthWhenAsked)
{
    TempFolder temp;
    writeAudio (temp.file ("m.wav"), { tone }, 44100.0, 16);
    writeAudio (temp.file ("s.aif"), { noise (frames, 0.4, 5), noise (frames, 0.4, 6) }, 44100.0, 24);

    RunSettings settings;
    settings.targetSampleRate = 48000;
    settings.targetBitDepth = 16;
    const auto r = process (temp.path(), settings);

    const auto mono = parseAudioHeader (r.result.outputFolder.getChildFile ("Mono Files/m.wav"));
    EXPECT_EQ (mono.sampleRate, 48000.0);
    EXPECT_EQ (mono.bitsPerSample, 16);
    // 22050 x 48000 / 44100 is 24000, so the duration stays the same and no frames are lost at the
    // end.
    EXPECT_EQ (mono.frames, 24000);
    // Covers the other container and a change of depth from 24 to 16 bits together with the new
    // rate.
    const auto stereo = parseAudioHeader (r.result.outputFolder.getChildFile ("Stereo Files/s.aif"));
    EXPECT_EQ (stereo.sampleRate, 48000.0);
    EXPECT_EQ (stereo.bitsPerSample, 16);
    EXPECT_TRUE (r.logLines.contains ("Decision: Mono -> Resampled/Rewritten"));
    EXPECT_TRUE (r.logLines.contains ("Decision: Stereo -> Resampled/Rewritten"));
    EXPECT_EQ (footerValue (r.logLines, "  Output sample rate: "), "48k");
    EXPECT_EQ (footerValue (r.logLines, "  Output bitrate: "), "16bit");
}

TEST (ProcessingRun, AFileThatCannotBeWrittenFailsWithItsReasonAndTheRunGoesOn)
{
    TempFolder temp;
    // A name the file system takes, until "_MONO" makes it too long for it.
    const auto longName = juce::String::repeatedString ("a", 250) + ".wav";
    writeAudio (temp.file (longName), { tone, tone });
    writeAudio (temp.file ("b.wav"), { tone });

    RunSettings settings;
    settings.appendMono = true;
    // Makes b.wav a rewrite, as the decision expected below says, and not a plain copy.
    settings.targetBitDepth = 16;
    const auto r = process (temp.path(), settings);

    EXPECT_TRUE (r.logLines.contains ("Decision: Dual mono -> Conversion FAILED (could not give the finished file its "
                                      "output name: file name too long)"));
    EXPECT_TRUE (r.logLines.contains ("Decision: Mono -> Rewritten"));
    EXPECT_EQ (footerValue (r.logLines, "  Errors: "), "1");
    // The failed conversion must leave nothing behind, neither under its final name nor as a
    // temporary file.
    EXPECT_EQ (relativeFilesUnder (r.result.outputFolder.getChildFile ("Mono Files")), juce::StringArray { "b.wav" });
    EXPECT_FALSE (anyTemporaryFileUnder (temp.path()));
    EXPECT_EQ (r.result.outcome.failedFiles, 1);
    EXPECT_EQ (r.result.outcome.outputsWritten, 1);
}

TEST (ProcessingRun, TwoSourcesOfOneNameNeverOverwriteEachOther)
{
    TempFolder temp;
    writeAudio (temp.file ("x.wav"), { tone, tone });                 // dual mono -> x_MONO.wav
    writeAudio (temp.file ("x_MONO.wav"), { sine (frames, 220.0, 0.3) }); // mono copy -> x_MONO.wav

    RunSettings settings;
    // This is what makes the two names meet: x.wav becomes x_MONO.wav when folded, and the mono
    // source already has that name. Without it they would stay apart.
    settings.appendMono = true;
    const auto r = process (temp.path(), settings);
    const auto monoFolder = r.result.outputFolder.getChildFile ("Mono Files");

    // List order: x.wav first (converted), then x_MONO.wav, whose copy finds the name taken.
    EXPECT_EQ (relativeFilesUnder (monoFolder), juce::StringArray { "x_MONO.wav" });
    EXPECT_EQ (parseAudioHeader (monoFolder.getChildFile ("x_MONO.wav")).frames, frames);
    // The second file does not count as copied, because the name was already in use.
    EXPECT_EQ (footerValue (r.logLines, "  Mono files copied: "), "0");
    EXPECT_EQ (r.finished->first, 2);
}

TEST (ProcessingRun, StopBetweenFilesStillWritesTheFooter)
{
    TempFolder temp;
    for (int i = 1; i <= 5; ++i)
        writeAudio (temp.file ("f" + juce::String (i) + ".wav"), { sine (frames, 100.0 * i, 0.5) });

    RunSettings settings;
    RunRecord r;
    ProcessingRun::Callbacks callbacks;
    callbacks.onLogLine = [&] (const juce::String& line, LineKind) { r.logLines.add (line); };
    callbacks.onFinished = [&] (const juce::File&, const juce::File&, int outputs, int total) { r.finished = { outputs, total }; };

    // The stop check reads the log that the callback is filling, so it turns true as soon as the
    // entry of the second file has been logged. This needs the record before the run ends, which
    // is why process is not used.
    ProcessingRun run (temp.path(), sortedFiles (temp.path()), settings, std::move (callbacks),
                       [&] { return r.logLines.joinIntoString ("\n").contains ("Processed: 002"); });
    const auto result = run.run();

    EXPECT_TRUE (result.stopped);
    EXPECT_TRUE (r.logLines.joinIntoString ("\n").contains ("Processed: 002 f2.wav"));
    EXPECT_FALSE (r.logLines.joinIntoString ("\n").contains ("Processed: 003"));
    EXPECT_EQ (r.logLines[r.logLines.size() - 1], "Orvane Chanfold | Process complete.");
    // The finish callback still comes after a stop, with the 2 outputs written so far and the full
    // total of 5.
    EXPECT_EQ (r.finished, (std::optional<std::pair<int, int>> { { 2, 5 } }));
}

TEST (ProcessingRun, StopInsideALongFileLeavesNoEntryAndNoPartialFile)
{
    TempFolder temp;
    writeAudio (temp.file ("long.wav"), { sine (44100 * 30, 440.0, 0.5) });

    RunSettings settings;
    settings.normaliseOn = true;   // forces a streamed rewrite
    int checks = 0;
    // Six checks pass and the seventh stops the run. With only one file in the list, that is meant
    // to fall within its streaming, after the output folders exist.
    const auto r = process (temp.path(), settings, [&] { return ++checks > 6; });

    EXPECT_TRUE (r.result.stopped);
    EXPECT_FALSE (r.logLines.joinIntoString ("\n").contains ("Processed: 001"));
    EXPECT_TRUE (relativeFilesUnder (r.result.outputFolder.getChildFile ("Mono Files")).isEmpty());
    EXPECT_FALSE (anyTemporaryFileUnder (temp.path()));
    ASSERT_TRUE (r.finished.has_value());
    // A stopped run still reports that it finished, here with no outputs.
    EXPECT_EQ (r.finished->first, 0);
}

TEST (ProcessingRun, AnOutputFolderThatCannotBeMadeEndsTheRunAtOnce)
{
    TempFolder temp;
    writeAudio (temp.file ("a.wav"), { tone });
    // Listed before the folder is locked and passed in, so the run starts with a known list and
    // the only obstacle is making cfd.
    const auto files = sortedFiles (temp.path());

    // Declared after temp and therefore destroyed before it, so the lock object is gone by the
    // time the folder is cleaned up.
    testfolders::LockedFolder locked (temp.path());
    if (! locked.isLocked())
        GTEST_SKIP() << "no way to make a folder refuse new entries here";

    const auto r = process (temp.path(), RunSettings {}, {}, files);

    // The message names the folder and says why.
    EXPECT_FALSE (r.result.foldersCreated);
    EXPECT_TRUE (r.error.startsWith ("Could not create the output folder " + temp.file ("cfd").getFullPathName() + " ("))
        << r.error;
    EXPECT_TRUE (r.error.endsWith (").")) << r.error;
    // The system may give either reason for the refusal, depending on how the folder is locked, so
    // both are accepted.
    EXPECT_TRUE (r.error.contains ("permission denied") || r.error.contains ("operation not permitted")) << r.error;
    // Without an output folder there is nowhere for the log, so no line is sent and neither the
    // run-files nor the finish callback is called; the error callback is the only sign.
    EXPECT_TRUE (r.logLines.isEmpty());
    EXPECT_FALSE (r.finished.has_value());
    EXPECT_EQ (r.runFilesCalls, 0);
}

TEST (ProcessingRun, AnythingNamedCfdTakesTheName)
{
    TempFolder temp;
    writeAudio (temp.file ("a.wav"), { tone });

    // A link that leads nowhere is something at that name too.
    ASSERT_TRUE (juce::File ("/nonexistent-chanfold-target/x").createSymbolicLink (temp.file ("cfd"), false));

    // A check that follows links would see nothing at cfd, because the target does not exist, and
    // the run would then try to use that name. The link itself has to count as taken.
    const auto r = process (temp.path(), RunSettings {});

    EXPECT_TRUE (r.result.foldersCreated);
    EXPECT_EQ (r.result.outputFolder, temp.file ("cfd_2"));
    EXPECT_TRUE (r.error.isEmpty());
    EXPECT_TRUE (temp.path().getChildFile ("cfd").isSymbolicLink());   // left as it was
    EXPECT_EQ (r.finished, (std::optional<std::pair<int, int>> { { 1, 1 } }));
}

// Each number picks its own noun form, so a plural can stand next to a singular, as with 12 and 1.
// Zero takes the plural.
TEST (CompletionSentence, CountsWithSingularAndPlural)
{
    EXPECT_EQ (completionSentence (12, 1), "12 output files completed successfully from 1 source file.");
    EXPECT_EQ (completionSentence (1, 1), "1 output file completed successfully from 1 source file.");
    EXPECT_EQ (completionSentence (0, 3), "0 output files completed successfully from 3 source files.");
}
