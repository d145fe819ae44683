/*
 * Stateless lookups that turn an output form into the channel fold for its metadata and the
 * measured peak for its normalisation.
 */
#include "processing/OutputForm.h"

namespace chanfold
{

ChannelFold channelFoldOf (OutputForm form, int sourceChannels) noexcept
{
    // With one channel there is nothing to fold, so even right or average gives none.
    if (sourceChannels < 2)
        return ChannelFold::none;

    switch (form)
    {
        case OutputForm::left:
        case OutputForm::dualMono:    return ChannelFold::left;
        case OutputForm::right:       return ChannelFold::right;
        case OutputForm::average:     return ChannelFold::average;
        case OutputForm::allChannels: break;
    }

    return ChannelFold::none;
}

double normalisationPeak (const FileMeasurements& m, OutputForm form, bool resampled) noexcept
{
    const auto* p = resampled ? m.resampledChannelPeaks : m.channelPeaks;

    switch (form)
    {
        case OutputForm::left:        return p[0];
        case OutputForm::right:       return p[1];
        // Reads channelPeaks directly instead of p, so resampled has no effect here: peaks of 0.5
        // and 0.8 give 0.8 either way.
        case OutputForm::dualMono:    return juce::jmax (m.channelPeaks[0], m.channelPeaks[1]);
        case OutputForm::average:     return resampled ? m.resampledAveragePeak : m.averagePeak;
        case OutputForm::allChannels: break;
    }

    return juce::jmax (p[0], p[1]);
}

} // namespace chanfold
