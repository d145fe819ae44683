/*
 * Measures a file in a single decoding pass. One function decides from the request and the file's
 * facts which meters run; the other builds those meters, feeds them the same blocks and collects
 * their results once the read is complete. Resampled signals go to a small sink that keeps just a
 * running peak, so they are never stored. The decision takes plain facts rather than a reader, so
 * code that holds only those facts can ask the same question.
 */
#include "analysis/FileMeasurement.h"

#include "analysis/LevelChecks.h"
#include "analysis/StreamingResampler.h"

#include <memory>
#include <optional>
#include <vector>

namespace chanfold
{

namespace
{
    // The peak of one channel after resampling, fed as the file is read.
    class ResampledPeak
    {
    public:
        ResampledPeak (double sourceRate, double targetRate, juce::int64 length)
            : resampler (sourceRate, targetRate, length) {}

        void push (const float* samples, int n)
        {
            resampler.push (samples, n, [this] (const float* out, int k) { take (out, k); });
        }

        // Call once, after the last push: the resampler hands out what it still holds here, and a
        // peak in that tail would otherwise be missed.
        double finish()
        {
            resampler.finish ([this] (const float* out, int k) { take (out, k); });
            return (double) peak;
        }

    private:
        void take (const float* out, int k)
        {
            const auto range = juce::FloatVectorOperations::findMinAndMax (out, k);
            // The lowest sample is negated so that negative swings count: a range of -0.9 to 0.5
            // gives 0.9.
            peak = std::max (peak, std::max (range.getEnd(), -range.getStart()));
        }

        StreamingResampler resampler;
        float peak = 0.0f;
    };
}

WantedMeasurements measurementsWanted (const MeasurementRequest& request, int fileChannels, double sampleRate,
                                       juce::int64 length)
{
    WantedMeasurements w;
    w.stereo = fileChannels == 2 && sampleRate > 0 && length >= 1;
    w.silentSide = w.stereo && request.silentSide;
    w.stereoField = w.stereo && request.stereoField;
    w.peaks = request.peaks && fileChannels >= 1 && length >= 1;
    w.average = w.peaks && request.averagePeak && fileChannels >= 2;
    w.bothChannels = w.peaks && request.channels > 1 && fileChannels > 1;
    // This can be 2 while bothChannels is false: a one-channel peak request that also wants the
    // average needs channel 1 to form it.
    w.channelsRead = (w.silentSide || w.stereoField || w.average || w.bothChannels) ? 2 : 1;

    // Rates are compared as whole numbers, so a file at 44100.3 Hz is not resampled for a request
    // of 44100.
    const auto sourceRate = (double) juce::roundToInt (sampleRate);
    w.resampled = w.peaks && request.resampledRate > 0 && sourceRate > 0.0
               && (double) request.resampledRate != sourceRate;
    return w;
}

FileMeasurements measureFile (juce::AudioFormatReader& reader, const MeasurementRequest& request,
                              const StopCheck& shouldStop)
{
    FileMeasurements m;
    const auto length = reader.lengthInSamples;
    const auto fileChannels = (int) reader.numChannels;

    // Set before the early return below, so a request that measures nothing still gets the
    // duration.
    if (reader.sampleRate > 0)
        m.stereoField.durationSeconds = (double) length / reader.sampleRate;

    const auto wanted = measurementsWanted (request, fileChannels, reader.sampleRate, length);
    const bool wantsSide = wanted.silentSide;
    const bool wantsField = wanted.stereoField;
    const bool wantsPeaks = wanted.peaks;
    const bool wantsAverage = wanted.average;

    if (! wanted.any())
        return m;

    m.bothChannels = wanted.bothChannels;
    const int channelsRead = wanted.channelsRead;

    const auto sourceRate = (double) juce::roundToInt (reader.sampleRate);
    const bool wantsResampled = wanted.resampled;

    PeakMeter peaks (wantsAverage);
    SilentSideMeter side;
    std::optional<StereoFieldMeter> field;
    std::vector<std::unique_ptr<ResampledPeak>> resampled;   // channel 0, channel 1, the average
    std::vector<float> average;

    if (wantsField)
        field.emplace (framesForSeconds (reader.sampleRate, request.field.chunkSeconds));

    if (wantsResampled)
    {
        // The average's entry comes last, at index 2, since wanting it makes channelsRead 2.
        for (int c = 0; c < channelsRead + (wantsAverage ? 1 : 0); ++c)
            resampled.push_back (std::make_unique<ResampledPeak> (sourceRate, (double) request.resampledRate, length));

        // Allocated once for all blocks; the callback writes n values into it, so n must not
        // exceed framesPerRead.
        if (wantsAverage)
            average.resize ((size_t) SampleBlocks::framesPerRead);
    }

    SampleBlocks blocks (reader, channelsRead);

    m.status = blocks.forEach ([&] (const float* const* ch, int n)
    {
        if (wantsPeaks)
            peaks.add (ch, channelsRead, n);

        // When both are wanted, the side meter is filled through the field meter's call; feeding
        // it again here would count its frames twice.
        if (field)
            field->add (ch[0], ch[1], n, wantsSide ? &side : nullptr);
        else if (wantsSide)
            side.add (ch[0], ch[1], n);

        if (! resampled.empty())
        {
            for (int c = 0; c < channelsRead; ++c)
                resampled[(size_t) c]->push (ch[c], n);

            if (wantsAverage)
            {
                for (int i = 0; i < n; ++i)
                    average[(size_t) i] = (ch[0][i] + ch[1][i]) * 0.5f;

                resampled.back()->push (average.data(), n);
            }
        }
    }, shouldStop);

    // A failed or stopped read returns before any meter is asked, so peaks of a partial read never
    // reach the caller.
    if (m.status != ReadStatus::complete)
        return m;

    if (wantsPeaks)
    {
        m.channelPeaks[0] = peaks.channelPeak (0);
        m.channelPeaks[1] = channelsRead > 1 ? peaks.channelPeak (1) : 0.0;
        m.averagePeak = peaks.averagePeak();
    }

    if (! resampled.empty())
    {
        for (int c = 0; c < channelsRead; ++c)
            m.resampledChannelPeaks[c] = resampled[(size_t) c]->finish();

        if (wantsAverage)
            m.resampledAveragePeak = resampled.back()->finish();
    }

    if (wantsSide)
        m.silentSide = side.result();

    if (field)
    {
        // The assignment below replaces the whole result, so the duration computed at the start is
        // saved across it.
        const auto duration = m.stereoField.durationSeconds;
        m.stereoField = field->finish (request.field, request.silentSideFound);
        m.stereoField.durationSeconds = duration;
    }

    return m;
}

} // namespace chanfold
