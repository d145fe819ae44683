#include "ui/widgets/StartStopButton.h"

bool StartStopButton::clickMatchesShownLabel() const
{
    if (! pressOfClick.has_value() || shownLabel.isEmpty())
        return true;

    return getButtonText() == shownLabel && *pressOfClick >= shownSince;
}

void StartStopButton::mouseUp (const juce::MouseEvent& e)
{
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
