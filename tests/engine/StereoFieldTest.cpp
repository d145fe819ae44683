/*
 * Holds analyseStereoField, detectSilentSide and median to answers worked out beforehand. The file
 * tests build channels whose correlation, side/mid ratio and level difference follow from simple
 * arithmetic, write them into a temporary folder and compare the fields of the result. Figures are
 * measured per chunk and reduced to medians over the active chunks, so the tests choose sample
 * rate, length and chunk seconds to fix the number of chunks. The verdicts of dual mono and panned
 * mono then rest on those medians and on the thresholds passed in.
 */
#include "TestAudio.h"

#include "analysis/StereoField.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace chanfold;

using namespace testaudio;

namespace
{
    // Analysis settings as the controls start, with the pan bias given.
    StereoFieldResult analyse (const juce::File& file, double pannedMax = 0.0, bool silentSide = false,
                               double chunkSeconds = 3.0, double corr = 0.99, double trigger = -50.0)
    {
        // The wrapper's parameters stand in a different order from the call's: pan bias and silent
        // side come first because the tests vary them most, so positional arguments must follow
        // the wrapper's order.
        return analyseStereoField (formats(), file, chunkSeconds, corr, trigger, pannedMax, silentSide);
    }

    std::vector<float> constant (int n, float v) { return std::vector<float> ((size_t) n, v); }

    // Multiplying by -1 changes only the sign bit, so the two channels cancel exactly when summed.
    std::vector<float> negated (std::vector<float> s) { return scaled (std::move (s), -1.0f); }

    const double halfAmplitudeDb = 20.0 * std::log10 (2.0);   // 6.0206 dB
}

TEST (StereoField, IdenticalChannelsAreDualMonoAtEverySetting)
{
    TempFolder t;
    const auto s = noise (44100, 0.3, 7);
    const auto file = writeAudio (t.file ("dual.wav"), { s, s }, 44100.0, 32);

    for (double corr : { 0.5, 0.9, 0.99 })
        for (double trigger : { -90.0, -50.0, -1.0 })
        {
            // A chunk of 0.25 s at 44100 Hz is 11025 frames, so the 44100 frames make exactly four
            // chunks.
            const auto r = analyse (file, 0.0, false, 0.25, corr, trigger);
            EXPECT_TRUE (r.isDualMono) << corr << " " << trigger;
            EXPECT_NEAR (r.medianCorrelation, 1.0, 1e-9);
            // The side signal is exactly zero, which puts the ratio far below even the lowest
            // trigger of -90 dB.
            EXPECT_LT (r.medianSideMidDb, -300.0);
            EXPECT_EQ (r.activeChunks, 4);
            EXPECT_EQ (r.totalChunks, 4);
            EXPECT_FALSE (r.isPannedMono);   // pan bias off
        }
}

TEST (StereoField, PolarityInvertedChannelsAreNotDualMono)
{
    TempFolder t;
    const auto s = noise (44100, 0.3, 8);
    // The pan bias is switched on here, so the panned mono check below is not met merely because
    // detection is off.
    const auto r = analyse (writeAudio (t.file ("inverted.wav"), { s, negated (s) }, 44100.0, 32), 24.0);

    EXPECT_FALSE (r.isDualMono);
    EXPECT_FALSE (r.isPannedMono);
    EXPECT_NEAR (r.medianCorrelation, -1.0, 1e-9);
    // Here it is the mid signal that vanishes, so the ratio goes to the opposite extreme.
    EXPECT_GT (r.medianSideMidDb, 300.0);

    // Inverted at half level: |correlation| passes the threshold, but panned mono needs
    // the signed correlation, and the side/mid ratio rules out dual mono.
    const auto half = analyse (writeAudio (t.file ("inverted half.wav"), { s, negated (scaled (s, 0.5f)) }, 44100.0, 32), 24.0);
    EXPECT_NEAR (half.medianCorrelation, -1.0, 1e-9);
    EXPECT_NEAR (half.panDiffDb, halfAmplitudeDb, 1e-6);
    EXPECT_FALSE (half.isPannedMono);
    EXPECT_FALSE (half.isDualMono);
}

