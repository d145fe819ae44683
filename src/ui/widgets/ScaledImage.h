#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A picture drawn stretched over a component, scaled to the display's physical
// pixels once for each size: a paint then copies pixels instead of resampling
// the picture again.
class ScaledImage
{
public:
    explicit ScaledImage (juce::Image::PixelFormat format) : scaledFormat (format) {}

    void setSource (const juce::Image& image);
    bool isValid() const noexcept { return source.isValid(); }

    // Draws the picture stretched over (0, 0, width, height).
    void draw (juce::Graphics& g, int width, int height);

private:
    juce::Image source;
    juce::Image scaled;
    juce::Image::PixelFormat scaledFormat;
};
