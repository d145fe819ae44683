#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

// Stack blur: an approximation of a Gaussian blur whose cost does not depend on
// the radius. Each output is a triangle-weighted mean of the 2r + 1 neighbours
// (weights 1, 2, ..., r + 1, ..., 2, 1; edges repeat the border pixel), divided by
// (r + 1)^2 through a multiply-and-shift pair from the tables below.
namespace StackBlur
{
    // The multiplier and shift for radius r (0..254): mul / 2^shr approximates
    // 1 / (r + 1)^2 from above.
    std::uint16_t multiplier (int radius) noexcept;
    std::uint8_t shift (int radius) noexcept;

    // Blurs every channel of an ARGB or single-channel image in place, rows
    // first, then columns. The radius is clamped to 2..254.
    void blurImage (juce::Image& image, int radius);
}