TEST (StereoField, DigitalSilenceHasNoActiveChunk)
{
    TempFolder t;
    const auto z = constant (10000, 0.0f);
    // Chunks of 0.1 s at 10000 Hz are 1000 frames each, giving ten chunks, all of them silent.
    const auto r = analyse (writeAudio (t.file ("silence.wav"), { z, z }, 10000.0, 16), 24.0, false, 0.1);

    EXPECT_FALSE (r.isDualMono);
    EXPECT_FALSE (r.isPannedMono);
    EXPECT_EQ (r.activeChunks, 0);
    EXPECT_EQ (r.silentChunks, 10);
    EXPECT_EQ (r.totalChunks, 10);
    // With no active chunk there is nothing to take a median of, and the figures are exactly 0
    // rather than not-a-number, as for median of an empty list.
    EXPECT_EQ (r.medianCorrelation, 0.0);
    EXPECT_EQ (r.medianSideMidDb, 0.0);
    EXPECT_EQ (r.panDiffDb, 0.0);
    EXPECT_EQ (r.panPercent, 0);
    EXPECT_DOUBLE_EQ (r.durationSeconds, 1.0);
}

TEST (StereoField, ConstantSideGivesCorrelationZero)
{
    TempFolder t;
    // A constant side has no variance, so the usual correlation formula would divide by zero; the
    // result must be exactly 0 in all ten 441-frame chunks.
    const auto r = analyse (writeAudio (t.file ("dc.wav"), { constant (4410, 0.5f), noise (4410, 0.3, 9) }, 44100.0, 32),
                            0.0, false, 0.01);

    EXPECT_EQ (r.activeChunks, 10);
    EXPECT_EQ (r.medianCorrelation, 0.0);
    EXPECT_FALSE (r.isDualMono);

    // Both sides constant counts as fully correlated.
    const auto both = analyse (writeAudio (t.file ("dc2.wav"), { constant (4410, 0.5f), constant (4410, 0.25f) }, 44100.0, 32));
    EXPECT_EQ (both.medianCorrelation, 1.0);
}

TEST (StereoField, ChunkLengthFollowsRateAndChunkSeconds)
{
    TempFolder t;
    // The chunk length is rate times seconds, rounded to the nearest frame and raised to at least
    // 1, and a partial last chunk counts. So 4411 frames in chunks of 441 give 11. With 0.00001 s
    // at 8000 Hz the product is 0.08, which becomes 1 frame. In the last row, cutting down to 499
    // instead of rounding to 500 would leave 3 of the 1500 frames over and give a fourth chunk.
    const struct { double rate; double seconds; int frames; int chunks; } cases[] = {
        { 44100, 0.01, 4410, 10 },     // 441-frame chunks
        { 44100, 0.01, 4411, 11 },
        { 44100, 0.01, 4409, 10 },
        { 8000, 0.01, 800, 10 },       // 80-frame chunks
        { 8000, 0.01, 801, 11 },
        { 44100, 3.0, 1000, 1 },       // shorter than one chunk: one chunk of its own length
        { 44100, 3.0, 132300, 1 },
        { 44100, 3.0, 132301, 2 },
        { 8000, 0.00001, 5, 5 },       // a chunk is at least one frame
        { 44100, 0.0113378, 1500, 3 }, // 499.99 frames round to 500
    };

    for (const auto& c : cases)
    {
        const auto s = noise (c.frames, 0.5, 11);
        // The cases share one file name, so each file has to be analysed before the next case is
        // written.
        const auto file = writeAudio (t.file ("chunks.wav"), { s, scaled (s, 0.9f) }, c.rate, 16);
        const auto r = analyse (file, 0.0, false, c.seconds);

        EXPECT_EQ (r.totalChunks, c.chunks) << c.rate << " Hz, " << c.seconds << " s, " << c.frames << " frames";
        EXPECT_EQ (r.activeChunks + r.silentChunks, r.totalChunks);
        EXPECT_DOUBLE_EQ (r.durationSeconds, c.frames / c.rate);
    }
}

