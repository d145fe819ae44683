#pragma once

#include <juce_graphics/juce_graphics.h>

// The typefaces carried inside the executable. Each is created once, on first
// use, from its embedded bytes and kept until the process ends.

// Creates (if not yet created) Montserrat Medium, Montserrat Light, Montserrat
// Bold, Jost Black and the monospaced face, in that order.
void preloadTypefaces();

// The embedded monospaced face (DejaVu Sans Mono) at the given height.
juce::Font monoFont (float height);

// Montserrat Medium at the given height.
juce::Font mediumFont (float height);

// Montserrat Bold at the given height.
juce::Font boldFont (float height);

// The embedded typeface that serves a font request: Montserrat Light for a
// "montserrat ... light" name (or a Montserrat font whose style is Light),
// Montserrat Bold or Medium for any other Montserrat
// name (by the font's bold flag), Jost Black for "jost", the monospaced face for
// "menlo" or "dejavu sans mono", and Montserrat Medium for everything else.
// Names are compared in lower case.
juce::Typeface::Ptr typefaceForFont (const juce::Font& font);

// The five embedded faces, for code that needs a typeface object itself.
namespace EmbeddedTypefaces
{
    juce::Typeface::Ptr montserratMedium();
    juce::Typeface::Ptr montserratLight();
    juce::Typeface::Ptr montserratBold();
    juce::Typeface::Ptr jostBlack();
    juce::Typeface::Ptr mono();
}
