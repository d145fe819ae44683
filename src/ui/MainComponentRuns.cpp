// The window's side of the runs: drawing the controller's view, the terminal's
// lines, the run's end and its dialogs, the folder and log choosers, SAVE LOG
// and SHOW FOLDER.

#include "ui/MainComponent.h"

#include "runs/SavedLog.h"
#include "ui/terminal/TerminalText.h"
#include "ui/lookandfeel/EmbeddedDialogs.h"

#include <algorithm>

using namespace chanfold;

namespace
{
    // Connects the run controller to the window in both directions. Controller events arrive
    // through the handlers set in listenToController, and showRunView draws the current view by
    // comparing it with the one shown last. The user's choices go back to the controller: a
    // folder, an acknowledgement, a log or report to save. Dialogs, menus and choosers answer
    // later, so their callbacks that return to the window check a SafePointer first. Saving passes
    // from saveLog through an optional menu to chooseSaveLogFile, carrying the terminal lines
    // taken at the start.
    bool isExistingFolder (const juce::File& folder)
    {
        return folder.isDirectory();
    }
}

void MainComponent::listenToController()
{
    // The handlers capture a plain this, so the controller may call them only while this component
    // is alive.
    RunController::Events events;
    events.viewChanged = [this] { showRunView(); };
    events.reportChanged = [this] (int firstLine, const KindedLines& lines) { applyReportUpdate (terminal, firstLine, lines); };
    events.logLinesAdded = [this] (const KindedLines& lines) { appendTerminalLines (terminal, lines); };
    events.terminalReplaced = [this] (const KindedLines& lines) { replaceTerminalLines (terminal, lines); };
    events.folderWanted = [this] { chooseTargetFolder(); };
    events.runFinished = [this] (const juce::String& message) { showRunFinished (message); };
    events.runFailed = [this] (const juce::String& message) { showRunFailed (message); };
    events.saveAnswered = [this] (const juce::String& message)
    {
        OrvDialog::showConfirmDialog (this, "Chanfold", message, "OK", {}, [] (int) {});
    };

    events.noticeWanted = [this] (const juce::String& message)
    {
        OrvDialog::showConfirmDialog (this, "Chanfold", message, "OK", {}, [] (int) {});
    };

    controller.setEvents (std::move (events));
}

void MainComponent::showRunView()
{
    const auto& view = controller.view();

    statusLabel.setText (view.status, juce::dontSendNotification);

    if (view.progress != progress)
    {
        // Stored before the call, because progressChanged is given no value.
        progress = view.progress;
        progressLogo.progressChanged();
    }

    startStopButton.setEnabled (view.startEnabled);

    if (startStopButton.getButtonText() != view.buttonLabel)
        startStopButton.setButtonText (view.buttonLabel);

    showFolderButton.setEnabled (view.showFolderEnabled);

    // Compared with the flag that setControlsEnabled stores, so the controls are restyled only
    // when their state really changes.
    if (view.settingsEnabled != controlsEnabled)
        setControlsEnabled (view.settingsEnabled);

    const bool noticeChanged = view.noticeHeadline != shownView.noticeHeadline || view.noticeHint != shownView.noticeHint;

    // An unchanged prompt is not shown again, with one exception: two folders in a row without
    // audio give the same prompt but may differ in headline or hint, and the new text has to
    // appear.
    if (view.prompt != shownView.prompt || (view.prompt == FolderPrompt::noAudio && noticeChanged))
    {
        switch (view.prompt)
        {
            case FolderPrompt::chooseFolder:    dropZone.showStartPrompt(); break;
            case FolderPrompt::preflightBusy:   dropZone.showPreflightBusy(); break;
            case FolderPrompt::readyToStart:    dropZone.showReadyToStart(); break;
            case FolderPrompt::processingBusy:  dropZone.showProcessingBusy(); break;
            case FolderPrompt::newFolder:       dropZone.showNewFolderPrompt(); break;
            case FolderPrompt::noAudio:         dropZone.showNotice (view.noticeHeadline, view.noticeHint); break;
        }
    }

    // This goes one way: a later view with saveLogShown false does not hide the button again.
    if (view.saveLogShown)
        showSaveLogButton();

    // Kept until last, since the comparisons above need the previous view.
    shownView = view;
}

void MainComponent::showRunFinished (const juce::String& message)
{
    juce::LookAndFeel::getDefaultLookAndFeel().playAlertSound();

    juce::Component::SafePointer<MainComponent> self (this);
    OrvDialog::showConfirmDialog (this, "Chanfold", message, "OK", {},
                                  [self] (int result)
                                  {
                                      // Only a result of 1 counts as an acknowledgement. Any other
                                      // way of closing the dialog leaves the controller untold.
                                      if (result == 1 && self != nullptr)
                                          self->controller.completionAcknowledged();
                                  });
}

void MainComponent::showRunFailed (const juce::String& message)
{
    OrvDialog::showConfirmDialog (this, "Chanfold",
                                  message + "\n\nPlease check folder permissions, disk access, or whether the folder "
                                            "is locked by another app.",
                                  "OK", {}, [] (int) {});
}

