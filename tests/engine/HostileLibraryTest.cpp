// A library holding a FIFO named like audio, a name that is not valid UTF-8, a
// folder that cannot be read, a header that declares 1 Hz, names with control
// characters and backslashes, beside files that can be read: the preflight ends
// and names each, processing counts each as failed, nothing hangs.

#include "TestAudio.h"
#include "TestFolders.h"
#include "preflight/PreflightRun.h"
#include "processing/ProcessingRun.h"

#include <gtest/gtest.h>

using namespace chanfold;
using namespace testaudio;
using namespace testfolders;

// A library holding one of everything that cannot be read, beside files that can.
TEST (HostileLibrary, IsReportedWholeAndEveryItemCountsAsFailed)
{
    TempFolder temp;
    const auto& target = temp.path();
    const auto tone = sine (4410, 440.0, 0.5);

    writeAudio (temp.file ("good.wav"), { tone });
    writeAudio (temp.file ("line\nbreak.wav"), { scaled (tone, 0.9f) });
    writeAudio (temp.file ("back\\slash.wav"), { scaled (tone, 0.8f) });
    ASSERT_TRUE (makeFifo (temp.file ("x.wav")));
    writeBytes (temp.file ("slow.wav"), testbytes::monoWavAt (1));
    ASSERT_TRUE (writeFileWithRawName (target, "bad\xff.wav", testbytes::monoWavAt (44100)));
    ASSERT_TRUE (makeFolderWithRawName (target, "odd\xfe"));
    ASSERT_TRUE (writeFileWithRawName (target, "odd\xfe/inner.wav", testbytes::monoWavAt (44100)));
    writeAudio (temp.file ("Locked/inside.wav"), { tone });
    ASSERT_TRUE (setMode (temp.file ("Locked"), 0));

    // The processing run writes into the target as the same user that reads it.
    ASSERT_TRUE (setMode (target, 0777));

    RunSettings settings;
    juce::String report;
    std::vector<juce::File> files;
    bool finished = false;
    ProcessingRun::Result result;
    juce::StringArray logLines;

    {
        WithoutSuperuserRights unprivileged;
        ASSERT_TRUE (unprivileged.isActive());

        runWithHangGuard ([&]
        {
            PreflightRun preflight (settings, target, {}, [&] (std::vector<juce::File> f) { files = std::move (f); },
                                    [&] (const juce::String& text) { report = text; });
            finished = preflight.run();

            ProcessingRun::Callbacks callbacks;
            callbacks.onLogLine = [&] (const juce::String& line, LineKind) { logLines.add (line); };
            ProcessingRun processing (target, files, settings, std::move (callbacks));
            result = processing.run();
        });
    }

    ASSERT_TRUE (setMode (temp.file ("Locked"), 0755));
    ASSERT_TRUE (finished);

    // The report: every file that has a name is listed with a number and its kind
    // or reason; what has no usable name, and the folder, are named in the summary.
    EXPECT_TRUE (report.contains ("Found 5 audio files in " + target.getFileName() + ":\n")) << report;
    EXPECT_TRUE (report.contains (" back\\slash.wav (mono, size ")) << report;
    EXPECT_TRUE (report.contains (" line\\nbreak.wav (mono, size ")) << report;
    EXPECT_TRUE (report.contains (" slow.wav (unreadable: implausible sample rate of 1 Hz, size 0MB)\n")) << report;
    EXPECT_TRUE (report.contains (" x.wav (unreadable: not a regular file (FIFO), size 0MB)\n")) << report;
    EXPECT_TRUE (report.contains ("Preflight summary:\n\n"
                                  "3 folders or files could not be read (processing counts each as failed):\n"
                                  "bad\\xFF.wav (unreadable: the name is not valid UTF-8)\n"
                                  "Locked (unreadable folder: permission denied)\n"
                                  "odd\\xFE/inner.wav (unreadable: a folder name on its path is not valid UTF-8)\n\n"))
        << report;

    // Processing: the three files that can be read are written, everything else is a
    // failure with its reason.
    const auto log = logLines.joinIntoString ("\n");
    const auto root = "/" + target.getFileName();
    EXPECT_TRUE (log.contains ("Not read: " + root + "/Locked -> Read FAILED (unreadable folder: permission denied)\n")) << log;
    EXPECT_TRUE (log.contains ("Not read: " + root + "/bad\\xFF.wav -> Read FAILED (unreadable: the name is not valid UTF-8)\n"));
    EXPECT_TRUE (log.contains (" x.wav -> Read FAILED (not a regular file (FIFO))\n"));
    EXPECT_TRUE (log.contains ("Decision: Error: could not create audio reader (implausible sample rate of 1 Hz)\n"));
    EXPECT_TRUE (log.contains (" line\\nbreak.wav -> Mono -> Copied\n"));
    EXPECT_EQ (result.counters.errors, 5);
    EXPECT_EQ (result.outcome.failedFiles, 4);
    EXPECT_EQ (result.outcome.foldersNotRead, 1);
    EXPECT_EQ (result.outcome.outputsWritten, 3);
    EXPECT_EQ (completionMessage (result.outcome),
               "3 output files completed successfully from 5 source files. 4 files failed and 1 folder could not be read; "
               "see the run log.");

    for (const auto& line : logLines)
        EXPECT_FALSE (line.containsChar ('\n')) << line;
}
