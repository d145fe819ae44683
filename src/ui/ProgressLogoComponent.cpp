/*
 * Draws two images over the component: the base at full size, then the fill clipped to the width
 * that the progress value gives. The value is read through a pointer, so a change shows once
 * progressChanged() or another call asks for a repaint. Scaled copies of both images are kept at
 * the physical pixel size and made during paint when that size has changed.
 */
#include "ui/ProgressLogoComponent.h"

ProgressLogoComponent::ProgressLogoComponent (const double* p) : progress (p)
{
}

void ProgressLogoComponent::setProgressSource (const double* p)
{
    progress = p;
    repaint();
}

void ProgressLogoComponent::setImages (const juce::Image& base, const juce::Image& fill)
{
    baseImage = base;
    fillImage = fill;
    // Null copies have size 0, which differs from the wanted size, so the next paint scales the
    // new images.
    scaledBase = {};
    scaledFill = {};
    repaint();
}

double ProgressLogoComponent::currentProgress() const
{
    return juce::jlimit (0.0, 1.0, progress != nullptr ? *progress : 0.0);
}

// Logical pixels: a width of 200 at 0.504 gives 100.8, so 101.
int ProgressLogoComponent::fillWidthFor (double progressValue) const
{
    return progressValue <= 0.0 ? 0 : juce::roundToInt ((double) getWidth() * progressValue);
}

// Skips changes too small to move the fill's edge: at width 200, 0.501 and 0.502 both give 100.
void ProgressLogoComponent::progressChanged()
{
    if (fillWidthFor (currentProgress()) != paintedFillWidth)
        repaint();
}

void ProgressLogoComponent::updateScaledImages (float scale)
{
    const auto width = juce::roundToInt ((float) getWidth() * scale);
    const auto height = juce::roundToInt ((float) getHeight() * scale);

    const auto scaled = [width, height] (const juce::Image& source)
    {
        if (! source.isValid() || width <= 0 || height <= 0)
            return juce::Image();

        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        g.drawImage (source, { 0.0f, 0.0f, (float) width, (float) height }, juce::RectanglePlacement::stretchToFit);
        return image;
    };

    if (scaledBase.getWidth() != width || scaledBase.getHeight() != height
        || scaledFill.getWidth() != width || scaledFill.getHeight() != height)
    {
        scaledBase = scaled (baseImage);
        scaledFill = scaled (fillImage);
    }
}

void ProgressLogoComponent::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    updateScaledImages (scale);

    const auto draw = [&] (const juce::Image& image)
    {
        if (! image.isValid())
            return;

        // At scale 1 the copy matches the component and is drawn pixel for pixel. At scale 2 it is
        // twice as large and is fitted into the logical bounds.
        if (image.getWidth() == w && image.getHeight() == h)
            g.drawImageAt (image, 0, 0);
        else
            g.drawImage (image, { 0.0f, 0.0f, (float) w, (float) h });
    };

    draw (scaledBase);

    const auto fw = fillWidthFor (currentProgress());
    paintedFillWidth = fw;

    if (! scaledFill.isValid() || fw < 1)
        return;

    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (0, 0, fw, h);
    draw (scaledFill);
}
