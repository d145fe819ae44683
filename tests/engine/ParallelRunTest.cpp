// A run on several worker threads says and writes exactly what a run on one thread
// does: the same report, progress, texts, log lines, counters and output files. A
// processing run that takes up what the preflight measured does too.

#include "TestAudio.h"
#include "preflight/FolderDiscovery.h"
#include "preflight/PreflightRun.h"
#include "processing/ProcessingRun.h"

#include <gtest/gtest.h>

#include <map>

using namespace chanfold;

using namespace testaudio;

namespace
{
    // One of everything (see writeMixedLibrary), and a file beside the name its mono
    // output would take.
    void writeLibrary (const TempFolder& t)
    {
        writeMixedLibrary (t);
        const auto tone = sine (20000, 330.0, 0.5);
        // Both channels are the same tone, so this file can be reduced to mono. With appendMono
        // on, its output name meets the existing x_MONO.wav, and the outcome must not depend on
        // which worker gets there first.
        writeAudio (t.file ("x.wav"), { tone, tone });
        writeAudio (t.file ("x_MONO.wav"), { scaled (tone, 0.25f) });
    }

    // Collects what one preflight run reports, in the order it arrives, so that two runs can be
    // compared field by field.
    struct PreflightRecord
    {
        bool completed = false;
        std::vector<std::pair<int, int>> progress;
        std::vector<juce::String> texts;
        std::vector<juce::File> finished;
        juce::String report;
    };

    // Runs one preflight to its end and returns its record. Pass a pointer in measured to receive
    // the measurements as well; with the default null they are not fetched.
    PreflightRecord preflight (const RunSettings& settings, const juce::File& folder, int threads,
                               std::shared_ptr<const MeasuredFiles>* measured = nullptr)
    {
        PreflightRecord r;
        // A made-up clock that moves on by 200 at each reading, so which texts are reported does
        // not depend on how fast the machine is.
        juce::uint32 now = 1000;
        // The callbacks append to r and advance now by reference and without a lock, which relies
        // on the run never calling two of them at once.
        PreflightRun run (settings, folder,
                          [&] (int current, int total, const juce::File&) { r.progress.emplace_back (current, total); },
                          [&] (std::vector<juce::File> files) { r.finished = std::move (files); },
                          [&] (const juce::String& text) { r.texts.push_back (text); },
                          {}, [&] { return now += 200; });   // every text is due: all are compared
        run.setThreadCount (threads);
        r.completed = run.run();
        r.report = run.reportText();

        // Fetched after the run has finished. The shared pointer keeps the measurements alive once
        // the run itself is destroyed at the end of this function.
        if (measured != nullptr)
            *measured = run.measurements();

        return r;
    }

    // Holds what a processing run said and wrote. The output bytes are kept in memory, so they can
    // still be compared after the output folder is gone.
    struct ProcessingRecord
    {
        juce::StringArray log;
        std::vector<int> progress;
        std::pair<int, int> finished;
        std::map<juce::String, juce::MemoryBlock> outputs;   // relative path -> bytes
        int measurementsReused = 0;
    };

    ProcessingRecord process (const RunSettings& settings, const juce::File& folder, int threads,
                              std::shared_ptr<const MeasuredFiles> measured = {})
    {
        ProcessingRecord r;
        ProcessingRun::Callbacks callbacks;
        callbacks.onLogLine = [&] (const juce::String& line, LineKind)
        {
            // Lines that carry timings differ from one run to the next, whatever the thread count,
            // so they are left out of the comparison.
            if (! isTimedLogLine (line))
                r.log.add (line);
        };
        callbacks.onProgress = [&] (int number, int, const juce::String&) { r.progress.push_back (number); };
        // Only the two counts are recorded; the file arguments are ignored.
        callbacks.onFinished = [&] (const juce::File&, const juce::File&, int outputs, int total) { r.finished = { outputs, total }; };

        auto files = findAudioFiles (folder, settings.includeSubfolders);
        sortFileList (files, folder);

        ProcessingRun run (folder, files, settings, std::move (callbacks));
        run.setThreadCount (threads);
        // An empty pointer, the default, gives the run nothing to take up, so its reuse count is
        // expected to stay at zero.
        run.reuseMeasurements (std::move (measured));
        const auto result = run.run();
        r.measurementsReused = result.measurementsReused;

        // The outputs must be read before the folder is deleted on the next line. Without the
        // deletion, a later run over the same library would start with this run's outputs still on
        // disk.
        r.outputs = writtenFiles (result.outputFolder, result.logFile);
        result.outputFolder.deleteRecursively();
        return r;
    }

    struct SettingsCase
    {
        const char* name;
        RunSettings settings;
    };

    // The sets are chosen to take different paths through the analysis and the output. "resampled"
    // starts as a copy of "everything", so a change to that set reaches both cases unless it is
    // overridden below.
    std::vector<SettingsCase> settingsCases()
    {
        RunSettings defaults;
        RunSettings everything;
        everything.stripSilentStereoSide = true;
        everything.pannedMonoMaxDiffDb = 12.0;
        everything.joinLRMonoPairs = true;
        everything.appendMono = true;
        everything.prefixSequential = true;
        RunSettings resampled = everything;
        resampled.prefixSequential = false;
        resampled.targetSampleRate = 48000;
        resampled.targetBitDepth = 16;
        resampled.normaliseOn = true;
        resampled.normaliseTargetDb = -1.0;
        resampled.chunkSeconds = 0.05;
        RunSettings keepEverything;
        keepEverything.detectDupEmpty = false;
        keepEverything.skipEmptyAndDup = false;
        keepEverything.detectClipped = false;
        keepEverything.keepSameFolder = true;
        keepEverything.targetSampleRate = 96000;
        keepEverything.joinLRMonoPairs = true;

        return {
            { "defaults", defaults }, { "every analysis", everything },
            { "resampled and normalised", resampled }, { "nothing detected or skipped", keepEverything },
        };
    }

