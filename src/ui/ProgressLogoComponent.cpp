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
    repaint();
}

void ProgressLogoComponent::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    const juce::Rectangle<float> whole (0.0f, 0.0f, (float) w, (float) h);

    if (baseImage.isValid())
        g.drawImage (baseImage, whole, juce::RectanglePlacement::stretchToFit);

    const auto p = juce::jlimit (0.0, 1.0, progress != nullptr ? *progress : 0.0);

    if (! fillImage.isValid() || p <= 0.0)
        return;

    const auto fw = juce::roundToInt ((double) w * p);

    if (fw < 1)
        return;

    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (0, 0, fw, h);
    g.drawImage (fillImage, whole, juce::RectanglePlacement::stretchToFit);
}
