#pragma once

#include "ui/widgets/AnimationClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Fades one component in from alpha 0 to 1 along the smoothstep curve.
class AlphaFadeInAnimator : public juce::Timer
{
public:
    AlphaFadeInAnimator() = default;
    ~AlphaFadeInAnimator() override;

    // Sets the target, the duration and the start time, makes the target enabled
    // and visible with alpha 0, and starts the timer at 16 ms.
    void start (juce::Component& component, int durationMilliseconds = 150);

    void timerCallback() override;

    void setClock (MillisecondClock newClock) { clock = std::move (newClock); }
    juce::uint32 now() const { return clock(); }

    juce::Component::SafePointer<juce::Component> target;
    juce::uint32 startMs = 0;
    int durationMs = 150;

private:
    MillisecondClock clock { systemMilliseconds };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AlphaFadeInAnimator)
};
