#include "ui/widgets/StartStopButton.h"

#include <utility>

bool StartStopButton::clickMatchesShownLabel() const
{
    if (! pressOfClick.has_value() || shownLabel.isEmpty())
        return true;

    return getButtonText() == shownLabel && *pressOfClick >= shownSince;
}

void StartStopButton::mouseDown (const juce::MouseEvent& e)
{
    // Another button's press neither presses the button nor clicks it.
    pressedWithLeftButton = e.mods.isLeftButtonDown();

    if (pressedWithLeftButton)
        juce::TextButton::mouseDown (e);
}

void StartStopButton::mouseDrag (const juce::MouseEvent& e)
{
    if (pressedWithLeftButton)
        juce::TextButton::mouseDrag (e);
}

void StartStopButton::mouseUp (const juce::MouseEvent& e)
{
    if (! std::exchange (pressedWithLeftButton, false))
        return;

    // A click is made here (from the release): its press time is known while
    // the click is handled.
    pressOfClick = e.mouseDownTime;
    juce::TextButton::mouseUp (e);
    pressOfClick.reset();
}

void StartStopButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    labelDrawn (getButtonText(), juce::Time::getCurrentTime());
    juce::TextButton::paintButton (g, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
}

void StartStopButton::labelDrawn (const juce::String& label, juce::Time when)
{
    if (label != shownLabel)
    {
        shownLabel = label;
        shownSince = when;
    }
}
