#pragma once

#include "ui/widgets/AnimationClock.h"
#include "ui/widgets/HoverToggleLabel.h"
#include "ui/widgets/OrvFineSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

// The "ADVANCED" settings sheet: a dark veil over the window with a glass panel
// holding the four analysis sliders with their captions, six option toggles,
// CLOSE and the version text; it owns them all and reports a change of any of
// them through onOptionChanged. A slider shows its value beside it from the
// press until two seconds after the release.
class AdvancedOverlayComponent : public juce::Component,
                                 public juce::Timer
{
public:
    using HoverToggleLabel = ::HoverToggleLabel;

    enum class ValueLabelState { hidden, appearing, shown, holding, vanishing };

    // The toggles in their on-screen order.
    enum ToggleRow
    {
        appendMonoRow = 0,
        joinLRMonoPairsRow,
        stripSilentStereoSideRow,
        detectDupEmptyRow,
        detectClippedRow,
        includeSubfoldersRow,
        numToggleRows
    };

    static constexpr int numSliderRows = 4;

    explicit AdvancedOverlayComponent (std::function<void()> onClose);
    ~AdvancedOverlayComponent() override;

    // Enables or disables the toggles, their labels and the sliders, and dims the
    // labels and sliders to 45 % while disabled.
    void setControlsEnabled (bool enabled);

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void timerCallback() override;

    void setClock (MillisecondClock newClock) { clock = std::move (newClock); }

    std::function<void()> onClose;
    // Called whenever a toggle is clicked or a slider's value changes.
    std::function<void()> onOptionChanged;

    OrvFineSlider& getSlider (int row) { return sliders[(size_t) row]; }
    const OrvFineSlider& getSlider (int row) const { return sliders[(size_t) row]; }
    juce::Label& getNameLabel (int row) { return nameLabels[(size_t) row]; }

    juce::ToggleButton& getToggle (int row) { return toggles[(size_t) row]; }
    const juce::ToggleButton& getToggle (int row) const { return toggles[(size_t) row]; }
    HoverToggleLabel& getToggleLabel (int row) { return toggleLabels[(size_t) row]; }
    juce::Label& getValueLabel (int row) { return valueLabels[(size_t) row]; }
    ValueLabelState getValueState (int row) const { return valueStates[(size_t) row]; }
    juce::TextButton& getCloseButton() noexcept { return closeButton; }
    juce::Label& getVersionLabel() noexcept { return versionLabel; }
    juce::Rectangle<int> getPanelBounds() const noexcept { return panelBounds; }

    // The read-out of slider row 0..3 at a value: "99%", "-50dB", "3.00s", "OFF".
    static juce::String readoutText (int row, double value);

    // The reset value of slider row 0..3.
    static double rowDefault (int row);


    static juce::String versionText();

private:
    // Gives slider row 0..3 and its caption label their caption, component name,
    // range and step, initial and reset value (double-click or Alt-click), no
    // text box, and the fine-drag set-up.
    static void setUpSliderRow (int row, juce::Label& caption, OrvFineSlider& slider);

    int rowOfComponent (juce::Component* component) const;
    void updateValueText (int row);
    void setValueState (int row, ValueLabelState state);
    juce::uint32 now() const { return clock(); }

    juce::TextButton closeButton { "Close" };
    std::array<juce::Label, numSliderRows> nameLabels;
    std::array<OrvFineSlider, numSliderRows> sliders;
    std::array<juce::ToggleButton, numToggleRows> toggles;
    std::array<HoverToggleLabel, numToggleRows> toggleLabels;
    std::array<juce::Label, numSliderRows> valueLabels;
    std::array<ValueLabelState, numSliderRows> valueStates {};
    std::array<juce::uint32, numSliderRows> valueStateStartMs {};
    juce::Label versionLabel;
    juce::Rectangle<int> panelBounds;

    MillisecondClock clock { systemMilliseconds };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdvancedOverlayComponent)
};
