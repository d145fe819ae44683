#include "analysis/StereoField.h"

#include "analysis/FileMeasurement.h"
#include "audiofile/AudioReading.h"
#include "model/Levels.h"

#include <algorithm>
#include <cmath>

namespace chanfold
{

using namespace StereoFieldConstants;

// Running sums of one chunk, in double.
struct StereoFieldMeter::Chunk
{
    juce::int64 frames = 0;
    double peak = 0, sumL = 0, sumR = 0, sumL2 = 0, sumR2 = 0, sumLR = 0, sumMid2 = 0, sumSide2 = 0;
};

struct StereoFieldMeter::Lists
{
    std::vector<double> correlations, sideMidRatios, levelDifferences;
    int silentChunks = 0;
    int totalChunks = 0;

    void close (const Chunk& c)
    {
        const auto n = (double) std::max<juce::int64> (c.frames, 1);
        const auto midRms = std::sqrt (c.sumMid2 / n);

        if (midRms > silenceGate || c.peak > silenceGate)
        {
            const auto meanL = c.sumL / n;
            const auto meanR = c.sumR / n;
            const auto varL = c.sumL2 / n - meanL * meanL;
            const auto varR = c.sumR2 / n - meanR * meanR;

            double correlation;

            if (varL < varianceFloor && varR < varianceFloor)
                correlation = 1.0;
            else if (varL < varianceFloor || varR < varianceFloor)
                correlation = 0.0;
            else
                correlation = juce::jlimit (-1.0, 1.0, (c.sumLR / n - meanL * meanR)
                                                         / (std::sqrt (varR) * std::sqrt (varL) + correlationGuard));

            const auto sideRms = std::sqrt (c.sumSide2 / n);
            const auto ratio = (sideRms + ratioGuard) / (midRms + ratioGuard);

            // gainToDb maps anything not above zero to -999, a NaN included; a
            // ratio that is not a number has to stay one so it is left out below.
            const auto sideMidDb = std::isnan (ratio) ? ratio : Levels::gainToDb (ratio);
            const auto differenceDb = 20.0 * std::log10 (std::sqrt (c.sumL2 / n) + ratioGuard)
                                    - 20.0 * std::log10 (std::sqrt (c.sumR2 / n) + ratioGuard);

            for (auto [value, list] : { std::pair { correlation, &correlations },
                                        std::pair { sideMidDb, &sideMidRatios },
                                        std::pair { differenceDb, &levelDifferences } })
                if (! std::isnan (value))
                    list->push_back (value);
        }
        else
        {
            ++silentChunks;
        }

        ++totalChunks;
    }
};

double median (std::vector<double> values)
{
    if (values.empty())
        return 0.0;

    std::sort (values.begin(), values.end());
    const auto mid = values.size() / 2;

    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) * 0.5;
}

//==============================================================================
void SilentSideMeter::add (const float* left, const float* right, int numFrames) noexcept
{
    auto pl = peakL, pr = peakR, sl = sumL2, sr = sumR2;

    for (int i = 0; i < numFrames; ++i)
    {
        const double l = left[i], r = right[i];
        pl = std::max (pl, std::abs (l));
        pr = std::max (pr, std::abs (r));
        sl += l * l;
        sr += r * r;
    }

    peakL = pl;
    peakR = pr;
    sumL2 = sl;
    sumR2 = sr;
    frames += juce::jmax (0, numFrames);
}

SilentSideResult SilentSideMeter::result() const
{
    SilentSideResult result;
    const auto divisor = (double) std::max<juce::int64> (1, frames);
    result.leftPeakDb = Levels::gainToDb (peakL);
    result.rightPeakDb = Levels::gainToDb (peakR);
    result.leftRmsDb = Levels::gainToDb (std::sqrt (sumL2 / divisor));
    result.rightRmsDb = Levels::gainToDb (std::sqrt (sumR2 / divisor));

    const auto isSilent = [] (double peakDb, double rmsDb) { return peakDb <= silentSideDb && rmsDb <= silentSideDb; };
    const auto isActive = [] (double peakDb, double rmsDb) { return peakDb > activeSideDb && rmsDb > activeSideDb; };

    if (isActive (result.leftPeakDb, result.leftRmsDb) && isSilent (result.rightPeakDb, result.rightRmsDb))
    {
        result.silentSideFound = true;
        result.keptSide = 0;
    }
    else if (isActive (result.rightPeakDb, result.rightRmsDb) && isSilent (result.leftPeakDb, result.leftRmsDb))
    {
        result.silentSideFound = true;
        result.keptSide = 1;
    }

    return result;
}

