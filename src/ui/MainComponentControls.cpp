// The setting controls: their enabling and dimming rules, the normalisation
// controls, and moving values between the controls and ControlValues.

#include "ui/MainComponent.h"

#include "ui/lookandfeel/Palette.h"

using namespace chanfold;

namespace
{
    // Moves setting values between the widgets and a ControlValues struct through one pairing
    // list, and works out how dependent controls look and whether they respond. The shared state
    // is controlsEnabled: setControlsEnabled stores it, and the two refresh methods combine it
    // with toggle states. A user change ends in onSettingsChanged, which hands the controller a
    // full snapshot. Values applied from a struct are written silently, and applyControlValues
    // calls none of the refresh methods itself, so its caller has to bring labels and dimming up
    // to date.
    constexpr float dimmedAlpha = 0.45f;
    constexpr float disabledNormaliseAlpha = 0.35f;
}

void MainComponent::setControlsEnabled (bool enabled)
{
    // Stored before anything else, because both refresh methods called below read this flag rather
    // than the parameter.
    controlsEnabled = enabled;

    for (auto* c : std::initializer_list<juce::Component*> { &sampleRateBox, &bitDepthBox,
                                                            &normaliseTargetSlider, &settingsAreaButton })
        c->setEnabled (enabled);

    // The skip row is left out of this list: it also depends on the duplicate detection toggle, so
    // refreshSkipToggle decides its state.
    for (int row : { prefixRow, sameFolderRow, normaliseRow })
    {
        optionToggles[(size_t) row]->setEnabled (enabled);
        optionLabels[(size_t) row].setEnabled (enabled);
        optionLabels[(size_t) row].setAlpha (enabled ? 1.0f : dimmedAlpha);
    }

    settingsOverlay.setControlsEnabled (enabled);

    refreshNormaliseControls();
    refreshSkipToggle();
}

void MainComponent::refreshSkipToggle()
{
    // Only the usability changes here, not the skip toggle's own on/off state, so getControlValues
    // still reports a dimmed toggle's value and it returns unchanged when detection is switched on
    // again.
    const bool active = controlsEnabled
                        && settingsOverlay.getToggle (AdvancedOverlayComponent::detectDupEmptyRow).getToggleState();
    const auto alpha = active ? 1.0f : dimmedAlpha;

    skipToggle.setEnabled (active);
    skipToggle.setAlpha (alpha);
    optionLabels[skipRow].setEnabled (active);
    optionLabels[skipRow].setAlpha (alpha);
}

void MainComponent::refreshNormaliseControls()
{
    const bool on = normaliseToggle.getToggleState();
    // Disabled controls get 0.35 whether normalising is on or off. When they are enabled, on gives
    // 1.0 and off gives 0.45.
    const auto alpha = ! controlsEnabled ? disabledNormaliseAlpha : (on ? 1.0f : dimmedAlpha);

    for (auto* c : std::initializer_list<juce::Component*> { &normaliseTargetSlider, &normaliseTargetBox })
    {
        // This follows controlsEnabled alone, not the toggle: the slider has to respond while
        // normalising is off, since pressing it is one way to switch normalising on (see
        // mouseDown).
        c->setEnabled (controlsEnabled);
        c->setAlpha (alpha);
    }

    auto& s = normaliseTargetSlider;
    OrvLookAndFeel::setAccentSliderColours (s, ! controlsEnabled ? OrvLookAndFeel::SliderLook::dimmed
                                                : (on ? OrvLookAndFeel::SliderLook::active
                                                      : OrvLookAndFeel::SliderLook::inactive));

    auto& box = normaliseTargetBox;
    box.setColour (juce::TextEditor::textColourId, on ? opaqueWhite : outlineGrey.brighter (0.45f));
    // Setting the colour id affects only text inserted later, so the text already in the box is
    // recoloured separately.
    box.applyColourToAllText (box.findColour (juce::TextEditor::textColourId));
    box.setColour (juce::TextEditor::backgroundColourId, on ? opaqueBlack : juce::Colour (0xff222222));

    s.repaint();
    box.repaint();
}

juce::String MainComponent::normaliseLabelText (bool normaliseOn, double targetDb)
{
    // One decimal is kept even for whole numbers: a target of -3 reads "Normalise to -3.0 dBFS".
    return normaliseOn ? "Normalise to " + juce::String (targetDb, 1) + " dBFS" : juce::String ("Normalise to...");
}

