/*
 * Keeps a copy of the source already resampled to physical pixels: setSource drops it, and draw
 * makes it anew when the size it needs changes.
 */
#include "ui/widgets/ScaledImage.h"

void ScaledImage::setSource (const juce::Image& image)
{
    source = image;
    scaled = {};
}

void ScaledImage::draw (juce::Graphics& g, int width, int height)
{
    if (! source.isValid() || width <= 0 || height <= 0)
        return;

    // At a scale factor of 1.5, an area of 100 by 40 needs a copy of 150 by 60 pixels.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto scaledWidth = juce::roundToInt ((float) width * scale);
    const auto scaledHeight = juce::roundToInt ((float) height * scale);

    if (scaledWidth <= 0 || scaledHeight <= 0)
        return;

    if (scaled.getWidth() != scaledWidth || scaled.getHeight() != scaledHeight)
    {
        scaled = juce::Image (scaledFormat, scaledWidth, scaledHeight, true);
        juce::Graphics scaledGraphics (scaled);
        scaledGraphics.drawImage (source, { 0.0f, 0.0f, (float) scaledWidth, (float) scaledHeight },
                                  juce::RectanglePlacement::stretchToFit);
    }

    // At other scales the copy is drawn into the logical size, which the context's own scale
    // brings back to the copy's pixel size.
    if (scaledWidth == width && scaledHeight == height)
        g.drawImageAt (scaled, 0, 0);
    else
        g.drawImage (scaled, { 0.0f, 0.0f, (float) width, (float) height });
}
