// Construction, layout, painting, start-up and shut-down.

#include "ui/MainComponent.h"

#include "ui/lookandfeel/EmbeddedFonts.h"
#include "ui/lookandfeel/EmbeddedImages.h"
#include "ui/lookandfeel/Palette.h"

using namespace chanfold;

namespace
{
    // Indexed by OptionRow, like the two tables below: the order and number of entries must match
    // the enum, or a row gets another row's text, state or tooltip.
    constexpr const char* optionRowTexts[] = {
        "Add sequential number prefix",
        "Skip empty files and duplicates",
        "Mono & stereo files in the same folder",
        nullptr, // the normalise row's text follows the slider
    };

    constexpr bool optionRowInitialStates[] = { false, true, false, false };

    // Expects an item with id 1 among the items, since that one is selected at the start. Item ids
    // must not be 0, which a ComboBox uses for "nothing selected".
    void setUpComboBox (juce::ComboBox& box, const ChoiceItem* items, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            box.addItem (comboItemText (items[i].caption), items[i].itemId);

        box.setSelectedId (1, juce::dontSendNotification);
        box.setColour (juce::ComboBox::backgroundColourId, transparentBlack);
    }

    void setUpCaption (juce::Label& label, const char* text)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (mediumFont (18.0f));
        label.setJustificationType (juce::Justification::centredLeft);
        label.setInterceptsMouseClicks (false, false);
    }

    void setUpBarButton (juce::TextButton& button, const char* name, const char* text)
    {
        button.setName (name);
        button.setButtonText (text);
        button.setColour (juce::TextButton::textColourOffId, opaqueWhite);
        button.setColour (juce::TextButton::textColourOnId, opaqueWhite);
    }

    constexpr const char* optionRowTooltips[] = {
        "Puts a running number (001, 002, ...) before the name of every file written.",
        "Leaves silent files and byte-identical copies out of the output; the run log lists them.",
        "Writes mono and stereo files into one output folder instead of \"Mono Files\" and \"Stereo Files\".",
        "Brings the loudest peak of every file written to the level set with the slider below.",
    };
}

//==============================================================================
MainComponent::StartupCurtain::StartupCurtain()
{
    // Hidden until the constructor of the window has laid everything out and shows it just before
    // the splash starts.
    setVisible (false);
}

void MainComponent::StartupCurtain::paint (juce::Graphics& g)
{
    g.fillAll (opaqueBlack);
}

//==============================================================================
juce::File MainComponent::defaultSettingsFile()
{
    return SettingsFile::defaultFile();
}