TEST (StereoField, SilentChunksAreLeftOutOfTheMedians)
{
    // The first 441-frame chunk is silent, the rest inverted noise: only the nine
    // active chunks count, so the median correlation is -1, not pulled toward 1.
    TempFolder t;
    auto l = noise (4410, 0.4, 12);
    // The 441 zeros fill exactly the first 0.01 s chunk; one frame fewer would leave noise in it
    // and could make it active.
    std::fill (l.begin(), l.begin() + 441, 0.0f);
    const auto r = analyse (writeAudio (t.file ("gap.wav"), { l, negated (l) }, 44100.0, 32), 0.0, false, 0.01);

    EXPECT_EQ (r.totalChunks, 10);
    EXPECT_EQ (r.silentChunks, 1);
    EXPECT_EQ (r.activeChunks, 9);
    EXPECT_NEAR (r.medianCorrelation, -1.0, 1e-9);
}

TEST (StereoField, HalfAmplitudeRightIsPannedLeftWithinThePanBias)
{
    TempFolder t;
    const auto s = noise (44100, 0.5, 13);
    const auto file = writeAudio (t.file ("pan.wav"), { s, scaled (s, 0.5f) }, 44100.0, 32);

    // The pan bias is the largest level difference still accepted as panned mono, and 0 turns the
    // detection off. The difference here is 6.0206 dB, so 6.0 refuses it and 7.0 accepts it.
    const struct { double pannedMax; bool silentSide; bool panned; } cases[] = {
        { 0.0, false, false },    // detection off
        { 6.0, false, false },    // 6.02 dB is above 6
        { 7.0, false, true },
        { 24.0, false, true },
        { 7.0, true, false },     // a one-sided file is never panned mono
    };

    for (const auto& c : cases)
    {
        const auto r = analyse (file, c.pannedMax, c.silentSide);
        EXPECT_EQ (r.isPannedMono, c.panned) << "pan bias " << c.pannedMax << " silent side " << c.silentSide;
        EXPECT_NEAR (r.medianCorrelation, 1.0, 1e-9);
        // The level difference and the louder side are reported whether or not the file is judged
        // panned; only the percentage drops to 0.
        EXPECT_NEAR (r.panDiffDb, halfAmplitudeDb, 1e-6);
        EXPECT_TRUE (r.panLeft);
        // The percentage is taken against 24 dB, not against the pan bias in use: 6.02 / 24 is 25
        // %, and it stays 25 with a bias of 7.
        EXPECT_EQ (r.panPercent, c.panned ? 25 : 0);
        // With left 1 and right 0.5 the mid is 0.75 and the side 0.25, so the ratio of 1/3 lies
        // well above the -50 dB trigger.
        EXPECT_FALSE (r.isDualMono);   // the side/mid ratio is -9.5 dB
    }

    // Mirrored: the right side is louder.
    const auto mirrored = analyse (writeAudio (t.file ("panR.wav"), { scaled (s, 0.5f), s }, 44100.0, 32), 7.0);
    EXPECT_TRUE (mirrored.isPannedMono);
    EXPECT_FALSE (mirrored.panLeft);
    // The difference has no sign, so panLeft alone tells the direction.
    EXPECT_NEAR (mirrored.panDiffDb, halfAmplitudeDb, 1e-6);
    EXPECT_EQ (mirrored.panPercent, 25);
}

