// A file that cannot be read to its end is a failure of that file, never a quiet or
// empty one: here a file shrinks on disk between its first and second block, as if
// another program rewrote it while it was being read.

#include "TestAudio.h"
#include "preflight/FolderDiscovery.h"
#include "preflight/PreflightRun.h"
#include "processing/ProcessingRun.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace chanfold;

using namespace testaudio;

namespace
{
    // Silent for its first half, loud after: read only as far as the first block, it
    // would pass for an empty file.
    juce::File writeHalfSilent (const juce::File& file)
    {
        std::vector<float> samples (100000, 0.0f);
        for (size_t i = 50000; i < samples.size(); ++i)
            samples[i] = 0.5f * (float) std::sin ((double) i * 0.05);

        return writeAudio (file, { samples, samples });
    }

    // A stop check that never stops, but cuts the file short at the second question
    // asked after the file's turn began (the question before its second block).
    struct Shrinker
    {
        juce::File file;
        bool turnBegan = false;
        int questions = 0;

        bool operator()()
        {
            if (turnBegan && ++questions == 2)
                std::filesystem::resize_file (file.getFullPathName().toStdString(), (std::uintmax_t) (file.getSize() / 2));

            return false;
        }
    };
}

TEST (ReadFailure, AFileThatFailsPartWayIsReportedAsCorruptNotEmpty)
{
    TempFolder t;
    writeAudio (t.file ("a.wav"), { sine (4410, 440.0, 0.5) });
    const auto shrinking = writeHalfSilent (t.file ("b.wav"));
    const auto size = formatSizeMB (shrinking.getSize());

    Shrinker shrinker { shrinking };
    PreflightRun run (RunSettings {}, t.path(),
                      [&] (int current, int, const juce::File&) { shrinker.turnBegan = current == 2; },
                      {}, {}, [&] { return shrinker(); });
    run.setThreadCount (1);   // one thread, so the file's turn is the calling thread's

    ASSERT_TRUE (run.run());
    ASSERT_LT (shrinking.getSize(), 400000);

    const auto report = run.reportText();
    EXPECT_TRUE (report.contains ("002 b.wav (corrupt, size " + size + ")\n")) << report;
    EXPECT_TRUE (report.endsWith ("No duplicate, empty, or clipped files detected.\n\n")) << report;
}

TEST (ReadFailure, AFileThatFailsPartWayIsAFailedEntryNotASkippedEmptyFile)
{
    TempFolder t;
    writeAudio (t.file ("a.wav"), { sine (4410, 440.0, 0.5) });
    const auto shrinking = writeHalfSilent (t.file ("b.wav"));

    juce::StringArray log;
    ProcessingRun::Callbacks callbacks;
    callbacks.onLogLine = [&] (const juce::String& line, LineKind) { log.add (line); };

    Shrinker shrinker { shrinking };
    callbacks.onProgress = [&] (int number, int, const juce::String&) { shrinker.turnBegan = number == 2; };

    auto files = findAudioFiles (t.path(), true);
    sortFileList (files, t.path());
    ProcessingRun run (t.path(), files, RunSettings {}, std::move (callbacks), [&] { return shrinker(); });
    run.setThreadCount (1);
    const auto result = run.run();

    const auto text = log.joinIntoString ("\n");
    EXPECT_TRUE (text.contains ("Processed: 002 b.wav -> Read FAILED (the file shrank to ")) << text;
    EXPECT_TRUE (text.contains ("Path: /" + t.path().getFileName()
                                + "/b.wav\nDecision: Error: could not read the audio data (the file shrank to ")) << text;
    EXPECT_EQ (result.counters.errors, 1);
    EXPECT_EQ (result.counters.emptySkipped, 0);
    EXPECT_EQ (result.counters.outputsWritten, 1);
}
