#include "ui/MainComponentThreads.h"

#include <optional>

#if JUCE_LINUX
 #include <cerrno>

 #include <sys/resource.h>
 #include <sys/syscall.h>
 #include <unistd.h>
#endif

using namespace chanfold;

namespace
{
    // The runs' threads yield to the window: on a machine whose cores the run
    // keeps busy, the message thread and the display server would otherwise
    // wait their turn behind a score of worker and flush threads, and the
    // mouse would go unanswered for long moments. The threads a run starts
    // inherit this thread's niceness; with nothing else to run they still get
    // every core.
    void yieldToTheWindow()
    {
       #if JUCE_LINUX
        constexpr int runNiceness = 10;
        const auto thread = (id_t) syscall (SYS_gettid);
        errno = 0;
        const auto current = getpriority (PRIO_PROCESS, thread);

        if (errno == 0 && current < runNiceness)
            setpriority (PRIO_PROCESS, thread, runNiceness);
       #endif
    }
}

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
    yieldToTheWindow();
    auto onProgress = callbacks.onProgress;
    std::optional<std::vector<juce::File>> files;
    auto report = std::make_shared<CollectedReport>();
    report->header = { targetFolder, settings };
    report->summary = ReportSummary::forSettings (settings);

    PreflightRun preflight (settings, targetFolder,
                            [onProgress] (int current, int total, const juce::File&)
                            {
                                if (onProgress)
                                    onProgress (current, total);
                            },
                            [&files] (std::vector<juce::File> sorted) { files = std::move (sorted); },
                            {}, // the window takes the changed lines, never the whole text
                            [this] { return cancelRequested.load() || threadShouldExit(); });

    if (callbacks.onUpdate != nullptr)
        preflight.setUpdateCallback (callbacks.onUpdate);

    preflight.setRecordCallback ([&report] (const FileRecord& record)
    {
        report->summary.add (record);
        report->files.push_back (record);
    });

    preflight.useMeasurementCache (CacheOptions());

    if (preflight.run() && files.has_value() && callbacks.onFinished != nullptr)
    {
        report->notRead = preflight.getNotRead();
        report->summary.filesFound = (int) files->size();
        report->summary.notRead = (int) report->notRead.size();
        callbacks.onFinished (std::move (*files), preflight.measurements(), std::move (report));
    }

    for (const auto& warning : preflight.cacheReport().warnings)
        if (callbacks.onCacheWarning != nullptr)
            callbacks.onCacheWarning (warningStatus (warning));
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
    yieldToTheWindow();
    ProcessingRun processing (targetFolder, files, settings, callbacks,
                              [this] { return stopRequested.load() || threadShouldExit(); });
    processing.reuseMeasurements (measured);
    processing.useMeasurementCache (CacheOptions());
    processing.run();
}

MainComponent::LogWriterThread::LogWriterThread (std::function<bool()> writeJob,
                                                 std::function<void (bool saved)> whenWritten)
    : juce::Thread ("Chanfold log writer"),
      write (std::move (writeJob)),
      onWritten (std::move (whenWritten))
{
}

MainComponent::LogWriterThread::~LogWriterThread()
{
    // A log being written is finished, never left half written.
    stopThread (-1);
}

void MainComponent::LogWriterThread::run()
{
    const bool saved = write();
    // What was written goes with the write, not with this object, which may wait
    // for a while before it is deleted on the message thread.
    write = nullptr;
    onWritten (saved);
}
