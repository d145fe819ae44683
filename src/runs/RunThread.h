#pragma once

#include "runs/FolderChoice.h"

#include "analysis/MeasuredFiles.h"
#include "model/RunSettings.h"
#include "model/StopCheck.h"
#include "preflight/PreflightRun.h"
#include "processing/ProcessingRun.h"
#include "reports/ReportWriter.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace chanfold
{

// A worker of the window: runs one job on its own thread, at a lower priority
// than the window, with a stop flag the job asks through its stop check. The job
// reports only through callables it was given; it never touches the window.
// Deleting the thread waits for the job to return.
class RunThread : public juce::Thread
{
public:
    using Job = std::function<void (const StopCheck& shouldStop)>;

    RunThread (const juce::String& name, Job job);
    ~RunThread() override;

    void run() override;

    // Sets the stop flag (by exchange); the job notices it within one read block.
    void requestStop();

private:
    std::atomic<bool> stopFlag { false };
    Job job;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RunThread)
};

// The preflight worker: the engine's preflight of one folder, with the user's
// measurement cache.
class FolderScanThread : public RunThread
{
public:
    struct Callbacks
    {
        std::function<void (int current, int total)> onProgress;
        // The sorted list, with what the preflight measured of it for the processing run
        // and its report's records for SAVE LOG.
        std::function<void (std::vector<juce::File> files, std::shared_ptr<const MeasuredFiles> measured,
                            std::shared_ptr<const CollectedReport> report)>
            onFinished;
        // The report's lines that changed at each send, at the cost of what changed.
        std::function<void (const ReportUpdate& update)> onUpdate;
        // A problem of the measurement cache, for the status, after the run.
        std::function<void (const juce::String& status)> onCacheWarning;
        // Why the list is empty, just before onFinished with an empty list.
        std::function<void (NoAudioReason reason)> onNoAudio;
    };

    FolderScanThread (const RunSettings& settings, const juce::File& targetFolder, Callbacks callbacks);
};

// The processing worker: the engine's processing of the preflight's file list,
// taking up what the preflight measured and the user's measurement cache.
class ScanThread : public RunThread
{
public:
    ScanThread (const juce::File& targetFolder, std::vector<juce::File> files, const RunSettings& settings,
                ProcessingRun::Callbacks callbacks, std::shared_ptr<const MeasuredFiles> measured);
};

} // namespace chanfold
