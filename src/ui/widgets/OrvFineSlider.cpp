/*
 * Turns drags and keys into value changes at two speeds. A press or drag first sets the drag
 * distance from the Shift key and then leaves the moving to juce::Slider. A key press works out
 * its own target and sets it, clamped, after telling onKeyboardMove.
 */
#include "ui/widgets/OrvFineSlider.h"

void OrvFineSlider::applySensitivity (const juce::ModifierKeys& mods)
{
    setMouseDragSensitivity (mods.isShiftDown() ? dragSensitivity[1] : dragSensitivity[0]);
}

void OrvFineSlider::mouseDown (const juce::MouseEvent& e)
{
    applySensitivity (e.mods);
    juce::Slider::mouseDown (e);
}

void OrvFineSlider::mouseDrag (const juce::MouseEvent& e)
{
    const auto* parent = getParentComponent();

    // Shift may go down or up mid-drag, so the distance is set again on each move, except while
    // the slider or its parent is disabled.
    if (isEnabled() && (parent == nullptr || parent->isEnabled()))
        applySensitivity (e.mods);

    juce::Slider::mouseDrag (e);
}

bool OrvFineSlider::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // Returning false leaves the key unused, so shortcuts with Command or Alt can reach other
    // handlers.
    if (! isEnabled() || mods.isCommandDown() || mods.isAltDown())
        return false;

    // A slider without an interval moves by a hundredth of its range: 0 to 50 gives steps of 0.5.
    const auto interval = getInterval() > 0.0 ? getInterval() : (getMaximum() - getMinimum()) / 100.0;
    const auto step = mods.isShiftDown() || keyboardStep <= 0.0 ? interval : keyboardStep;
    const auto code = key.getKeyCode();
    double target = getValue();

    if (code == juce::KeyPress::rightKey || code == juce::KeyPress::upKey)            target += step;
    else if (code == juce::KeyPress::leftKey || code == juce::KeyPress::downKey)      target -= step;
    else if (code == juce::KeyPress::pageUpKey)                                        target += 10.0 * step;
    else if (code == juce::KeyPress::pageDownKey)                                      target -= 10.0 * step;
    else if (code == juce::KeyPress::homeKey)                                          target = getMinimum();
    else if (code == juce::KeyPress::endKey)                                           target = getMaximum();
    else                                                                               return false;

    if (onKeyboardMove != nullptr)
        onKeyboardMove();

    // From 9.5 in a range up to 10, a step of 1 stops at 10. Listeners are called before setValue
    // returns.
    setValue (juce::jlimit (getMinimum(), getMaximum(), target), juce::sendNotificationSync);
    return true;
}

void configureFineSlider (OrvFineSlider& slider)
{
    slider.dragSensitivity[0] = 500;
    slider.dragSensitivity[1] = 2000;
    slider.setSliderSnapsToMousePosition (false);
    slider.setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    slider.setWantsKeyboardFocus (true);
}
