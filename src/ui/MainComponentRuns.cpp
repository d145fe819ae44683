// The run state machine: folder selection, START / STOP, the two worker threads
// and the messages they post, SHOW FOLDER and SAVE LOG.

#include "ui/MainComponent.h"

#include "model/FileNames.h"
#include "ui/MainComponentThreads.h"

#include "ui/lookandfeel/EmbeddedDialogs.h"
#include "ui/TerminalText.h"

#include <algorithm>
#include <cstring>

using namespace chanfold;

namespace
{
    bool isExistingFolder (const juce::File& folder)
    {
        return folder.isDirectory();
    }

    constexpr const char* readingStartText = "Reading the selected folder...\n";
    constexpr const char* readingText = "Reading the selected folder\n";
    constexpr const char* filesReadyText = "Files ready\nClick on START to start the process";

    // How often the workers' messages are collected while a worker exists, and
    // the most time one collection may take, in milliseconds: short enough that
    // a repaint and the user's input always fit between two collections.
    constexpr int threadMessageIntervalMs = 40;
    constexpr double threadMessageSliceMs = 10.0;

    // Kinds of message of which only the newest one waiting matters.
    enum LatestKind
    {
        preflightProgressKind = 1,
        processingProgressKind
    };

    using Mailbox = std::shared_ptr<RunMailbox>;

    // Wraps a call for the message thread that runs only while the component lives.
    template <typename Function>
    std::function<void()> whileAlive (juce::Component::SafePointer<MainComponent> self, Function&& function)
    {
        return [self, f = std::forward<Function> (function)]() mutable
        {
            if (auto* component = self.getComponent())
                f (*component);
        };
    }

    // Posts a call to the message thread, in order with everything else posted.
    template <typename Function>
    void post (const Mailbox& mailbox, juce::Component::SafePointer<MainComponent> self, Function&& function)
    {
        mailbox->post (whileAlive (self, std::forward<Function> (function)));
    }

    // Posts a call that replaces the waiting one of its kind (progress).
    template <typename Function>
    void postLatest (const Mailbox& mailbox, LatestKind kind, juce::Component::SafePointer<MainComponent> self,
                     Function&& function)
    {
        mailbox->postLatest (kind, whileAlive (self, std::forward<Function> (function)));
    }
}

void MainComponent::setStatus (const juce::String& text)
{
    statusLabel.setText (text, juce::dontSendNotification);
}

void MainComponent::repaintProgress()
{
    progressLogo.progressChanged();
}

//==============================================================================
void MainComponent::onStartClicked()
{
    if (processingThread != nullptr)
        stopProcessing();
    else if (preflightThread != nullptr)
        stopPreflight();
    else if (! isExistingFolder (targetFolder))
        chooseTargetFolder();
    else if (! preflightStale && ! preflightFiles.empty())
        startProcessing();
    else
    {
        startAfterPreflight = true;
        setControlsEnabled (false);
        startPreflight();
    }
}

void MainComponent::onFolderSelected (const juce::File& folder)
{
    if (! isExistingFolder (folder))
        return;

    if (preflightThread != nullptr)
        stopPreflight();
    else
        stopProcessing();

    targetFolder = folder;

    dropZone.showStartPrompt();
    pendingLogLines.clear(); // they belong to the report that is cleared
    terminal.clear();
    progress = 0.0;
    repaintProgress();
    preflightFiles.clear();
    preflightMeasurements.reset();
    preflightReport.reset();

    preflightStale = true;
    startAfterPreflight = false;
    setControlsEnabled (true);

    setStatus (readingStartText);
    startPreflight();
}

