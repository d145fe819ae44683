#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The text beside a toggle: it glows on hover and a click on it (not a drag)
// clicks its toggle.
class HoverToggleLabel : public juce::Label
{
public:
    HoverToggleLabel() = default;

    void setTarget (juce::ToggleButton* toggle) noexcept { target = toggle; }
    juce::ToggleButton* getTarget() const noexcept { return target; }
    bool isHovered() const noexcept { return hovered; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    juce::ToggleButton* target = nullptr;
    bool hovered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HoverToggleLabel)
};