//==============================================================================
StereoFieldMeter::StereoFieldMeter (juce::int64 framesPerChunk)
    : chunkFrames (juce::jmax ((juce::int64) 1, framesPerChunk)),
      chunk (std::make_unique<Chunk>()),
      lists (std::make_unique<Lists>())
{
}

StereoFieldMeter::~StereoFieldMeter() = default;

void StereoFieldMeter::add (const float* left, const float* right, int numFrames)
{
    int i = 0;

    while (i < numFrames)
    {
        // The frames of this block that belong to the open chunk.
        const auto n = (int) juce::jmin ((juce::int64) (numFrames - i), chunkFrames - chunk->frames);
        auto c = *chunk;

        for (int end = i + n; i < end; ++i)
        {
            const double l = left[i], r = right[i];
            c.peak = std::max (c.peak, std::max (std::abs (l), std::abs (r)));
            c.sumL += l;
            c.sumR += r;
            c.sumL2 += l * l;
            c.sumR2 += r * r;
            c.sumLR += l * r;
            const auto mid = (l + r) * midSideScale;
            const auto side = (l - r) * midSideScale;
            c.sumMid2 += mid * mid;
            c.sumSide2 += side * side;
        }

        c.frames += n;
        *chunk = c;

        if (chunk->frames == chunkFrames)
        {
            lists->close (*chunk);
            *chunk = {};
        }
    }
}

StereoFieldResult StereoFieldMeter::finish (const StereoFieldOptions& options, bool silentSideFound)
{
    if (chunk->frames > 0)
    {
        lists->close (*chunk);
        *chunk = {};
    }

    StereoFieldResult result;
    result.silentChunks = lists->silentChunks;
    result.totalChunks = lists->totalChunks;

    if (lists->correlations.empty() || lists->sideMidRatios.empty())
        return result;

    result.activeChunks = (int) lists->correlations.size();
    result.medianCorrelation = median (std::move (lists->correlations));
    result.medianSideMidDb = median (std::move (lists->sideMidRatios));

    if (! lists->levelDifferences.empty())
    {
        const auto d = median (std::move (lists->levelDifferences));
        result.panDiffDb = std::abs (d);
        result.panLeft = d >= 0.0;
    }

    result.isDualMono = std::abs (result.medianCorrelation) >= options.corrThreshold
                     && result.medianSideMidDb <= options.midSideTrigger;

    if (options.pannedMonoMaxDiffDb > 0.0 && ! silentSideFound
        && result.medianCorrelation >= options.corrThreshold
        && result.panDiffDb >= minimumPanDb && result.panDiffDb <= options.pannedMonoMaxDiffDb)
    {
        result.isPannedMono = true;
        result.panPercent = juce::jlimit (1, 100, (int) std::lround (result.panDiffDb / panFullScaleDb * 100.0));
    }

    return result;
}

//==============================================================================
SilentSideResult detectSilentSide (juce::AudioFormatManager& formats, const juce::File& file,
                                   double chunkSeconds, const StopCheck& shouldStop)
{
    auto reader = openAudioReader (formats, file);

    if (reader == nullptr)
        return {};

    MeasurementRequest request;
    request.silentSide = true;
    request.field.chunkSeconds = chunkSeconds;

    const auto measured = measureFile (*reader, request, shouldStop);
    return measured.status == ReadStatus::complete ? measured.silentSide : SilentSideResult {};
}

StereoFieldResult analyseStereoField (juce::AudioFormatManager& formats, const juce::File& file,
                                      double chunkSeconds, double corrThreshold, double midSideTrigger,
                                      double pannedMonoMaxDiffDb, bool silentSideFound,
                                      const StopCheck& shouldStop)
{
    auto reader = openAudioReader (formats, file);

    if (reader == nullptr)
        return {};

    MeasurementRequest request;
    request.stereoField = true;
    request.field = { chunkSeconds, corrThreshold, midSideTrigger, pannedMonoMaxDiffDb };
    request.silentSideFound = silentSideFound;

    const auto measured = measureFile (*reader, request, shouldStop);

    if (measured.status == ReadStatus::complete)
        return measured.stereoField;

    StereoFieldResult abandoned;
    abandoned.durationSeconds = measured.stereoField.durationSeconds;
    return abandoned;
}

} // namespace chanfold
