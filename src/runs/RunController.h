#pragma once

#include "runs/FolderChoice.h"
#include "runs/RunMailbox.h"
#include "runs/RunThread.h"
#include "runs/RunView.h"
#include "runs/SettingsFile.h"

#include "analysis/MeasuredFiles.h"
#include "model/KindedLines.h"
#include "model/RunSettings.h"
#include "model/SettingsTable.h"
#include "processing/RunOutcome.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <vector>

namespace chanfold
{

// The window's runs without the window: the target folder, the preflight's file
// list and measurements, whether the list is stale, the run generations, the
// worker threads and what they post, and the settings with their file. Inputs
// are the user's actions and the delivery of what the workers posted; outputs
// are one view value (RunView) and events for the terminal and the run's end.
// Everything runs on the message thread; nothing here draws or asks the user.
//
// The workers never wait for the message thread: what they report goes into a
// RunMailbox, which the controller empties a slice at a time (a timer while a
// worker exists, and at once when a run ends), so the window stays responsive
// however large the library. A message of an abandoned run is dropped by its
// generation.
class RunController
{
public:
    // How the workers are made. The window's are threads running the engine;
    // tests give their own, which report whatever the test says.
    struct Workers
    {
        std::function<std::unique_ptr<RunThread> (const RunSettings& settings, const juce::File& folder,
                                                  FolderScanThread::Callbacks callbacks)>
            preflight;

        std::function<std::unique_ptr<RunThread> (const juce::File& folder, std::vector<juce::File> files,
                                                  const RunSettings& settings, ProcessingRun::Callbacks callbacks,
                                                  std::shared_ptr<const MeasuredFiles> measured)>
            processing;

        // Runs one of SAVE LOG's writes, then calls onWritten (on its thread) with its result.
        std::function<std::unique_ptr<RunThread> (std::function<bool()> write, std::function<void (bool saved)> onWritten)>
            logWriter;

        // FolderScanThread, ScanThread and a writer thread.
        static Workers threads();
    };

    // What the window is told, on the message thread. Any may be empty.
    struct Events
    {
        std::function<void()> viewChanged;

        // The report's lines from firstLine on are replaced by `lines` (the first
        // change of a report starts at 0).
        std::function<void (int firstLine, const KindedLines& lines)> reportChanged;

        // Run-log lines to add below what the terminal shows.
        std::function<void (const KindedLines& lines)> logLinesAdded;

        // Everything the terminal shows is replaced by `lines` (none clears it).
        std::function<void (const KindedLines& lines)> terminalReplaced;

        // START without an existing target folder: the user is to choose one.
        std::function<void()> folderWanted;

        // Processing finished: the completion sentence (the view's status) and
        // the output folder, for the completion dialog.
        std::function<void (const juce::String& message)> runFinished;

        // Processing could not start its output: the reason (also the view's status).
        std::function<void (const juce::String& message)> runFailed;

        // SAVE LOG's file was written, or not: what to tell the user ("Log saved",
        // "Could not save report", ...).
        std::function<void (const juce::String& message)> saveAnswered;

        // Something the user is to be told in a message: which folder a drop of a
        // file, or of several folders, stands for.
        std::function<void (const juce::String& message)> noticeWanted;
    };

    // Clock in milliseconds (Time::getMillisecondCounterHiRes by default), which
    // paces the terminal's log lines and a delivery's slice.
    using Clock = std::function<double()>;

    RunController (const juce::File& settingsFile, Workers workers, Clock clock = {});

    // Saves the settings, stops the workers and waits for them to end.
    ~RunController();

    void setEvents (Events newEvents) { events = std::move (newEvents); }

    // --- Inputs ---------------------------------------------------------------
    // A folder chosen or dropped: abandons whatever runs and starts its preflight.
    // A path that is not an existing folder is ignored.
    void chooseFolder (const juce::File& folder);

    // Paths dropped on the window: the folder they stand for is chosen, and the
    // user is told which it is when it is not simply the one folder dropped.
    void dropPaths (const juce::StringArray& paths);

    // START or STOP, whichever the button shows; nothing while it is disabled.
    void startOrStop();

    // The user changed a setting; the controls now hold `values`. Saved at once.
    void settingsChanged (const ControlValues& values);

    // The completion dialog was acknowledged.
    void completionAcknowledged();

    // What the completion dialog says: the sentence and the output folder, when
    // there is one.
    static juce::String completionDialogText (const juce::String& sentence, const juce::File& outputFolder);

    // SAVE LOG chose `target` for these lines: they are written on a thread of
    // their own (a long run's log is tens of megabytes), and saveAnswered says how
    // it went.
    void saveLog (const juce::File& target, std::vector<juce::String> lines);

    // SAVE LOG chose `target` for the last finished preflight's report in this
    // form: written like the lines. Nothing happens without such a report.
    void saveReport (const juce::File& target, ReportFormat format);

    // Hands what the workers posted to the handlers, for at most one slice of
    // time (or until `deadlineMs` on the clock), then shows log lines that are
    // due. True when nothing waits any more.
    bool deliver();
    bool deliver (double deadlineMs);

    // Shows the log lines that wait, before anything else reads the terminal.
    void showPendingLogLines();

    // --- Outputs --------------------------------------------------------------
    const RunView& view() const noexcept { return currentView; }

    const ControlValues& getControlValues() const noexcept { return controls; }
    RunSettings captureRunSettings() const;

