#pragma once

#include "ui/widgets/AnimationClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A white flash over a clicked control that fades out in 150 ms. It covers the
// whole window, draws only the flashed area and never takes the mouse.
class ClickFlashOverlay : public juce::Component,
                          public juce::Timer
{
public:
    ClickFlashOverlay();
    ~ClickFlashOverlay() override;

    void flash (juce::Rectangle<float> area, float cornerRadius);

    void paint (juce::Graphics&) override;
    void timerCallback() override;

    void setClock (MillisecondClock newClock) { clock = std::move (newClock); }

    float getAmount() const noexcept { return amount; }
    juce::Rectangle<float> getArea() const noexcept { return area; }

private:
    juce::Rectangle<float> area;
    float cornerRadius = 0.0f;
    juce::uint32 startMs = 0;
    float amount = 0.0f;

    MillisecondClock clock { systemMilliseconds };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClickFlashOverlay)
};
