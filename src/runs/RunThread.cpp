#include "runs/RunThread.h"

#include <optional>

#if JUCE_LINUX
 #include <cerrno>

 #include <sys/resource.h>
 #include <sys/syscall.h>
 #include <unistd.h>
#endif

namespace chanfold
{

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

RunThread::RunThread (const juce::String& name, Job threadJob)
    : juce::Thread (name), job (std::move (threadJob))
{
}

RunThread::~RunThread()
{
    requestStop();
    stopThread (-1);
}

void RunThread::requestStop()
{
    stopFlag.exchange (true);
    signalThreadShouldExit();
}

void RunThread::run()
{
    yieldToTheWindow();

    if (job != nullptr)
        job ([this] { return stopFlag.load() || threadShouldExit(); });
}

//==============================================================================
FolderScanThread::FolderScanThread (const RunSettings& settings, const juce::File& targetFolder, Callbacks callbacks)
    : RunThread ("Orvane_Chanfold_FolderScanThread", [settings, targetFolder, callbacks] (const StopCheck& shouldStop)
      {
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
                                  shouldStop);

          if (callbacks.onUpdate != nullptr)
              preflight.setUpdateCallback (callbacks.onUpdate);

          preflight.setRecordCallback ([&report] (const FileRecord& record)
          {
              report->summary.add (record);
              report->files.push_back (record);
          });

          preflight.useMeasurementCache (CacheOptions());

          // The list is handed on after the run has returned, as the command line does.
          if (preflight.run() && files.has_value() && callbacks.onFinished != nullptr)
          {
              report->notRead = preflight.getNotRead();
              report->summary.filesFound = (int) files->size();
              report->summary.notRead = (int) report->notRead.size();

              if (files->empty() && callbacks.onNoAudio != nullptr)
                  callbacks.onNoAudio (reasonForNoAudio (targetFolder, settings.includeSubfolders));

              callbacks.onFinished (std::move (*files), preflight.measurements(), std::move (report));
          }

          if (callbacks.onCacheWarning != nullptr)
              for (const auto& warning : preflight.cacheReport().warnings)
                  callbacks.onCacheWarning (warningStatus (warning));
      })
{
}

ScanThread::ScanThread (const juce::File& targetFolder, std::vector<juce::File> files, const RunSettings& settings,
                        ProcessingRun::Callbacks callbacks, std::shared_ptr<const MeasuredFiles> measured)
    : RunThread ("Orvane_Chanfold_ScanThread",
                 [targetFolder, files = std::move (files), settings, callbacks = std::move (callbacks),
                  measured = std::move (measured)] (const StopCheck& shouldStop)
                 {
                     // A stop ends a file being written at once and leaves no output behind.
                     ProcessingRun processing (targetFolder, files, settings, callbacks, shouldStop);
                     processing.reuseMeasurements (measured);
                     processing.useMeasurementCache (CacheOptions());
                     processing.run();
                 })
{
}

} // namespace chanfold
