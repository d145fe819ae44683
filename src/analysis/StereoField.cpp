/*
 * Sums two channels frame by frame, closes the sums into a correlation, side/mid ratio and level
 * difference per chunk, and judges the medians for dual and panned mono. Both meters' add methods
 * go through stereoFrames; a StereoFieldMeter handed a SilentSideMeter feeds both in one loop.
 * Chunks are cut by frame count, so one can span several calls of add. finish closes the last
 * partial chunk and uses up the lists, so it is called once, after the last block. The functions
 * at the end open a file and run measureFile for one kind of result.
 */
#include "analysis/StereoField.h"

#include "analysis/FileMeasurement.h"
#include "audiofile/AudioReading.h"
#include "model/Levels.h"

#include <algorithm>
#include <cmath>

#if defined (__SSE2__) || defined (_M_X64)
 #include <emmintrin.h>
 #define CHANFOLD_SSE2 1
#else
 #define CHANFOLD_SSE2 0
#endif

namespace chanfold
{

using namespace StereoFieldConstants;

// A chunk with signal adds one value to each list, unless that value is NaN, so the lists can
// differ in length.
struct StereoFieldMeter::Lists
{
    std::vector<double> correlations, sideMidRatios, levelDifferences;
    int silentChunks = 0;
    int totalChunks = 0;

