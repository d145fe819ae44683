#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A horizontal slider that drags relative to where it was pressed: 500 pixels
// for the whole range, or 2000 (four times finer) while Shift is held. With the
// keyboard focus the arrow keys move it by its key step (by its smallest step
// with Shift), Page Up and Page Down by ten key steps, Home and End to its ends.
class OrvFineSlider : public juce::Slider
{
public:
    OrvFineSlider() = default;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

    int dragSensitivity[2] = { 500, 2000 };

    // What an arrow key moves the value by; 0 for the slider's own interval.
    double keyboardStep = 0.0;

    // Called before a key moves the value.
    std::function<void()> onKeyboardMove;

private:
    void applySensitivity (const juce::ModifierKeys& mods);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvFineSlider)
};

// The fine-drag set-up of every slider of the window: drag distances 500 and
// 2000, no jump to the pressed position, the dragging-hand cursor, and the
// keyboard focus.
void configureFineSlider (OrvFineSlider& slider);