// The callbacks given to the members only run later, so they may name members declared further
// down, such as controller. The progress logo gets the address of progress before that member is
// initialised, so its constructor must not read the value.
MainComponent::MainComponent (const juce::File& settingsFile)
    : settingsOverlay ([this]
                       {
                           // The sheet is hidden before the focus is handed back, because an open
                           // sheet still counts as the layer on top.
                           settingsOverlay.setVisible (false);
                           repaint();
                           focusLayerClosed();
                       }),
      progressLogo (&progress),
      dropZone ([this] (const juce::StringArray& paths) { controller.dropPaths (paths); },
                [this] { chooseTargetFolder(); }),
      controller (settingsFile, RunController::Workers::threads())
{
    lookAndFeel = std::make_unique<OrvLookAndFeel>();
    setLookAndFeel (lookAndFeel.get());
    setOpaque (true); // paint() covers every pixel with an opaque colour first

    backgroundImage.setSource (EmbeddedImages::background());
    splashImage = EmbeddedImages::splash();
    startupSplash.setImages (splashImage);

    // The controls need their items, ranges and callbacks before the saved values are applied to
    // them further down.
    setUpControls();

    // With true, the mouse events of all nested children reach this window's mouse handlers too,
    // not just those on its own bare area.
    addMouseListener (this, true);

    // The window takes the keys nothing inside it uses (Tab, Escape, Space).
    setWantsKeyboardFocus (true);
    // A window of its own on the desktop, above every layer of this one.
    tooltipWindow = std::make_unique<juce::TooltipWindow> (nullptr, 700);
    tooltipWindow->setLookAndFeel (lookAndFeel.get());

    // The saved settings, as the controller read them from their file.
    applyControlValues (controller.getControlValues());
    // These follow from the toggle and slider values, so they come after the saved ones are
    // applied. The first three already ran during the set-up, but for the initial values.
    applyNormaliseBoxText();
    refreshNormaliseControls();
    updateNormaliseLabel();
    refreshSkipToggle();

    // Going from an empty size to this one calls resized() at once, so every child must exist by
    // now.
    setSize (windowWidth, windowHeight);

    // Events are connected only when the controls are complete. The call after it shows the view
    // the controller already has, for which no event may come any more.
    listenToController();
    showRunView();

    startupCurtain.setVisible (true);
    startupCurtain.toFront (false);

    juce::Component::SafePointer<MainComponent> self (this);

    // Both callbacks check the SafePointer, which turns null when the window is deleted. The first
    // lifts the curtain and so uncovers the controls; each one then puts the top layers back in
    // order.
    startupSplash.start ([self]
                         {
                             if (self == nullptr)
                                 return;

                             self->startupCurtain.setVisible (false);
                             self->restackOverlays();
                         },
                         [self]
                         {
                             if (self != nullptr)
                                 self->restackOverlays();
                         });
    // Bringing the curtain to the front above lifted it over the other layers, so the order is
    // settled once more.
    restackOverlays();
}

// The members are destroyed after this body, in reverse order of declaration. Whatever must go in
// another order is released here by hand: first the events, then the users of the look-and-feel,
// then the dialogs.
MainComponent::~MainComponent()
{
    // The controller saves the settings and stops the workers when it goes, and
    // tells the window nothing more.
    controller.setEvents ({});

    // The tooltip window was given the same look-and-feel, so it goes first; then this window lets
    // go of it, and only then is it deleted.
    tooltipWindow.reset();
    setLookAndFeel (nullptr);
    lookAndFeel.reset();

    // Dialogs still open are children that use the look-and-feel of their panel;
    // they go before the rest of the members.
    for (auto& dialog : dialogStack)
        removeChildComponent (dialog.get());

    // The stack owns the dialogs: the loop only detached them, and this deletes them.
    dialogStack.clear();
}

