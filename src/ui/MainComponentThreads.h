#pragma once

#include "ui/MainComponent.h"

#include "preflight/PreflightRun.h"
#include "processing/ProcessingRun.h"
#include "reports/ReportWriter.h"

#include <atomic>

// The preflight worker: runs the engine's preflight of one folder on its own
// thread. Its callbacks are called on that thread.
class MainComponent::FolderScanThread : public juce::Thread
{
public:
    struct Callbacks
    {
        std::function<void (int current, int total)> onProgress;
        // The sorted list, with what the preflight measured of it for the processing run
        // and its report's records for SAVE LOG.
        std::function<void (std::vector<juce::File> files, std::shared_ptr<const chanfold::MeasuredFiles> measured,
                            std::shared_ptr<const chanfold::CollectedReport> report)>
            onFinished;
        // The report's lines that changed at each send, at the cost of what changed.
        std::function<void (const chanfold::ReportUpdate& update)> onUpdate;
        // A problem of the measurement cache, for the status, after the run.
        std::function<void (const juce::String& status)> onCacheWarning;
    };

    FolderScanThread (const chanfold::RunSettings& settings, const juce::File& targetFolder, Callbacks callbacks);
    ~FolderScanThread() override;

    void run() override;

    // Set (by exchange) when the run is abandoned; the run looks at it between
    // the read blocks of every file.
    std::atomic<bool> cancelRequested { false };

    void requestStop() { cancelRequested.exchange (true); }

private:
    const chanfold::RunSettings settings;
    const juce::File targetFolder;
    Callbacks callbacks;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FolderScanThread)
};

// The processing worker: runs the engine's processing of the preflight's file
// list on its own thread.
class MainComponent::ScanThread : public juce::Thread
{
public:
    ScanThread (const juce::File& targetFolder, std::vector<juce::File> files, const chanfold::RunSettings& settings,
                chanfold::ProcessingRun::Callbacks callbacks,
                std::shared_ptr<const chanfold::MeasuredFiles> measured);
    ~ScanThread() override;

    void run() override;

    // Set (by exchange) when the run is abandoned; the run looks at it between
    // the blocks of every read and write, so a file being written ends at once
    // and leaves no output behind.
    std::atomic<bool> stopRequested { false };

    void requestStop() { stopRequested.exchange (true); }

private:
    const juce::File targetFolder;
    const std::vector<juce::File> files;
    const chanfold::RunSettings settings;
    chanfold::ProcessingRun::Callbacks callbacks;
    std::shared_ptr<const chanfold::MeasuredFiles> measured;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScanThread)
};

// Writes a saved log or report away from the message thread: `write` does the
// writing and tells whether it worked; `onWritten` is then called on this thread
// with the result.
class MainComponent::LogWriterThread : public juce::Thread
{
public:
    LogWriterThread (std::function<bool()> write, std::function<void (bool saved)> onWritten);
    ~LogWriterThread() override;

    void run() override;

private:
    std::function<bool()> write;
    std::function<void (bool saved)> onWritten;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LogWriterThread)
};

// Stops a worker (running, or finished after posting its last message): sets its
// stop flag and lets go of it. The message thread does not wait: the worker ends
// by itself (the runs notice the flag within one read block, a stopped processing
// run still writes its log's footer and removes its temporary file) and is
// deleted once it has ended. A worker is never killed in the middle of a write.
template <typename ThreadType>
void MainComponent::stopAndDelete (std::unique_ptr<ThreadType>& thread)
{
    if (thread == nullptr)
        return;

    thread->requestStop();
    thread->signalThreadShouldExit();
    endingThreads.push_back (std::move (thread));
    deleteEndedThreads();
}
