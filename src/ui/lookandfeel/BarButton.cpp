/*
 * Pointer events choose a fade target, a timer moves hoverAmount towards it, and painting mixes
 * the fill colour by that amount. Each new target starts from the amount reached so far, so
 * leaving halfway through a fade turns it round without a jump. Progress comes from the clock and
 * not from counting ticks, so late timer calls don't lengthen the fade.
 */
#include "ui/lookandfeel/BarButton.h"

#include "ui/lookandfeel/Palette.h"

namespace OrvDialog
{
    BarButton::BarButton (const juce::String& name, const juce::Font& f)
        : juce::Button (name), font (f)
    {
    }

    void BarButton::mouseEnter (const juce::MouseEvent& e)
    {
        juce::Button::mouseEnter (e);
        animateTo (1.0f);
    }

    void BarButton::mouseExit (const juce::MouseEvent& e)
    {
        juce::Button::mouseExit (e);
        animateTo (0.0f);
    }

    void BarButton::mouseDown (const juce::MouseEvent& e)
    {
        juce::Button::mouseDown (e);
        animateTo (1.0f);
    }

    void BarButton::mouseUp (const juce::MouseEvent& e)
    {
        // The click may close the dialog and delete this button: nothing may
        // touch the button after the base handling.
        juce::Button::mouseUp (e);
    }

    void BarButton::animateTo (float target)
    {
        animFrom = hoverAmount;
        animTo = juce::jlimit (0.0f, 1.0f, target);
        animStartMs = clock();
        startTimer (16);
    }

    void BarButton::timerCallback()
    {
        const auto p = elapsedFraction (clock(), animStartMs, (float) animationMs);
        // With animFrom 1 and animTo 0, an eased progress of 0.25 gives 0.75. The amount is set
        // before the end test below, so the last tick still lands on the target.
        hoverAmount = animFrom + (animTo - animFrom) * smoothstep (p);

        if (p >= 1.0f)
            stopTimer();

        repaint();
    }

    void BarButton::paintButton (juce::Graphics& g, bool, bool down)
    {
        // A pressed button shows the full blend at once, whatever the fade has reached: down with
        // hoverAmount 0.3 gives 1. With the glow disabled, even a press leaves the fill dark.
        const auto e = juce::jmax (down ? 1.0f : 0.0f, hoverAmount);
        const auto blend = hoverGlowEnabled ? juce::jlimit (0.0f, 1.0f, e) : 0.0f;

        g.setColour (juce::Colour::fromString ("FF2D2D2D").interpolatedWith (accentPink, blend));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), cornerRadius);

        g.setColour (opaqueWhite);
        g.setFont (font);
        g.drawText (getButtonText(),
                    juce::Rectangle<int> (8, 0, juce::jmax (0, getWidth() - 16), juce::jmax (0, getHeight())),
                    juce::Justification::centred, true);
    }
}