// Children added later lie above earlier ones, so the controls come first, then the settings
// overlay, the curtain, the splash, the focus ring and the click flash. Callbacks are attached
// here, but initial values are set silently, so that building the window does not count as a
// change by the user.
void MainComponent::setUpControls()
{
    setUpBarButton (startStopButton, OrvLookAndFeel::startStopButtonName, "START");
    startStopButton.setTooltip ("Writes a converted copy of the folder into a new output folder; STOP ends a run.");
    startStopButton.onClick = [this]
    {
        // A click acts on the label the user pressed: one that reaches the
        // window after the label changed (STOP became START) does nothing.
        if (startStopButton.clickMatchesShownLabel())
            onStartClicked();
    };
    addAndMakeVisible (startStopButton);

    setUpBarButton (showFolderButton, OrvLookAndFeel::showFolderButtonName, "SHOW FOLDER");
    showFolderButton.onClick = [this] { revealOutputFolder(); };
    showFolderButton.setEnabled (false);
    showFolderButton.setTooltip ("Opens the output folder of the last run in the file manager.");
    addAndMakeVisible (showFolderButton);

    setUpBarButton (saveLogButton, OrvLookAndFeel::saveLogButtonName, "SAVE LOG");
    saveLogButton.onClick = [this] { saveLog(); };
    saveLogButton.setTooltip ("Saves the text on the right, or the preflight's report as CSV or JSON, to a file.");
    addAndMakeVisible (saveLogButton);
    // These have to follow addAndMakeVisible(), which has just shown the button. Alpha 0 lets it
    // be faded in from nothing later.
    saveLogButton.setEnabled (false);
    saveLogButton.setVisible (false);
    saveLogButton.setAlpha (0.0f);

    settingsAreaButton.setName (OrvLookAndFeel::settingsAreaButtonName);
    settingsAreaButton.setColour (juce::TextButton::buttonColourId, transparentBlack);
    settingsAreaButton.onClick = [this] { toggleSettingsOverlay(); };
    settingsAreaButton.setTooltip ("Opens the analysis settings (Ctrl+,).");
    addAndMakeVisible (settingsAreaButton);

    setUpCaption (sampleRateLabel, "SAMPLE RATE");
    addAndMakeVisible (sampleRateLabel);
    setUpComboBox (sampleRateBox, sampleRateItems, std::size (sampleRateItems));
    // Attached after setUpComboBox() has made its selection, and that selection is silent as well.
    sampleRateBox.onChange = [this] { onSettingsChanged(); };
    sampleRateBox.setTooltip ("The sample rate of the files written; Preserve keeps each file's own.");
    addAndMakeVisible (sampleRateBox);

    setUpCaption (bitDepthLabel, "BIT DEPTH");
    addAndMakeVisible (bitDepthLabel);
    setUpComboBox (bitDepthBox, bitDepthItems, std::size (bitDepthItems));
    bitDepthBox.onChange = [this] { onSettingsChanged(); };
    bitDepthBox.setTooltip ("The bit depth of the files written; Preserve keeps each file's own.");
    addAndMakeVisible (bitDepthBox);

    // The last row gets a null text here; updateNormaliseLabel() below fills it in once the slider
    // has its value.
    for (int row = 0; row < numOptionRows; ++row)
        setUpOptionRow (row, optionRowTexts[row]);

    setUpNormaliseControls();
    refreshNormaliseControls();
    updateNormaliseLabel();

    addAndMakeVisible (progressLogo);
    progressLogo.setImages (EmbeddedImages::progressLogoWhite(), EmbeddedImages::progressLogoPink());

    statusLabel.setText ("Set target folder to begin.", juce::dontSendNotification);
    statusLabel.setFont (mediumFont (18.0f));
    statusLabel.setJustificationType (juce::Justification::centred);
    statusLabel.setColour (juce::Label::textColourId, opaqueWhite);
    statusLabel.setInterceptsMouseClicks (false, false);
    // It lies inside the status panel's black fill: painting that fill itself
    // spares a repaint of the window behind it at every progress update.
    statusLabel.setColour (juce::Label::backgroundColourId, opaqueBlack);
    // An opaque component must paint all of its area, which the label does only as long as its
    // background colour is opaque.
    statusLabel.setOpaque (true);
    addAndMakeVisible (statusLabel);

    dropZone.setTooltip ("Drop a folder of WAV or AIFF files here, or click to choose one (Ctrl+O).");
    addAndMakeVisible (dropZone);

    settingsOverlay.onOptionChanged = [this] { onSettingsChanged(); };
    addChildComponent (settingsOverlay);
    settingsOverlay.setVisible (false);

    terminal.setMouseCursor (juce::MouseCursor::NormalCursor);
    terminal.setFont (monoFont (15.0f));
    terminal.setBackgroundColour (transparentBlack);
    terminal.setUnderlayColour (opaqueBlack); // it lies inside the terminal panel's black fill
    terminal.setTooltip ("The preflight's report and the run log; with the focus, the arrows, Page Up, Page Down, Home and End scroll it.");
    addAndMakeVisible (terminal);

    addChildComponent (startupCurtain);
    addChildComponent (startupSplash);
    startupSplash.setVisible (false);

    addChildComponent (focusRing);

    // The flash covers the whole window as the topmost child added here; if it took clicks,
    // nothing below it could be pressed.
    clickFlash.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (clickFlash);
}

