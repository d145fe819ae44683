/*
 * Writes paths as SVG text and joins loose segments into longer lines. SvgDocument collects
 * finished markup strings in two lists, definitions and shapes, and text() wraps them into one
 * document with the definitions first. Shapes keep the order of the calls, which in SVG is also
 * the painting order, so later ones cover earlier ones. joinSegments() works apart from the
 * document: it turns two-point pieces into polylines, which need far fewer move commands in the
 * path data.
 */
#include "SvgWriting.h"

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace
{
    juce::String number (float value)
    {
        auto text = juce::String (value, 2);

        // Only digits after a point may be trimmed: "1.50" becomes "1.5" and "2.00" becomes "2",
        // but a text without a point would lose real zeros, as "100" would become "1".
        if (text.containsChar ('.'))
            text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");

        // A tiny negative such as -0.001 rounds to "-0.00" and is trimmed to "-0".
        return text == "-0" ? juce::String ("0") : text;
    }

    juce::String point (float x, float y)
    {
        return number (x) + " " + number (y);
    }

    juce::String rgb (juce::Colour colour)
    {
        // Six hex digits without alpha, which stroke() writes as a separate attribute.
        return "#" + colour.toDisplayString (false).toLowerCase();
    }

    juce::String opacity (juce::Colour colour)
    {
        return number (colour.getFloatAlpha());
    }

    using Key = std::pair<int, int>;

    // Segment ends computed from the same grid edge are the same floats; a key to
    // a thousandth finds them.
    Key keyOf (juce::Point<float> p)
    {
        // For example, 12.3456 becomes 12346, so ends that differ by a rounding error far below a
        // thousandth normally share a key.
        return { juce::roundToInt (p.x * 1000.0f), juce::roundToInt (p.y * 1000.0f) };
    }
}

SvgDocument::SvgDocument (float canvasUnits) : units (canvasUnits) {}

void SvgDocument::linearGradient (const juce::String& id, juce::Point<float> from, juce::Point<float> to,
                                  juce::Colour fromColour, juce::Colour toColour)
{
    // userSpaceOnUse makes the two points canvas coordinates rather than fractions of the filled
    // shape's box. The id is inserted as it stands, so it must already be valid inside an XML
    // attribute.
    definitions.add ("<linearGradient id=\"" + id + "\" gradientUnits=\"userSpaceOnUse\" x1=\"" + number (from.x)
                     + "\" y1=\"" + number (from.y) + "\" x2=\"" + number (to.x) + "\" y2=\"" + number (to.y) + "\">"
                     + "<stop offset=\"0\" stop-color=\"" + rgb (fromColour) + "\"/>"
                     + "<stop offset=\"1\" stop-color=\"" + rgb (toColour) + "\"/></linearGradient>");
}

void SvgDocument::clipPath (const juce::String& id, const juce::Path& path)
{
    definitions.add ("<clipPath id=\"" + id + "\"><path d=\"" + svgPathData (path) + "\"/></clipPath>");
}

void SvgDocument::fill (const juce::Path& path, const juce::String& paint)
{
    shapes.add ("<path d=\"" + svgPathData (path) + "\" fill=\"" + paint + "\"/>");
}

void SvgDocument::stroke (const juce::Path& path, juce::Colour colour, float width, const juce::String& clipId)
{
    // An opaque colour needs no opacity attribute and an absent clip id no clip-path. A given id
    // must match one passed to clipPath(), or the reference leads nowhere.
    shapes.add ("<path d=\"" + svgPathData (path) + "\" fill=\"none\" stroke=\"" + rgb (colour) + "\""
                + (colour.isOpaque() ? juce::String() : " stroke-opacity=\"" + opacity (colour) + "\"")
                + " stroke-width=\"" + number (width) + "\""
                + (clipId.isEmpty() ? juce::String() : " clip-path=\"url(#" + clipId + ")\"") + "/>");
}

