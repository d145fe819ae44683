#pragma once

#include "ui/AdvancedOverlayComponent.h"
#include "ui/AlphaFadeInAnimator.h"
#include "ui/ClickFlashOverlay.h"
#include "ui/DropZoneComponent.h"
#include "ui/FolderOpener.h"
#include "ui/HoverAnimator.h"
#include "ui/HoverToggleLabel.h"
#include "ui/OrvFineSlider.h"
#include "ui/ProgressLogoComponent.h"
#include "ui/RichTerminal.h"
#include "ui/RunMailbox.h"
#include "ui/SaveLogChoice.h"
#include "ui/ScaledImage.h"
#include "ui/StartStopButton.h"
#include "ui/StartupSplashComponent.h"
#include "ui/lookandfeel/EmbeddedDialogParent.h"
#include "ui/lookandfeel/OrvLookAndFeel.h"

#include "analysis/MeasuredFiles.h"
#include "model/RunSettings.h"
#include "model/SettingsStore.h"
#include "processing/RunOutcome.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

// The whole content of the main window: the folder drop zone, the output
// settings, START / SHOW FOLDER, the progress logo and status text on the left;
// the terminal with SAVE LOG on the right; the settings overlay, the embedded
// dialogs, the start-up splash and the click flash on top.
//
// Its definition is split by concern: MainComponent.cpp (construction, layout,
// painting, controls and settings), MainComponentRuns.cpp (the run state
// machine and the thread messages), MainComponentFeedback.cpp (hover and click
// feedback, the dialog stack) and MainComponentThreads.cpp (the worker threads).
//
// The worker threads never wait for the message thread: what they report goes
// into a RunMailbox, which a timer empties a slice at a time while a worker
// exists, so the window stays responsive however large the library.
class MainComponent : public juce::Component,
                      public OrvDialog::EmbeddedDialogParent
{
public:
    class FolderScanThread;
    class ScanThread;
    class LogWriterThread;

    // The settings live in `settingsFile`; by default the user's Chanfold.settings.
    explicit MainComponent (const juce::File& settingsFile = defaultSettingsFile());
    ~MainComponent() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    static juce::File defaultSettingsFile();

    static constexpr int windowWidth = 1128;
    static constexpr int windowHeight = 840;

    // --- Controls and settings --------------------------------------------------
    void setControlsEnabled (bool enabled);
    void refreshSkipToggle();
    void refreshNormaliseControls();
    void updateNormaliseLabel();
    void toggleSettingsOverlay();
    void showSaveLogButton();

    void loadSettings();
    void saveSettings();
    chanfold::ControlValues getControlValues() const;
    chanfold::RunSettings captureRunSettings() const;

    // --- Run state machine ------------------------------------------------------
    void onStartClicked();
    void onFolderSelected (const juce::File& folder);
    void chooseTargetFolder();
    // Where the folder chooser opens: the last target folder, else the home folder
    // (never the working directory, where the chooser would open without one).
    juce::File folderChooserStart() const;
    void startPreflight();
    void stopPreflight();
    void startProcessing();
    void stopProcessing();
    void showFilesReady();
    void showInitialState();
    void onSettingsChanged();
    void revealOutputFolder();
    void saveLog();

    // Asks where to save what was chosen; the lines are the terminal's when SAVE LOG was clicked.
    void chooseSaveLogFile (SaveLogChoice choice, std::vector<juce::String> lines);

    // Writes the lines to `target` on a thread of their own (a long run's log is
    // tens of megabytes) and then says in a dialog whether it worked.
    void saveLogLinesTo (const juce::File& target, std::vector<juce::String> lines);

    // Writes the last preflight's report in the form to `target` on the same kind
    // of thread, and then says in a dialog whether it worked.
    void saveReportTo (const juce::File& target, chanfold::ReportFormat format);

    // Runs the write on a log writer thread, then shows the one text or the other.
    void startLogWriter (std::function<bool()> write, const juce::String& savedText, const juce::String& failedText);

    // The last finished preflight's records, or null.
    const chanfold::CollectedReport* getPreflightReport() const noexcept { return preflightReport.get(); }

    // Writes each line followed by a line end as UTF-8 with CR LF line ends,
    // through a temporary file that then replaces `target`. True when the
    // replacement succeeded.
    static bool writeLogText (const juce::File& target, const std::vector<juce::String>& lines);

    // The file SAVE LOG writes for a name the user chose: ".txt" added when the
    // name has no extension.
    static juce::File logFileForChoice (const juce::File& chosen);

    // --- Embedded dialogs -------------------------------------------------------
    juce::Component* pushEmbeddedDialog (std::unique_ptr<juce::Component> dialog) override;
    void removeEmbeddedDialog (juce::Component* dialog) override;
    int getDialogCount() const override { return dialogCount.load(); }
    juce::Component* getTopDialog() const { return topDialog.getComponent(); }
    void restackOverlays();

    // --- Hover and click feedback -----------------------------------------------
    juce::Component* findHoverTarget (juce::Component* component) const;
    void flashClick (juce::Component* target);

    // --- Read access for the application shell and tests ------------------------
    StartStopButton& getStartStopButton() noexcept { return startStopButton; }
    juce::TextButton& getShowFolderButton() noexcept { return showFolderButton; }
    juce::TextButton& getSaveLogButton() noexcept { return saveLogButton; }
    juce::TextButton& getSettingsAreaButton() noexcept { return settingsAreaButton; }
    juce::ComboBox& getSampleRateBox() noexcept { return sampleRateBox; }
    juce::ComboBox& getBitDepthBox() noexcept { return bitDepthBox; }
    juce::Label& getSampleRateLabel() noexcept { return sampleRateLabel; }
    juce::Label& getBitDepthLabel() noexcept { return bitDepthLabel; }
    juce::ToggleButton& getOptionToggle (int row) noexcept { return *optionToggles[(size_t) row]; }
    HoverToggleLabel& getOptionLabel (int row) noexcept { return optionLabels[(size_t) row]; }
    OrvFineSlider& getNormaliseTargetSlider() noexcept { return normaliseTargetSlider; }
    juce::TextEditor& getNormaliseTargetBox() noexcept { return normaliseTargetBox; }
    OrvFineSlider& getAnalysisSlider (int row) noexcept { return analysisSliders[(size_t) row]; }
    AdvancedOverlayComponent& getSettingsOverlay() noexcept { return settingsOverlay; }
    ProgressLogoComponent& getProgressLogo() noexcept { return progressLogo; }
    juce::Label& getStatusLabel() noexcept { return statusLabel; }
    DropZoneComponent& getDropZone() noexcept { return dropZone; }
    RichTerminal& getTerminal() noexcept { return terminal; }
    StartupSplashComponent& getStartupSplash() noexcept { return startupSplash; }
    juce::Component& getStartupCurtain() noexcept { return startupCurtain; }
    ClickFlashOverlay& getClickFlash() noexcept { return clickFlash; }
    juce::Rectangle<int> getStatusPanel() const noexcept { return statusPanel; }
    juce::Rectangle<int> getTerminalPanel() const noexcept { return terminalPanel; }

    const juce::File& getTargetFolder() const noexcept { return targetFolder; }
    const juce::File& getLastOutputFolder() const noexcept { return lastOutputFolder; }
    bool isOpeningFolder() const noexcept { return folderOpener.isBusy(); }
    const juce::File& getLastLogFile() const noexcept { return lastLogFile; }
    const std::vector<juce::File>& getPreflightFiles() const noexcept { return preflightFiles; }
    bool isPreflightStale() const noexcept { return preflightStale; }
    bool areControlsEnabled() const noexcept { return controlsEnabled; }
    int getSettingsVersion() const noexcept { return settingsVersion; }
    double getProgress() const noexcept { return progress; }
    bool isPreflightRunning() const noexcept { return preflightThread != nullptr; }
    bool isProcessingRunning() const noexcept { return processingThread != nullptr; }
    int getNumEndingThreads() const noexcept { return (int) endingThreads.size(); }
    bool hasFolderChooser() const noexcept { return folderChooser != nullptr; }

    // Option rows of the left column, top to bottom.
    enum OptionRow { prefixRow = 0, skipRow, sameFolderRow, normaliseRow, numOptionRows };

    // The row-3 label: "Normalise to -3.0 dBFS" when on, "Normalise to..." when off.
    static juce::String normaliseLabelText (bool normaliseOn, double targetDb);

private:
    // A black veil that hides the controls until the splash has faded in.
    class StartupCurtain : public juce::Component
    {
    public:
        StartupCurtain();
        void paint (juce::Graphics&) override;
        void mouseDown (const juce::MouseEvent&) override {}
    };

    void setUpControls();
    void setUpOptionRow (int row, const char* text);
    void setUpNormaliseControls();
    void setUpAnalysisSliders();
    void switchNormaliseOn();
    void applyNormaliseBoxText();
    void applyControlValues (const chanfold::ControlValues& values);

    // Calls visit (member of ControlValues, the control that shows it) for every
    // setting of the settings table; a new setting's control is added here.
    template <typename Self, typename Visit>
    static void forEachSettingControl (Self& self, Visit&& visit);

    void setStatus (const juce::String& text);
    void repaintProgress();

    // Sets the thread's stop flag and lets it end by itself; it is deleted once
    // it has ended.
    template <typename ThreadType>
    void stopAndDelete (std::unique_ptr<ThreadType>& thread);
    void deleteEndedThreads();

    // Hands what the workers posted to the handlers below, for at most one slice
    // of time; called by a timer while a worker exists or something waits.
    void deliverThreadMessages();
    void startDeliveringThreadMessages();

    // Thread messages, on the message thread.
    void handlePreflightProgress (int generation, int current, int total);
    void handlePreflightUpdate (int generation, const chanfold::ReportUpdate& update);
    void handlePreflightFinished (int generation, int version, std::vector<juce::File> files,
                                  std::shared_ptr<const chanfold::MeasuredFiles> measured,
                                  std::shared_ptr<const chanfold::CollectedReport> report);
    void handleProcessingLogLines (int generation, const juce::StringArray& lines);
    // Appends the log lines that wait to the terminal.
    void showPendingLogLines();
    void handleProcessingProgress (int generation, int number, int total, const juce::String& name);
    void handleProcessingRunFiles (const juce::File& outputFolder, const juce::File& logFile);
    void handleProcessingFinished (int generation, const juce::File& outputFolder, const juce::File& logFile,
                                   const chanfold::RunOutcome& outcome);
    void handleProcessingError (int generation, const juce::String& message);
    void showCacheWarning (int generation, const juce::String& status);

    class ThreadMessageTimer : public juce::Timer
    {
    public:
        explicit ThreadMessageTimer (MainComponent& c) : owner (c) {}
        void timerCallback() override { owner.deliverThreadMessages(); }

    private:
        MainComponent& owner;
    };

    // --- Members, in construction order ------------------------------------------
    std::unique_ptr<OrvLookAndFeel> lookAndFeel;

    StartStopButton startStopButton;
    juce::TextButton settingsAreaButton;
    juce::TextButton showFolderButton;
    juce::TextButton saveLogButton;

    std::array<juce::Label, AdvancedOverlayComponent::numSliderRows> analysisLabels;
    std::array<OrvFineSlider, AdvancedOverlayComponent::numSliderRows> analysisSliders;
    AdvancedOverlayComponent settingsOverlay;

    juce::Label sampleRateLabel;
    juce::ComboBox sampleRateBox;
    juce::Label bitDepthLabel;
    juce::ComboBox bitDepthBox;

    juce::ToggleButton prefixToggle, skipToggle, sameFolderToggle, normaliseToggle;
    std::array<juce::ToggleButton*, numOptionRows> optionToggles { &prefixToggle, &skipToggle,
                                                                   &sameFolderToggle, &normaliseToggle };
    std::array<HoverToggleLabel, numOptionRows> optionLabels;

    juce::TextEditor normaliseTargetBox;
    OrvFineSlider normaliseTargetSlider;

    ProgressLogoComponent progressLogo;
    juce::Label statusLabel;
    DropZoneComponent dropZone;
    RichTerminal terminal;

    juce::Rectangle<int> statusPanel, terminalPanel;
    ScaledImage backgroundImage { juce::Image::RGB };
    juce::Image splashImage;

    std::atomic<int> dialogCount { 0 };
    juce::Component::SafePointer<juce::Component> topDialog;
    std::vector<std::unique_ptr<juce::Component>> dialogStack;

    StartupCurtain startupCurtain;
    StartupSplashComponent startupSplash;
    ClickFlashOverlay clickFlash;
    HoverAnimator hoverAnimator;
    AlphaFadeInAnimator saveLogFader;
    bool saveLogButtonShown = false;

    std::unique_ptr<juce::PropertiesFile> propertiesFile;

    // --- Run state ----------------------------------------------------------------
    juce::File targetFolder;
    juce::File lastOutputFolder;
    juce::File lastLogFile;
    std::vector<juce::File> preflightFiles;
    std::shared_ptr<const chanfold::MeasuredFiles> preflightMeasurements;   // what the preflight measured of them
    std::shared_ptr<const chanfold::CollectedReport> preflightReport;       // its records, for SAVE LOG
    bool preflightStale = true;
    bool startAfterPreflight = false;
    bool controlsEnabled = true;
    int settingsVersion = 0;
    bool loadingSettings = false;
    int runGeneration = 0;
    double progress = 0.0;
    std::unique_ptr<FolderScanThread> preflightThread;
    std::unique_ptr<ScanThread> processingThread;

    // Stopped or finished workers and log writers that have not ended yet,
    // deleted once they have.
    std::vector<std::unique_ptr<juce::Thread>> endingThreads;

    // What the workers posted, waiting for the message thread; shared with their
    // callbacks, which may outlive the component.
    std::shared_ptr<RunMailbox> threadMessages = std::make_shared<RunMailbox>();
    ThreadMessageTimer threadMessageTimer { *this };

    // The run generation when the terminal's report was started: log lines of a
    // processing run abandoned before it belong to an earlier report.
    int terminalGeneration = 0;

    // Log lines wait here between two terminal updates, at most
    // logLinesIntervalMs apart: a run of many small files logs far more lines
    // per second than anyone reads, and every terminal update redraws the lines
    // on screen. They are shown before anything else changes the terminal, so
    // the order stays that of the log.
    juce::StringArray pendingLogLines;
    double logLinesShownMs = 0.0;
    static constexpr double logLinesIntervalMs = 100.0;
    std::unique_ptr<juce::FileChooser> folderChooser;
    std::unique_ptr<juce::FileChooser> logChooser;
    FolderOpener folderOpener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
