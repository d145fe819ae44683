#pragma once

#include <juce_graphics/juce_graphics.h>

#include <utility>
#include <vector>

// The typefaces the artwork is drawn with, loaded from resources/fonts.
struct ArtworkFonts
{
    juce::Typeface::Ptr jostBlack, montserratBold, montserratMedium, montserratLight;

    bool load (const juce::File& fontFolder);
};

// The outline of a line of text with `tracking` extra em-fractions between letters.
juce::Path trackedTextPath (const juce::String& text, juce::Typeface::Ptr face, float tracking);

// Scales and moves a path so that its ink fits `area` exactly in height and is
// anchored by `justification` (left, centred or right) horizontally.
juce::Path fitPathToHeight (juce::Path path, juce::Rectangle<float> area, juce::Justification justification);

// The maker's emblem: a small summit of nested contour rings, as a stroke outline
// inside a square of the given centre and radius.
juce::Path orvaneEmblem (juce::Point<float> centre, float radius, float strokeWidth);

// The product's emblem: two rings, one per channel, folding into each other; the
// rings as circle outlines (centre lines) with their colours, left first.
std::vector<std::pair<juce::Path, juce::Colour>> channelFoldRings (juce::Point<float> centre, float radius,
                                                                   juce::Colour left, juce::Colour right);

void drawChannelFoldEmblem (juce::Graphics& g, juce::Point<float> centre, float radius,
                            float strokeWidth, juce::Colour left, juce::Colour right);
