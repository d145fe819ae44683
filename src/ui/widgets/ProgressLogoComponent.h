#pragma once

#include "ui/widgets/ScaledImage.h"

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

    // The progress may have moved: repaints when the pink part would change by
    // at least a pixel, so a run of many files does not redraw the mark for
    // every file.
    void progressChanged();

    void paint (juce::Graphics&) override;

private:
    int fillWidthFor (double progressValue) const;
    double currentProgress() const;

    const double* progress = nullptr;
    ScaledImage baseImage { juce::Image::ARGB };
    ScaledImage fillImage { juce::Image::ARGB };
    int paintedFillWidth = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgressLogoComponent)
};
