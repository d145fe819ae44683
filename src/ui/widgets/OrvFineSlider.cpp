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

    if (isEnabled() && (parent == nullptr || parent->isEnabled()))
        applySensitivity (e.mods);

    juce::Slider::mouseDrag (e);
}

void configureFineSlider (OrvFineSlider& slider)
{
    slider.dragSensitivity[0] = 500;
    slider.dragSensitivity[1] = 2000;
    slider.setSliderSnapsToMousePosition (false);
    slider.setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}
