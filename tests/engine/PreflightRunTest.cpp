/*
 * Runs PreflightRun over small folders of generated audio and checks what it sends out: progress
 * pairs, report texts, line updates and the final file list. Several tests go through
 * runPreflight, which wires the callbacks to a Recorded and returns it once the run has ended;
 * tests that must watch a run in progress, or pass no callbacks, build a PreflightRun themselves.
 * The stop check and the clock are passed in as lambdas, so cancelling and text pacing happen at
 * chosen points and do not depend on real time. Numbers such as 007 in the expected texts are
 * positions in the sorted file list, so adding or renaming an input file shifts them.
 */
#include "preflight/PreflightRun.h"

#include "TestAudio.h"

#include <gtest/gtest.h>

using namespace chanfold;

using namespace testaudio;

namespace
{
    // Everything one run delivers through its callbacks, plus its return value, kept so that a
    // test can look at it afterwards.
    struct Recorded
    {
        std::vector<std::pair<int, int>> progress;
        std::vector<juce::String> texts;
        // Optional, so that a finish callback that never came can be told from one that came with
        // an empty list.
        std::optional<std::vector<juce::File>> finished;
        bool completed = false;
    };

    // The callbacks write into the local r by reference, which works because r is declared before
    // the run object and so outlives it. An empty stop or clock is passed on as it is, leaving the
    // run without a stop check or with its own time source.
    Recorded runPreflight (const RunSettings& settings, const juce::File& folder,
                           StopCheck stop = {}, PreflightRun::Clock clock = {})
    {
        Recorded r;
        PreflightRun run (settings, folder,
                          [&] (int current, int total, const juce::File&) { r.progress.emplace_back (current, total); },
                          [&] (std::vector<juce::File> files) { r.finished = std::move (files); },
                          [&] (const juce::String& text) { r.texts.push_back (text); },
                          std::move (stop), std::move (clock));
        r.completed = run.run();
        return r;
    }

    // Stereo whose channels share nothing: a real stereo image.
    Channels realStereo (int frames)
    {
        // The third argument differs between the two calls, so the channels are two different
        // noises; equal arguments would risk making this a dual-mono file.
        return { noise (frames, 0.4, 1), noise (frames, 0.4, 2) };
    }

    // Both channels are copies of one sine, so they match sample for sample.
    Channels dualMono (int frames)
    {
        auto s = sine (frames, 330.0, 0.5);
        return { s, s };
    }
}

TEST (PreflightRun, ProducesTheDocumentedReportByteForByte)
{
    TempFolder temp;
    const auto drums = temp.file ("Drums");
    drums.createDirectory();

    // Sizes chosen to print as 1.2MB, 0.5MB and 10MB.
    writeAudio (drums.getChildFile ("Hat.wav"), dualMono (314550), 44100.0, 16);
    writeAudio (drums.getChildFile ("Kick.wav"), { sine (262100, 60.0, 0.8) }, 44100.0, 16);
    // 2621400 frames of two 16-bit channels are 10,485,600 bytes, just under 10 x 1,048,576, so
    // the size prints as 10MB without a decimal. Hat works the same way: 314550 x 4 is 1,258,200
    // bytes, just under 1.2MB. Changing a frame count, the depth or the channels changes the
    // expected text below.
    writeAudio (drums.getChildFile ("Pad.aif"), realStereo (2621400), 44100.0, 16);

    RunSettings settings;
    settings.includeSubfolders = false;
    const auto r = runPreflight (settings, drums);

    // These two have to stop the test on failure, because texts.back() on an empty vector is
    // undefined.
    ASSERT_TRUE (r.completed);
    ASSERT_FALSE (r.texts.empty());

    // Adjacent literals are joined before any + is applied, so only the folder path is inserted at
    // run time. Hat is the one file listed for conversion: Kick is already mono and Pad has two
    // different channels.
    const juce::String expected =
        "Target folder path:\n"
        + drums.getFullPathName() + "\n"
        "\n"
        "Found 3 audio files in Drums:\n"
        "\n"
        "001 Hat.wav (stereo, size 1.2MB)\n"
        "002 Kick.wav (mono, size 0.5MB)\n"
        "003 Pad.aif (stereo, size 10MB)\n"
        "\n"
        "Preflight summary:\n"
        "\n"
        "1 files will be converted from stereo to mono (dual-mono detected):\n"
        "001 Hat.wav\n"
        "\n"
        "Output settings: preserve sample rate, preserve bit depth, no normalisation.\n"
        "\n"
        "No duplicate, empty, or clipped files detected.\n"
        "\n";

    EXPECT_EQ (r.texts.back(), expected);

    ASSERT_TRUE (r.finished.has_value());
    ASSERT_EQ (r.finished->size(), 3u);
    EXPECT_EQ ((*r.finished)[2].getFileName(), "Pad.aif");
    // Progress counts from 1 and is reported once per file, with the total fixed from the start.
    EXPECT_EQ (r.progress, (std::vector<std::pair<int, int>> { { 1, 3 }, { 2, 3 }, { 3, 3 } }));
}

