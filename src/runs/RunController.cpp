/*
 * Takes a folder from its choice through preflight to processing, and keeps the view and the
 * terminal in step with that. User actions start workers or let them go; the workers' callbacks
 * only post to the mailbox, and deliver runs the handlers on the message thread. A run captures
 * runGeneration when it starts and a stop raises it, so a handler can tell a late message from a
 * current one. settingsVersion does the same for the settings a preflight used. Workers let go,
 * log writers and releasers wait in endingThreads until deliver finds them ended.
 */
#include "runs/RunController.h"

#include "runs/SavedLog.h"

#include "model/SettingsStore.h"

#include <algorithm>

namespace chanfold
{

namespace
{
    bool isExistingFolder (const juce::File& folder)
    {
        return folder.isDirectory();
    }

    constexpr const char* readingStartText = "Reading the selected folder...\n";
    constexpr const char* readingText = "Reading the selected folder\n";
    constexpr const char* filesReadyText = "Files ready\nClick on START to start the process";

    // Kinds of message of which only the newest one waiting matters.
    enum LatestKind
    {
        preflightProgressKind = 1,
        processingProgressKind
    };

    KindedLines preflightStoppedText()
    {
        juce::StringArray lines;
        lines.addLines ("\n\nPreflight stopped. Please select another target folder, or press START again.\n\n");
        return KindedLines::ofText (lines);
    }
}

//==============================================================================
RunController::Workers RunController::Workers::threads()
{
    Workers w;

    w.preflight = [] (const RunSettings& settings, const juce::File& folder, FolderScanThread::Callbacks callbacks)
    {
        return std::make_unique<FolderScanThread> (settings, folder, std::move (callbacks));
    };

    w.processing = [] (const juce::File& folder, std::vector<juce::File> files, const RunSettings& settings,
                       ProcessingRun::Callbacks callbacks, std::shared_ptr<const MeasuredFiles> measured)
    {
        return std::make_unique<ScanThread> (folder, std::move (files), settings, std::move (callbacks), std::move (measured));
    };

    w.logWriter = [] (std::function<bool()> write, std::function<void (bool)> onWritten)
    {
        // The job ignores the stop flag: a file being written is finished, never
        // left half written. What was written goes with the write, not with the
        // thread object, which may wait a while before it is deleted.
        auto shared = std::make_shared<std::function<bool()>> (std::move (write));
        return std::make_unique<RunThread> ("Chanfold log writer", [shared, onWritten] (const StopCheck&)
        {
            // The result is kept first so that the write, with the lines or report it holds, can
            // be emptied on this thread before onWritten reports.
            const bool saved = (*shared)();
            *shared = nullptr;
            onWritten (saved);
        });
    };

    return w;
}

//==============================================================================
RunController::RunController (const juce::File& file, Workers runWorkers, Clock runClock)
    : settingsFile (file),
      workers (std::move (runWorkers)),
      clock (runClock != nullptr ? std::move (runClock) : Clock ([] { return juce::Time::getMillisecondCounterHiRes(); }))
{
    controls = settingsFile.load (ControlValues {});
    // Both views start equal, so the first publish tells the window nothing unless something has
    // changed by then.
    publishedView = currentView;

    // A run's end, an error and the like are collected as soon as they are posted.
    juce::WeakReference<RunController> self (this);
    // The delivery is passed on to the message thread and may run after the controller is gone, so
    // the weak reference is looked up there, not when the wake-up is called.
    mailbox->setWakeUp ([self]
                        {
                            juce::MessageManager::callAsync ([self]
                                                             {
                                                                 if (auto* controller = self.get())
                                                                     controller->deliver();
                                                             });
                        });
}

// The timer stops first, so it starts no delivery during the shutdown. Both workers get their stop
// flag before the list is cleared, so they wind down side by side instead of one after the other.
// Log writers and releasers in the list are waited for too.
RunController::~RunController()
{
    settingsFile.save (controls);

    deliveryTimer.stopTimer();
    letGo (preflightThread);
    letGo (processingThread);
    endingThreads.clear(); // each waits for its thread to end
}

RunSettings RunController::captureRunSettings() const
{
    return ::chanfold::captureRunSettings (controls);
}

void RunController::publish()
{
    if (currentView == publishedView)
        return;

    // Stored before the event is sent: if the window's handler leads back here, the views are
    // equal and the call ends.
    publishedView = currentView;

    if (events.viewChanged != nullptr)
        events.viewChanged();
}

void RunController::replaceTerminal (const KindedLines& lines)
{
    pendingLogLines.clear(); // they belong to what is replaced

    if (events.terminalReplaced != nullptr)
        events.terminalReplaced (lines);
}

void RunController::setSettingsEnabled (bool enabled)
{
    currentView.settingsEnabled = enabled;
}

//==============================================================================
void RunController::startOrStop()
{
    if (! currentView.startEnabled)
        return;

    // A running worker makes the button a STOP, so both stops are tried before any start. At most
    // one of the two pointers is set: a preflight starts only after both were let go, and
    // processing only after the preflight was.
    if (processingThread != nullptr)
        stopProcessing();
    else if (preflightThread != nullptr)
        stopPreflight();
    else if (! isExistingFolder (targetFolder))
    {
        if (events.folderWanted != nullptr)
            events.folderWanted();
    }
    else if (! preflightStale && ! preflightFiles.empty())
        startProcessing();
    else
    {
        // The list is missing or made with older settings. The flag makes preflightFinished go
        // straight on to processing, and the settings are locked meanwhile because a change would
        // make the new list stale as well.
        startAfterPreflight = true;
        setSettingsEnabled (false);
        startPreflight();
    }

    publish();
}

void RunController::chooseFolder (const juce::File& folder)
{
    if (! isExistingFolder (folder))
        return;

    // Either branch raises runGeneration, even when nothing runs, so messages of the previous
    // folder can't be taken for those of the new one.
    if (preflightThread != nullptr)
        stopPreflight();
    else
        stopProcessing();

    // What SHOW FOLDER showed belongs to the folder before.
    targetFolder = folder;
    lastOutputFolder = juce::File();
    lastLogFile = juce::File();
    // stopProcessing may just have stored the run it stopped. Without this reset, that run's late
    // message could name an output folder that belongs to the previous target.
    stoppedRunGeneration = -1;
    currentView.showFolderEnabled = false;

    currentView.prompt = FolderPrompt::chooseFolder;
    replaceTerminal ({});
    currentView.progress = 0.0;
    dropPreflightResults();

    preflightStale = true;
    startAfterPreflight = false;
    setSettingsEnabled (true);

    currentView.status = readingStartText;
    startPreflight();
    publish();
}

void RunController::settingsChanged (const ControlValues& values)
{
    // A preflight already running keeps the settings it was given. The raised version lets
    // preflightFinished notice this, and the automatic start is cancelled so that processing
    // doesn't begin with a list made for other settings.
    controls = values;
    ++settingsVersion;
    preflightStale = true;

    if (preflightThread != nullptr)
        startAfterPreflight = false;

    // A folder without audio files may have some with other settings (its
    // subfolders scanned): START can look again.
    const bool noAudioShown = currentView.prompt == FolderPrompt::noAudio;

    // While a worker runs, its own status and the STOP button stay as they are; preflightFinished
    // reports the change later.
    if (! isWorking() && isExistingFolder (targetFolder) && (! preflightFiles.empty() || noAudioShown))
    {
        currentView.status = "Settings changed. Click START to refresh preflight and process.";
        currentView.startEnabled = true;
    }

    settingsFile.save (controls);
    publish();
}

void RunController::completionAcknowledged()
{
    currentView.prompt = FolderPrompt::newFolder;
    publish();
}

juce::String RunController::completionDialogText (const juce::String& sentence, const juce::File& outputFolder)
{
    if (! isExistingFolder (outputFolder))
        return sentence;

    return sentence + "\n\nOutput folder: " + outputFolder.getFullPathName();
}

void RunController::dropPaths (const juce::StringArray& paths)
{
    const auto dropped = folderForDroppedPaths (paths);

    // chooseFolder makes the same test, but here it also keeps the notice from appearing for a
    // drop that is ignored.
    if (! isExistingFolder (dropped.folder))
        return;

    chooseFolder (dropped.folder);

    if (dropped.note.isNotEmpty() && events.noticeWanted != nullptr)
        events.noticeWanted (dropped.note);
}

//==============================================================================
void RunController::startPreflight()
{
    if (! isExistingFolder (targetFolder))
        return;

    letGo (preflightThread);
    // Only the report goes now. In a refresh, the earlier file list and measurements stay until
    // preflightFinished replaces them or a stop drops them.
    releaseElsewhere ({ std::move (preflightReport) }); // it no longer matches the report the terminal shows
    preflightReport = nullptr;

    currentView.phase = RunPhase::preflighting;
    currentView.buttonLabel = "STOP";
    currentView.startEnabled = true;
    currentView.showFolderEnabled = false;
    currentView.progress = 0.0;
    currentView.status = readingStartText;
    currentView.prompt = FolderPrompt::preflightBusy;
    // Reset so that the reason found by an earlier preflight can't show up in this one's result.
    noAudioReason = NoAudioReason::noSupportedFiles;

    // The callbacks hold copies because the members may change while the worker runs. The copied
    // pointer also keeps the mailbox alive for a worker that is still reporting.
    const auto generation = runGeneration;
    const auto version = settingsVersion;
    const auto box = mailbox;
    terminalGeneration = generation;

    // What the worker reports is posted; the controller runs it when it delivers.
    FolderScanThread::Callbacks callbacks;
    // The worker thread never follows this pointer; it only stores it in the posted job, which
    // runs inside the controller's own deliver.
    callbacks.onProgress = [this, box, generation] (int current, int total)
    {
        box->postLatest (preflightProgressKind, [this, generation, current, total]
                         { preflightProgress (generation, current, total); });
    };
    callbacks.onFinished = [this, box, generation, version] (std::vector<juce::File> files,
                                                            std::shared_ptr<const MeasuredFiles> measured,
                                                            std::shared_ptr<const CollectedReport> report)
    {
        // The job is mutable so that the file list can be moved on to the handler; from a constant
        // capture the same line would copy it.
        box->post ([this, generation, version, files = std::move (files), measured, report]() mutable
                   { preflightFinished (generation, version, std::move (files), std::move (measured), std::move (report)); });
    };
    callbacks.onUpdate = [box, generation] (const ReportUpdate& update)
    {
        // Report updates are posted as data with their generation, not as a job. The receiver set
        // up in deliver passes them to preflightUpdate.
        box->postReportUpdate (generation, update);
    };
    callbacks.onCacheWarning = [this, box, generation] (const juce::String& status)
    {
        box->post ([this, generation, status] { cacheWarning (generation, status); });
    };
    callbacks.onNoAudio = [this, box, generation] (NoAudioReason reason)
    {
        box->post ([this, generation, reason] { preflightFoundNoAudio (generation, reason); });
    };

    // Settings and version are taken in the same call on the message thread, so an unchanged
    // version at the end means the list fits the current controls.
    preflightThread = workers.preflight (captureRunSettings(), targetFolder, std::move (callbacks));
    preflightThread->startThread();
    startDelivering();
}

void RunController::stopPreflight()
{
    // Raised before anything else so that whatever the worker still posts, its finished message
    // included, is dropped by its generation.
    ++runGeneration;
    letGo (preflightThread);

    // Unlike a stopped processing run, a stopped preflight leaves no list behind, not even the one
    // a refresh was to replace. The next START therefore reads the folder again.
    dropPreflightResults();
    preflightStale = true;
    startAfterPreflight = false;
    setSettingsEnabled (true);

    lastOutputFolder = juce::File();
    lastLogFile = juce::File();

    currentView.phase = RunPhase::stopped;
    currentView.progress = 0.0;
    currentView.buttonLabel = "START";
    currentView.showFolderEnabled = false;
    currentView.prompt = FolderPrompt::chooseFolder;

    replaceTerminal (preflightStoppedText());
    currentView.status = "Preflight stopped. Click START to run preflight again.";
}

void RunController::startProcessing()
{
    if (! isExistingFolder (targetFolder) || processingThread != nullptr || preflightFiles.empty())
        return;

    // The run shares the generation of the preflight before it, as only stops raise the number.
    // Its log lines thus count as belonging to the report now in the terminal.
    const auto generation = runGeneration;
    const auto box = mailbox;

    ProcessingRun::Callbacks callbacks;
    callbacks.onLogLine = [box, generation] (const juce::String& line, LineKind kind)
    {
        box->postLogLine (generation, line, kind);
    };
    callbacks.onProgress = [this, box, generation] (int number, int total, const juce::String& name)
    {
        box->postLatest (processingProgressKind, [this, generation, number, total, name]
                         { processingProgress (generation, number, total, name); });
    };
    callbacks.onRunFiles = [this, box, generation] (const juce::File& outputFolder, const juce::File& logFile)
    {
        box->post ([this, generation, outputFolder, logFile] { processingRunFiles (generation, outputFolder, logFile); });
    };
    // The outcome comes just before onFinished, on the worker thread, and travels
    // with the finished message.
    auto outcome = std::make_shared<RunOutcome>();
    callbacks.onOutcome = [outcome] (const RunOutcome& o) { *outcome = o; };
    callbacks.onFinished = [this, box, generation, outcome] (const juce::File& outputFolder, const juce::File& logFile, int, int)
    {
        // The outcome is copied while still on the worker thread, so the message thread never
        // reads the shared object.
        box->post ([this, generation, outputFolder, logFile, o = *outcome]
                   { processingFinished (generation, outputFolder, logFile, o); });
    };
    callbacks.onError = [this, box, generation] (const juce::String& message)
    {
        box->post ([this, generation, message] { processingError (generation, message); });
    };
    callbacks.onCacheWarning = [this, box, generation] (const CacheWarning& warning)
    {
        // The warning becomes text here, so that preflight and processing warnings can use the
        // same handler.
        box->post ([this, generation, status = warningStatus (warning)] { cacheWarning (generation, status); });
    };

    // The file list is passed as a copy and the measurements are shared. Both stay with the
    // controller, so START after a stop or a finished run can process them again without a new
    // preflight.
    processingThread = workers.processing (targetFolder, preflightFiles, captureRunSettings(), std::move (callbacks),
                                           preflightMeasurements);

    // Until this run has made its output folder there is none to show.
    lastOutputFolder = juce::File();
    lastLogFile = juce::File();
    stoppedRunGeneration = -1;

    currentView.phase = RunPhase::processing;
    currentView.buttonLabel = "STOP";
    currentView.showFolderEnabled = false;
    currentView.status = "Processing...\n";
    currentView.prompt = FolderPrompt::processingBusy;

    processingThread->startThread();
    startDelivering();
}

void RunController::stopProcessing()
{
    // SHOW FOLDER opens what a stopped run wrote: its output folder, named now
    // or by its message still on the way.
    const bool stoppingARun = processingThread != nullptr;
    // Taken before the number is raised, because the run's late messages carry the old one. If run
    // 4 is stopped, this holds 4 while runGeneration becomes 5, and processingRunFiles still
    // accepts 4.
    stoppedRunGeneration = stoppingARun ? runGeneration : -1;

    ++runGeneration;
    startAfterPreflight = false;
    setSettingsEnabled (true);

    letGo (preflightThread);
    letGo (processingThread);

    // Also reached from chooseFolder with no processing run. A run that is being stopped keeps the
    // folder it may already have named.
    if (! stoppingARun)
    {
        lastOutputFolder = juce::File();
        lastLogFile = juce::File();
    }

    // The list stays fresh: START processes it again, into a new output folder.
    showFilesReady();
    // These lines must follow showFilesReady, which has just set the phase, the folder button and
    // the status for a list that was never started.
    currentView.phase = RunPhase::stopped;
    currentView.prompt = FolderPrompt::readyToStart;
    currentView.showFolderEnabled = stoppingARun && isExistingFolder (lastOutputFolder);
    currentView.status = "Stopped.\n" + juce::String (filesReadyText);
}

// Leaves startEnabled and the prompt alone, so a caller sets those itself and makes its other
// changes to the view afterwards.
void RunController::showFilesReady()
{
    currentView.phase = RunPhase::ready;
    currentView.buttonLabel = "START";
    currentView.showFolderEnabled = false;
    currentView.progress = 0.0;
    currentView.status = filesReadyText;
}

//==============================================================================
void RunController::saveLog (const juce::File& target, std::vector<juce::String> lines)
{
    startWriter ([target, lines = std::move (lines)] { return writeLogText (target, lines); },
                 "Log saved", "Could not save log");
}

void RunController::saveReport (const juce::File& target, ReportFormat format)
{
    if (preflightReport == nullptr)
        return;

    // The job shares ownership of the report, so a new preflight may drop the controller's pointer
    // while the file is still being written.
    startWriter ([target, format, report = preflightReport] { return writeReportFile (*report, format, target); },
                 "Report saved", "Could not save report");
}

void RunController::startWriter (std::function<bool()> write, const juce::String& savedText, const juce::String& failedText)
{
    const auto box = mailbox;

    auto writer = workers.logWriter (std::move (write), [this, box, savedText, failedText] (bool saved)
    {
        box->post ([this, message = saved ? savedText : failedText]
                   {
                       // The event is looked up at delivery, so a handler set after the save began
                       // is the one that gets the answer.
                       if (events.saveAnswered != nullptr)
                           events.saveAnswered (message);
                   });
    });

    writer->startThread();
    // Kept with the ending threads, not as a worker: isWorking stays false, START and STOP don't
    // touch the writer, and the destructor waits for it.
    endingThreads.push_back (std::move (writer));
    startDelivering(); // delivers the result and deletes the writer once it has ended
}

//==============================================================================
void RunController::letGo (std::unique_ptr<RunThread>& thread)
{
    // The message thread does not wait: the worker ends by itself (the runs
    // notice the flag within one read block, a stopped processing run still
    // writes its log's footer and removes its temporary file) and is deleted
    // once it has ended. A worker is never killed in the middle of a write.
    if (thread == nullptr)
        return;

    thread->requestStop();
    // The move leaves the caller's pointer null, which is what isWorking tests. A new run can
    // therefore start while the old one is still winding down.
    endingThreads.push_back (std::move (thread));
    deleteEndedThreads();
}

void RunController::releaseElsewhere (std::vector<std::shared_ptr<const void>> data)
{
    // Callers may pass pointers that are already null; with nothing left, no thread is made.
    data.erase (std::remove (data.begin(), data.end(), nullptr), data.end());

    if (data.empty())
        return;

    // The job empties the list it holds: the thread object, deleted here once it
    // has ended, then holds nothing.
    auto held = std::make_shared<std::vector<std::shared_ptr<const void>>> (std::move (data));
    auto releaser = std::make_unique<RunThread> ("Chanfold release", [held] (const StopCheck&) { held->clear(); });
    releaser->startThread();
    endingThreads.push_back (std::move (releaser));
    startDelivering(); // deletes the thread once it has ended
}

void RunController::dropPreflightResults()
{
    std::vector<std::shared_ptr<const void>> data { std::move (preflightMeasurements), std::move (preflightReport) };

    // Moving the list into a shared object only hands over its buffer, so the cost of freeing
    // every entry falls on the releasing thread.
    if (! preflightFiles.empty())
        data.push_back (std::make_shared<const std::vector<juce::File>> (std::move (preflightFiles)));

    preflightFiles.clear();
    preflightMeasurements = nullptr;
    preflightReport = nullptr;
    releaseElsewhere (std::move (data));
}

void RunController::deleteEndedThreads()
{
    // Ended threads are deleted without a wait. A thread has to be started before it enters this
    // list, since one not yet started would count as ended and be deleted with its job undone.
    endingThreads.erase (std::remove_if (endingThreads.begin(), endingThreads.end(),
                                         [] (const std::unique_ptr<RunThread>& thread) { return ! thread->isThreadRunning(); }),
                         endingThreads.end());
}

void RunController::startDelivering()
{
    // Starting a running timer again would restart its countdown, and frequent calls could put off
    // the delivery.
    if (! deliveryTimer.isTimerRunning())
        deliveryTimer.startTimer (deliveryIntervalMs);
}

bool RunController::deliver()
{
    return deliver (clock() + deliverySliceMs);
}

bool RunController::deliver (double deadlineMs)
{
    RunMailbox::Receiver receiver;
    // These two receive what was posted as data; the other messages are jobs that carry their own
    // handler call.
    receiver.reportUpdate = [this] (int generation, const ReportUpdate& update) { preflightUpdate (generation, update); };
    receiver.logLines = [this] (int generation, const KindedLines& lines) { processingLogLines (generation, lines); };

    const bool allDelivered = mailbox->deliver (receiver, deadlineMs);

    // Lines gather over several deliveries. With one every 40 ms and lines last shown at 0, those
    // at 40 and 80 wait and the one at 120 shows them all together.
    if (clock() - logLinesShownMs >= logLinesIntervalMs)
        showPendingLogLines();

    deleteEndedThreads();

    // An ending thread may still post a footer or a save result, and waiting log lines need a
    // later tick to be shown, so either keeps the timer going.
    if (allDelivered && pendingLogLines.isEmpty() && ! isWorking() && endingThreads.empty())
        deliveryTimer.stopTimer();

    // Handlers mostly just change currentView; publishing here turns a whole slice of messages
    // into one viewChanged.
    publish();
    return allDelivered;
}

void RunController::showPendingLogLines()
{
    logLinesShownMs = clock();

    if (pendingLogLines.isEmpty())
        return;

    KindedLines lines;
    // The waiting list is emptied before the event, so a handler that calls back here can't show
    // the same lines twice.
    std::swap (lines, pendingLogLines);

    if (events.logLinesAdded != nullptr)
        events.logLinesAdded (lines);
}

//==============================================================================
void RunController::preflightFoundNoAudio (int generation, NoAudioReason reason)
{
    // Only stored: preflightFinished reads it when it builds the notice for an empty list.
    if (generation == runGeneration)
        noAudioReason = reason;
}

void RunController::preflightProgress (int generation, int current, int total)
{
    if (generation != runGeneration)
        return;

    // A total of 0 would divide by zero, so it counts as 1; 3 of 12 gives 0.25.
    currentView.progress = (double) current / (double) juce::jmax (total, 1);
    currentView.status = readingText;
}

void RunController::preflightUpdate (int generation, const ReportUpdate& update)
{
    if (generation != runGeneration)
        return;

    showPendingLogLines();

    if (events.reportChanged != nullptr)
        events.reportChanged (update.firstLine, update.lines);
}

void RunController::preflightFinished (int generation, int version, std::vector<juce::File> files,
                                       std::shared_ptr<const MeasuredFiles> measured,
                                       std::shared_ptr<const CollectedReport> report)
{
    if (generation != runGeneration)
        return;

    // Has to come before the assignments below, which would otherwise free the old list on the
    // message thread.
    dropPreflightResults(); // those of an earlier preflight of the folder
    preflightFiles = std::move (files);
    preflightMeasurements = std::move (measured);
    preflightReport = std::move (report);
    // If the preflight began at version 3 and the controls are now at 5, the list is kept but
    // marked stale, and START takes the preflight branch again.
    preflightStale = (settingsVersion != version);
    letGo (preflightThread);

    // Tested before the list is looked at: even an empty result is no verdict on the folder once
    // the settings have changed, so START stays on.
    if (preflightStale)
    {
        startAfterPreflight = false;
        setSettingsEnabled (true);
        showFilesReady();
        currentView.status = "Settings changed during preflight. Click START to refresh and process.";
    }
    else if (! preflightFiles.empty() && startAfterPreflight)
    {
        // Cleared before the start so that a later preflight doesn't process by itself. The return
        // keeps the busy prompt set by startProcessing from being replaced below.
        startAfterPreflight = false;
        setSettingsEnabled (true);
        currentView.saveLogShown = true;
        startProcessing();
        return;
    }
    else if (! preflightFiles.empty())
    {
        showFilesReady();
    }
    else
    {
        // Nothing to process: START stays off until another folder or a setting
        // change, and the drop zone says why.
        startAfterPreflight = false;
        setSettingsEnabled (true);
        showFilesReady();
        currentView.status = "No supported audio files found.";
        currentView.startEnabled = false;
        currentView.prompt = FolderPrompt::noAudio;
        currentView.noticeHeadline = noAudioHeadline (noAudioReason);
        currentView.noticeHint = noAudioHint (noAudioReason);
        currentView.saveLogShown = true;
        return;
    }

    currentView.prompt = FolderPrompt::readyToStart;
    currentView.saveLogShown = true;
}

// Compares with the terminal's generation instead of the current one. A run started at 1 and
// stopped leaves runGeneration at 2 and terminalGeneration at 1, so its footer is shown. Choosing
// a folder then makes both 3, and lines of run 1 are dropped.
void RunController::processingLogLines (int generation, const KindedLines& lines)
{
    // Lines of a stopped run still arrive after the stop (its log's footer) and
    // are shown; those of a run abandoned for a new preflight are not, since
    // the terminal shows the new report.
    if (generation < terminalGeneration)
        return;

    pendingLogLines.addRange (lines, 0, lines.size()); // shown by deliver
}

void RunController::processingProgress (int generation, int number, int total, const juce::String& name)
{
    // Progress of an abandoned run would overwrite the "Stopped." status and
    // refill the logo.
    if (generation != runGeneration)
        return;

    currentView.progress = (double) number / (double) juce::jmax (total, 1);
    currentView.status = "Processing file " + juce::String (number) + " out of " + juce::String (total) + "\nName: " + name;
}

void RunController::processingRunFiles (int generation, const juce::File& outputFolder, const juce::File& logFile)
{
    // The phase is tested as well because a preflight begun with START leaves stoppedRunGeneration
    // set; by then the view no longer belongs to the stopped run.
    const bool ofTheStoppedRun = generation == stoppedRunGeneration && currentView.phase == RunPhase::stopped;

    if (generation != runGeneration && ! ofTheStoppedRun)
        return;

    lastOutputFolder = outputFolder;
    lastLogFile = logFile;

    // For a run still going, the folder is only remembered and the button waits for its end. After
    // a stop no further message would turn it on, so it happens here.
    if (ofTheStoppedRun)
        currentView.showFolderEnabled = isExistingFolder (outputFolder);
}

void RunController::processingFinished (int generation, const juce::File& outputFolder, const juce::File& logFile,
                                        const RunOutcome& outcome)
{
    if (generation != runGeneration)
        return;

    lastOutputFolder = outputFolder;
    lastLogFile = logFile;
    showPendingLogLines();
    // Lets the worker go without raising the generation, so a cache warning sent after the end
    // still matches and is shown.
    letGo (processingThread);

    const auto sentence = completionMessage (outcome);
    currentView.phase = RunPhase::finished;
    currentView.status = sentence;
    currentView.buttonLabel = "START";
    currentView.showFolderEnabled = isExistingFolder (lastOutputFolder);
    currentView.progress = 1.0;
    // Not left to deliver: the window should show the final state before runFinished is called,
    // and that handler finds no run in progress.
    publish();

    // The drop zone keeps its busy message until the completion is acknowledged.
    if (events.runFinished != nullptr)
        events.runFinished (completionDialogText (sentence, lastOutputFolder));
}

void RunController::cacheWarning (int generation, const juce::String& status)
{
    // Sent after the run's end: it takes the place of the end's status.
    if (generation == runGeneration)
        currentView.status = status;
}

void RunController::processingError (int generation, const juce::String& message)
{
    if (generation != runGeneration)
        return;

    showPendingLogLines();
    letGo (processingThread);

    setSettingsEnabled (true);
    showFilesReady();
    // What the run made of its output before it failed can be looked at.
    currentView.showFolderEnabled = isExistingFolder (lastOutputFolder);
    // Set after showFilesReady, which marks the view as ready. The list itself is kept, so START
    // can try the same files again.
    currentView.phase = RunPhase::failed;
    currentView.prompt = FolderPrompt::readyToStart; // nothing runs any more
    currentView.status = message;
    publish();

    if (events.runFailed != nullptr)
        events.runFailed (message);
}

} // namespace chanfold
