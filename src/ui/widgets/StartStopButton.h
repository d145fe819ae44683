#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// The START / STOP button. It remembers which label it drew last and since when,
// so a mouse click can be checked against what the user saw when pressing: a
// click that reaches the window late, after the label changed, is told apart
// from one on the label on screen. Only the left mouse button presses it (and
// Space or Enter while it has the keyboard focus).
class StartStopButton : public juce::TextButton
{
public:
    StartStopButton() = default;

    // While a click is handled: true unless it is a mouse click whose press came
    // before the label now shown was drawn, or the label changed and has not been
    // drawn yet. Keyboard clicks, and a button never drawn, count as seen.
    bool clickMatchesShownLabel() const;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // The label drawn last (what the user sees), empty before the first paint.
    const juce::String& getShownLabel() const noexcept { return shownLabel; }

    // Notes a label as drawn at a time; painting calls it with what it draws.
    void labelDrawn (const juce::String& label, juce::Time when);

    // For tests: a mouse click pressed at this time is being handled (none: a
    // keyboard click).
    void setPressOfClick (std::optional<juce::Time> pressTime) { pressOfClick = pressTime; }

private:
    juce::String shownLabel;                    // the label drawn last; empty before the first paint
    juce::Time shownSince;                      // when that label was first drawn
    std::optional<juce::Time> pressOfClick;     // the press of the mouse click being handled
    bool pressedWithLeftButton = false;         // the mouse press under way is the left button's

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StartStopButton)
};
