#pragma once

#include <juce_graphics/juce_graphics.h>

// A small SVG document of filled and stroked paths on a square canvas of `units`,
// for the scalable icon.
class SvgDocument
{
public:
    explicit SvgDocument (float units);

    void linearGradient (const juce::String& id, juce::Point<float> from, juce::Point<float> to,
                         juce::Colour fromColour, juce::Colour toColour);
    void clipPath (const juce::String& id, const juce::Path& path);

    // `paint` is an SVG paint: a colour or a url(#id) of a gradient.
    void fill (const juce::Path& path, const juce::String& paint);
    void stroke (const juce::Path& path, juce::Colour colour, float width, const juce::String& clipId = {});

    juce::String text() const;

private:
    float units;
    juce::StringArray definitions, shapes;
};

// The path as SVG path data, coordinates to a hundredth.
juce::String svgPathData (const juce::Path& path);

// Joins the two-point line segments of `path` (as the contour tracer makes them)
// into polylines wherever one segment ends where another starts.
juce::Path joinSegments (const juce::Path& path);