void MainComponent::updateNormaliseLabel()
{
    optionLabels[normaliseRow].setText (normaliseLabelText (normaliseToggle.getToggleState(),
                                                            normaliseTargetSlider.getValue()),
                                        juce::dontSendNotification);
}

//==============================================================================
template <typename Self, typename Visit>
void MainComponent::forEachSettingControl (Self& self, Visit&& visit)
{
    using Overlay = AdvancedOverlayComponent;
    // Self is deduced as const when reading and non-const when applying, so one list serves both
    // directions and the overlay's constness follows it.
    auto& overlay = self.settingsOverlay;

    // Each pair binds a struct member to its control. A setting added here is both read and
    // applied; one left out is neither.
    visit (&ControlValues::sampleRateId, self.sampleRateBox);
    visit (&ControlValues::bitDepthId, self.bitDepthBox);
    visit (&ControlValues::prefixSequential, self.prefixToggle);
    visit (&ControlValues::skipEmptyAndDup, self.skipToggle);
    visit (&ControlValues::keepSameFolder, self.sameFolderToggle);
    visit (&ControlValues::normaliseOn, self.normaliseToggle);
    visit (&ControlValues::normaliseTargetDb, self.normaliseTargetSlider);
    // The overlay's sliders are matched by position, so reordering them there means changing these
    // indices too.
    visit (&ControlValues::corrThreshold, overlay.getSlider (0));
    visit (&ControlValues::midSideTrigger, overlay.getSlider (1));
    visit (&ControlValues::chunkSeconds, overlay.getSlider (2));
    visit (&ControlValues::pannedMonoMaxDiffDb, overlay.getSlider (3));
    visit (&ControlValues::appendMono, overlay.getToggle (Overlay::appendMonoRow));
    visit (&ControlValues::detectDupEmpty, overlay.getToggle (Overlay::detectDupEmptyRow));
    visit (&ControlValues::detectClipped, overlay.getToggle (Overlay::detectClippedRow));
    visit (&ControlValues::includeSubfolders, overlay.getToggle (Overlay::includeSubfoldersRow));
    visit (&ControlValues::joinLRMonoPairs, overlay.getToggle (Overlay::joinLRMonoPairsRow));
    visit (&ControlValues::stripSilentStereoSide, overlay.getToggle (Overlay::stripSilentStereoSideRow));
}

ControlValues MainComponent::getControlValues() const
{
    ControlValues c;

    // The member's type picks the lambda: bool goes with a button, double with a slider, int with
    // a combo box. A mismatched pair in the list does not compile. A combo box with nothing
    // selected yields 0.
    forEachSettingControl (*this, Overloaded {
        [&c] (bool ControlValues::* setting, const juce::Button& toggle) { c.*setting = toggle.getToggleState(); },
        [&c] (double ControlValues::* setting, const juce::Slider& slider) { c.*setting = slider.getValue(); },
        [&c] (int ControlValues::* setting, const juce::ComboBox& box) { c.*setting = box.getSelectedId(); } });

    return c;
}

void MainComponent::applyControlValues (const ControlValues& c)
{
    // Without this, each control written would notify its listeners while the later ones still
    // held old values.
    const auto quietly = juce::dontSendNotification;

    forEachSettingControl (*this, Overloaded {
        [&] (bool ControlValues::* setting, juce::Button& toggle) { toggle.setToggleState (c.*setting, quietly); },
        [&] (double ControlValues::* setting, juce::Slider& slider) { slider.setValue (c.*setting, quietly); },
        [&] (int ControlValues::* setting, juce::ComboBox& box) { box.setSelectedId (c.*setting, quietly); } });
}

//==============================================================================
void MainComponent::switchNormaliseOn()
{
    // Already being on ends it here, so repeated presses on the slider do not report a settings
    // change each time.
    if (normaliseToggle.getToggleState())
        return;

    normaliseToggle.setToggleState (true, juce::sendNotificationSync);
    refreshNormaliseControls();
    updateNormaliseLabel();
    onSettingsChanged();
}

void MainComponent::applyNormaliseBoxText()
{
    // Written without notification, so the box's listeners do not take the slider's own value for
    // typed input.
    normaliseTargetBox.setText (juce::String (normaliseTargetSlider.getValue(), 1), juce::dontSendNotification);
}


void MainComponent::onSettingsChanged()
{
    // Any change may have been to duplicate detection, so the skip row is worked out again each
    // time.
    refreshSkipToggle();
    controller.settingsChanged (getControlValues());
}
