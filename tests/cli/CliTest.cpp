// Runs the chanfold-cli executable as a user would and checks its streams and exit status.

#include "preflight/PreflightRun.h"

#include "CliRunner.h"
#include "TestAudio.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

using namespace chanfold;

using namespace testaudio;

namespace
{
    // Runs the preflight inside the test process and keeps the last text the callback receives,
    // since each call overwrites the one before. A run that never calls back gives an empty
    // string.
    juce::String enginePreflightText (const RunSettings& settings, const juce::File& folder)
    {
        juce::String last;
        PreflightRun run (settings, folder, {}, {}, [&] (const juce::String& t) { last = t; });
        run.run();
        return last;
    }
}

// Every switch on the command line has its counterpart in `expected` below. A switch that is
// parsed wrongly or dropped shows up as a difference between the two reports.
TEST (CliPreflight, PrintsExactlyTheEngineReportOnStdout)
{
    TempFolder temp;
    const auto tone = sine (22050, 440.0, 0.5);
    writeAudio (temp.file ("Loops/dual.wav"), { tone, tone });
    // The left side has half the right's level, 20 * log10 (0.5) = -6.02 dB. That is inside the 7
    // dB given with --pan-bias, so the file has to be reported as panned mono.
    writeAudio (temp.file ("Loops/panned.wav"), { scaled (tone, 0.5f), tone });
    writeAudio (temp.file ("Kick L.wav"), { tone });
    writeAudio (temp.file ("Kick R.wav"), { tone });
    // The literal is split after \x9c because a hex escape swallows every hex digit that follows
    // it, and the "be" of "ber" would count as two more.
    const juce::String unicodeName (juce::CharPointer_UTF8 ("\xc3\x9c" "ber caf\xc3\xa9.aif"));
    writeAudio (temp.file (unicodeName), { tone });

    const auto r = runCli ({ "preflight", "--pan-bias", "7", "--join-pairs", "--bit-depth", "24",
                             "--sample-rate", "48000", "--normalise", "-1.5", temp.path().getFullPathName() });

    RunSettings expected;
    expected.pannedMonoMaxDiffDb = 7;
    expected.joinLRMonoPairs = true;
    expected.targetBitDepth = 24;
    expected.targetSampleRate = 48000;
    expected.normaliseOn = true;
    expected.normaliseTargetDb = -1.5;

    EXPECT_EQ (r.exitCode, 0);
    EXPECT_EQ (r.err, "");   // stderr is not a terminal: no progress noise
    EXPECT_EQ (r.out, enginePreflightText (expected, temp.path()));
    // Equality alone would also hold if the engine and the executable left out the same line, so a
    // few lines are checked against fixed text.
    EXPECT_TRUE (r.out.contains ("Output settings: 48000 Hz, 24-bit, normalised to -1.5 dBFS peak."));
    EXPECT_TRUE (r.out.contains ("Loops/panned.wav -> _MONO_panR25"));
    EXPECT_TRUE (r.out.contains (unicodeName + " (mono, size"));
}

// One silent file lies at the top and one in a subfolder, so the number of files found tells
// whether subfolders were searched: 2 with them, 1 without.
TEST (CliPreflight, SwitchesFollowTheWindowsSnapshotRules)
{
    TempFolder temp;
    const std::vector<float> silence (4410, 0.0f);
    writeAudio (temp.file ("quiet.wav"), { silence });
    writeAudio (temp.file ("Sub/inner.wav"), { silence });

    const auto noDetect = runCli ({ "preflight", "--no-detect-dup-empty", temp.path().getFullPathName() });
    EXPECT_TRUE (noDetect.out.contains ("Found 2 audio files"));
    // endsWith fixes the closing sentences together with the blank line that has to follow them.
    EXPECT_TRUE (noDetect.out.endsWith ("Duplicate/empty detection disabled. No clipped files detected.\n\n"));

    const auto flat = runCli ({ "preflight", "--no-subfolders", "--no-skip", "--no-detect-clipped", temp.path().getFullPathName() });
    EXPECT_TRUE (flat.out.contains ("Found 1 audio files"));
    EXPECT_TRUE (flat.out.contains ("No changes needed."));   // nothing skipped without the skip switch
    EXPECT_TRUE (flat.out.endsWith ("Found 1 empty file. Clipped-file detection disabled.\n\n"));
}

