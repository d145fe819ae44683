/*
 * The button holds its own fade state and takes the time from a replaceable clock, so a caller can
 * drive the fade with chosen times.
 */
#pragma once

#include "ui/widgets/AnimationClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace OrvDialog
{
    // A dialog button: a dark rounded bar whose fill blends to pink over 150 ms
    // while the pointer is over it or pressing it.
    class BarButton : public juce::Button,
                      public juce::Timer
    {
    public:
        BarButton (const juce::String& name, const juce::Font& font);

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;

        void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

        void timerCallback() override;

        // The clock is called without a check, so it must be callable. Changing it during a fade
        // compares the new time with a start taken from the old one.
        void setClock (MillisecondClock newClock) { clock = std::move (newClock); }

        float getHoverAmount() const noexcept { return hoverAmount; }

        // Plain fields: changing one doesn't repaint the button, so a change after it is shown
        // needs a repaint() to appear.
        juce::Font font;
        bool accent = true;
        bool hoverGlowEnabled = true;
        float cornerRadius = 12.0f;

        static constexpr int animationMs = 150;

    private:
        void animateTo (float target);

        // How far the fill is blended, from 0 (dark) to 1 (pink); animFrom and animTo are the ends
        // of the current fade.
        float hoverAmount = 0.0f;
        float animFrom = 0.0f, animTo = 0.0f;
        juce::uint32 animStartMs = 0;

        MillisecondClock clock { systemMilliseconds };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BarButton)
    };
}
