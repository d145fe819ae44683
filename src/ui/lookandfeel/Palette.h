#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The application's colours (ARGB).
inline const juce::Colour accentPink = juce::Colour::fromString ("FFD366AC");
inline const juce::Colour outlineGrey = juce::Colour::fromString ("FF4C4C4C");
inline const juce::Colour textGrey { 0xffe6e7e8 };
inline const juce::Colour opaqueWhite { 0xffffffff };
inline const juce::Colour opaqueBlack { 0xff000000 };
inline const juce::Colour transparentBlack { 0x00000000 };
inline const juce::Colour windowBackground { 0xff161616 };

// The component property that carries a control's hover strength (0 to 1),
// written by HoverAnimator and read by the drawing code.
inline const juce::Identifier hoverAmountProperty { "orvHoverA" };

// The "orvHoverA" property of a component as a float, or `fallback` when the
// component (or the pointer) is missing or has no such property.
float getHoverAmount (const juce::Component* component, float fallback);

// 1 when a pointer is over the component or one of its children with a button
// held down, or is a touch or pen pointer there; otherwise 0.
float pressedFallback (const juce::Component& component);

// White at the strength of a hover glow of amount a: alpha byte a * 0.3 * 255.
juce::Colour glowColour (float amount);

// The rectangle inset by 1.5 pixels inside (0, 0, width, height) that most
// controls draw their rounded shapes in.
juce::Rectangle<float> insetDrawingBounds (int width, int height);

// The grey that, drawn by a component of this opacity over the window's dark
// background, shows as the grey `level`: dimmed and disabled controls are drawn
// in it so that they stay readable (at least 3:1 against the background)
// however faint their component is made.
juce::Colour greyShowingAs (int level, float opacity);

// Greys, as they show on the window's background, of what is dimmed or disabled.
constexpr int dimmedOutlineLevel = 0x6c;    // outlines and tracks: 3.5:1 against FF161616
constexpr int dimmedInkLevel = 0x80;        // text and thumbs: 4.8:1

// The track of a pink slider to the right of its thumb: 3:1 against the window's background.
inline const juce::Colour accentTrackRest = accentPink.withAlpha ((juce::uint8) 0xc0);
