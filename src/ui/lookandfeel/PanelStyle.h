#pragma once

#include <juce_graphics/juce_graphics.h>

// The look of a glass panel: two soft drop shadows, a dark vertical gradient,
// a faint highlight at the top, a shade at the bottom and a thin outline.
struct PanelStyle
{
    juce::Colour shadow1Colour { 0x7a000000 };
    int shadow1Blur = 52;
    float shadow1Spread = 8.0f;
    float shadow1OffsetY = 16.0f;

    juce::Colour shadow2Colour { 0x3b000000 };
    int shadow2Blur = 32;
    float shadow2Spread = 4.0f;
    float shadow2OffsetY = 5.0f;

    juce::Colour fillTop { juce::Colour::fromFloatRGBA (0.06f, 0.06f, 0.07f, 0.87f) };
    juce::Colour fillBottom { juce::Colour::fromFloatRGBA (0.01f, 0.01f, 0.02f, 0.82f) };
    juce::Colour outlineColour { juce::Colours::white.withAlpha (0.18f) };
    juce::Colour highlightColour { juce::Colours::white.withAlpha (0.08f) };
    juce::Colour shadeColour { 0x3d000000 };

    float cornerRadius = 18.0f;
    float outlineThickness = 1.0f;
};