    const juce::File& getTargetFolder() const noexcept { return targetFolder; }
    const juce::File& getLastOutputFolder() const noexcept { return lastOutputFolder; }
    const juce::File& getLastLogFile() const noexcept { return lastLogFile; }
    const std::vector<juce::File>& getPreflightFiles() const noexcept { return preflightFiles; }
    // The last finished preflight's records, or null.
    const CollectedReport* getPreflightReport() const noexcept { return preflightReport.get(); }
    bool isPreflightStale() const noexcept { return preflightStale; }
    bool willProcessAfterPreflight() const noexcept { return startAfterPreflight; }
    int getSettingsVersion() const noexcept { return settingsVersion; }
    bool isPreflightRunning() const noexcept { return preflightThread != nullptr; }
    bool isProcessingRunning() const noexcept { return processingThread != nullptr; }
    bool isWorking() const noexcept { return isPreflightRunning() || isProcessingRunning(); }
    int getNumEndingThreads() const noexcept { return (int) endingThreads.size(); }

    // How often the workers' messages are collected while a worker exists, and
    // the most time one collection may take, in milliseconds: short enough that
    // a repaint and the user's input always fit between two collections.
    static constexpr int deliveryIntervalMs = 40;
    static constexpr double deliverySliceMs = 10.0;

    // Log lines reach the terminal at most this often: a run of many small files
    // logs far more lines per second than anyone reads, and every terminal update
    // redraws the lines on screen.
    static constexpr double logLinesIntervalMs = 100.0;

private:
    void startPreflight();
    void stopPreflight();
    void startProcessing();
    void stopProcessing();
    void showFilesReady();
    void setSettingsEnabled (bool enabled);
    void replaceTerminal (const KindedLines& lines);
    void startWriter (std::function<bool()> write, const juce::String& savedText, const juce::String& failedText);

    // Lets a worker go: sets its stop flag; it is deleted once it has ended.
    void letGo (std::unique_ptr<RunThread>& thread);

    // Frees what it is given on a thread of its own: a large library's file list,
    // measurements and records take the message thread tens of milliseconds to free.
    void releaseElsewhere (std::vector<std::shared_ptr<const void>> data);

    // The last preflight's list, measurements and records go (freed elsewhere).
    void dropPreflightResults();
    void deleteEndedThreads();
    void startDelivering();

    // Tells the window when the view changed since it was last told.
    void publish();

    // Worker messages, on the message thread.
    void preflightProgress (int generation, int current, int total);
    void preflightFoundNoAudio (int generation, NoAudioReason reason);
    void preflightUpdate (int generation, const ReportUpdate& update);
    void preflightFinished (int generation, int version, std::vector<juce::File> files,
                            std::shared_ptr<const MeasuredFiles> measured, std::shared_ptr<const CollectedReport> report);
    void processingLogLines (int generation, const KindedLines& lines);
    void processingProgress (int generation, int number, int total, const juce::String& name);
    void processingRunFiles (int generation, const juce::File& outputFolder, const juce::File& logFile);
    void processingFinished (int generation, const juce::File& outputFolder, const juce::File& logFile,
                             const RunOutcome& outcome);
    void processingError (int generation, const juce::String& message);
    void cacheWarning (int generation, const juce::String& status);

    class DeliveryTimer : public juce::Timer
    {
    public:
        explicit DeliveryTimer (RunController& c) : owner (c) {}
        void timerCallback() override { owner.deliver(); }

    private:
        RunController& owner;
    };

    SettingsFile settingsFile;
    ControlValues controls;
    Workers workers;
    Clock clock;
    Events events;

    RunView currentView;
    RunView publishedView;

    juce::File targetFolder;
    juce::File lastOutputFolder;
    juce::File lastLogFile;
    std::vector<juce::File> preflightFiles;
    std::shared_ptr<const MeasuredFiles> preflightMeasurements;   // what the preflight measured of them
    std::shared_ptr<const CollectedReport> preflightReport;       // its records, for SAVE LOG
    bool preflightStale = true;
    bool startAfterPreflight = false;
    int settingsVersion = 0;
    int runGeneration = 0;

    // The generation of the processing run STOP ended last (-1: none), whose
    // output folder SHOW FOLDER opens.
    int stoppedRunGeneration = -1;

    // Why the running preflight found nothing to process, once it knows.
    NoAudioReason noAudioReason = NoAudioReason::noSupportedFiles;

    // The run generation when the terminal's report was started: log lines of a
    // processing run abandoned before it belong to an earlier report.
    int terminalGeneration = 0;

    std::unique_ptr<RunThread> preflightThread;
    std::unique_ptr<RunThread> processingThread;

    // Stopped or finished workers and log writers that have not ended yet,
    // deleted once they have.
    std::vector<std::unique_ptr<RunThread>> endingThreads;

    // What the workers posted, waiting for the message thread; shared with their
    // callbacks, which may outlive the controller.
    std::shared_ptr<RunMailbox> mailbox = std::make_shared<RunMailbox>();
    DeliveryTimer deliveryTimer { *this };

    // Log lines wait here between two terminal updates. They are shown before
    // anything else changes the terminal, so the order stays that of the log.
    KindedLines pendingLogLines;
    double logLinesShownMs = 0.0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (RunController)
    JUCE_DECLARE_NON_COPYABLE (RunController)
};

} // namespace chanfold
