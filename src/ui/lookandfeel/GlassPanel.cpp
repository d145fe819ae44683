/*
 * Draws a rounded panel in layers: two shadows, a vertical gradient fill, a highlight fading down
 * from the top, a shade growing towards the bottom, and an outline. Blurring is the costly step,
 * so finished shadow images are kept in a map and later draws only place them. The map is shared
 * by every caller and has no lock, so drawing belongs on one thread.
 */
#include "ui/lookandfeel/GlassPanel.h"

#include "ui/lookandfeel/StackBlur.h"

#include <map>
#include <tuple>

namespace
{
    using ShadowKey = std::tuple<int, int, int, int, juce::uint32>; // W, H, radius x 100, blur, ARGB

    // Nothing removes entries, so each new combination of size, radius, blur and colour keeps one
    // more image until the program ends.
    std::map<ShadowKey, juce::Image>& shadowCache()
    {
        static std::map<ShadowKey, juce::Image> cache;
        return cache;
    }
}

int shadowCacheSize()
{
    return (int) shadowCache().size();
}

void drawCachedShadow (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerRadius,
                       juce::Colour colour, int blur, float spread, float offsetY)
{
    if (colour.getAlpha() == 0)
        return;

    // Spread grows the shape on both sides: width 200 with spread 4 gives 208. The minimum of 1
    // keeps an empty or strongly shrunk shape a valid image.
    const int w = juce::jmax (1, juce::roundToInt (juce::jmax (0.0f, bounds.getWidth() + 2.0f * spread)));
    const int h = juce::jmax (1, juce::roundToInt (juce::jmax (0.0f, bounds.getHeight() + 2.0f * spread)));
    const int b = blur < 3 ? 2 : blur;
    // Room for the blur to fade out on each side: blur 10 gives 26, the smallest blur of 2 gives
    // 10.
    const int pad = juce::jmax (2 * b + 6, 6);

    // Position and offsetY are left out, so a panel that moves reuses its image. The radius is
    // stored in hundredths to compare as a whole number: 12.5 becomes 1250.
    const ShadowKey key { w, h, juce::roundToInt (cornerRadius * 100.0f), b, colour.getARGB() };
    auto& cache = shadowCache();
    auto found = cache.find (key);

    if (found == cache.end())
    {
        juce::Image image (juce::Image::ARGB, w + 2 * pad, h + 2 * pad, true);

        {
            // The inner scope ends the drawing context before the blur works on the pixels.
            juce::Graphics ig (image);
            ig.setColour (colour);
            ig.fillRoundedRectangle ((float) pad, (float) pad, (float) w, (float) h, cornerRadius);
        }

        StackBlur::blurImage (image, juce::jlimit (2, 254, b));
        found = cache.emplace (key, image).first;
    }

    // The image starts pad pixels before the shape on both axes, so pad is taken off again here.
    g.drawImageAt (found->second,
                   juce::roundToInt (bounds.getX() - spread) - pad,
                   juce::roundToInt (bounds.getY() - spread + offsetY) - pad);
}

void drawPanel (juce::Graphics& g, juce::Rectangle<float> bounds, const PanelStyle& style)
{
    const auto x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();

    juce::Graphics::ScopedSaveState state (g);

    juce::Path shape;
    shape.addRoundedRectangle (bounds, style.cornerRadius);
    // Everything below stays inside the rounded shape, the shadows included: they don't spread
    // around the panel but show through wherever the fill is translucent.
    g.reduceClipRegion (shape);

    drawCachedShadow (g, bounds, style.cornerRadius, style.shadow1Colour, style.shadow1Blur,
                      style.shadow1Spread, style.shadow1OffsetY);
    drawCachedShadow (g, bounds, style.cornerRadius, style.shadow2Colour, style.shadow2Blur,
                      style.shadow2Spread, style.shadow2OffsetY);

    g.setGradientFill (juce::ColourGradient (style.fillTop, x, y, style.fillBottom, x, y + h, false));
    g.fillRoundedRectangle (bounds, style.cornerRadius);

    // The highlight and shade keep 1.5 clear of each edge. For height 100, inner is 97, the
    // highlight covers 1.5 to 47.5 and the shade 46.5 to 98.5, so they overlap by 1 in the middle.
    const auto hw = juce::jmax (0.0f, w - 3.0f);
    const auto inner = juce::jmax (0.0f, h - 3.0f);
    const auto hh = juce::jmin (inner, h * 0.46f);
    const auto midX = x + 1.5f + hw / 2.0f;

    if (hw > 0.0f && hh > 0.0f)
    {
        g.setGradientFill (juce::ColourGradient (style.highlightColour, midX, y + 1.5f,
                                                 style.highlightColour.withAlpha (0.0f), midX, y + 1.5f + hh, false));
        g.fillRect (juce::Rectangle<float> (x + 1.5f, y + 1.5f, hw, hh));
    }

    const auto sh = juce::jmin (inner, h * 0.52f);
    const auto top = y + 1.5f + inner - sh;

    if (hw > 0.0f && sh > 0.0f)
    {
        g.setGradientFill (juce::ColourGradient (style.shadeColour.withAlpha (0.0f), midX, top,
                                                 style.shadeColour, midX, top + sh, false));
        g.fillRect (juce::Rectangle<float> (x + 1.5f, top, hw, sh));
    }

    g.setColour (style.outlineColour);
    // Inset by half a pixel, so an outline 1 thick fills whole pixels and isn't cut by the clip
    // when the bounds are whole numbers.
    g.drawRoundedRectangle (juce::Rectangle<float> (x + 0.5f, y + 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f)),
                            style.cornerRadius, style.outlineThickness);
}
