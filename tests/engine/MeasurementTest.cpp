// The accumulators against a plain per-frame loop over the documented formulas: the
// same sums in the same order, so the very same results, however the blocks are cut;
// and the one-pass driver against the wrappers.

#include "TestAudio.h"
#include "analysis/FileMeasurement.h"
#include "analysis/LevelChecks.h"
#include "audiofile/AudioReading.h"
#include "model/Levels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace chanfold;

using namespace testaudio;

namespace
{
    // Four chunks of 1000 frames: independent noise (with a sample that is not a
    // number), identical channels, silence, the right at half the left; then a short
    // last chunk.
    Channels fixture()
    {
        // The third noise is 1300 frames long because the last loop uses all of it. Altogether the
        // fixture has 4300 frames, which in chunks of 1000 makes four full chunks and one of 300.
        const auto a = noise (1000, 0.5, 1), b = noise (1000, 0.5, 2), c = noise (1300, 0.3, 3);
        Channels ch (2);

        for (int i = 0; i < 1000; ++i) { ch[0].push_back (a[(size_t) i]); ch[1].push_back (b[(size_t) i]); }
        for (int i = 0; i < 1000; ++i) { ch[0].push_back (c[(size_t) i]); ch[1].push_back (c[(size_t) i]); }
        for (int i = 0; i < 1000; ++i) { ch[0].push_back (0.0f); ch[1].push_back (0.0f); }
        for (int i = 0; i < 1300; ++i) { ch[0].push_back (c[(size_t) i]); ch[1].push_back (c[(size_t) i] * 0.5f); }

        // It falls in the first chunk and turns that chunk's right-hand sums into NaN, while its
        // peak stays a number.
        ch[1][123] = std::numeric_limits<float>::quiet_NaN();
        return ch;
    }

    // Takes the list by value, so sorting leaves the caller's order alone. An even count gives the
    // mean of the middle two: 1, 2, 3, 4 gives 2.5. An empty list gives 0.
    double median (std::vector<double> v)
    {
        if (v.empty())
            return 0.0;
        std::sort (v.begin(), v.end());
        return v.size() % 2 == 1 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) * 0.5;
    }

    // Works out each chunk's statistics in one direct loop, then takes medians over the chunks.
    // The sums must be added frame by frame in this order, because the results are compared
    // exactly and floating-point addition depends on its order.
    StereoFieldResult referenceField (const Channels& ch, int chunkFrames, const StereoFieldOptions& o)
    {
        using namespace StereoFieldConstants;
        std::vector<double> corr, ratio, diff;
        StereoFieldResult r;

        for (size_t start = 0; start < ch[0].size(); start += (size_t) chunkFrames)
        {
            const auto end = std::min (ch[0].size(), start + (size_t) chunkFrames);
            double peak = 0, sL = 0, sR = 0, sL2 = 0, sR2 = 0, sLR = 0, sM2 = 0, sS2 = 0;

            for (auto i = start; i < end; ++i)
            {
                const double l = ch[0][i], rr = ch[1][i];
                // The argument order matters for NaN: std::max returns its first argument when the
                // comparison is false, so a NaN on the right is passed over and the peak so far
                // survives.
                peak = std::max (peak, std::max (std::abs (l), std::abs (rr)));
                sL += l; sR += rr; sL2 += l * l; sR2 += rr * rr; sLR += l * rr;
                const auto m = (l + rr) * midSideScale, s = (l - rr) * midSideScale;
                sM2 += m * m; sS2 += s * s;
            }

            const auto n = (double) (end - start);
            const auto midRms = std::sqrt (sM2 / n);
            ++r.totalChunks;

            // Either level is enough to keep a chunk. The peak saves a chunk whose mid level is
            // NaN, and one whose channels cancel each other in the mid.
            if (! (midRms > silenceGate || peak > silenceGate))
            {
                ++r.silentChunks;
                continue;
            }

            const auto mL = sL / n, mR = sR / n, vL = sL2 / n - mL * mL, vR = sR2 / n - mR * mR;
            // A correlation is undefined for a channel without variance, so two flat channels
            // count as 1 and a single flat one as 0. Otherwise it is the covariance over the
            // product of the deviations, limited to -1 to 1 against rounding.
            const auto c = (vL < varianceFloor && vR < varianceFloor) ? 1.0
                         : (vL < varianceFloor || vR < varianceFloor) ? 0.0
                         : juce::jlimit (-1.0, 1.0, (sLR / n - mL * mR) / (std::sqrt (vR) * std::sqrt (vL) + correlationGuard));
            // The guard on both sides avoids a division by zero when the mid is silent, and keeps
            // the ratio above zero for identical channels, so its decibel value stays finite.
            const auto q = (std::sqrt (sS2 / n) + ratioGuard) / (midRms + ratioGuard);
            const auto d = 20.0 * std::log10 (std::sqrt (sL2 / n) + ratioGuard) - 20.0 * std::log10 (std::sqrt (sR2 / n) + ratioGuard);

            // Each list drops its own NaN values. The first chunk of the fixture therefore adds to
            // none of them.
            if (! std::isnan (c)) corr.push_back (c);
            if (! std::isnan (q)) ratio.push_back (std::isnan (q) ? q : Levels::gainToDb (q));
            if (! std::isnan (d)) diff.push_back (d);
        }

        // Counts the usable correlations, not the chunks above the gate. For the fixture that
        // gives 5 chunks in total, 1 silent and 3 active; the chunk with the NaN is in neither
        // group.
        r.activeChunks = (int) corr.size();
        r.medianCorrelation = median (corr);
        r.medianSideMidDb = median (ratio);
        const auto dm = median (diff);
        r.panDiffDb = std::abs (dm);
        // The sign is read from the median before its absolute value is used. The check for an
        // empty list is needed because its median of 0 would otherwise pass as left.
        r.panLeft = ! diff.empty() && dm >= 0.0;
        r.isDualMono = std::abs (r.medianCorrelation) >= o.corrThreshold && r.medianSideMidDb <= o.midSideTrigger;
        return r;
    }

    // Compares bit for bit. It leaves out isPannedMono and durationSeconds, which referenceField
    // does not fill in.
    void expectSame (const StereoFieldResult& a, const StereoFieldResult& b)
    {
        EXPECT_EQ (a.medianCorrelation, b.medianCorrelation);
        EXPECT_EQ (a.medianSideMidDb, b.medianSideMidDb);
        EXPECT_EQ (a.panDiffDb, b.panDiffDb);
        EXPECT_EQ (a.panLeft, b.panLeft);
        EXPECT_EQ (a.isDualMono, b.isDualMono);
        EXPECT_EQ (a.activeChunks, b.activeChunks);
        EXPECT_EQ (a.silentChunks, b.silentChunks);
        EXPECT_EQ (a.totalChunks, b.totalChunks);
    }
}

