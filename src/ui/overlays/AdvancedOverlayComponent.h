#pragma once

#include "ui/widgets/HoverToggleLabel.h"
#include "ui/widgets/OrvFineSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

// The "ADVANCED" settings sheet: a dark veil over the window with a glass panel
// holding the four analysis sliders with their captions and values, six option
// toggles, CLOSE and the version text; it owns them all and reports a change of
// any of them through onOptionChanged. Each slider shows its value with its unit
// beside it; Escape closes the sheet as CLOSE does.
class AdvancedOverlayComponent : public juce::Component
{
public:
    using HoverToggleLabel = ::HoverToggleLabel;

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

    // Shows each slider's current value beside it (after values were set quietly).
    void updateReadouts();

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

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
    juce::TextButton& getCloseButton() noexcept { return closeButton; }
    juce::Label& getVersionLabel() noexcept { return versionLabel; }
    juce::Rectangle<int> getPanelBounds() const noexcept { return panelBounds; }

    // The read-out of slider row 0..3 at a value: "99%", "-50dB", "3.00s", "OFF".
    static juce::String readoutText (int row, double value);

    // The reset value of slider row 0..3.
    static double rowDefault (int row);

    // The controls in reading order: the sliders, the toggles, CLOSE.
    std::vector<juce::Component*> focusOrder();

    // Width of the value column right of the sliders.
    static constexpr int readoutWidth = 72;

    static juce::String versionText();

private:
    // Gives slider row 0..3 and its caption label their caption, component name,
    // range and step, initial and reset value (double-click or Alt-click), no
    // text box, and the fine-drag set-up.
    static void setUpSliderRow (int row, juce::Label& caption, OrvFineSlider& slider);

    int rowOfComponent (juce::Component* component) const;
    void updateValueText (int row);

    juce::TextButton closeButton { "Close" };
    std::array<juce::Label, numSliderRows> nameLabels;
    std::array<OrvFineSlider, numSliderRows> sliders;
    std::array<juce::ToggleButton, numToggleRows> toggles;
    std::array<HoverToggleLabel, numToggleRows> toggleLabels;
    std::array<juce::Label, numSliderRows> valueLabels;
    juce::Label versionLabel;
    juce::Rectangle<int> panelBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdvancedOverlayComponent)
};