//==============================================================================
juce::File MainComponent::folderChooserStart() const
{
    const auto& target = controller.getTargetFolder();
    // A target that is unset or has since been deleted falls back to the home folder, so the
    // chooser opens somewhere that exists.
    return isExistingFolder (target) ? target : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

void MainComponent::chooseTargetFolder()
{
    // Held in a member because the chooser has to outlive this method while it is open. Assigning
    // a new one destroys the one before.
    folderChooser = std::make_unique<juce::FileChooser> ("Choose project root", folderChooserStart(), "*", true);

    juce::Component::SafePointer<MainComponent> self (this);
    folderChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                                [self] (const juce::FileChooser& chooser)
                                {
                                    const auto result = chooser.getResult();

                                    // A cancelled chooser returns an empty file, which is not a
                                    // directory, so this one test covers cancelling and a folder
                                    // that has vanished.
                                    if (self != nullptr && isExistingFolder (result))
                                        self->onFolderSelected (result);
                                });
}

void MainComponent::revealOutputFolder()
{
    const auto& folder = controller.getLastOutputFolder();

    // The folder may have been moved or deleted since the run, in which case nothing is opened and
    // no message appears.
    if (! isExistingFolder (folder))
        return;

    // Without a file manager to take it, the folder's path is shown so it can be
    // opened by hand.
    folderOpener.onFailed = [this] (const juce::File& failed)
    {
        OrvDialog::showConfirmDialog (this, "Chanfold",
                                      "The output folder could not be opened in a file manager. "
                                      "You can open it yourself:\n\n" + failed.getFullPathName(),
                                      "OK", {}, [] (int) {});
    };

    folderOpener.open (folder);
}

void MainComponent::saveLog()
{
    // Lines still waiting are put on the terminal first; otherwise the copy taken next would lack
    // the latest output.
    controller.showPendingLogLines();
    // The lines are fixed at this moment. Output that arrives while the menu or chooser is open
    // does not get into the saved text.
    auto lines = terminal.getDisplayLines();

    // With only blank lines, or none, there is nothing worth saving and no chooser opens.
    if (std::none_of (lines.begin(), lines.end(), [] (const juce::String& line) { return line.containsNonWhitespaceChars(); }))
        return;

    // Without a finished preflight's records there is only the text to save.
    if (controller.getPreflightReport() == nullptr)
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
                                     // Dismissing the menu gives 0. Positive results are cast
                                     // straight to SaveLogChoice further down, so the menu's item
                                     // ids have to equal the enum's values.
                                     if (chosen <= 0)
                                         return;

                                     juce::MessageManager::callAsync ([self, chosen, lines = std::move (lines)]() mutable
                                     {
                                         // Checked here as well, since the window may close
                                         // between the menu's callback and this posted call.
                                         if (self != nullptr)
                                             self->chooseSaveLogFile ((SaveLogChoice) chosen, std::move (lines));
                                     });
                                 });
}

void MainComponent::chooseSaveLogFile (SaveLogChoice choice, std::vector<juce::String> lines)
{
    const auto& target = controller.getTargetFolder();
    // Falls back to the documents folder, unlike the folder chooser, which falls back to home.
    const auto folder = isExistingFolder (target) ? target : juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    const auto isText = choice == SaveLogChoice::terminalText;
    const auto now = juce::Time::getCurrentTime();
    // The time is written with dots because Windows does not allow colons in file names: 14:05:09
    // becomes 14.05.09. The extension follows from the choice.
    const auto defaultName = isText ? defaultLogName (now)
                                    : "Chanfold preflight " + now.formatted ("%Y-%m-%d %H.%M.%S") + saveLogExtension (choice);

    // A member for the same reason as folderChooser: it must stay alive until its callback has
    // run.
    logChooser = std::make_unique<juce::FileChooser> (isText ? "Save log" : "Save preflight report",
                                                      folder.getChildFile (defaultName), filePatternOf (choice), true);

    juce::Component::SafePointer<MainComponent> self (this);
    logChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                 | juce::FileBrowserComponent::warnAboutOverwriting,
                             [self, choice, lines = std::move (lines)] (const juce::FileChooser& chooser) mutable
                             {
                                 const auto chosen = chooser.getResult();

                                 // An empty file means the chooser was cancelled.
                                 if (self == nullptr || chosen == juce::File())
                                     return;

                                 // The chosen path is first passed through a helper for the
                                 // format. Only the text branch uses the captured lines; in the
                                 // report branch they are simply dropped.
                                 if (choice == SaveLogChoice::terminalText)
                                     self->saveLogLinesTo (logFileForChoice (chosen), std::move (lines));
                                 else
                                     self->saveReportTo (fileForSaveLogChoice (chosen, choice), reportFormatOf (choice));
                             });
}

void MainComponent::saveLogLinesTo (const juce::File& target, std::vector<juce::String> lines)
{
    // Taken by value and moved on, so a long log is handed over without another copy.
    controller.saveLog (target, std::move (lines));
}

void MainComponent::saveReportTo (const juce::File& target, ReportFormat format)
{
    // Only the file and format are passed: the report's content comes from the controller, not
    // from what the terminal shows.
    controller.saveReport (target, format);
}