TEST (Measurement, AccumulatorsGiveThePlainLoopsResultsHoweverTheBlocksAreCut)
{
    const auto ch = fixture();
    const StereoFieldOptions options { 1.0, 0.9, -40.0, 0.0 };
    const auto expectedField = referenceField (ch, 1000, options);

    double pL = 0, pR = 0, sL = 0, sR = 0;
    for (size_t i = 0; i < ch[0].size(); ++i)
    {
        const double l = ch[0][i], r = ch[1][i];
        // The right sum becomes NaN at the bad sample and stays so, while the peak does not. The
        // check on the right RMS can therefore hold only because gainToDb turns NaN into a number,
        // as NaN does not equal itself.
        pL = std::max (pL, std::abs (l)); pR = std::max (pR, std::abs (r));
        sL += l * l; sR += r * r;
    }

    const auto frames = (double) ch[0].size();

    // Blocks of 1 and 7 split each chunk over many calls, 999 drifts across the chunk borders,
    // 1000 matches them, 4096 spans several chunks in one call, and 10000 takes all 4300 frames at
    // once.
    for (const int block : { 1, 7, 999, 1000, 4096, 10000 })
        for (const bool together : { false, true })
        {
            SCOPED_TRACE (juce::String (block) + (together ? " frames, both meters in one loop" : " frames"));
            StereoFieldMeter field (1000);
            SilentSideMeter side;

            for (size_t start = 0; start < ch[0].size(); start += (size_t) block)
            {
                const auto n = (int) std::min ((size_t) block, ch[0].size() - start);
                // When the side meter is handed over here, this call feeds it too. Adding the same
                // block to it again would count each frame twice, hence the condition below.
                field.add (ch[0].data() + start, ch[1].data() + start, n, together ? &side : nullptr);

                if (! together)
                    side.add (ch[0].data() + start, ch[1].data() + start, n);
            }

            expectSame (field.finish (options, false), expectedField);

            const auto s = side.result();
            EXPECT_EQ (s.leftPeakDb, Levels::gainToDb (pL));
            EXPECT_EQ (s.rightPeakDb, Levels::gainToDb (pR));
            EXPECT_EQ (s.leftRmsDb, Levels::gainToDb (std::sqrt (sL / frames)));
            EXPECT_EQ (s.rightRmsDb, Levels::gainToDb (std::sqrt (sR / frames)));
        }
}

TEST (Measurement, OnePassGivesWhatEachWrapperGives)
{
    TempFolder t;
    auto ch = fixture();
    ch[1][123] = 0.25f;   // a file of numbers
    // At 1000 Hz a chunk of one second is 1000 frames, the fixture's own chunk length. The samples
    // must come back from the file unchanged, since the average at the end is computed from memory
    // and compared exactly.
    const auto file = writeAudio (t.file ("st.wav"), ch, 1000.0, 32);

    auto reader = openAudioReader (formats(), file);
    ASSERT_NE (reader, nullptr);

    MeasurementRequest request;
    request.peaks = true;
    request.averagePeak = true;
    request.silentSide = true;
    request.stereoField = true;
    // These values have to stay the same as the arguments given to analyseStereoField below, or
    // the two results are not comparable.
    request.field = { 1.0, 0.9, -40.0, 12.0 };
    const auto m = measureFile (*reader, request);

    ASSERT_EQ (m.status, ReadStatus::complete);
    // Each wrapper call gets a reader of its own. The last argument is how many channels are
    // looked at: 2 matches the peak of the whole file, 1 that of the left channel.
    EXPECT_EQ (m.peak(), measurePeak (*openAudioReader (formats(), file), 2));
    EXPECT_EQ (m.channelPeaks[0], measurePeak (*openAudioReader (formats(), file), 1));

    const auto side = detectSilentSide (formats(), file, 1.0);
    EXPECT_EQ (m.silentSide.leftRmsDb, side.leftRmsDb);
    EXPECT_EQ (m.silentSide.rightPeakDb, side.rightPeakDb);

    const auto field = analyseStereoField (formats(), file, 1.0, 0.9, -40.0, 12.0, false);
    expectSame (m.stereoField, field);
    EXPECT_EQ (m.stereoField.isPannedMono, field.isPannedMono);
    EXPECT_EQ (m.stereoField.durationSeconds, field.durationSeconds);

    // Computed in float and widened only for the comparison. Doing the sum in double could differ
    // in the last bits and fail the exact check.
    float average = 0.0f;
    for (size_t i = 0; i < ch[0].size(); ++i)
        average = std::max (average, std::abs ((ch[0][i] + ch[1][i]) * 0.5f));
    EXPECT_EQ (m.averagePeak, (double) average);
}