juce::File MainComponent::folderChooserStart() const
{
    return isExistingFolder (targetFolder) ? targetFolder : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

void MainComponent::chooseTargetFolder()
{
    folderChooser = std::make_unique<juce::FileChooser> ("Choose project root", folderChooserStart(), "*", true);

    juce::Component::SafePointer<MainComponent> self (this);
    folderChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                                [self] (const juce::FileChooser& chooser)
                                {
                                    const auto result = chooser.getResult();

                                    if (self != nullptr && isExistingFolder (result))
                                        self->onFolderSelected (result);
                                });
}

//==============================================================================
void MainComponent::startPreflight()
{
    if (! isExistingFolder (targetFolder))
        return;

    stopAndDelete (preflightThread);
    preflightReport.reset(); // it no longer matches the report the terminal shows

    startStopButton.setEnabled (true);
    startStopButton.setButtonText ("STOP");
    showFolderButton.setEnabled (false);

    progress = 0.0;
    repaintProgress();
    setStatus (readingStartText);
    dropZone.showPreflightBusy();

    const auto snapshot = captureRunSettings();
    const auto generation = runGeneration;
    const auto version = settingsVersion;
    const auto mailbox = threadMessages;
    juce::Component::SafePointer<MainComponent> self (this);
    terminalGeneration = generation;

    FolderScanThread::Callbacks callbacks;
    callbacks.onProgress = [mailbox, self, generation] (int current, int total)
    {
        postLatest (mailbox, preflightProgressKind, self,
                    [generation, current, total] (MainComponent& c) { c.handlePreflightProgress (generation, current, total); });
    };
    callbacks.onFinished = [mailbox, self, generation, version] (std::vector<juce::File> files,
                                                                 std::shared_ptr<const MeasuredFiles> measured,
                                                                 std::shared_ptr<const CollectedReport> report)
    {
        post (mailbox, self, [generation, version, files = std::move (files), measured, report] (MainComponent& c) mutable
              { c.handlePreflightFinished (generation, version, std::move (files), std::move (measured), std::move (report)); });
    };
    callbacks.onUpdate = [mailbox, generation] (const ReportUpdate& update)
    {
        mailbox->postReportUpdate (generation, update);
    };
    callbacks.onCacheWarning = [mailbox, self, generation] (const juce::String& status)
    {
        post (mailbox, self, [generation, status] (MainComponent& c) { c.showCacheWarning (generation, status); });
    };

    preflightThread = std::make_unique<FolderScanThread> (snapshot, targetFolder, std::move (callbacks));
    preflightThread->startThread();
    startDeliveringThreadMessages();
}

void MainComponent::stopPreflight()
{
    ++runGeneration;
    stopAndDelete (preflightThread);

    preflightFiles.clear();
    preflightMeasurements.reset();
    preflightReport.reset();
    preflightStale = true;
    startAfterPreflight = false;
    setControlsEnabled (true);

    lastOutputFolder = juce::File();
    lastLogFile = juce::File();

    progress = 0.0;
    repaintProgress();

    startStopButton.setEnabled (true);
    startStopButton.setButtonText ("START");
    showFolderButton.setEnabled (false);

    dropZone.showStartPrompt();
    pendingLogLines.clear(); // the terminal is replaced
    setTerminalText (terminal, "\n\nPreflight stopped. Please select another target folder, or press START again.\n\n");
    setStatus ("Preflight stopped. Click START to run preflight again.");
}