TEST (CliPreflight, JobsChangeOnlyHowManyThreadsRead)
{
    TempFolder temp;
    // Lengths run from 3000 to 8500 frames and pitches from 100 to 540 Hz, with stereo and mono
    // files taking turns, so no two of these files hold the same audio.
    for (int i = 0; i < 12; ++i)
    {
        const auto tone = sine (3000 + 500 * i, 100.0 + 40.0 * i, 0.5);
        writeAudio (temp.file ("f" + juce::String (i) + ".wav"), i % 2 == 0 ? Channels { tone, tone } : Channels { tone });
    }
    // A byte-for-byte copy puts a duplicate in the folder, which must be reported alike however
    // the reading is shared out.
    temp.file ("f3.wav").copyFileTo (temp.file ("g3.wav"));

    // The engine run is given no job count, so the one reference serves for all the values below.
    const auto expected = enginePreflightText (RunSettings {}, temp.path());

    // 0 is an accepted value here, while the usage cases below expect -1 to be refused.
    for (const auto* jobs : { "1", "3", "0" })
    {
        const auto r = runCli ({ "preflight", "--jobs", jobs, temp.path().getFullPathName() });
        EXPECT_EQ (r.exitCode, 0) << jobs;
        EXPECT_EQ (r.out, expected) << jobs;
    }
}

// One wrong command line and a piece of text its error message has to contain. "DIR" in an
// argument stands for the test's temporary folder.
struct UsageCase
{
    std::vector<const char*> args;
    const char* errorMentions;
};

class CliUsageErrors : public ::testing::TestWithParam<UsageCase> {};

TEST_P (CliUsageErrors, GiveOneLineOnStderrAndStatusTwo)
{
    TempFolder temp;
    juce::StringArray args;
    // The replacement works inside an argument too, so "DIR/missing" becomes a path below the
    // temporary folder that was never created.
    for (auto* a : GetParam().args)
        args.add (juce::String (a).replace ("DIR", temp.path().getFullPathName()));

    const auto r = runCli (args);

    EXPECT_EQ (r.exitCode, 2);
    EXPECT_EQ (r.out, "");
    EXPECT_TRUE (r.err.endsWith ("\n"));
    // The final newline is checked first and then trimmed, so only line breaks within the message
    // can raise the count above one.
    EXPECT_EQ (juce::StringArray::fromLines (r.err.trimEnd()).size(), 1) << r.err;
    EXPECT_TRUE (r.err.contains (GetParam().errorMentions)) << r.err;
}

// Where an option is at fault the folder is given and exists, so that nothing else can cause the
// error. The last cases turn to the folder itself: left out, not there, or a file instead of a
// folder. The empty argument list has no subcommand at all.
INSTANTIATE_TEST_SUITE_P (Options, CliUsageErrors, ::testing::Values (
    UsageCase { { "preflight", "--sample-rate", "22050", "DIR" }, "0,44100,48000,88200,96000,192000" },
    UsageCase { { "preflight", "--bit-depth", "12", "DIR" }, "0,16,24,32" },
    UsageCase { { "preflight", "--chunk-seconds", "0", "DIR" }, "--chunk-seconds" },
    UsageCase { { "preflight", "--corr-threshold", "1.5", "DIR" }, "--corr-threshold" },
    UsageCase { { "preflight", "--mid-side-trigger", "0", "DIR" }, "--mid-side-trigger" },
    UsageCase { { "preflight", "--pan-bias", "25", "DIR" }, "--pan-bias" },
    UsageCase { { "preflight", "--normalise", "3", "DIR" }, "--normalise" },
    UsageCase { { "preflight", "--jobs", "-1", "DIR" }, "--jobs" },
    UsageCase { { "preflight", "--chunk-seconds", "abc", "DIR" }, "--chunk-seconds" },
    UsageCase { { "preflight", "--frobnicate", "DIR" }, "--frobnicate" },
    UsageCase { { "preflight" }, "FOLDER" },
    UsageCase { { "preflight", "DIR/missing" }, "missing" },
    UsageCase { { "preflight", "/etc/hostname" }, "hostname" },
    UsageCase { {}, "subcommand" }));

