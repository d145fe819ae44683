/*
 * Draws the base mark whole, then the fill mark clipped to a width worked out from the owner's
 * progress value; paint notes that width, and progressChanged compares against it to skip needless
 * repaints.
 */
#include "ui/widgets/ProgressLogoComponent.h"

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
    baseImage.setSource (base);
    fillImage.setSource (fill);
    repaint();
}

double ProgressLogoComponent::currentProgress() const
{
    return juce::jlimit (0.0, 1.0, progress != nullptr ? *progress : 0.0);
}

int ProgressLogoComponent::fillWidthFor (double progressValue) const
{
    // At a width of 200, 0.5 gives 100 pixels, and 0.001 rounds to 0, for which paint draws no
    // fill.
    return progressValue <= 0.0 ? 0 : juce::roundToInt ((double) getWidth() * progressValue);
}

void ProgressLogoComponent::progressChanged()
{
    if (fillWidthFor (currentProgress()) != paintedFillWidth)
        repaint();
}

void ProgressLogoComponent::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    baseImage.draw (g, w, h);

    const auto fw = fillWidthFor (currentProgress());
    paintedFillWidth = fw;

    if (! fillImage.isValid() || fw < 1)
        return;

    juce::Graphics::ScopedSaveState state (g);
    // Clipped rather than shrunk: both marks are drawn at full size, so they stay in line.
    g.reduceClipRegion (0, 0, fw, h);
    fillImage.draw (g, w, h);
}
