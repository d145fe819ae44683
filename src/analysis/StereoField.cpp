#include "analysis/StereoField.h"

#include "analysis/SampleBlocks.h"
#include "model/Levels.h"
#include "preflight/FolderDiscovery.h"
#include "audiofile/AudioReading.h"

#include <algorithm>
#include <cmath>

namespace chanfold
{

using namespace StereoFieldConstants;

namespace
{
    bool isAnalysableStereo (const juce::AudioFormatReader& reader)
    {
        return reader.numChannels == 2 && reader.sampleRate > 0 && reader.lengthInSamples >= 1;
    }

    // Running sums of one chunk, in double.
    struct ChunkSums
    {
        juce::int64 frames = 0;
        double peak = 0, sumL = 0, sumR = 0, sumL2 = 0, sumR2 = 0, sumLR = 0, sumMid2 = 0, sumSide2 = 0;

        void add (double l, double r) noexcept
        {
            peak = std::max (peak, std::max (std::abs (l), std::abs (r)));
            sumL += l;
            sumR += r;
            sumL2 += l * l;
            sumR2 += r * r;
            sumLR += l * r;
            const auto mid = (l + r) * midSideScale;
            const auto side = (l - r) * midSideScale;
            sumMid2 += mid * mid;
            sumSide2 += side * side;
            ++frames;
        }
    };

    struct ChunkLists
    {
        std::vector<double> correlations, sideMidRatios, levelDifferences;
        int silentChunks = 0;
        int totalChunks = 0;

        void close (const ChunkSums& c)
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
}

double median (std::vector<double> values)
{
    if (values.empty())
        return 0.0;

    std::sort (values.begin(), values.end());
    const auto mid = values.size() / 2;

    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) * 0.5;
}

SilentSideResult detectSilentSide (juce::AudioFormatManager& formats, const juce::File& file,
                                   double /*chunkSeconds: levels are whole-file values*/,
                                   const StopCheck& shouldStop)
{
    SilentSideResult result;
    auto reader = openAudioReader (formats, file);

    if (reader == nullptr || ! isAnalysableStereo (*reader))
        return result;

    double peakL = 0, peakR = 0, sumL2 = 0, sumR2 = 0;
    juce::int64 frames = 0;
    SampleBlocks blocks (*reader, 2);

    const bool complete = blocks.forEach ([&] (const float* const* ch, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            const double l = ch[0][i], r = ch[1][i];
            peakL = std::max (peakL, std::abs (l));
            peakR = std::max (peakR, std::abs (r));
            sumL2 += l * l;
            sumR2 += r * r;
        }
        frames += n;
    }, shouldStop);

    if (! complete)
        return result;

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

StereoFieldResult analyseStereoField (juce::AudioFormatManager& formats, const juce::File& file,
                                      double chunkSeconds, double corrThreshold, double midSideTrigger,
                                      double pannedMonoMaxDiffDb, bool silentSideFound,
                                      const StopCheck& shouldStop)
{
    StereoFieldResult result;
    auto reader = openAudioReader (formats, file);

    if (reader == nullptr)
        return result;

    if (reader->sampleRate > 0)
        result.durationSeconds = (double) reader->lengthInSamples / reader->sampleRate;

    if (! isAnalysableStereo (*reader))
        return result;

    const auto chunkFrames = framesForSeconds (reader->sampleRate, chunkSeconds);
    ChunkLists lists;
    ChunkSums chunk;
    SampleBlocks blocks (*reader, 2);

    const bool complete = blocks.forEach ([&] (const float* const* ch, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            chunk.add (ch[0][i], ch[1][i]);

            if (chunk.frames == chunkFrames)
            {
                lists.close (chunk);
                chunk = {};
            }
        }
    }, shouldStop);

    if (! complete)
    {
        StereoFieldResult abandoned;
        abandoned.durationSeconds = result.durationSeconds;
        return abandoned;
    }

    if (chunk.frames > 0)
        lists.close (chunk);

    result.silentChunks = lists.silentChunks;
    result.totalChunks = lists.totalChunks;

    if (lists.correlations.empty() || lists.sideMidRatios.empty())
        return result;

    result.medianCorrelation = median (lists.correlations);
    result.medianSideMidDb = median (lists.sideMidRatios);
    result.activeChunks = (int) lists.correlations.size();

    if (! lists.levelDifferences.empty())
    {
        const auto d = median (lists.levelDifferences);
        result.panDiffDb = std::abs (d);
        result.panLeft = d >= 0.0;
    }

    result.isDualMono = std::abs (result.medianCorrelation) >= corrThreshold
                     && result.medianSideMidDb <= midSideTrigger;

    if (pannedMonoMaxDiffDb > 0.0 && ! silentSideFound
        && result.medianCorrelation >= corrThreshold
        && result.panDiffDb >= minimumPanDb && result.panDiffDb <= pannedMonoMaxDiffDb)
    {
        result.isPannedMono = true;
        result.panPercent = juce::jlimit (1, 100, (int) std::lround (result.panDiffDb / panFullScaleDb * 100.0));
    }

    return result;
}

} // namespace chanfold