void MainComponent::startProcessing()
{
    if (! isExistingFolder (targetFolder) || processingThread != nullptr || preflightFiles.empty())
        return;

    const auto generation = runGeneration;
    const auto mailbox = threadMessages;
    juce::Component::SafePointer<MainComponent> self (this);

    ProcessingRun::Callbacks callbacks;
    callbacks.onLogLine = [mailbox, generation] (const juce::String& line)
    {
        mailbox->postLogLine (generation, line);
    };
    callbacks.onProgress = [mailbox, self, generation] (int number, int total, const juce::String& name)
    {
        postLatest (mailbox, processingProgressKind, self, [generation, number, total, name] (MainComponent& c)
                    { c.handleProcessingProgress (generation, number, total, name); });
    };
    callbacks.onRunFiles = [mailbox, self] (const juce::File& outputFolder, const juce::File& logFile)
    {
        post (mailbox, self, [outputFolder, logFile] (MainComponent& c) { c.handleProcessingRunFiles (outputFolder, logFile); });
    };
    // The outcome comes just before onFinished, on the worker thread, and travels
    // with the finished message.
    auto outcome = std::make_shared<RunOutcome>();
    callbacks.onOutcome = [outcome] (const RunOutcome& o) { *outcome = o; };
    callbacks.onFinished = [mailbox, self, generation, outcome] (const juce::File& outputFolder,
                                                                 const juce::File& logFile, int, int)
    {
        post (mailbox, self, [generation, outputFolder, logFile, o = *outcome] (MainComponent& c)
              { c.handleProcessingFinished (generation, outputFolder, logFile, o); });
    };
    callbacks.onError = [mailbox, self, generation] (const juce::String& message)
    {
        post (mailbox, self, [generation, message] (MainComponent& c) { c.handleProcessingError (generation, message); });
    };
    callbacks.onCacheWarning = [mailbox, self, generation] (const CacheWarning& warning)
    {
        post (mailbox, self, [generation, status = warningStatus (warning)] (MainComponent& c)
              { c.showCacheWarning (generation, status); });
    };

    processingThread = std::make_unique<ScanThread> (targetFolder, preflightFiles, captureRunSettings(),
                                                     std::move (callbacks), preflightMeasurements);

    startStopButton.setEnabled (true);
    startStopButton.setButtonText ("STOP");
    showFolderButton.setEnabled (false);

    setStatus ("Processing...\n");
    dropZone.showProcessingBusy();

    processingThread->startThread();
    startDeliveringThreadMessages();
}

void MainComponent::stopProcessing()
{
    ++runGeneration;
    startAfterPreflight = false;
    setControlsEnabled (true);

    stopAndDelete (preflightThread);
    stopAndDelete (processingThread);

    lastOutputFolder = juce::File();
    lastLogFile = juce::File();

    showFilesReady();
    dropZone.showReadyToStart();
    setStatus ("Stopped.\n" + juce::String (filesReadyText));
}

void MainComponent::showFilesReady()
{
    startStopButton.setEnabled (true);
    startStopButton.setButtonText ("START");
    showFolderButton.setEnabled (false);
    progress = 0.0;
    repaintProgress();
    setStatus (filesReadyText);
}

void MainComponent::showInitialState()
{
    startStopButton.setEnabled (true);
    startStopButton.setButtonText ("START");
    showFolderButton.setEnabled (false);
    progress = 0.0;
    repaintProgress();
    setStatus ("Set target folder to begin.");
}

void MainComponent::onSettingsChanged()
{
    refreshSkipToggle();

    if (! loadingSettings)
    {
        ++settingsVersion;
        preflightStale = true;

        if (preflightThread != nullptr)
            startAfterPreflight = false;

        if (preflightThread == nullptr && processingThread == nullptr
            && isExistingFolder (targetFolder) && ! preflightFiles.empty())
            setStatus ("Settings changed. Click START to refresh preflight and process.");
    }

    saveSettings();
}

//==============================================================================
void MainComponent::startDeliveringThreadMessages()
{
    if (! threadMessageTimer.isTimerRunning())
        threadMessageTimer.startTimer (threadMessageIntervalMs);
}

void MainComponent::deliverThreadMessages()
{
    RunMailbox::Receiver receiver;
    receiver.reportUpdate = [this] (int generation, const ReportUpdate& update) { handlePreflightUpdate (generation, update); };
    receiver.logLines = [this] (int generation, const juce::StringArray& lines) { handleProcessingLogLines (generation, lines); };

    const bool allDelivered = threadMessages->deliver (receiver, juce::Time::getMillisecondCounterHiRes() + threadMessageSliceMs);

    if (juce::Time::getMillisecondCounterHiRes() - logLinesShownMs >= logLinesIntervalMs)
        showPendingLogLines();

    deleteEndedThreads();

    if (allDelivered && pendingLogLines.isEmpty() && preflightThread == nullptr && processingThread == nullptr
        && endingThreads.empty())
        threadMessageTimer.stopTimer();
}

