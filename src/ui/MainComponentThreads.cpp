#include "ui/MainComponentThreads.h"

using namespace chanfold;

MainComponent::FolderScanThread::FolderScanThread (const RunSettings& runSettings, const juce::File& folder,
                                                   Callbacks threadCallbacks)
    : juce::Thread ("Orvane_Chanfold_FolderScanThread"),
      settings (runSettings),
      targetFolder (folder),
      callbacks (std::move (threadCallbacks))
{
}

MainComponent::FolderScanThread::~FolderScanThread()
{
    requestStop();
    stopThread (-1);
}

void MainComponent::FolderScanThread::run()
{
    auto onProgress = callbacks.onProgress;
    auto onFinished = callbacks.onFinished;
    const PreflightRun* running = nullptr;

    PreflightRun preflight (settings, targetFolder,
                            [onProgress] (int current, int total, const juce::File&)
                            {
                                if (onProgress)
                                    onProgress (current, total);
                            },
                            [onFinished, &running] (std::vector<juce::File> files)
                            {
                                if (onFinished)
                                    onFinished (std::move (files), running->measurements());
                            },
                            callbacks.onText,
                            [this] { return cancelRequested.load() || threadShouldExit(); });

    running = &preflight;

    if (callbacks.onUpdate != nullptr)
        preflight.setUpdateCallback (callbacks.onUpdate);

    preflight.run();
}

//==============================================================================
MainComponent::ScanThread::ScanThread (const juce::File& folder, std::vector<juce::File> fileList,
                                       const RunSettings& runSettings, ProcessingRun::Callbacks threadCallbacks,
                                       std::shared_ptr<const MeasuredFiles> preflightMeasurements)
    : juce::Thread ("Orvane_Chanfold_ScanThread"),
      targetFolder (folder),
      files (std::move (fileList)),
      settings (runSettings),
      callbacks (std::move (threadCallbacks)),
      measured (std::move (preflightMeasurements))
{
}

MainComponent::ScanThread::~ScanThread()
{
    requestStop();
    stopThread (-1);
}

void MainComponent::ScanThread::run()
{
    ProcessingRun processing (targetFolder, files, settings, callbacks,
                              [this] { return stopRequested.load() || threadShouldExit(); });
    processing.reuseMeasurements (measured);
    processing.run();
}