TEST (CliPreflight, HelpAndVersion)
{
    const auto version = runCli ({ "--version" });
    EXPECT_EQ (version.exitCode, 0);
    // This literal has to be changed together with the version the executable prints.
    EXPECT_EQ (version.out.trim(), "1.0.5");

    const auto help = runCli ({ "preflight", "--help" });
    EXPECT_EQ (help.exitCode, 0);
    EXPECT_TRUE (help.out.contains ("--strip-silent-side"));
    EXPECT_TRUE (help.out.contains ("--normalise"));
}

TEST (CliProcess, PrintsReportThenLogAndReportsCompletion)
{
    TempFolder temp;
    const auto tone = sine (22050, 440.0, 0.5);
    writeAudio (temp.file ("dual.wav"), { tone, tone });
    writeAudio (temp.file ("mono.wav"), { tone });

    const auto r = runCli ({ "process", temp.path().getFullPathName() });

    EXPECT_EQ (r.exitCode, 0);
    // The reference is made after the process run, when the cfd folder already stands beside the
    // sources. The match therefore also needs a preflight that reports the same with that folder
    // present.
    EXPECT_TRUE (r.out.startsWith (enginePreflightText (RunSettings {}, temp.path())));
    EXPECT_TRUE (r.out.contains ("\nProcessed: 001 dual.wav -> Dual mono -> Converted to mono\n"));
    EXPECT_TRUE (r.out.endsWith ("Orvane Chanfold | Process complete.\n"));
    EXPECT_TRUE (r.err.startsWith ("2 output files completed successfully from 2 source files.\n"));

    // The log file holds the same lines the terminal got.
    const auto logs = temp.path().getChildFile ("cfd").findChildFiles (juce::File::findFiles, false, "cfd log *.txt");
    ASSERT_EQ (logs.size(), 1);
    EXPECT_TRUE (r.out.endsWith (logs[0].loadFileAsString()));
}

// Two failures with different statuses: 1 when a file fails and 3 when the output folder cannot be
// made. The long name has 250 + 4 = 254 characters, just within the 255 bytes usual on Linux file
// systems, and "_MONO" brings it to 259.
TEST (CliProcess, ExitStatusTellsFailedFilesAndAMissingOutputFolder)
{
    TempFolder temp;
    const auto tone = sine (4410, 440.0, 0.5);
    // The name the file system takes, until "_MONO" makes it too long for it.
    writeAudio (temp.file (juce::String::repeatedString ("a", 250) + ".wav"), { tone, tone });

    // That file fails with its reason, the run goes on, and the sentence says so.
    const auto failed = runCli ({ "process", "--append-mono", temp.path().getFullPathName() });
    EXPECT_EQ (failed.exitCode, 1);
    EXPECT_TRUE (failed.out.contains ("Decision: Dual mono -> Conversion FAILED (could not give the finished file its "
                                      "output name: file name too long)\n"));
    EXPECT_TRUE (failed.err.startsWith ("0 output files completed successfully from 1 source file. "
                                        "1 file failed; see the run log.\n")) << failed.err;

    TempFolder blocked;
    writeAudio (blocked.file ("a.wav"), { tone });
    // The object has to stay in scope during the run below. It is declared after `blocked`, so it
    // is destroyed first.
    testfolders::LockedFolder locked (blocked.path());
    // Users such as root can write in spite of folder permissions. The skip marks the whole test
    // as skipped, although the long-name checks above have already run.
    if (! locked.isLocked())
        GTEST_SKIP() << "no way to make a folder refuse new entries here";

    // The message names the folder and says why.
    const auto noFolder = runCli ({ "process", blocked.path().getFullPathName() });
    EXPECT_EQ (noFolder.exitCode, 3);
    // Only the text around the reason is fixed. The reason between the brackets may vary.
    EXPECT_TRUE (noFolder.err.startsWith ("Could not create the output folder " + blocked.file ("cfd").getFullPathName()
                                          + " (")) << noFolder.err;
    EXPECT_TRUE (noFolder.err.endsWith (").\n")) << noFolder.err;
}