TEST (StereoField, PanDifferenceBoundsAndPercentages)
{
    TempFolder t;
    const auto s = noise (8000, 0.5, 14);

    // A difference must reach 1 dB before it counts as panning, however wide the bias. The
    // percentage is the difference over 24 dB, rounded to nearest: 1.2 gives 5, 18 gives 75, and
    // 23.5 gives 97.9, hence 98.
    const struct { double diffDb; double pannedMax; bool panned; int percent; } cases[] = {
        { 0.5, 24.0, false, 0 },     // below the 1 dB minimum
        { 0.9, 24.0, false, 0 },
        { 1.2, 24.0, true, 5 },
        { 18.0, 24.0, true, 75 },
        { 23.5, 24.0, true, 98 },
    };

    for (const auto& c : cases)
    {
        // The right side is turned down by the wanted difference, for example 18 dB is a gain of
        // about 0.126. The gain is rounded to float, so the measured difference is compared with a
        // tolerance.
        const auto gain = (float) std::pow (10.0, -c.diffDb / 20.0);
        const auto r = analyse (writeAudio (t.file ("diff.wav"), { s, scaled (s, gain) }, 8000.0, 32), c.pannedMax);

        EXPECT_NEAR (r.panDiffDb, c.diffDb, 1e-4) << c.diffDb;
        EXPECT_EQ (r.isPannedMono, c.panned) << c.diffDb << " dB";
        EXPECT_EQ (r.panPercent, c.percent) << c.diffDb << " dB";
    }
}

TEST (StereoField, NotAStereoFileIsNotMeasured)
{
    TempFolder t;
    const auto s = noise (4000, 0.5, 15);
    writeAudio (t.file ("mono.wav"), { s }, 8000.0, 16);
    writeAudio (t.file ("three.wav"), { s, s, s }, 8000.0, 16);
    // This one does have two channels, but no frames, so it must be refused for its length and not
    // its channel count.
    writeAudio (t.file ("empty.wav"), { {}, {} }, 8000.0, 16);

    // Nothing writes absent.wav, so it stands for a file that cannot be opened.
    for (auto* name : { "mono.wav", "three.wav", "empty.wav", "absent.wav" })
    {
        const auto r = analyse (t.file (name), 24.0);
        EXPECT_FALSE (r.isDualMono) << name;
        EXPECT_FALSE (r.isPannedMono) << name;
        EXPECT_EQ (r.totalChunks, 0) << name;
        EXPECT_EQ (r.activeChunks, 0) << name;

        const auto side = detectSilentSide (formats(), t.file (name), 3.0);
        EXPECT_FALSE (side.silentSideFound) << name;
        // A kept side of -1 means no decision, and -999 is the level reported when nothing was
        // measured.
        EXPECT_EQ (side.keptSide, -1) << name;
        EXPECT_EQ (side.leftPeakDb, -999.0) << name;
        EXPECT_EQ (side.rightRmsDb, -999.0) << name;
    }

    // The duration is still filled in whenever a reader exists.
    EXPECT_DOUBLE_EQ (analyse (t.file ("mono.wav")).durationSeconds, 0.5);
    EXPECT_DOUBLE_EQ (analyse (t.file ("three.wav")).durationSeconds, 0.5);
    EXPECT_EQ (analyse (t.file ("absent.wav")).durationSeconds, 0.0);
}

TEST (StereoField, SilentSideNeedsOneSideSilentAndTheOtherActive)
{
    TempFolder t;
    // The level given is the sine's peak, so -20 dB is an amplitude of 0.1; its RMS lies 3.01 dB
    // lower.
    const auto atDb = [] (double db) { return sine (48000, 1000.0, std::pow (10.0, db / 20.0), 48000.0); };
    const auto z = constant (48000, 0.0f);

    // The kept side is 0 for left, 1 for right and -1 for none. Being not silent is not enough for
    // the kept side, it must also be active: the -79 dB sine has an RMS of -82.01 dB and fails,
    // while -76 dB gives -79.01 dB and passes.
    const struct { const char* name; std::vector<float> left, right; bool found; int kept; } cases[] = {
        { "quiet right", atDb (-20), atDb (-85), false, -1 },   // -85 dB is neither silent nor active
        { "silent right", atDb (-20), atDb (-95), true, 0 },
        { "zero right", atDb (-20), z, true, 0 },
        { "silent left", atDb (-95), atDb (-20), true, 1 },
        { "zero left", z, atDb (-6), true, 1 },
        { "both silent", z, atDb (-95), false, -1 },
        { "both active", atDb (-20), atDb (-30), false, -1 },
        { "weak left", atDb (-79), z, false, -1 },              // the RMS of a -79 dB sine is below -80
        { "enough left", atDb (-76), z, true, 0 },
    };

    for (const auto& c : cases)
    {
        const auto file = writeAudio (t.file ("side.wav"), { c.left, c.right }, 48000.0, 32);
        const auto r = detectSilentSide (formats(), file, 0.5);
        EXPECT_EQ (r.silentSideFound, c.found) << c.name;
        EXPECT_EQ (r.keptSide, c.kept) << c.name;
    }

    // Whole-file levels in dB: a sine's peak and its RMS 3 dB below it; zero is -999.
    const auto file = writeAudio (t.file ("levels.wav"), { atDb (-20), z }, 48000.0, 32);
    const auto r = detectSilentSide (formats(), file, 3.0);
    EXPECT_NEAR (r.leftPeakDb, -20.0, 0.01);
    EXPECT_NEAR (r.leftRmsDb, -20.0 - 10.0 * std::log10 (2.0), 0.01);
    EXPECT_EQ (r.rightPeakDb, -999.0);
    EXPECT_EQ (r.rightRmsDb, -999.0);
}

