// How a run tells the user how it ended: the completion message and the last lines
// of the log, for runs that all succeed, that have failures, that were stopped and
// whose log file could not be written whole.

#include "TestAudio.h"
#include "TestFolders.h"
#include "preflight/FolderDiscovery.h"
#include "processing/ProcessingRun.h"

#include <gtest/gtest.h>

using namespace chanfold;
using namespace testaudio;

namespace
{
    struct Ended
    {
        ProcessingRun::Result result;
        juce::StringArray lines;
        RunOutcome reported;          // what onOutcome received
        int outcomeCalls = 0;
    };

    // Processes the folder; with stopAfterEntries above 0 a stop is asked for once
    // that many files have their entry in the log.
    Ended runOn (const juce::File& folder, int stopAfterEntries = 0)
    {
        auto files = findAudioFiles (folder, true);
        sortFileList (files, folder);

        Ended e;
        int entries = 0;
        ProcessingRun::Callbacks callbacks;
        callbacks.onLogLine = [&] (const juce::String& line, LineKind)
        {
            e.lines.add (line);
            entries += line.startsWith ("Processed: ") ? 1 : 0;
        };
        callbacks.onOutcome = [&] (const RunOutcome& o) { e.reported = o; ++e.outcomeCalls; };

        ProcessingRun run (folder, files, RunSettings {}, std::move (callbacks),
                           [&] { return stopAfterEntries > 0 && entries >= stopAfterEntries; });
        e.result = run.run();
        return e;
    }

    // The two lines before the footer's first rule line.
    juce::StringArray linesBeforeFooter (const juce::StringArray& lines)
    {
        int footer = lines.size();

        while (footer > 0 && lines[footer] != "Deets")
            --footer;

        --footer;
        juce::StringArray before;

        for (int i = juce::jmax (0, footer - 2); i < footer; ++i)
            before.add (lines[i]);

        return before;
    }
}

TEST (RunOutcome, CompletionMessageAndLogEndForEveryWayARunEnds)
{
    struct Case
    {
        const char* name;
        int brokenFiles;
        int goodFiles;
        int stopAfterEntries;         // 0: never stopped
        const char* message;
        juce::StringArray beforeFooter;
    };

    const Case cases[] = {
        { "all succeed", 0, 3, 0, "3 output files completed successfully from 3 source files.", { "", "" } },
        { "some fail", 2, 2, 0, "2 output files completed successfully from 4 source files. 2 files failed; see the run log.",
          { "", "" } },
        { "one fails", 1, 1, 0, "1 output file completed successfully from 2 source files. 1 file failed; see the run log.",
          { "", "" } },
        { "stopped", 0, 4, 2, "2 output files completed successfully from 4 source files. "
                              "Run stopped by the user after 2 of 4 files.",
          { "", "Run stopped by the user after 2 of 4 files." } },
        { "stopped after a failure", 1, 3, 2, "1 output file completed successfully from 4 source files. 1 file failed; "
                                              "see the run log. Run stopped by the user after 2 of 4 files.",
          { "", "Run stopped by the user after 2 of 4 files." } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TempFolder temp;

        // Broken files sort first ("a ..."), good ones after ("b ...").
        for (int i = 0; i < c.brokenFiles; ++i)
            temp.file ("a broken " + juce::String (i) + ".wav").replaceWithText ("not audio");

        for (int i = 0; i < c.goodFiles; ++i)
            writeAudio (temp.file ("b good " + juce::String (i) + ".wav"), { sine (2000, 200.0 * (i + 1), 0.5) });

        const auto e = runOn (temp.path(), c.stopAfterEntries);
        const auto& outcome = e.result.outcome;

        EXPECT_EQ (completionMessage (outcome), c.message);
        EXPECT_EQ (linesBeforeFooter (e.lines), c.beforeFooter);
        EXPECT_EQ (e.lines[e.lines.size() - 1], "Orvane Chanfold | Process complete.");
        EXPECT_EQ (outcome.stopped, c.stopAfterEntries > 0);
        EXPECT_EQ (e.outcomeCalls, 1);
        EXPECT_EQ (completionMessage (e.reported), c.message);

        // The log file holds every line: nothing to report about it.
        EXPECT_TRUE (outcome.logProblem.isEmpty()) << outcome.logProblem;
        EXPECT_EQ (e.result.logFile.loadFileAsString(), e.lines.joinIntoString ("\n") + "\n");
    }
}

TEST (RunOutcome, ALogFileTheDiskCannotHoldIsReportedWhileTheTerminalGetsEveryLine)
{
    TempFolder temp;
    for (int i = 0; i < 3; ++i)
        writeAudio (temp.file ("f" + juce::String (i) + ".wav"), { sine (2000, 300.0 * (i + 1), 0.5) });

    Ended e;
    {
        // Room for the header and little more, as on a disk that fills up.
        testfolders::FileSizeLimit limited (1500);
        e = runOn (temp.path());
    }

    const auto& outcome = e.result.outcome;
    EXPECT_EQ (outcome.logProblem, "writing the log failed: file too large");
    EXPECT_TRUE (completionMessage (outcome).endsWith (" The run log file is incomplete (writing the log failed: "
                                                       "file too large); the terminal shows every line."))
        << completionMessage (outcome);

    // The terminal's copy is whole; the file holds an unbroken beginning of it.
    const auto echoed = e.lines.joinIntoString ("\n") + "\n";
    const auto onDisk = e.result.logFile.loadFileAsString();
    EXPECT_EQ (e.lines[e.lines.size() - 1], "Orvane Chanfold | Process complete.");
    EXPECT_LE (e.result.logFile.getSize(), 1500);
    EXPECT_GT (onDisk.length(), 0);
    EXPECT_TRUE (echoed.startsWith (onDisk));
    EXPECT_LT (onDisk.length(), echoed.length());
}
