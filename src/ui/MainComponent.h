#pragma once

#include "ui/overlays/AdvancedOverlayComponent.h"
#include "ui/widgets/AlphaFadeInAnimator.h"
#include "ui/overlays/ClickFlashOverlay.h"
#include "ui/overlays/FocusRing.h"
#include "ui/widgets/DropZoneComponent.h"
#include "ui/FolderOpener.h"
#include "ui/widgets/HoverAnimator.h"
#include "ui/widgets/HoverToggleLabel.h"
#include "ui/widgets/OrvFineSlider.h"
#include "ui/widgets/ProgressLogoComponent.h"
#include "ui/terminal/RichTerminal.h"
#include "ui/SaveLogChoice.h"
#include "ui/widgets/ScaledImage.h"
#include "ui/widgets/StartStopButton.h"
#include "ui/overlays/StartupSplashComponent.h"
#include "ui/StrandedXEvents.h"
#include "ui/lookandfeel/EmbeddedDialogParent.h"
#include "ui/lookandfeel/OrvLookAndFeel.h"

#include "runs/RunController.h"

#include "model/RunSettings.h"
#include "model/SettingsStore.h"

#include <array>
#include <memory>
#include <vector>

// The whole content of the main window: the folder drop zone, the output
// settings, START / SHOW FOLDER, the progress logo and status text on the left;
// the terminal with SAVE LOG on the right; the settings overlay, the embedded
// dialogs, the start-up splash, the focus ring, tooltips and the click flash on
// top.
//
// Everything can be reached from the keyboard: Tab and Shift+Tab move the focus
// through the controls in reading order (within the settings sheet or the top
// dialog while one is open), Space and Enter press buttons and toggles, the
// arrows move sliders and combo boxes, Escape closes the settings sheet and the
// top dialog. While the keyboard is in use a ring shows where the focus is.
//
// The runs themselves (state, workers, settings file) belong to its
// RunController; the window draws the controller's view and passes the user's
// actions on. Its definition is split by concern, each file calling only those
// listed after it:
//   MainComponent.cpp          construction, layout, painting, start-up and shut-down
//   MainComponentRuns.cpp      the controller's view and events, the choosers, SAVE LOG, SHOW FOLDER
//   MainComponentFeedback.cpp  hover, click and focus feedback, the keyboard
//   MainComponentControls.cpp  the setting controls, their rules and values
//   MainComponentLayers.cpp    the settings overlay, the dialog stack and the order of the top layers
class MainComponent : public juce::Component,
                      public OrvDialog::EmbeddedDialogParent
{
public:
    // The window's two worker threads: the preflight's and the processing run's. The
    // run controller owns them; the names stay where the window's code looks for them.
    using FolderScanThread = chanfold::FolderScanThread;
    using ScanThread = chanfold::ScanThread;

    // The settings live in `settingsFile`; by default the user's Chanfold.settings.
    explicit MainComponent (const juce::File& settingsFile = defaultSettingsFile());
    ~MainComponent() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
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

    chanfold::ControlValues getControlValues() const;
    chanfold::RunSettings captureRunSettings() const { return controller.captureRunSettings(); }

    // --- Runs -------------------------------------------------------------------
    void onStartClicked() { controller.startOrStop(); }
    void onFolderSelected (const juce::File& folder) { controller.chooseFolder (folder); }
    void chooseTargetFolder();
    // Where the folder chooser opens: the last target folder, else the home folder
    // (never the working directory, where the chooser would open without one).
    juce::File folderChooserStart() const;
    void onSettingsChanged();
    void revealOutputFolder();
    void saveLog();

    // Asks where to save what was chosen; the lines are the terminal's when SAVE LOG was clicked.
    void chooseSaveLogFile (SaveLogChoice choice, std::vector<juce::String> lines);

    // Writes the lines to `target` on a thread of their own (a long run's log is
    // tens of megabytes) and then says in a dialog whether it worked.
    void saveLogLinesTo (const juce::File& target, std::vector<juce::String> lines);

    // Writes the last preflight's report in the form to `target` the same way.
    void saveReportTo (const juce::File& target, chanfold::ReportFormat format);

    chanfold::RunController& getRunController() noexcept { return controller; }

    // --- Embedded dialogs -------------------------------------------------------
    juce::Component* pushEmbeddedDialog (std::unique_ptr<juce::Component> dialog) override;
    void removeEmbeddedDialog (juce::Component* dialog) override;
    int getDialogCount() const override { return (int) dialogStack.size(); }
    juce::Component* getTopDialog() const { return topDialog.getComponent(); }
    void restackOverlays();

    // --- Hover, click and focus feedback ----------------------------------------
    juce::Component* findHoverTarget (juce::Component* component) const;
    void flashClick (juce::Component* target);

    // The controls Tab moves through, in reading order, of the layer on top: the
    // top dialog, else the settings sheet while it is open, else the window.
    // Hidden and disabled ones are left out.
    std::vector<juce::Component*> focusOrder();

    // Tab (forward) or Shift+Tab: the next control of the layer on top, round
    // from the last to the first.
    void moveFocus (bool forward);

    // True while the keyboard is in use: from a key the window sees to the next
    // mouse press. The focus ring shows meanwhile.
    bool isKeyboardInUse() const noexcept { return keyboardInUse; }
    void setKeyboardInUse (bool inUse);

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
    OrvFineSlider& getAnalysisSlider (int row) noexcept { return settingsOverlay.getSlider (row); }
    AdvancedOverlayComponent& getSettingsOverlay() noexcept { return settingsOverlay; }
    ProgressLogoComponent& getProgressLogo() noexcept { return progressLogo; }
    juce::Label& getStatusLabel() noexcept { return statusLabel; }
    DropZoneComponent& getDropZone() noexcept { return dropZone; }
    RichTerminal& getTerminal() noexcept { return terminal; }
    StartupSplashComponent& getStartupSplash() noexcept { return startupSplash; }
    juce::Component& getStartupCurtain() noexcept { return startupCurtain; }
    ClickFlashOverlay& getClickFlash() noexcept { return clickFlash; }
    FocusRing& getFocusRing() noexcept { return focusRing; }
    juce::TooltipWindow& getTooltipWindow() noexcept { return *tooltipWindow; }
    juce::Rectangle<int> getStatusPanel() const noexcept { return statusPanel; }
    juce::Rectangle<int> getTerminalPanel() const noexcept { return terminalPanel; }

    bool isOpeningFolder() const noexcept { return folderOpener.isBusy(); }
    bool areControlsEnabled() const noexcept { return controlsEnabled; }
    double getProgress() const noexcept { return progress; }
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

    // --- Construction (MainComponent.cpp) ---------------------------------------
    void setUpControls();
    void setUpOptionRow (int row, const char* text);
    void setUpNormaliseControls();

    // --- Runs (MainComponentRuns.cpp) -------------------------------------------
    // Connects the controller's events to the window.
    void listenToController();
    // Shows what changed in the controller's view since it was last shown.
    void showRunView();
    void showRunFinished (const juce::String& message);
    void showRunFailed (const juce::String& message);

    // --- Focus (MainComponentFeedback.cpp) --------------------------------------
    // Rings the focused control while the keyboard is in use.
    void updateFocusRing();
    // The area the ring surrounds for a focused control, and its corner radius.
    juce::Rectangle<int> focusAreaOf (juce::Component& focused, float& cornerRadius);
    // The focus goes into a layer that opened (the first control of its order)
    // and back to where it was before the first layer opened when the last closes.
    void rememberFocusBeforeLayer();
    void focusLayerOpened();
    void focusLayerClosed();

    struct FocusFollower : public juce::FocusChangeListener
    {
        explicit FocusFollower (MainComponent& c);
        ~FocusFollower() override;
        void globalFocusChanged (juce::Component*) override;
        MainComponent& owner;
    };

    // --- Controls (MainComponentControls.cpp) -----------------------------------
    void switchNormaliseOn();
    void applyNormaliseBoxText();
    void applyControlValues (const chanfold::ControlValues& values);

    // Calls visit (member of ControlValues, the control that shows it) for every
    // setting of the settings table; a new setting's control is added here.
    template <typename Self, typename Visit>
    static void forEachSettingControl (Self& self, Visit&& visit);

    // --- Members, in construction order ------------------------------------------
    std::unique_ptr<OrvLookAndFeel> lookAndFeel;

    StartStopButton startStopButton;
    juce::TextButton settingsAreaButton;
    juce::TextButton showFolderButton;
    juce::TextButton saveLogButton;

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

    juce::Component::SafePointer<juce::Component> topDialog;
    std::vector<std::unique_ptr<juce::Component>> dialogStack;

    StartupCurtain startupCurtain;
    StartupSplashComponent startupSplash;
    FocusRing focusRing;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    ClickFlashOverlay clickFlash;
    HoverAnimator hoverAnimator;
    AlphaFadeInAnimator saveLogFader;
    bool saveLogButtonShown = false;

    // The runs, the settings and their file: everything but the drawing.
    chanfold::RunController controller;
    chanfold::RunView shownView;        // what the widgets show of the controller's view
    bool controlsEnabled = true;
    double progress = 0.0;              // drawn by the progress logo

    std::unique_ptr<juce::FileChooser> folderChooser;
    std::unique_ptr<juce::FileChooser> logChooser;
    FolderOpener folderOpener;

    // Input that JUCE's own X calls read and left waiting is handled at the next refresh.
    StrandedXEventsWatch strandedXEvents { *this };

    bool keyboardInUse = false;
    // Where the focus was when the settings sheet or the first dialog opened.
    juce::Component::SafePointer<juce::Component> focusBeforeLayer;
    FocusFollower focusFollower { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
