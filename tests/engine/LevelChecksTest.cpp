/*
 * Checks the levels at which a file counts as empty or clipped, and the peak measurement those
 * verdicts rest on. The two gains are first pinned as numbers, then the verdicts are tried exactly
 * at them and one step beyond. The other tests write small audio files and measure them through
 * peakOf, so reading, bit depth and the choice of channels are exercised together.
 */
#include "TestAudio.h"

#include "analysis/LevelChecks.h"
#include "preflight/FolderDiscovery.h"
#include "audiofile/AudioReading.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace chanfold;

using namespace testaudio;

namespace
{
    // A file that does not open gives -1.0, which no real peak can equal, so the comparison fails
    // as well.
    double peakOf (const juce::File& file, int channelsToUse)
    {
        auto reader = openAudioReader (formats(), file);
        EXPECT_NE (reader, nullptr) << file.getFileName();
        return reader != nullptr ? measurePeak (*reader, channelsToUse) : -1.0;
    }

    // With zeros everywhere else, the peak is the size of this one sample. The position must lie
    // below frames.
    std::vector<float> withSampleAt (int frames, int position, float value)
    {
        std::vector<float> s ((size_t) frames, 0.0f);
        s[(size_t) position] = value;
        return s;
    }
}

TEST (LevelChecks, ThresholdGains)
{
    // These are -90 dB and -0.1 dB as gains: 10^(-90/20) and 10^(-0.1/20).
    EXPECT_DOUBLE_EQ (emptyLevelGain(), 3.1622776601683795e-5);
    EXPECT_DOUBLE_EQ (clipLevelGain(), 0.9885530946569389);
}

TEST (LevelChecks, EmptyAndClippedExactlyAtTheThresholds)
{
    const auto empty = emptyLevelGain(), clip = clipLevelGain();
    const auto inf = std::numeric_limits<double>::infinity();

    EXPECT_TRUE (isEmptyPeak (0.0));
    EXPECT_TRUE (isEmptyPeak (empty));
    // The next double above the level is no longer empty, so that level is inclusive; the clip
    // level is exclusive.
    EXPECT_FALSE (isEmptyPeak (std::nextafter (empty, inf)));
    EXPECT_FALSE (isEmptyPeak (0.5));

    EXPECT_FALSE (isClippedPeak (clip));
    EXPECT_TRUE (isClippedPeak (std::nextafter (clip, inf)));
    EXPECT_FALSE (isClippedPeak (0.0));
    EXPECT_TRUE (isClippedPeak (1.0));
    EXPECT_TRUE (isClippedPeak (1.5));    // over-range float data
}

TEST (LevelChecks, PeakOverOneOrTwoChannels)
{
    TempFolder t;
    const int frames = 100000;   // longer than any single read, so later blocks count

    const struct
    {
        const char* name;
        std::vector<std::vector<float>> channels;
        int bits;
        double peakOver1, peakOver2;
    } cases[] = {
        { "right only.wav", { std::vector<float> (frames, 0.0f), withSampleAt (frames, 77777, 1.0f) }, 32, 0.0, 1.0 },
        { "left late.wav", { withSampleAt (frames, frames - 1, 0.75f), std::vector<float> (frames, 0.0f) }, 32, 0.75, 0.75 },
        { "negative.wav", { withSampleAt (frames, 50000, -0.5f), withSampleAt (frames, 3, -0.25f) }, 32, 0.5, 0.5 },
        { "over range.wav", { withSampleAt (frames, 40000, 1.5f), std::vector<float> (frames, 0.0f) }, 32, 1.5, 1.5 },
        { "mono.wav", { withSampleAt (frames, 99000, -1.0f) }, 32, 1.0, 1.0 },
        { "third channel.wav", { withSampleAt (frames, 10, 0.25f), withSampleAt (frames, 20, 0.125f), withSampleAt (frames, 30, 1.0f) }, 32, 0.25, 0.25 },
    };

    for (const auto& c : cases)
    {
        const auto file = writeAudio (t.file (c.name), c.channels, 44100.0, c.bits);
        // Exact comparison works because the sample values, such as 0.75 and 1.5, have exact
        // binary forms.
        EXPECT_EQ (peakOf (file, 1), c.peakOver1) << c.name;
        EXPECT_EQ (peakOf (file, 2), c.peakOver2) << c.name;
    }

    // The right channel's 0 dBFS sample clips only when both sides are measured.
    const auto rightOnly = t.file ("right only.wav");
    EXPECT_FALSE (isClippedPeak (peakOf (rightOnly, 1)));
    EXPECT_TRUE (isClippedPeak (peakOf (rightOnly, 2)));
}

TEST (LevelChecks, IntegerFilesAtTheLevels)
{
    TempFolder t;

    // Left silent, right at -95 dBFS: empty. A 16-bit full-scale sample: clipped.
    const auto quiet = sine (4800, 100.0, std::pow (10.0, -95.0 / 20.0), 48000.0);
    // -95 dB is a gain of about 0.0000178. That is less than one 16-bit step, about 0.0000305, so
    // the file needs 24 bits to hold the tone.
    const auto quietFile = writeAudio (t.file ("quiet.wav"), { std::vector<float> (4800, 0.0f), quiet }, 48000.0, 24);
    EXPECT_TRUE (isEmptyPeak (peakOf (quietFile, 2)));

    const auto loudFile = writeAudio (t.file ("loud.aif"), { withSampleAt (4800, 100, 1.0f) }, 48000.0, 16);
    EXPECT_TRUE (isClippedPeak (peakOf (loudFile, 1)));

    // A 16-bit sample of half scale reads back as exactly 0.5.
    const auto half = writeBytes (t.file ("half.wav"), testbytes::pcmWav (1, 8000, 16, { 0, 16384, -100, 0 }).block());
    // 16384 / 32768 is 0.5. The file has one channel although two are asked for.
    EXPECT_EQ (peakOf (half, 2), 0.5);
}

TEST (LevelChecks, NoFramesGivesZero)
{
    TempFolder t;
    const auto file = writeAudio (t.file ("empty.wav"), { {}, {} }, 44100.0, 16);
    EXPECT_EQ (peakOf (file, 2), 0.0);
    EXPECT_TRUE (isEmptyPeak (peakOf (file, 2)));
}
