/*
 * Fades a white fill out by the clock: flash stores the area and start time, and timerCallback
 * derives the strength from the time elapsed, so late ticks do not lengthen the fade. A new flash
 * replaces one still running.
 */
#include "ui/overlays/ClickFlashOverlay.h"

ClickFlashOverlay::ClickFlashOverlay()
{
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
}

ClickFlashOverlay::~ClickFlashOverlay()
{
    stopTimer();
}

void ClickFlashOverlay::flash (juce::Rectangle<float> newArea, float newCornerRadius)
{
    area = newArea;
    cornerRadius = newCornerRadius;
    amount = 1.0f;
    startMs = clock();
    startTimer (16);
    repaint();
}

void ClickFlashOverlay::timerCallback()
{
    const auto p = elapsedFraction (clock(), startMs, 150.0f);
    amount = 1.0f - smoothstep (p);

    if (p >= 1.0f)
    {
        amount = 0.0f;
        stopTimer();
    }

    repaint();
}

void ClickFlashOverlay::paint (juce::Graphics& g)
{
    if (amount <= 0.001f || area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;

    // The peak is 80 % white: amount 1 gives an alpha of 204.
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) juce::jlimit (0, 255, juce::roundToInt (amount * 0.8f * 255.0f))));

    if (cornerRadius > 0.0f)
        g.fillRoundedRectangle (area, cornerRadius);
    else
        g.fillRect (area);
}