// Ties a toggle and its label together: the label gets the toggle as its target and the same
// tooltip. A null text leaves the label empty for the caller to fill.
void MainComponent::setUpOptionRow (int row, const char* text)
{
    auto& toggle = *optionToggles[(size_t) row];
    auto& label = optionLabels[(size_t) row];

    toggle.setToggleState (optionRowInitialStates[row], juce::dontSendNotification);
    toggle.setTooltip (optionRowTooltips[row]);

    if (row == normaliseRow)
    {
        // Switching normalising on or off also changes its controls and the wording of its label,
        // so both are brought up to date before the change is reported.
        toggle.onClick = [this]
        {
            refreshNormaliseControls();
            updateNormaliseLabel();
            onSettingsChanged();
        };
    }
    else
    {
        toggle.onClick = [this] { onSettingsChanged(); };
    }

    addAndMakeVisible (toggle);

    if (text != nullptr)
        label.setText (text, juce::dontSendNotification);

    label.setColour (juce::Label::textColourId, opaqueWhite);
    label.setFont (mediumFont (18.0f));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setTarget (&toggle);
    label.setTooltip (optionRowTooltips[row]);
    addAndMakeVisible (label);
}

// The slider holds the target level and the box's text is derived from it. A slider change
// rewrites the box and the label and reports the setting; text committed in the box goes through
// the slider and so takes the same path.
void MainComponent::setUpNormaliseControls()
{
    const auto& range = SettingRanges::normaliseTargetDb;

    normaliseTargetBox.setName (OrvLookAndFeel::normaliseTargetBoxName);
    normaliseTargetBox.setMultiLine (false);
    normaliseTargetBox.setReadOnly (true);
    normaliseTargetBox.setCaretVisible (false);
    normaliseTargetBox.setPopupMenuEnabled (false);
    normaliseTargetBox.setInterceptsMouseClicks (false, false);
    normaliseTargetBox.setMouseClickGrabsKeyboardFocus (false);
    normaliseTargetBox.setFont (mediumFont (18.0f));
    normaliseTargetBox.setJustification (juce::Justification::centred);
    // The 0 means no limit on the length; only the characters of a signed decimal number are let
    // in.
    normaliseTargetBox.setInputRestrictions (0, "-.0123456789");

    // Text without a readable number, such as an empty box or a lone "-", parses as 0 and is then
    // clamped into the range like any other value.
    const auto commitBoxText = [this, range]
    {
        const auto value = range.clamp (normaliseTargetBox.getText().trim().getDoubleValue());
        // Sent synchronously, so the box and the settings are up to date when this returns. The
        // slider notifies only if its value really changes, hence the separate label update.
        normaliseTargetSlider.setValue (value, juce::sendNotificationSync);
        updateNormaliseLabel();
    };
    normaliseTargetBox.onReturnKey = commitBoxText;
    normaliseTargetBox.onFocusLost = commitBoxText;
    addAndMakeVisible (normaliseTargetBox);

    normaliseTargetSlider.setName ("normaliseTargetSlider");
    normaliseTargetSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    normaliseTargetSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // The range comes before the value, because a slider limits each value to the range it has at
    // that moment.
    normaliseTargetSlider.setRange (range.minimum, range.maximum, range.step);
    normaliseTargetSlider.setValue (range.defaultValue, juce::dontSendNotification);
    // A double click brings back the default, and so does a single click with Alt held.
    normaliseTargetSlider.setDoubleClickReturnValue (true, range.defaultValue, juce::ModifierKeys::altModifier);
    configureFineSlider (normaliseTargetSlider);
    normaliseTargetSlider.keyboardStep = 0.5;
    normaliseTargetSlider.onKeyboardMove = [this] { switchNormaliseOn(); };
    normaliseTargetSlider.setTooltip ("The peak level, in dBFS, that normalising brings every file to.");

    normaliseTargetSlider.onValueChange = [this]
    {
        applyNormaliseBoxText();
        updateNormaliseLabel();
        onSettingsChanged();
    };
    // Starting a drag switches normalising on, as a keyboard move does. This is kept out of
    // onValueChange, so a value set by code does not switch it on by that route.
    normaliseTargetSlider.onDragStart = [this] { switchNormaliseOn(); };
    addAndMakeVisible (normaliseTargetSlider);

    // The initial value was set silently and before onValueChange existed, so the box's text has
    // to be written here once.
    applyNormaliseBoxText();
}