    void close (const Sums& c)
    {
        const auto n = (double) std::max<juce::int64> (c.frames, 1);
        const auto midRms = std::sqrt (c.sumMid2 / n);

        // The peak is tested as well because opposite channels cancel in the mid: l = 0.5 and r =
        // -0.5 give a mid of 0 but a peak of 0.5.
        if (midRms > silenceGate || c.peak > silenceGate)
        {
            const auto meanL = c.sumL / n;
            const auto meanR = c.sumR / n;
            const auto varL = c.sumL2 / n - meanL * meanL;
            const auto varR = c.sumR2 / n - meanR * meanR;

            double correlation;

            // A nearly constant channel has no usable correlation: two of them count as alike (1),
            // one beside a varying channel as unrelated (0). Otherwise it is covariance over the
            // product of the deviations, clamped because rounding can step past 1.
            if (varL < varianceFloor && varR < varianceFloor)
                correlation = 1.0;
            else if (varL < varianceFloor || varR < varianceFloor)
                correlation = 0.0;
            else
                correlation = juce::jlimit (-1.0, 1.0, (c.sumLR / n - meanL * meanR)
                                                         / (std::sqrt (varR) * std::sqrt (varL) + correlationGuard));

            const auto sideRms = std::sqrt (c.sumSide2 / n);
            // With the guard added to both terms, equal side and mid still give a ratio of 1.
            const auto ratio = (sideRms + ratioGuard) / (midRms + ratioGuard);

            // gainToDb maps anything not above zero to -999, a NaN included; a
            // ratio that is not a number has to stay one so it is left out below.
            const auto sideMidDb = std::isnan (ratio) ? ratio : Levels::gainToDb (ratio);
            // Positive when the left is louder: an RMS of 0.5 against 0.25 gives about +6 dB.
            const auto differenceDb = 20.0 * std::log10 (std::sqrt (c.sumL2 / n) + ratioGuard)
                                    - 20.0 * std::log10 (std::sqrt (c.sumR2 / n) + ratioGuard);

            // A NaN would break the ordering that the sort in median relies on, so each value is
            // checked on its own.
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

// Takes the list by value because it sorts it; callers finished with theirs move it in. An even
// count averages the two middle values: 1, 2, 4, 10 gives 3.
double median (std::vector<double> values)
{
    if (values.empty())
        return 0.0;

    std::sort (values.begin(), values.end());
    const auto mid = values.size() / 2;

    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) * 0.5;
}

//==============================================================================
namespace
{
    // Both meters' per-frame work, in one loop. Every sum is the one a plain loop
    // over the frames makes, in the same order: the vector path only packs
    // independent sums side by side (left and right, mid and side), and each lane
    // does exactly the scalar operations. Maxima follow std::max, so a sample that
    // is not a number is passed over the same way.
    template <bool field, bool side>
    void stereoFrames (const float* left, const float* right, int n, StereoFieldMeter::Sums* c,
                       double* sidePeaks, double* sideSums)
    {
       #if CHANFOLD_SSE2
        // The paired registers hold left or mid in the low lane and right or side in the high one;
        // sumCross and peak use only the low lane.
        auto sumLR = _mm_setzero_pd(), sumSq = sumLR, sumMS = sumLR, sidePeak = sumLR, sideSq = sumLR;
        auto sumCross = _mm_setzero_pd(), peak = sumCross;

        // Starting from the stored totals, not from zero, keeps the order of additions the same
        // however the frames are cut into blocks.
        if constexpr (field)
        {
            sumLR = _mm_set_pd (c->sumR, c->sumL);
            sumSq = _mm_set_pd (c->sumR2, c->sumL2);
            sumMS = _mm_set_pd (c->sumSide2, c->sumMid2);
            sumCross = _mm_set_sd (c->sumLR);
            peak = _mm_set_sd (c->peak);
        }

        if constexpr (side)
        {
            sidePeak = _mm_set_pd (sidePeaks[1], sidePeaks[0]);
            sideSq = _mm_set_pd (sideSums[1], sideSums[0]);
        }

        // Clearing the sign bit gives |x|; flipping it, as negateHigh does for the high lane
        // alone, gives -x.
        const auto absMask = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffLL));
        const auto negateHigh = _mm_set_pd (-0.0, 0.0);
        const auto scale = _mm_set1_pd (StereoFieldConstants::midSideScale);

        for (int i = 0; i < n; ++i)
        {
            const auto v = _mm_set_pd ((double) right[i], (double) left[i]);   // (l, r)
            const auto sq = _mm_mul_pd (v, v);
            const auto a = _mm_and_pd (v, absMask);

            if constexpr (side)
            {
                // The operand order matters: this instruction returns its second operand when
                // either is NaN, so a NaN sample leaves the peak as it was.
                sidePeak = _mm_max_pd (a, sidePeak);     // std::max (peak, |x|) per side
                sideSq = _mm_add_pd (sideSq, sq);
            }

            if constexpr (field)
            {
                const auto m = _mm_max_sd (_mm_unpackhi_pd (a, a), a);   // std::max (|l|, |r|)
                peak = _mm_max_sd (m, peak);                              // std::max (peak, m)
                sumLR = _mm_add_pd (sumLR, v);
                sumSq = _mm_add_pd (sumSq, sq);
                sumCross = _mm_add_sd (sumCross, _mm_mul_sd (v, _mm_unpackhi_pd (v, v)));

                // (l + r, l - r) x scale; l + (-r) is exactly l - r.
                const auto t = _mm_add_pd (_mm_unpacklo_pd (v, v), _mm_xor_pd (_mm_unpackhi_pd (v, v), negateHigh));
                const auto ms = _mm_mul_pd (t, scale);
                sumMS = _mm_add_pd (sumMS, _mm_mul_pd (ms, ms));
            }
        }

        if constexpr (field)
        {
            _mm_storel_pd (&c->sumL, sumLR);
            _mm_storeh_pd (&c->sumR, sumLR);
            _mm_storel_pd (&c->sumL2, sumSq);
            _mm_storeh_pd (&c->sumR2, sumSq);
            _mm_storel_pd (&c->sumMid2, sumMS);
            _mm_storeh_pd (&c->sumSide2, sumMS);
            _mm_storel_pd (&c->sumLR, sumCross);
            _mm_storel_pd (&c->peak, peak);
        }

        if constexpr (side)
        {
            _mm_storel_pd (&sidePeaks[0], sidePeak);
            _mm_storeh_pd (&sidePeaks[1], sidePeak);
            _mm_storel_pd (&sideSums[0], sideSq);
            _mm_storeh_pd (&sideSums[1], sideSq);
        }
       #else
        // Samples are widened to double before they are multiplied, as in the vector path, so both
        // add up the same values.
        for (int i = 0; i < n; ++i)
        {
            const double l = left[i], r = right[i];

            if constexpr (side)
            {
                sidePeaks[0] = std::max (sidePeaks[0], std::abs (l));
                sidePeaks[1] = std::max (sidePeaks[1], std::abs (r));
                sideSums[0] += l * l;
                sideSums[1] += r * r;
            }

            if constexpr (field)
            {
                c->peak = std::max (c->peak, std::max (std::abs (l), std::abs (r)));
                c->sumL += l;
                c->sumR += r;
                c->sumL2 += l * l;
                c->sumR2 += r * r;
                c->sumLR += l * r;
                const auto mid = (l + r) * StereoFieldConstants::midSideScale;
                const auto sideValue = (l - r) * StereoFieldConstants::midSideScale;
                c->sumMid2 += mid * mid;
                c->sumSide2 += sideValue * sideValue;
            }
        }
       #endif
    }
}

void SilentSideMeter::add (const float* left, const float* right, int numFrames) noexcept
{
    if (numFrames <= 0)
        return;

    // stereoFrames wants left and right side by side, so the separate members are packed into
    // arrays and copied back afterwards.
    double peaks[] = { peakL, peakR }, sums[] = { sumL2, sumR2 };
    stereoFrames<false, true> (left, right, numFrames, nullptr, peaks, sums);
    peakL = peaks[0];
    peakR = peaks[1];
    sumL2 = sums[0];
    sumR2 = sums[1];
    frames += numFrames;
}

SilentSideResult SilentSideMeter::result() const
{
    SilentSideResult result;
    const auto divisor = (double) std::max<juce::int64> (1, frames);
    result.leftPeakDb = Levels::gainToDb (peakL);
    result.rightPeakDb = Levels::gainToDb (peakR);
    result.leftRmsDb = Levels::gainToDb (std::sqrt (sumL2 / divisor));
    result.rightRmsDb = Levels::gainToDb (std::sqrt (sumR2 / divisor));

    // Peak and RMS must both agree. A click that lifts a quiet side's peak above silentSideDb
    // keeps it from counting as silent, and a side between the two thresholds is neither silent
    // nor active.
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
      chunk (std::make_unique<Sums>()),
      lists (std::make_unique<Lists>())
{
}

// Defined here, where Lists is a complete type, as deleting it through its smart pointer requires.
StereoFieldMeter::~StereoFieldMeter() = default;

void StereoFieldMeter::add (const float* left, const float* right, int numFrames, SilentSideMeter* alsoSide)
{
    // The side totals run on across chunk ends, because the silent-side result covers all frames
    // fed and not one chunk.
    double sidePeaks[2] {}, sideSums[2] {};

    if (alsoSide != nullptr)
    {
        sidePeaks[0] = alsoSide->peakL;
        sidePeaks[1] = alsoSide->peakR;
        sideSums[0] = alsoSide->sumL2;
        sideSums[1] = alsoSide->sumR2;
    }

    // With chunks of 10 frames, 7 already in the open one and a block of 8, the first turn takes 3
    // and closes the chunk; the second puts 5 in a new one.
    for (int i = 0; i < numFrames;)
    {
        // The frames of this block that belong to the open chunk.
        const auto n = (int) juce::jmin ((juce::int64) (numFrames - i), chunkFrames - chunk->frames);

        if (alsoSide != nullptr)
            stereoFrames<true, true> (left + i, right + i, n, chunk.get(), sidePeaks, sideSums);
        else
            stereoFrames<true, false> (left + i, right + i, n, chunk.get(), nullptr, nullptr);

        chunk->frames += n;
        i += n;

        // A full chunk is emptied at once, so the open one has room on the next turn and the loop
        // moves forward.
        if (chunk->frames == chunkFrames)
        {
            lists->close (*chunk);
            *chunk = {};
        }
    }

    if (alsoSide != nullptr && numFrames > 0)
    {
        alsoSide->peakL = sidePeaks[0];
        alsoSide->peakR = sidePeaks[1];
        alsoSide->sumL2 = sideSums[0];
        alsoSide->sumR2 = sideSums[1];
        alsoSide->frames += numFrames;
    }
}

StereoFieldResult StereoFieldMeter::finish (const StereoFieldOptions& options, bool silentSideFound)
{
    // The last chunk may be short; it is divided by its own frame count and weighs as much in the
    // medians as a full one.
    if (chunk->frames > 0)
    {
        lists->close (*chunk);
        *chunk = {};
    }

    StereoFieldResult result;
    // Set before the early return, so a file with only silent chunks still reports its counts.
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
        // The sign becomes the side and the magnitude the amount: -3 dB gives 3 with panLeft
        // false.
        result.panDiffDb = std::abs (d);
        result.panLeft = d >= 0.0;
    }

    judgeStereoField (result, options, silentSideFound);
    return result;
}

// Works only from numbers already in the result and clears old verdicts first, so stored numbers
// can be judged again with other thresholds.
void judgeStereoField (StereoFieldResult& result, const StereoFieldOptions& options, bool silentSideFound)
{
    result.isDualMono = false;
    result.isPannedMono = false;
    result.panPercent = 0;

    if (result.activeChunks == 0)
        return;

    // The absolute value lets an inverted copy, with a correlation near -1, pass the first test;
    // the side/mid test then sees a large side and almost no mid.
    result.isDualMono = std::abs (result.medianCorrelation) >= options.corrThreshold
                     && result.medianSideMidDb <= options.midSideTrigger;

    // The correlation keeps its sign here, so an inverted copy does not qualify. A limit of 0 or
    // less turns the check off. isDualMono is not consulted, so both verdicts can hold.
    if (options.pannedMonoMaxDiffDb > 0.0 && ! silentSideFound
        && result.medianCorrelation >= options.corrThreshold
        && result.panDiffDb >= minimumPanDb && result.panDiffDb <= options.pannedMonoMaxDiffDb)
    {
        result.isPannedMono = true;
        // A difference of half panFullScaleDb gives 50. The lower limit of 1 keeps a found pan
        // from rounding to 0.
        result.panPercent = juce::jlimit (1, 100, (int) std::lround (result.panDiffDb / panFullScaleDb * 100.0));
    }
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
    // An incomplete pass saw only part of the file, so its levels are dropped for a default
    // result.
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

    // The duration is kept even when the pass did not complete; the other values stay at their
    // defaults.
    StereoFieldResult abandoned;
    abandoned.durationSeconds = measured.stereoField.durationSeconds;
    return abandoned;
}

} // namespace chanfold
