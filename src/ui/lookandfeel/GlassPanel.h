#pragma once

#include "ui/lookandfeel/PanelStyle.h"

// Draws the glass panel of `style` in `bounds`, clipped to the panel's own
// rounded shape.
void drawPanel (juce::Graphics& g, juce::Rectangle<float> bounds, const PanelStyle& style);

// One blurred shadow of `drawPanel`: the rounded rectangle grown by `spread`,
// moved down by `offsetY`, filled with `colour` and stack-blurred by `blur`.
// The blurred images are cached for the rest of the run by size, radius, blur
// and colour.
void drawCachedShadow (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerRadius,
                       juce::Colour colour, int blur, float spread, float offsetY);

// The number of shadow images made so far (each cache miss makes one).
int shadowCacheSize();
