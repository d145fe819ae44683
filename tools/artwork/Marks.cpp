/*
 * Loads the typefaces and builds the text and emblem shapes as vector paths. Text goes through two
 * steps: trackedTextPath() lays glyph outlines side by side at unit size, and fitPathToHeight()
 * scales the result by its real bounds into a target area. The contour emblem comes back as a
 * finished stroke outline to be filled, while the two-ring emblem comes back as centre lines that
 * still need stroking, which drawChannelFoldEmblem() does for a Graphics context.
 */
#include "Marks.h"

#include <cmath>

bool ArtworkFonts::load (const juce::File& fontFolder)
{
    const auto loadFace = [&fontFolder] (const char* name) -> juce::Typeface::Ptr
    {
        juce::MemoryBlock data;

        // An empty file counts as a missing one, and both give a null face.
        if (! fontFolder.getChildFile (name).loadFileAsData (data) || data.getSize() == 0)
            return nullptr;

        return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    };

    // All four are tried even after a failure, so a false result can leave some faces set and
    // others null.
    jostBlack = loadFace ("JostBlack.ttf");
    montserratBold = loadFace ("MontserratBold.ttf");
    montserratMedium = loadFace ("MontserratMedium.ttf");
    montserratLight = loadFace ("MontserratLight.ttf");

    return jostBlack != nullptr && montserratBold != nullptr
        && montserratMedium != nullptr && montserratLight != nullptr;
}

// The face must not be null. Each character is measured and placed by itself, so no kerning
// between pairs is applied.
juce::Path trackedTextPath (const juce::String& text, juce::Typeface::Ptr face, float tracking)
{
    // Glyph outlines come at a height of 1 (one em); the caller scales them.
    juce::Path result;
    float x = 0.0f;

    for (auto character : text)
    {
        const auto glyphText = juce::String::charToString (character);
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        face->getGlyphPositions (glyphText, glyphs, offsets);

        // A character without a glyph is skipped and takes no space.
        if (glyphs.isEmpty())
            continue;

        juce::Path glyph;
        face->getOutlineForGlyph (glyphs.getFirst(), glyph);
        result.addPath (glyph, juce::AffineTransform::translation (x, 0.0f));

        // A width of 0.6 with tracking 0.1 puts the next glyph 0.7 further on. The tracking after
        // the last letter moves x but adds nothing to the path.
        x += face->getStringWidth (glyphText) + tracking;
    }

    return result;
}

juce::Path fitPathToHeight (juce::Path path, juce::Rectangle<float> area, juce::Justification justification)
{
    const auto bounds = path.getBounds();

    // A path without width or height has nothing to scale by, and the division below would fail,
    // so it returns unchanged.
    if (bounds.isEmpty())
        return path;

    // Height alone sets the scale: ink 40 by 20 in an area 50 high is scaled by 2.5 to a width of
    // 100, even if the area is narrower.
    const auto scale = area.getHeight() / bounds.getHeight();
    const auto width = bounds.getWidth() * scale;

    float x = area.getX();

    if (justification.testFlags (juce::Justification::horizontallyCentred))
        x = area.getCentreX() - width * 0.5f;
    else if (justification.testFlags (juce::Justification::right))
        x = area.getRight() - width;

    // The ink's corner goes to the origin first; otherwise the scaling would also multiply its
    // offset and the final move would miss the area.
    path.applyTransform (juce::AffineTransform::translation (-bounds.getX(), -bounds.getY())
                             .scaled (scale)
                             .translated (x, area.getY()));
    return path;
}

juce::Path orvaneEmblem (juce::Point<float> centre, float radius, float strokeWidth)
{
    // Four nested, slightly lopsided rings around an off-centre summit.
    juce::Path rings;
    constexpr int ringCount = 4;
    constexpr int steps = 160;

    for (int ring = 0; ring < ringCount; ++ring)
    {
        const auto t = (float) (ring + 1) / (float) ringCount;
        // t runs through 0.25, 0.5, 0.75 and 1, giving 0.415, 0.61, 0.805 and 1 times the radius.
        // Half the stroke width comes off because the stroke grows to both sides of the line.
        const auto r = radius * (0.22f + 0.78f * t) - strokeWidth * 0.5f;
        // The shift fades to zero at the outermost ring, so the inner rings sit off centre while
        // the outer one stays on it.
        const auto shift = juce::Point<float> (radius * 0.16f, -radius * 0.10f) * (1.0f - t);

        for (int i = 0; i <= steps; ++i)
        {
            const auto a = juce::MathConstants<float>::twoPi * (float) i / (float) steps;
            // The waves make 3 and 5 whole turns per circle, so the last point meets the first
            // without a step. Both grow with t, leaving the inner rings rounder.
            const auto wobble = 1.0f + 0.07f * t * std::sin (3.0f * a + 0.8f) + 0.04f * t * std::cos (5.0f * a);
            const auto p = centre + shift + juce::Point<float> (std::cos (a), std::sin (a)) * (r * wobble);

            if (i == 0)
                rings.startNewSubPath (p);
            else
                rings.lineTo (p);
        }

        rings.closeSubPath();
    }

    juce::Path outline;
    juce::PathStrokeType (strokeWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (outline, rings);
    return outline;
}

std::vector<std::pair<juce::Path, juce::Colour>> channelFoldRings (juce::Point<float> centre, float radius,
                                                                   juce::Colour left, juce::Colour right)
{
    // Two channel rings overlap by most of their width: two signals becoming one.
    const auto ringRadius = radius * 0.72f;
    // With radius 100 the rings have radius 72 and centres 28 to each side, so they reach exactly
    // 100 left and right and overlap by 88.
    const auto offset = radius - ringRadius;

    const auto ring = [&] (juce::Point<float> c)
    {
        juce::Path p;
        p.addEllipse (c.x - ringRadius, c.y - ringRadius, ringRadius * 2.0f, ringRadius * 2.0f);
        return p;
    };

    return { { ring (centre.translated (-offset, 0.0f)), left }, { ring (centre.translated (offset, 0.0f)), right } };
}

void drawChannelFoldEmblem (juce::Graphics& g, juce::Point<float> centre, float radius,
                            float strokeWidth, juce::Colour left, juce::Colour right)
{
    const juce::PathStrokeType stroke (strokeWidth);

    // The left ring is stroked first, so the right one covers it where they cross.
    for (const auto& [ring, colour] : channelFoldRings (centre, radius, left, right))
    {
        g.setColour (colour);
        g.strokePath (ring, stroke);
    }
}