void MainComponent::deleteEndedThreads()
{
    endingThreads.erase (std::remove_if (endingThreads.begin(), endingThreads.end(),
                                         [] (const std::unique_ptr<juce::Thread>& thread) { return ! thread->isThreadRunning(); }),
                         endingThreads.end());
}

//==============================================================================
void MainComponent::handlePreflightProgress (int generation, int current, int total)
{
    if (generation != runGeneration)
        return;

    progress = (double) current / (double) juce::jmax (total, 1);
    repaintProgress();
    setStatus (readingText);
}

void MainComponent::handlePreflightUpdate (int generation, const ReportUpdate& update)
{
    if (generation != runGeneration)
        return;

    showPendingLogLines();
    applyReportUpdate (terminal, update.firstLine, update.lines);
}

void MainComponent::handlePreflightFinished (int generation, int version, std::vector<juce::File> files,
                                             std::shared_ptr<const MeasuredFiles> measured,
                                             std::shared_ptr<const CollectedReport> report)
{
    if (generation != runGeneration)
        return;

    preflightFiles = std::move (files);
    preflightMeasurements = std::move (measured);
    preflightReport = std::move (report);
    preflightStale = (settingsVersion != version);
    stopAndDelete (preflightThread);

    if (preflightStale)
    {
        startAfterPreflight = false;
        setControlsEnabled (true);
        showFilesReady();
        setStatus ("Settings changed during preflight. Click START to refresh and process.");
    }
    else if (! preflightFiles.empty() && startAfterPreflight)
    {
        startAfterPreflight = false;
        setControlsEnabled (true);
        showSaveLogButton();
        startProcessing();
        return;
    }
    else if (! preflightFiles.empty())
    {
        showFilesReady();
    }
    else
    {
        startAfterPreflight = false;
        setControlsEnabled (true);
        showFilesReady();
        setStatus ("No supported audio files found.");
    }

    dropZone.showReadyToStart();
    showSaveLogButton();
}

void MainComponent::handleProcessingLogLines (int generation, const juce::StringArray& lines)
{
    // Lines of a stopped run still arrive after the stop (its log's footer) and
    // are shown; those of a run abandoned for a new preflight are not, since
    // the terminal shows the new report.
    if (generation < terminalGeneration)
        return;

    pendingLogLines.addArray (lines); // shown by deliverThreadMessages
}

void MainComponent::showPendingLogLines()
{
    logLinesShownMs = juce::Time::getMillisecondCounterHiRes();

    if (pendingLogLines.isEmpty())
        return;

    appendTerminalLines (terminal, pendingLogLines);
    pendingLogLines.clearQuick();
}

void MainComponent::handleProcessingProgress (int generation, int number, int total, const juce::String& name)
{
    // Progress of an abandoned run would overwrite the "Stopped." status and
    // refill the logo.
    if (generation != runGeneration)
        return;

    progress = (double) number / (double) juce::jmax (total, 1);
    repaintProgress();
    setStatus ("Processing file " + juce::String (number) + " out of " + juce::String (total) + "\nName: " + name);
}

void MainComponent::handleProcessingRunFiles (const juce::File& outputFolder, const juce::File& logFile)
{
    lastOutputFolder = outputFolder;
    lastLogFile = logFile;
}

