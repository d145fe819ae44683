/*
 * Sets the colours and typefaces of embedded dialogs and overrides JUCE's window border and title
 * bar hooks with empty bodies, so a window under this look gets neither painted.
 */
#include "ui/lookandfeel/OrvDialogLookAndFeel.h"

#include "ui/lookandfeel/EmbeddedFonts.h"
#include "ui/lookandfeel/Palette.h"

namespace OrvDialog
{
    OrvDialogLookAndFeel::OrvDialogLookAndFeel()
    {
        preloadTypefaces();
        setDefaultSansSerifTypefaceName ("Montserrat");

        setColour (juce::ResizableWindow::backgroundColourId, juce::Colour::fromString ("FF4c4c4c"));
        setColour (juce::CaretComponent::caretColourId, accentPink);
        setColour (juce::Slider::thumbColourId, accentPink);
        setColour (juce::ScrollBar::thumbColourId, accentPink);
    }

    juce::Typeface::Ptr OrvDialogLookAndFeel::getTypefaceForFont (const juce::Font& font)
    {
        if (auto face = typefaceForFont (font))
            return face;

        // A font that typefaceForFont has no face for ends up as Montserrat Medium here, so the
        // base class lookup, and with it the system's fonts, is not consulted.
        return EmbeddedTypefaces::montserratMedium();
    }

    void OrvDialogLookAndFeel::drawResizableWindowBorder (juce::Graphics&, int, int, const juce::BorderSize<int>&,
                                                          juce::ResizableWindow&)
    {
    }

    void OrvDialogLookAndFeel::drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int, int, int, int,
                                                           const juce::Image*, bool)
    {
    }
}