// One folder holds an example of each class, so the sections of the summary are checked side by
// side and a file that lands in the wrong one shows up as a wrong count.
TEST (PreflightRun, ClassifiesEachKindOfFile)
{
    TempFolder temp;
    const auto& root = temp.path();
    const int frames = 44100;
    const auto tone = sine (frames, 440.0, 0.5);

    writeAudio (temp.file ("a dual.wav"), dualMono (frames));
    // Half amplitude is 20 x log10(0.5), about -6.02 dB, which lies inside the 12 dB limit set
    // below. The left side is the louder one, hence the L in the expected _MONO_panL25.
    writeAudio (temp.file ("b panned.wav"), { tone, scaled (tone, 0.5f) });
    writeAudio (temp.file ("c left only.wav"), { tone, std::vector<float> ((size_t) frames, 0.0f) });
    writeAudio (temp.file ("d stereo.wav"), realStereo (frames));
    writeAudio (temp.file ("e silent.wav"), { std::vector<float> ((size_t) frames, 0.0f) });
    auto loud = tone;
    // The tone itself peaks at 0.5, so this single full-scale sample is what makes the file count
    // as clipped.
    loud[100] = 1.0f;
    writeAudio (temp.file ("f clipped.wav"), { loud });
    writeAudio (temp.file ("g quad.wav"), { tone, tone, tone, tone });
    temp.file ("h copy.wav").replaceWithText ("not audio at all");
    temp.file ("d stereo.wav").copyFileTo (temp.file ("Sub/i stereo copy.wav"));
    // The length is given because the data holds zero bytes, at which a plain C string would end.
    // The 12 bytes are a FORM header of type AIFF with no chunks after it, so the extension and
    // the first bytes look right but there is no audio to read.
    writeBytes (temp.file ("j broken.aif"), juce::MemoryBlock ("FORM\0\0\0\4AIFF", 12));
    writeAudio (temp.file ("Snare L.wav"), { tone });
    writeAudio (temp.file ("Snare R.wav"), { scaled (tone, 0.7f) });
    // Thirteen files are written but 12 are expected, because the cfd folder is left out of the
    // search. This one has the same samples as Snare L.wav.
    writeAudio (temp.file ("cfd/old output.wav"), { tone });

    RunSettings settings;
    settings.pannedMonoMaxDiffDb = 12.0;
    settings.stripSilentStereoSide = true;
    settings.joinLRMonoPairs = true;
    settings.targetBitDepth = 16;

    const auto r = runPreflight (settings, root);
    ASSERT_TRUE (r.completed);
    const auto text = r.texts.back();

    EXPECT_TRUE (text.contains ("Found 12 audio files in " + root.getFileName() + ":\n"));
    EXPECT_TRUE (text.contains ("007 g quad.wav (multi, size "));
    EXPECT_TRUE (text.contains ("008 h copy.wav (corrupt, size 0MB)\n"));
    EXPECT_TRUE (text.contains ("009 j broken.aif (corrupt, size 0MB)\n"));
    EXPECT_FALSE (text.contains ("old output"));

    // The pair is listed under the number of its left half. The right half is 011 and the copy in
    // Sub is 012, since the order ignores case and goes by path.
    EXPECT_TRUE (text.contains ("1 mono L/R pairs will be joined into stereo:\n"
                                "010 Snare L.wav + Snare R.wav -> Snare_ST.wav\n\n"));
    EXPECT_TRUE (text.contains ("1 files will be skipped because they are multi-channel files:\n007 g quad.wav\n\n"));
    EXPECT_TRUE (text.contains ("1 files will be converted from stereo to mono (silent side stripped):\n"
                                "003 c left only.wav -> mono from LEFT\n\n"));
    EXPECT_TRUE (text.contains ("1 files will be converted from stereo to mono (dual-mono detected):\n001 a dual.wav\n\n"));
    EXPECT_TRUE (text.contains ("1 files will be converted from stereo to mono (panned mono detected):\n"
                                "002 b panned.wav -> _MONO_panL25\n\n"));
    EXPECT_TRUE (text.contains ("Output settings: preserve sample rate, 16-bit, no normalisation.\n\n"));
    // The duplicate is the copy in Sub, the empty file is e silent.wav and the clipped one is f
    // clipped.wav.
    EXPECT_TRUE (text.endsWith ("Found 1 duplicate file, 1 empty file and 1 clipped file. "
                                "Duplicates/empty files will be skipped.\n\n"));
}