void MainComponent::handleProcessingFinished (int generation, const juce::File& outputFolder, const juce::File& logFile,
                                              const RunOutcome& outcome)
{
    if (generation != runGeneration)
        return;

    lastOutputFolder = outputFolder;
    lastLogFile = logFile;
    showPendingLogLines();

    const auto sentence = completionMessage (outcome);
    setStatus (sentence);

    startStopButton.setEnabled (true);
    startStopButton.setButtonText ("START");
    showFolderButton.setEnabled (isExistingFolder (lastOutputFolder));

    progress = 1.0;
    repaintProgress();

    juce::LookAndFeel::getDefaultLookAndFeel().playAlertSound();

    juce::Component::SafePointer<MainComponent> self (this);
    OrvDialog::showConfirmDialog (this, "Chanfold", sentence, "OK", {},
                                  [self] (int result)
                                  {
                                      if (result == 1 && self != nullptr)
                                          self->dropZone.showNewFolderPrompt();
                                  });

    stopAndDelete (processingThread);
}

void MainComponent::showCacheWarning (int generation, const juce::String& status)
{
    if (generation == runGeneration)
        setStatus (status);
}

void MainComponent::handleProcessingError (int generation, const juce::String& message)
{
    if (generation != runGeneration)
        return;

    lastOutputFolder = juce::File();
    lastLogFile = juce::File();
    showPendingLogLines();
    setControlsEnabled (true);
    showFilesReady();
    dropZone.showReadyToStart(); // nothing runs any more
    setStatus (message);

    OrvDialog::showConfirmDialog (this, "Chanfold",
                                  message + "\n\nPlease check folder permissions, disk access, or whether the folder "
                                            "is locked by another app.",
                                  "OK", {}, [] (int) {});

    stopAndDelete (processingThread);
}

//==============================================================================
void MainComponent::revealOutputFolder()
{
    if (! isExistingFolder (lastOutputFolder))
        return;

    // Without a file manager to take it, the folder's path is shown so it can be
    // opened by hand.
    folderOpener.onFailed = [this] (const juce::File& folder)
    {
        OrvDialog::showConfirmDialog (this, "Chanfold",
                                      "The output folder could not be opened in a file manager. "
                                      "You can open it yourself:\n\n" + folder.getFullPathName(),
                                      "OK", {}, [] (int) {});
    };

    folderOpener.open (lastOutputFolder);
}

juce::File MainComponent::logFileForChoice (const juce::File& chosen)
{
    return fileForSaveLogChoice (chosen, SaveLogChoice::terminalText);
}

bool MainComponent::writeLogText (const juce::File& target, const std::vector<juce::String>& lines)
{
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    juce::int64 numBytes = 0;

    {
        juce::FileOutputStream out (temporary.getFile(), 16384);

        if (! out.openedOk())
            return false;

        std::string buffer;
        constexpr size_t bufferBytes = 1 << 16;
        buffer.reserve (bufferBytes + 1024);

        const auto writeBuffer = [&]
        {
            numBytes += (juce::int64) buffer.size();
            const bool written = out.write (buffer.data(), buffer.size());
            buffer.clear();
            return written;
        };

        for (const auto& line : lines)
        {
            const auto* utf8 = line.toRawUTF8();
            const auto size = line.getNumBytesAsUTF8();

            // Every LF not already after a CR becomes CR LF; a lone CR stays as it
            // is. The LF that ends the line counts: a CR at its end goes.
            if (std::memchr (utf8, '\r', size) == nullptr && std::memchr (utf8, '\n', size) == nullptr)
            {
                buffer.append (utf8, size);
            }
            else
            {
                for (size_t i = 0; i < size; ++i)
                {
                    const auto next = i + 1 < size ? utf8[i + 1] : '\n';

                    if (utf8[i] == '\r' && next == '\n')
                        continue;

                    if (utf8[i] == '\n')
                        buffer.push_back ('\r');

                    buffer.push_back (utf8[i]);
                }
            }

            buffer.append ("\r\n");

            if (buffer.size() >= bufferBytes && ! writeBuffer())
                return false;
        }

        if (! writeBuffer())
            return false;

        out.flush();

        // A short write (a full disk) must not replace the file the user chose.
        if (out.getStatus().failed() || temporary.getFile().getSize() != numBytes)
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
}

void MainComponent::saveLog()
{
    showPendingLogLines();
    auto lines = terminal.getDisplayLines();

    if (std::none_of (lines.begin(), lines.end(), [] (const juce::String& line) { return line.containsNonWhitespaceChars(); }))
        return;

    // Without a finished preflight's records there is only the text to save.
    if (preflightReport == nullptr)
    {
        chooseSaveLogFile (SaveLogChoice::terminalText, std::move (lines));
        return;
    }

    // The chooser opens once the menu has gone: called from the menu's callback, it
    // would open while the menu is still on screen.
    juce::Component::SafePointer<MainComponent> self (this);
    saveLogMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (saveLogButton),
                                 [self, lines = std::move (lines)] (int chosen) mutable
                                 {
                                     if (chosen <= 0)
                                         return;

                                     juce::MessageManager::callAsync ([self, chosen, lines = std::move (lines)]() mutable
                                     {
                                         if (self != nullptr)
                                             self->chooseSaveLogFile ((SaveLogChoice) chosen, std::move (lines));
                                     });
                                 });
}

