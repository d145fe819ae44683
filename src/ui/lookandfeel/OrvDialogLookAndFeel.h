#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace OrvDialog
{
    // The look of an embedded dialog: embedded typefaces, pink accents, and no
    // window frame or title bar of its own. Labels keep the fonts they are given.
    class OrvDialogLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        OrvDialogLookAndFeel();

        juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

        void drawResizableWindowBorder (juce::Graphics&, int w, int h, const juce::BorderSize<int>& border,
                                        juce::ResizableWindow&) override;
        void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h,
                                         int titleSpaceX, int titleSpaceW,
                                         const juce::Image* icon, bool drawTitleTextOnLeft) override;
    };
}