juce::String SvgDocument::text() const
{
    // The markup is put together anew on each call and the lists stay unchanged, so more shapes
    // can be added afterwards.
    const auto size = number (units);
    juce::String svg;
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << size << "\" height=\"" << size
        << "\" viewBox=\"0 0 " << size << " " << size << "\">\n"
        << "<defs>\n" << definitions.joinIntoString ("\n") << "\n</defs>\n"
        << shapes.joinIntoString ("\n") << "\n</svg>\n";
    return svg;
}

juce::String svgPathData (const juce::Path& path)
{
    juce::StringArray parts;
    juce::Path::Iterator i (path);

    while (i.next())
    {
        switch (i.elementType)
        {
            // Capital letters mean absolute coordinates. They also separate the commands, so the
            // parts can be joined without spaces, as in M0 0L10 5Z.
            case juce::Path::Iterator::startNewSubPath: parts.add ("M" + point (i.x1, i.y1)); break;
            case juce::Path::Iterator::lineTo:          parts.add ("L" + point (i.x1, i.y1)); break;
            case juce::Path::Iterator::quadraticTo:     parts.add ("Q" + point (i.x1, i.y1) + " " + point (i.x2, i.y2)); break;
            case juce::Path::Iterator::cubicTo:
                parts.add ("C" + point (i.x1, i.y1) + " " + point (i.x2, i.y2) + " " + point (i.x3, i.y3));
                break;
            case juce::Path::Iterator::closePath:       parts.add ("Z"); break;
            default: break;
        }
    }

    return parts.joinIntoString ("");
}

juce::Path joinSegments (const juce::Path& path)
{
    std::vector<std::pair<juce::Point<float>, juce::Point<float>>> segments;
    juce::Path::Iterator i (path);
    juce::Point<float> start;

    while (i.next())
    {
        // start is not moved on by a lineTo, so this suits subpaths of exactly two points; curves
        // and close commands are ignored.
        if (i.elementType == juce::Path::Iterator::startNewSubPath)
            start = { i.x1, i.y1 };
        else if (i.elementType == juce::Path::Iterator::lineTo)
            segments.push_back ({ start, { i.x1, i.y1 } });
    }

    std::multimap<Key, size_t> byEnd;

    for (size_t s = 0; s < segments.size(); ++s)
    {
        // Each segment is listed under both of its ends because the tracer gives them no common
        // direction, so a line may have to pass through one backwards.
        byEnd.insert ({ keyOf (segments[s].first), s });
        byEnd.insert ({ keyOf (segments[s].second), s });
    }

    std::vector<bool> used (segments.size(), false);

    // The unused segment that touches p, with its other end.
    const auto next = [&] (juce::Point<float> p) -> std::optional<juce::Point<float>>
    {
        const auto [first, last] = byEnd.equal_range (keyOf (p));

        for (auto it = first; it != last; ++it)
        {
            if (used[it->second])
                continue;

            // Finding a segment also claims it, so each one is used once and both walks below must
            // come to an end.
            used[it->second] = true;
            const auto& [a, b] = segments[it->second];
            return keyOf (a) == keyOf (p) ? b : a;
        }

        return std::nullopt;
    };

    juce::Path joined;

    for (size_t s = 0; s < segments.size(); ++s)
    {
        if (used[s])
            continue;

        used[s] = true;
        std::vector<juce::Point<float>> line { segments[s].first, segments[s].second };

        // On a closed contour this walk returns to its starting point, so the first and last
        // points coincide and the backward walk finds nothing there.
        while (const auto p = next (line.back()))
            line.push_back (*p);

        std::vector<juce::Point<float>> before;

        // The first segment may lie in the middle of a line, so the other direction is followed
        // too. For BC, CD, AB the forward walk gives B C D and this one finds A.
        while (const auto p = next (before.empty() ? line.front() : before.back()))
            before.push_back (*p);

        // The points were collected moving away from the front, so they go in reversed.
        line.insert (line.begin(), before.rbegin(), before.rend());

        joined.startNewSubPath (line.front());

        for (size_t k = 1; k < line.size(); ++k)
            joined.lineTo (line[k]);
    }

    return joined;
}
