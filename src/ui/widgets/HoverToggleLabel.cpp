/*
 * Passes clicks on to a toggle and paints a glow behind the text: entering and leaving set the
 * flag that paint hands to getHoverAmount, and a release without a drag clicks the target if one
 * is set.
 */
#include "ui/widgets/HoverToggleLabel.h"

#include "ui/lookandfeel/Palette.h"

void HoverToggleLabel::mouseEnter (const juce::MouseEvent& e)
{
    hovered = true;
    repaint();
    juce::Label::mouseEnter (e);
}

void HoverToggleLabel::mouseExit (const juce::MouseEvent& e)
{
    hovered = false;
    repaint();
    juce::Label::mouseExit (e);
}

void HoverToggleLabel::mouseUp (const juce::MouseEvent& e)
{
    if (! e.mouseWasDraggedSinceMouseDown() && target != nullptr)
        target->triggerClick();

    juce::Label::mouseUp (e);
}

void HoverToggleLabel::paint (juce::Graphics& g)
{
    const auto a = getHoverAmount (this, hovered ? 1.0f : 0.0f);

    if (a > 0.001f)
    {
        g.setColour (glowColour (a));
        // jmax keeps the size from going negative on a label without width or height.
        g.fillRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (0, getWidth() - 1), (float) juce::jmax (0, getHeight() - 1), 6.0f);
    }

    getLookAndFeel().drawLabel (g, *this);
}
