#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The ring around the control that has the keyboard focus: a white line with a
// black rim, a little outside the control, drawn while the keyboard is in use.
// It is a small component of its own around the ring, on top of everything but
// the click flash, and never takes the mouse.
class FocusRing : public juce::Component
{
public:
    FocusRing();

    // Rings `area` (in the parent's coordinates) with rounded corners.
    void surround (juce::Rectangle<int> area, float cornerRadius);

    // The area ringed last (the ring lies `gap` outside it).
    juce::Rectangle<int> getRingedArea() const noexcept { return ringed; }
    float getCornerRadius() const noexcept { return radius; }

    void paint (juce::Graphics&) override;

    static constexpr int gap = 4;
    static constexpr float thickness = 2.0f;

private:
    juce::Rectangle<int> ringed;
    float radius = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FocusRing)
};
