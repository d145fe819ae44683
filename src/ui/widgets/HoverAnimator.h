#pragma once

#include "ui/widgets/AnimationClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

// Glides the "orvHoverA" property of controls towards 0 or 1 over 150 ms; the
// look-and-feel reads it to draw each control's hover glow.
class HoverAnimator : public juce::Timer
{
public:
    HoverAnimator() = default;
    ~HoverAnimator() override;

    // Starts (or restarts, from the current amount) the animation of one
    // component towards `target`. Ignored for a null component.
    void animateTo (juce::Component* component, float target);

    void timerCallback() override;

    void setClock (MillisecondClock newClock) { clock = std::move (newClock); }

    int getNumAnimating() const noexcept { return (int) entries.size(); }

    static constexpr float durationMs = 150.0f;

private:
    struct Entry
    {
        juce::Component::SafePointer<juce::Component> target;
        float from = 0.0f;
        float current = 0.0f;
        float to = 0.0f;
        juce::uint32 startMs = 0;
    };

    std::map<juce::Component*, Entry> entries;
    MillisecondClock clock { systemMilliseconds };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HoverAnimator)
};