// Both halves are silent and one has an exact copy, so without the exemption for pairs the report
// would count three empty files and a duplicate.
TEST (PreflightRun, PairMembersAreNeverEmptyClippedOrDuplicate)
{
    TempFolder temp;
    const std::vector<float> silence (4410, 0.0f);
    writeAudio (temp.file ("Pad L.wav"), { silence });
    writeAudio (temp.file ("Pad R.wav"), { silence });
    temp.file ("Pad L.wav").copyFileTo (temp.file ("Pad copy.wav"));

    RunSettings settings;
    settings.joinLRMonoPairs = true;
    // auto takes a copy of the string here, which is needed because the Recorded is a temporary
    // that is gone after this statement.
    const auto text = runPreflight (settings, temp.path()).texts.back();

    // Only the copy outside the pair is measured: empty, and no duplicate of a member.
    EXPECT_TRUE (text.endsWith ("No duplicate files detected. Found 1 empty file. Empty files will be skipped.\n\n"));
}

TEST (PreflightRun, EmptyFolderReportsNoFilesAndStillFinishes)
{
    TempFolder temp;
    temp.file ("notes.txt").replaceWithText ("not audio");

    const auto r = runPreflight (RunSettings {}, temp.path());

    // Finishing with an empty list is the expected result, not a missing callback, so has_value is
    // checked before the content.
    ASSERT_TRUE (r.finished.has_value());
    EXPECT_TRUE (r.finished->empty());
    EXPECT_TRUE (r.progress.empty());
    EXPECT_TRUE (r.texts.back().endsWith ("Found 0 audio files in " + temp.path().getFileName()
                                          + ":\n\nNo supported audio files found.\n\n"));
}

// The stop check turns true once the third file has been reported. Progress 4 must then never
// appear, and neither the summary nor the finish callback may follow.
TEST (PreflightRun, StopBetweenFilesEndsWithoutSummaryOrFinish)
{
    TempFolder temp;
    for (int i = 1; i <= 5; ++i)
        writeAudio (temp.file ("f" + juce::String (i) + ".wav"), { sine (4410, 200.0 * i, 0.5) });

    Recorded* live = nullptr;
    Recorded r;
    live = &r;
    // Built by hand, since the stop check has to read the progress while the run is still going,
    // and runPreflight hands its record back only at the end. The check tests for an empty vector
    // first because it may be called before any progress has come in.
    PreflightRun run (RunSettings {}, temp.path(),
                      [&] (int current, int total, const juce::File&) { live->progress.emplace_back (current, total); },
                      [&] (std::vector<juce::File> files) { live->finished = std::move (files); },
                      [&] (const juce::String& text) { live->texts.push_back (text); },
                      [&] { return ! live->progress.empty() && live->progress.back().first == 3; });

    EXPECT_FALSE (run.run());
    EXPECT_EQ (r.progress, (std::vector<std::pair<int, int>> { { 1, 5 }, { 2, 5 }, { 3, 5 } }));
    EXPECT_FALSE (r.finished.has_value());

    for (const auto& text : r.texts)
        EXPECT_FALSE (text.contains ("Preflight summary:"));
}

TEST (PreflightRun, StopIsHonouredInsideALongFile)
{
    TempFolder temp;
    writeAudio (temp.file ("long.wav"), dualMono (44100 * 20));

    // The first checks come before the file starts; later ones can only come from
    // inside its reads. A run that looked only between files would finish.
    int checks = 0;
    bool finished = false;
    // The first three checks answer no and the fourth answers yes. The upper bound of 5 below then
    // allows at most one more check after the stop was signalled.
    PreflightRun run (RunSettings {}, temp.path(), {}, [&] (std::vector<juce::File>) { finished = true; }, {},
                      [&] { return ++checks > 3; });

    EXPECT_FALSE (run.run());
    EXPECT_FALSE (finished);
    EXPECT_LE (checks, 5);
}