TEST (StereoField, NonNumbersStayOutOfTheMedians)
{
    // A float file of polarity-inverted noise in three 100-frame chunks; the last two
    // each hold one infinite sample on both sides. Their correlation, side/mid ratio
    // and level difference are not numbers and must be left out, so the verdict rests
    // on the first chunk alone: correlation -1 and a very high side/mid ratio, not
    // dual mono.
    TempFolder t;
    const auto l = noise (300, 0.4, 16);
    testbytes::Bytes samples;

    for (int i = 0; i < 300; ++i)
    {
        // Frame 150 lies in the second chunk (100 to 199) and frame 250 in the third (200 to 299).
        const bool infinite = i == 150 || i == 250;
        // Both sides get the same positive infinity, so their difference is infinity minus
        // infinity, which is not a number.
        const float frame[2] = { infinite ? std::numeric_limits<float>::infinity() : l[(size_t) i],
                                 infinite ? std::numeric_limits<float>::infinity() : -l[(size_t) i] };
        for (auto v : frame)
        {
            juce::uint32 bits;
            // Copying the bytes keeps the exact bit pattern of the float, infinities included,
            // where a numeric conversion to an integer would not.
            std::memcpy (&bits, &v, sizeof (bits));
            samples.le32 (bits);
        }
    }

    using namespace testbytes;
    // Format tag 3 in the WAV header marks IEEE float samples, here in two channels at 10000 Hz
    // and 32 bits.
    const auto file = writeBytes (t.file ("inf.wav"),
                                  riffWave ({ riffChunk ("fmt ", wavFmtBody (3, 2, 10000, 32)), riffChunk ("data", samples) }).block());
    const auto r = analyse (file, 24.0, false, 0.01);

    EXPECT_EQ (r.totalChunks, 3);
    // Chunks holding an infinity do not count as active either, though they stay in the total.
    EXPECT_EQ (r.activeChunks, 1);
    EXPECT_NEAR (r.medianCorrelation, -1.0, 1e-9);
    EXPECT_GT (r.medianSideMidDb, 300.0);
    EXPECT_FALSE (r.isDualMono);
    EXPECT_FALSE (r.isPannedMono);
}

TEST (StereoField, Median)
{
    // The input need not be sorted. An even count averages the two middle values, so 4, 1, 3, 2
    // gives (2 + 3) / 2 = 2.5; duplicates count separately, and an empty list gives 0.
    const struct { std::vector<double> values; double expected; } cases[] = {
        { {}, 0.0 },
        { { 3.0 }, 3.0 },
        { { 1.0, 3.0 }, 2.0 },
        { { 3.0, 1.0, 2.0 }, 2.0 },
        { { 4.0, 1.0, 3.0, 2.0 }, 2.5 },
        { { -1.0, 1.0 }, 0.0 },
        { { 5.0, 5.0, 1.0 }, 5.0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (median (c.values), c.expected);
}