void MainComponent::chooseSaveLogFile (SaveLogChoice choice, std::vector<juce::String> lines)
{
    const auto folder = isExistingFolder (targetFolder)
                            ? targetFolder
                            : juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    const auto isText = choice == SaveLogChoice::terminalText;
    const auto defaultName = folder.getChildFile ((isText ? "Chanfold log " : "Chanfold preflight ")
                                                  + juce::Time::getCurrentTime().formatted ("%Y-%m-%d %H.%M.%S")
                                                  + saveLogExtension (choice));

    logChooser = std::make_unique<juce::FileChooser> (isText ? "Save log" : "Save preflight report", defaultName,
                                                      filePatternOf (choice), true);

    juce::Component::SafePointer<MainComponent> self (this);
    logChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                 | juce::FileBrowserComponent::warnAboutOverwriting,
                             [self, choice, lines = std::move (lines)] (const juce::FileChooser& chooser) mutable
                             {
                                 const auto chosen = chooser.getResult();

                                 if (self == nullptr || chosen == juce::File())
                                     return;

                                 if (choice == SaveLogChoice::terminalText)
                                     self->saveLogLinesTo (logFileForChoice (chosen), std::move (lines));
                                 else
                                     self->saveReportTo (fileForSaveLogChoice (chosen, choice), reportFormatOf (choice));
                             });
}

void MainComponent::saveLogLinesTo (const juce::File& target, std::vector<juce::String> lines)
{
    startLogWriter ([target, lines = std::move (lines)] { return writeLogText (target, lines); },
                    "Log saved", "Could not save log");
}

void MainComponent::saveReportTo (const juce::File& target, ReportFormat format)
{
    if (preflightReport == nullptr)
        return;

    startLogWriter ([target, format, report = preflightReport] { return writeReportFile (*report, format, target); },
                    "Report saved", "Could not save report");
}

void MainComponent::startLogWriter (std::function<bool()> write, const juce::String& savedText,
                                    const juce::String& failedText)
{
    juce::Component::SafePointer<MainComponent> self (this);

    auto writer = std::make_unique<LogWriterThread> (std::move (write), [self, savedText, failedText] (bool saved)
    {
        juce::MessageManager::callAsync ([self, saved, savedText, failedText]
        {
            if (self == nullptr)
                return;

            OrvDialog::showConfirmDialog (self.getComponent(), "Chanfold", saved ? savedText : failedText,
                                          "OK", {}, [] (int) {});
        });
    });

    writer->startThread();
    endingThreads.push_back (std::move (writer));
    startDeliveringThreadMessages(); // deletes the writer once it has ended
}
