#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The word mark that fills with pink from the left as a run advances: the white
// mark stretched over the whole component, the pink one clipped to the progress.
class ProgressLogoComponent : public juce::Component
{
public:
    // `progress` is read on every paint and belongs to the owner; null reads as 0.
    explicit ProgressLogoComponent (const double* progress = nullptr);

    void setProgressSource (const double* progress);
    void setImages (const juce::Image& base, const juce::Image& fill);

    void paint (juce::Graphics&) override;

private:
    const double* progress = nullptr;
    juce::Image baseImage;
    juce::Image fillImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgressLogoComponent)
};
