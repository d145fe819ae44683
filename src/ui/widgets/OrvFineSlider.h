#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A horizontal slider that drags relative to where it was pressed: 500 pixels
// for the whole range, or 2000 (four times finer) while Shift is held.
class OrvFineSlider : public juce::Slider
{
public:
    OrvFineSlider() = default;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

    int dragSensitivity[2] = { 500, 2000 };

private:
    void applySensitivity (const juce::ModifierKeys& mods);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvFineSlider)
};

// The fine-drag set-up of every slider of the window: drag distances 500 and
// 2000, no jump to the pressed position, the dragging-hand cursor.
void configureFineSlider (OrvFineSlider& slider);