TEST (PreflightRun, LiveTextIsPacedButHeaderAndSummaryAlwaysSent)
{
    TempFolder temp;
    for (int i = 1; i <= 4; ++i)
        writeAudio (temp.file ("f" + juce::String (i) + ".wav"), { sine (441, 100.0 * i, 0.5) });

    // A clock that never moves: only the forced header and summary pass.
    const auto still = runPreflight (RunSettings {}, temp.path(), {}, [] { return (juce::uint32) 5000; });
    ASSERT_EQ (still.texts.size(), 2u);
    EXPECT_TRUE (still.texts[0].endsWith ("audio files in " + temp.path().getFileName() + ":\n\n"));
    EXPECT_TRUE (still.texts[1].contains ("Preflight summary:"));

    // A clock that jumps 200 ms per reading: every reading and file line is sent.
    juce::uint32 now = 1000;
    const auto moving = runPreflight (RunSettings {}, temp.path(), {}, [&] { return now += 200; });
    // Two forced texts, header and summary, plus two for each of the four files: one when reading
    // starts and one with the finished line. That makes 10.
    EXPECT_EQ (moving.texts.size(), 2u + 4u * 2u);
    EXPECT_TRUE (moving.texts[1].endsWith ("Reading f1.wav...\n"));
    EXPECT_TRUE (moving.texts[2].endsWith ("001 f1.wav (mono, size 0MB)\n"));
}

TEST (PreflightRun, LiveUpdatesAddUpToTheFinalReportOfARunWithoutLiveText)
{
    // Enough files for several summary sections to be cut at ten lines, some of
    // them unreadable (a changed line) and some identical (duplicates).
    TempFolder temp;
    const auto tone = sine (64, 440.0, 0.5);

    // The 1500 files spread over seven folders. Six of them (every 250th) are unreadable, 498 are
    // identical dual-mono files and the remaining 996 are mono with a frequency of their own, so
    // that they do not count as duplicates.
    for (int i = 0; i < 1500; ++i)
    {
        const auto name = "set " + juce::String (i % 7) + "/f" + juce::String (i).paddedLeft ('0', 4);

        if (i % 250 == 0)
            writeBytes (temp.file (name + ".wav"), juce::MemoryBlock ("not audio", 9));
        else if (i % 3 == 0)
            writeAudio (temp.file (name + ".wav"), { tone, tone });
        else
            writeAudio (temp.file (name + ".aif"), { sine (64, 20.0 + i, 0.5) });
    }

    // The reference run gets no callbacks at all, so its text is built without live updates and
    // can be compared with what the live run sent piece by piece.
    PreflightRun quiet (RunSettings {}, temp.path(), {}, {}, {});
    ASSERT_TRUE (quiet.run());
    const auto expected = quiet.reportText();

    // A clock on which every send is due: each reading and each file line goes out.
    juce::uint32 now = 1000;
    KindedLines received;
    juce::String lastWholeText;
    int updates = 0;

    PreflightRun live (RunSettings {}, temp.path(), {}, {},
                       [&] (const juce::String& text) { lastWholeText = text; },
                       {}, [&] { return now += 200; });
    // Each update replaces the tail of the report: lines from firstLine on are dropped and the new
    // ones appended. A firstLine equal to the current size is a plain append. A failed ASSERT in
    // here leaves only the lambda, and the test itself goes on.
    live.setUpdateCallback ([&] (const ReportUpdate& update)
    {
        ASSERT_GE (update.firstLine, 0);
        ASSERT_LE (update.firstLine, received.size());
        ASSERT_EQ (update.lines.kinds.size(), (size_t) update.lines.size());
        // Removal has to come before adding, or the new lines would be cut off again.
        received.removeFrom (update.firstLine);
        received.addRange (update.lines, 0, update.lines.size());
        ++updates;
    });
    ASSERT_TRUE (live.run());

    // Two updates for each of 1500 files make 3000, and the header and summary come on top.
    EXPECT_GT (updates, 3000);
    // Joining puts line breaks only between lines, so the last one is added by hand to match the
    // report.
    EXPECT_EQ (received.texts.joinIntoString ("\n") + "\n", expected);
    EXPECT_EQ (received.kinds, live.reportLines().kinds);

    // The report says what each line is.
    const auto report = live.reportLines();
    // The fixed positions follow the layout of the report: 0 is the title, 1 the path, 2 blank, 3
    // the count, 4 blank and 5 the first file. The summary heading moves with the number of files
    // and is looked up by its text.
    EXPECT_EQ (report.kindOf (0), LineKind::heading);
    EXPECT_EQ (report.kindOf (1), LineKind::text);
    EXPECT_EQ (report.kindOf (3), LineKind::fileCount);
    EXPECT_EQ (report.kindOf (5), LineKind::fileLine);
    EXPECT_EQ (report.kindOf (report.texts.indexOf ("Preflight summary:")), LineKind::heading);
    EXPECT_EQ (lastWholeText, expected);
    EXPECT_EQ (live.reportText(), expected);
    EXPECT_TRUE (expected.contains ("1500 audio files in"));
}
