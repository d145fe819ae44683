#pragma once

#include "ui/MainComponent.h"

#include "preflight/PreflightRun.h"
#include "processing/ProcessingRun.h"

#include <atomic>

// The preflight worker: runs the engine's preflight of one folder on its own
// thread. Its callbacks are called on that thread.
class MainComponent::FolderScanThread : public juce::Thread
{
public:
    struct Callbacks
    {
        std::function<void (int current, int total)> onProgress;
        std::function<void (std::vector<juce::File> files)> onFinished;
        std::function<void (const juce::String& text)> onText;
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
                chanfold::ProcessingRun::Callbacks callbacks);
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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScanThread)
};

// Stops a worker (running, or finished after posting its last message): sets its
// stop flag, waits for it to end, then deletes it. A worker is never killed: the runs notice the flag within one read block,
// far inside the 4000 ms the wait allows, and if one ever took longer the wait
// goes on rather than tearing a thread down in the middle of a write.
template <typename ThreadType>
void MainComponent::stopAndDelete (std::unique_ptr<ThreadType>& thread)
{
    if (thread == nullptr)
        return;

    thread->requestStop();
    thread->signalThreadShouldExit();

    if (! thread->waitForThreadToExit (4000))
        thread->waitForThreadToExit (-1);

    thread.reset();
}