//==============================================================================
void MainComponent::resized()
{
    // The controls have fixed positions made for windowWidth by windowHeight; only the layers that
    // cover everything follow the actual size.
    const auto whole = getLocalBounds();

    settingsAreaButton.setBounds (24, 36, 384, 72);
    dropZone.setBounds (48, 132, 336, 144);

    statusPanel = { 48, 720, 336, 72 };
    // Inset by 18 at the sides (66 to 366 in a panel from 48 to 384) and by 8 above and below, so
    // the label's square black background stays clear of the rounded outline.
    statusLabel.setBounds (statusPanel.getX() + 18, 728, 300, 56);

    terminalPanel = { 432, 48, 648, 744 };
    saveLogButton.setBounds (terminalPanel.getRight() - 128, terminalPanel.getY() + 16, 112, 32);

    // The terminal starts below SAVE LOG, so no report line runs under the button.
    const auto terminalTop = saveLogButton.getBottom() + 8;
    // SAVE LOG spans 64 to 96, so the terminal starts at 104 and is 780 - 104 = 676 high. It ends
    // 12 above the panel's bottom edge at 792.
    terminal.setBounds (terminalPanel.getX() + 12, terminalTop, 624, 780 - terminalTop);

    progressLogo.setBounds (48, 672, 336, 24);
    startStopButton.setBounds (48, 600, 144, 48);
    showFolderButton.setBounds (216, 600, 168, 48);
    normaliseTargetSlider.setBounds (42, 536, 348, 60);

    for (int row = 0; row < numOptionRows; ++row)
    {
        // Rows are 36 apart: the first is at 408 and the normalise row at 408 + 36 * 3 = 516, next
        // to its slider.
        optionToggles[(size_t) row]->setBounds (48, 408 + 36 * row, 24, 24);
        optionLabels[(size_t) row].setBounds (84, 408 + 36 * row, 300, 24);
    }

    sampleRateBox.setBounds (48, 306, 168, 36);
    sampleRateLabel.setBounds (228, 304, 144, 36);
    bitDepthBox.setBounds (48, 354, 168, 36);
    bitDepthLabel.setBounds (228, 352, 144, 36);

    settingsOverlay.setBounds (whole);
    settingsOverlay.toFront (false);
    startupCurtain.setBounds (whole);
    startupSplash.setBounds (whole);
    clickFlash.setBounds (whole);

    // Comes last, because toFront() above has put the settings overlay over the other layers, open
    // dialogs included.
    restackOverlays();
}

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (windowBackground);

    // The picture is scaled to the window once; a repaint copies the part it
    // needs instead of resampling it, which made every repaint of the terminal
    // cost a scaled image fill.
    backgroundImage.draw (g, getWidth(), getHeight());

    // Draws the black fill first and the outline over its edge. The status label and the terminal
    // paint black themselves on the strength of this fill, so its colour must match theirs.
    const auto paintPanel = [&g] (juce::Rectangle<int> panel, juce::Colour outline)
    {
        if (panel.getWidth() <= 0 || panel.getHeight() <= 0)
            return;

        // The inset is half the outline's thickness of 3, so the stroke stays inside the panel:
        // for a left edge at 48 it is centred on 49.5 and covers 48 to 51. A panel 2 wide gets
        // width 0 instead of -1.
        const juce::Rectangle<float> r (panel.getX() + 1.5f, panel.getY() + 1.5f,
                                        juce::jmax (0.0f, panel.getWidth() - 3.0f),
                                        juce::jmax (0.0f, panel.getHeight() - 3.0f));
        g.setColour (opaqueBlack);
        g.fillRoundedRectangle (r, 12.0f);
        g.setColour (outline);
        g.drawRoundedRectangle (r, 12.0f, 3.0f);
    };

    paintPanel (statusPanel, accentPink);
    paintPanel (terminalPanel, outlineGrey);
}