    // The first record is the reference. An ASSERT that fails here leaves only this helper, and
    // the calling test carries on with its next case.
    void expectSameOutputs (const ProcessingRecord& first, const ProcessingRecord& second)
    {
        EXPECT_EQ (second.log, first.log);
        EXPECT_EQ (second.progress, first.progress);
        EXPECT_EQ (second.finished, first.finished);
        // Two runs that wrote nothing would also be equal, so a minimum number of outputs keeps
        // the comparison meaningful.
        EXPECT_GE (first.outputs.size(), 9u);

        // With equal counts, finding each path of the first record in the second proves that the
        // two sets of paths are the same.
        ASSERT_EQ (second.outputs.size(), first.outputs.size());
        for (const auto& [path, bytes] : first.outputs)
        {
            // Checked before at(), which would throw for a path that is absent.
            ASSERT_EQ (second.outputs.count (path), 1u) << path;
            EXPECT_TRUE (second.outputs.at (path) == bytes) << path;
        }
    }
}

TEST (ParallelRun, SaysAndWritesWhatOneThreadDoes)
{
    // One library serves all the cases because process() deletes its output folder after each run.
    TempFolder t;
    writeLibrary (t);

    for (const auto& c : settingsCases())
    {
        SCOPED_TRACE (c.name);

        const auto one = preflight (c.settings, t.path(), 1);
        const auto many = preflight (c.settings, t.path(), 4);
        ASSERT_TRUE (one.completed && many.completed);
        EXPECT_EQ (many.progress, one.progress);
        EXPECT_EQ (many.texts, one.texts);
        EXPECT_EQ (many.finished, one.finished);
        EXPECT_EQ (many.report, one.report);

        const auto first = process (c.settings, t.path(), 1);
        const auto second = process (c.settings, t.path(), 4);
        expectSameOutputs (first, second);
    }
}

TEST (ParallelRun, TakingUpThePreflightsMeasurementsChangesNothing)
{
    for (const auto& c : settingsCases())
    {
        SCOPED_TRACE (c.name);

        // What happens between the preflight and the processing run: nothing, a change to the
        // files, or a preflight made with settings that do not suit the processing run.
        enum class Since { nothing, filesChanged, otherSettings };

        for (const auto since : { Since::nothing, Since::filesChanged, Since::otherSettings })
        {
            SCOPED_TRACE (since == Since::nothing        ? "as the preflight left it"
                          : since == Since::filesChanged ? "files changed after the preflight"
                                                         : "a preflight with other settings");
            // Each combination needs its own library, since one of them overwrites source files.
            TempFolder t;
            writeLibrary (t);

            // Other analysis parameters and detections than the processing run's.
            auto preflightSettings = c.settings;

            if (since == Since::otherSettings)
            {
                preflightSettings.chunkSeconds = 0.02;
                preflightSettings.corrThreshold = 0.5;
                preflightSettings.pannedMonoMaxDiffDb = 3.0;
                // The switches are inverted rather than set, so the preflight disagrees with the
                // processing run in each settings case, whether that case has a detection on or
                // off.
                preflightSettings.stripSilentStereoSide = ! c.settings.stripSilentStereoSide;
                preflightSettings.detectDupEmpty = ! c.settings.detectDupEmpty;
                preflightSettings.joinLRMonoPairs = ! c.settings.joinLRMonoPairs;
            }

            std::shared_ptr<const MeasuredFiles> measured;
            ASSERT_TRUE (preflight (preflightSettings, t.path(), 2, &measured).completed);
            ASSERT_NE (measured, nullptr);

            if (since == Since::filesChanged)
            {
                // The quiet file turns loud, and a copy stops being one at the same size.
                writeAudio (t.file ("Quiet.wav"), { sine (20000, 440.0, 0.5) });
                writeAudio (t.file ("Loops/D copy.wav"), { noise (30000, 0.3, 99) }, 96000.0, 32);
            }

            // Both runs start after any change to the files and use the same settings and thread
            // count, so a difference can only come from the measurements handed over.
            const auto fresh = process (c.settings, t.path(), 2);
            const auto reusing = process (c.settings, t.path(), 2, measured);
            expectSameOutputs (fresh, reusing);

            // The preflight's measurements cover these runs' analyses: they were taken up.
            if (since != Since::otherSettings
                && (juce::String (c.name) == "defaults" || juce::String (c.name) == "every analysis"))
            {
                // Shows that the equality above was not reached by simply measuring everything
                // again. It must hold after the file changes too, since only two files were
                // rewritten and the rest can still be reused.
                EXPECT_GT (reusing.measurementsReused, 10);
            }

            EXPECT_EQ (fresh.measurementsReused, 0);
        }
    }
}

