// What the rewriting operations write: channels, levels, lengths, rates, bit
// depths, formats and metadata. Fixtures are written as 32-bit float WAV where
// samples are compared exactly, so nothing but the operation changes them.

#include "ParsedAudioHeader.h"
#include "TestAudio.h"
#include "preflight/FolderDiscovery.h"
#include "WholeFileReference.h"
#include "audiofile/AudioReading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace chanfold;

using namespace testaudio;

namespace
{
    // Builds options for the calls below; with no arguments they ask for no change of level or
    // depth. `clipFactor` merely decides whether the clipped flag is set: any value other than 1.0
    // sets it, and the value itself is not passed on. 0 bits means that the source's depth is
    // kept.
    LevelOptions levels (bool normaliseOn = false, double targetDb = -3.0, double clipFactor = 1.0, int bits = 0)
    {
        LevelOptions o;
        // At 44100 Hz this is 441 frames, so a source of 5000 frames is more than eleven chunks
        // long and errors at chunk borders would show.
        o.chunkSeconds = 0.01;   // many small blocks
        o.normaliseOn = normaliseOn;
        o.normaliseTargetDb = targetDb;
        o.clipped = clipFactor != 1.0;
        o.targetBitDepth = bits;
        return o;
    }

    // Largest absolute sample, 0 for an empty vector. Widening a float to double is exact, so the
    // result can be compared with EXPECT_EQ.
    double peakOf (const std::vector<float>& samples)
    {
        double p = 0.0;
        for (auto v : samples)
            p = std::max (p, (double) std::abs (v));
        return p;
    }

    // Decibels to a linear factor: -6 dB gives about 0.501 and -3 dB about 0.708.
    double gainOf (double db) { return std::pow (10.0, db / 20.0); }

    // A reader over samples in memory, reporting whatever bit depth it is given.
    class MemoryReader : public juce::AudioFormatReader
    {
    public:
        // Needs at least one channel, because the length is taken from samples[0]. `data` has been
        // moved from by the time the body runs, so the body must use `samples`.
        MemoryReader (Channels data, double rate, int bits)
            : juce::AudioFormatReader (nullptr, "memory"), samples (std::move (data))
        {
            sampleRate = rate;
            bitsPerSample = (unsigned int) bits;
            numChannels = (unsigned int) samples.size();
            lengthInSamples = (juce::int64) samples[0].size();
            // Tells JUCE that the int buffers filled by readSamples hold float bit patterns, which
            // is what the memcpy there stores.
            usesFloatingPointData = true;
        }

        // Fills the requested range from memory and always succeeds. Frames outside the data and
        // channels the reader does not have come back as silence, so a request may run past the
        // end.
        bool readSamples (int* const* dest, int numDest, int offset, juce::int64 start, int num) override
        {
            for (int c = 0; c < numDest; ++c)
            {
                // In JUCE a null entry means that the caller does not want this channel.
                if (dest[c] == nullptr)
                    continue;

                for (int i = 0; i < num; ++i)
                {
                    const auto frame = start + i;
                    float v = 0.0f;

                    // `frame` is checked against the length of its own channel, so channels
                    // shorter than the first are also padded with zeros.
                    if (c < (int) samples.size() && frame >= 0 && frame < (juce::int64) samples[(size_t) c].size())
                        v = samples[(size_t) c][(size_t) frame];

                    // Copies the bits of the float into the int slot. A plain assignment would
                    // convert the number instead and turn 0.5 into 0.
                    std::memcpy (dest[c] + offset + i, &v, sizeof (float));
                }
            }

            return true;
        }

    private:
        Channels samples;
    };

    // A hand-made 32-bit integer PCM WAV (JUCE's writer can only make float at 32 bits).
    juce::File writeInt32Wav (const juce::File& file, const std::vector<juce::int32>& samples, int rate)
    {
        juce::MemoryOutputStream out;
        // Four bytes for each sample of the single channel, so the four samples used below make 16
        // bytes.
        const auto dataBytes = (juce::uint32) samples.size() * 4;
        out.write ("RIFF", 4);
        // The RIFF size leaves out its own 8-byte chunk header: 4 for "WAVE", 24 for the fmt chunk
        // and 8 for the data header make 36, and 16 data bytes bring it to 52.
        out.writeInt ((int) (36 + dataBytes));
        out.write ("WAVEfmt ", 8);
        out.writeInt (16);
        // The first 1 marks integer PCM, the second is the channel count. writeShort and writeInt
        // write little-endian, as WAV needs.
        out.writeShort (1);
        out.writeShort (1);
        out.writeInt (rate);
        // Bytes per second, then bytes per frame, then bits per sample. They must agree: 44100 * 4
        // = 176400 with 4-byte frames.
        out.writeInt (rate * 4);
        out.writeShort (4);
        out.writeShort (32);
        out.write ("data", 4);
        out.writeInt ((int) dataBytes);
        for (auto s : samples)
            out.writeInt (s);
        return writeBytes (file, out.getMemoryBlock());
    }
}

//==============================================================================
TEST (AudioRewriting, MonoFormsTakeTheKeptChannelOrTheAverage)
{
    TempFolder folder;
    // Noise on the left and a tone on the right, so a result taken from the wrong channel cannot
    // match by chance.
    const auto left = noise (5000, 0.6, 1);
    const auto right = sine (5000, 330.0, 0.4);
    const auto source = writeAudio (folder.file ("src/st.wav"), { left, right }, 44100.0, 32);
    auto& formats = testaudio::formats();

    // One output form, tried on both writing paths. `expected` gives the output sample for a left
    // and right input sample.
    struct Case
    {
        const char* name;
        // The lambdas hold `source` and `formats` by reference, so they may only be called while
        // this test's locals exist.
        std::function<WriteOutcome (const juce::File&)> streamed;
        OutputForm wholeKind;
        std::function<float (float, float)> expected;
    };

    // The dual mono form is asked for although the two channels differ. The writer has to take the
    // left one as told, without averaging.
    const Case cases[] = {
        { "left", [&] (const juce::File& d) { return writeAsRun (formats, source, d, OutputForm::left, levels()); },
          OutputForm::left, [] (float l, float) { return l; } },
        { "right", [&] (const juce::File& d) { return writeAsRun (formats, source, d, OutputForm::right, levels()); },
          OutputForm::right, [] (float, float r) { return r; } },
        { "average", [&] (const juce::File& d) { return writeAsRun (formats, source, d, OutputForm::average, levels()); },
          OutputForm::average, [] (float l, float r) { return (l + r) * 0.5f; } },
        { "dual", [&] (const juce::File& d) { return writeAsRun (formats, source, d, OutputForm::dualMono, levels()); },
          OutputForm::dualMono, [] (float l, float) { return l; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // The two paths write under different prefixes, so neither result can replace the other
        // before both are read.
        const auto streamedOut = c.streamed (folder.file (juce::String ("out/s_") + c.name + ".wav"));
        // The whole-file path at the source's own rate forms the channel the same way.
        const auto wholeOut = convertWholeFile (formats, source, folder.file (juce::String ("out/w_") + c.name + ".wav"),
                                                c.wholeKind, 44100, levels());

        for (const auto& outcome : { streamedOut, wholeOut })
        {
            ASSERT_TRUE (outcome.succeeded());
            const auto written = readAll (outcome.destination);
            // The sizes are asserted before the loop because it indexes written[0] up to the
            // length of the source.
            ASSERT_EQ (written.size(), 1u);
            ASSERT_EQ (written[0].size(), left.size());

            // Exact equality is possible because the fixture and the output are 32-bit float. For
            // the average it also needs the writer's result to be the same float as (l + r) *
            // 0.5f.
            for (size_t i = 0; i < left.size(); ++i)
                ASSERT_EQ (written[0][i], c.expected (left[i], right[i])) << "frame " << i;
        }
    }

    // A mono source yields its only channel whatever side is asked for.
    const auto monoSource = writeAudio (folder.file ("src/m.wav"), { right }, 44100.0, 32);
    // The right side is asked of a file that has one channel. The fixture's samples come from
    // `right`, hence the comparison with it.
    const auto fromMono = writeAsRun (formats, monoSource, folder.file ("out/m.wav"), OutputForm::right, levels());
    ASSERT_TRUE (fromMono.succeeded());
    EXPECT_EQ (readAll (fromMono.destination)[0], right);

    // The peak search must look at the chosen side only; both values come from the same floats, so
    // they match without a tolerance.
    EXPECT_EQ (runNormalisationPeak (*openAudioReader (formats, source), OutputForm::right), peakOf (right));
}

// The gain comes from the louder side while the samples come from the quieter one, so the output
// stays below the target level instead of reaching it.
TEST (AudioRewriting, DualMonoIsWrittenFromTheLeftButNormalisedByTheLouderRight)
{
    TempFolder folder;
    const auto left = sine (44100, 441.0, 0.25);
    const auto right = sine (44100, 441.0, 0.5);
    const auto source = writeAudio (folder.file ("dual.wav"), { left, right }, 44100.0, 32);
    const auto options = levels (true, -6.0);
    // The right peak of 0.5 is brought to -6 dB (0.501), a gain of about 1.002, and the left peak
    // of 0.25 then becomes about 0.2506. With the left's own peak as the measure the result would
    // be 0.501.
    const auto expectedPeak = 0.25 * gainOf (-6.0) / 0.5;

    const auto streamed = writeAsRun (formats(), source, folder.file ("out/s.wav"), OutputForm::dualMono, options);
    ASSERT_TRUE (streamed.succeeded());
    const auto s = readAll (streamed.destination);
    ASSERT_EQ (s.size(), 1u);
    EXPECT_NEAR (peakOf (s[0]), expectedPeak, 1e-6);

    // Resampled: the peak is taken from both channels before resampling.
    const auto whole = convertWholeFile (formats(), source, folder.file ("out/w.wav"), OutputForm::dualMono, 48000, options);
    ASSERT_TRUE (whole.succeeded());
    double rate = 0.0;
    const auto w = readAll (whole.destination, &rate);
    ASSERT_EQ (w.size(), 1u);
    EXPECT_EQ (rate, 48000.0);
    // The tolerance is wider than for the streamed file because resampling interpolates between
    // samples, so the crests are not hit exactly.
    EXPECT_NEAR (peakOf (w[0]), expectedPeak, 1e-3);
    // The bound is about 0.301, well between the expected 0.25 and the 0.501 that normalising by
    // the left alone would give.
    EXPECT_LT (peakOf (w[0]), gainOf (-6.0) * 0.6);
}

TEST (AudioRewriting, NormalisationAndClipFactorSetTheWrittenLevel)
{
    TempFolder folder;
    const auto quiet = noise (20000, 0.3, 7);
    // Noise within 0.9 with one sample at each end of full scale, so the peak is exactly 1.0 and
    // clipping is present in both directions.
    const auto fullScale = [] { auto s = noise (20000, 0.9, 8); s[1234] = 1.0f; s[4321] = -1.0f; return s; }();
    // Samples of at most 1e-13 are not zero but lie under the 1e-12 used below as the limit of
    // silence. Normalising them would need an enormous gain, and the case expects a gain of 1
    // instead.
    const auto nearSilent = scaled (noise (20000, 1.0, 9), 1e-13f);

    struct Case
    {
        const char* name;
        // A reference, so the vectors named in the table have to outlive it.
        const std::vector<float>& samples;
        LevelOptions options;
        double expectedGain;   // applied to every sample
    };

    // The normalising gain and the clip factor multiply: a -3 dB target of 0.7079 with the clip
    // factor 0.998849 gives a peak of about 0.7071. Without normalising, the clip factor stands
    // alone.
    const Case cases[] = {
        { "normalised", quiet, levels (true, -3.0), gainOf (-3.0) / peakOf (quiet) },
        { "normalised and clipped", quiet, levels (true, -3.0, clipSafetyGain), gainOf (-3.0) / peakOf (quiet) * clipSafetyGain },
        { "clipped only", fullScale, levels (false, -3.0, clipSafetyGain), clipSafetyGain },
        { "silent source", nearSilent, levels (true, -1.0), 1.0 },
        { "nothing asked", quiet, levels(), 1.0 },
    };

    // This is about -0.01 dB. The fixed number keeps the other checks honest, as they use the
    // constant itself and would follow any change to it.
    EXPECT_NEAR (clipSafetyGain, 0.998849, 1e-6);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto source = writeAudio (folder.file (juce::String ("src/") + c.name + ".wav"), { c.samples }, 44100.0, 32);

        const auto streamed = writeAsRun (formats(), source, folder.file (juce::String ("out/") + c.name + ".wav"), OutputForm::allChannels, c.options);
        ASSERT_TRUE (streamed.succeeded());
        const auto written = readAll (streamed.destination);
        ASSERT_EQ (written.size(), 1u);

        // The tolerance grows with the sample. A fixed 1e-6 would accept anything for the
        // near-silent case, whose samples are around 1e-13, even a file of zeros.
        for (size_t i = 0; i < c.samples.size(); ++i)
            ASSERT_NEAR (written[0][i], c.samples[i] * c.expectedGain, 1e-6 * std::abs (c.samples[i]) + 1e-30) << i;

        // The resampled path scales by the peak of the resampled samples.
        const auto whole = convertWholeFile (formats(), source, folder.file (juce::String ("out/") + c.name + "_48k.wav"),
                                             OutputForm::left, 48000, c.options);
        ASSERT_TRUE (whole.succeeded());

        // Resampling shifts the peak, so a level can be predicted only when normalising sets it
        // afterwards. The cases without normalising and the near-silent one are checked for
        // success alone.
        if (c.options.normaliseOn && peakOf (c.samples) > 1e-12)
        {
            EXPECT_NEAR (peakOf (readAll (whole.destination)[0]), gainOf (c.options.normaliseTargetDb) * c.options.clipFactor(), 1e-6);
        }
    }
}

// All forms normalise to the same target, but the peak they measure differs: both channels for
// allChannels and dualMono, the left alone for left.
TEST (AudioRewriting, StereoPeakIsTakenFromOneOrBothChannels)
{
    TempFolder folder;
    const auto source = writeAudio (folder.file ("st.wav"), { noise (8000, 0.2, 1), noise (8000, 0.4, 2) }, 44100.0, 32);
    // The peaks are measured from the file instead of assumed to be 0.2 and 0.4, since noise need
    // not reach its nominal limit.
    const auto l = peakOf (readAll (source)[0]);
    const auto r = peakOf (readAll (source)[1]);
    const auto target = gainOf (-3.0);

    const auto both = writeAsRun (formats(), source, folder.file ("both.wav"), OutputForm::allChannels, levels (true, -3.0));
    const auto first = writeAsRun (formats(), source, folder.file ("first.wav"), OutputForm::left, levels (true, -3.0));
    const auto dual = writeAsRun (formats(), source, folder.file ("dual.wav"), OutputForm::dualMono, levels (true, -3.0));
    ASSERT_TRUE (both.succeeded() && first.succeeded() && dual.succeeded());

    const auto b = readAll (both.destination);
    const auto f = readAll (first.destination);
    const auto d = readAll (dual.destination);
    EXPECT_NEAR (peakOf (b[1]), target, 1e-6);
    // One gain serves both channels, which keeps the balance of the stereo image. With peaks of
    // 0.2 and 0.4 the left would end at half the target, about 0.354.
    EXPECT_NEAR (peakOf (b[0]), target * l / r, 1e-6);
    ASSERT_EQ (f.size(), 1u);
    // The left form ignores the louder right channel, so the left itself reaches the target.
    EXPECT_NEAR (peakOf (f[0]), target, 1e-6);
    ASSERT_EQ (d.size(), 1u);
    // Dual mono writes the same left samples but scales them by the right's peak, so it ends where
    // the left of the stereo file does.
    EXPECT_NEAR (peakOf (d[0]), target * l / r, 1e-6);

    const auto whole = convertWholeFile (formats(), source, folder.file ("whole.wav"), OutputForm::allChannels, 96000, levels (true, -3.0));
    ASSERT_TRUE (whole.succeeded());
    const auto w = readAll (whole.destination);
    ASSERT_EQ (w.size(), 2u);
    // At 96000 Hz the gain is again shared, so the louder of the two channels is the one that has
    // to reach the target.
    EXPECT_NEAR (std::max (peakOf (w[0]), peakOf (w[1])), target, 1e-6);
}

//==============================================================================
TEST (AudioRewriting, ResampledLengths)
{
    struct Case { int frames; double from, to; int expected; };

    // The expected length is frames * to / from. One frame from 192000 to 44100 Hz works out at
    // 0.23, yet one frame must come out, so a very short source does not vanish.
    const Case cases[] = {
        { 44100, 44100.0, 48000.0, 48000 },
        { 1, 192000.0, 44100.0, 1 },
        { 48000, 48000.0, 44100.0, 44100 },
        { 1000, 96000.0, 192000.0, 2000 },
        { 1000, 44100.0, 44100.0, 1000 },    // equal rates: a copy
        { 1000, 0.0, 48000.0, 1000 },        // no rate: a copy
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.frames) + " frames " + juce::String (c.from) + " -> " + juce::String (c.to));
        juce::AudioBuffer<float> in (2, c.frames);
        for (int i = 0; i < c.frames; ++i)
        {
            // Different constants on the two channels would expose a swap or a mix between them.
            in.setSample (0, i, 0.5f);
            in.setSample (1, i, -0.25f);
        }

        const auto out = resampleBuffer (in, c.from, c.to);
        ASSERT_EQ (out.getNumChannels(), 2);
        EXPECT_EQ (out.getNumSamples(), c.expected);

        // A constant stays constant to the very last frame (the guard samples); the
        // interpolator's first outputs still carry its start from silence.
        if (c.frames > 8)
        {
            EXPECT_NEAR (out.getSample (0, c.expected - 1), 0.5f, 1e-6);
            EXPECT_NEAR (out.getSample (1, c.expected - 1), -0.25f, 1e-6);
        }
    }
}

TEST (AudioRewriting, ResamplingKeepsPitchAndLevel)
{
    // One second of 441 Hz at 44.1 kHz is one second of 441 Hz at 48 kHz: 882 sign
    // changes and the same RMS level.
    const auto tone = sine (44100, 441.0, 0.5, 44100.0);
    juce::AudioBuffer<float> in (1, 44100);
    in.copyFrom (0, 0, tone.data(), 44100);

    const auto out = resampleBuffer (in, 44100.0, 48000.0);
    ASSERT_EQ (out.getNumSamples(), 48000);

    int crossings = 0;
    double sumSquares = 0.0;
    // Starts at 1 because each step compares a sample with the one before. The squares therefore
    // cover 47999 samples, which is the divisor used below.
    for (int i = 1; i < 48000; ++i)
    {
        const auto a = out.getSample (0, i - 1), b = out.getSample (0, i);
        // Zero counts as not negative, so a sample that lands exactly on zero cannot count as two
        // crossings.
        crossings += (a < 0.0f) != (b < 0.0f) ? 1 : 0;
        sumSquares += (double) b * b;
    }

    // 441 cycles with two sign changes each make 882. Two are allowed either way for the start and
    // end of the tone.
    EXPECT_NEAR (crossings, 882, 2);
    EXPECT_NEAR (std::sqrt (sumSquares / 47999.0), 0.5 / std::sqrt (2.0), 0.005);

    // A stop request gives no buffer at all.
    int calls = 0;
    // The callback asks to stop at its very first call. A buffer without channels is how callers
    // can tell a stopped run from a finished one.
    EXPECT_EQ (resampleBuffer (in, 44100.0, 48000.0, [&] { return ++calls > 0; }).getNumChannels(), 0);
}

// A rate is the sole change asked for, so the channel count and the 24-bit integer format of the
// source have to come through unchanged.
TEST (AudioRewriting, WholeFileConversionWritesTheTargetRate)
{
    TempFolder folder;
    const auto source = writeAudio (folder.file ("st.wav"), { sine (44100, 100.0, 0.5), sine (44100, 200.0, 0.5) }, 44100.0, 24);

    const auto outcome = convertWholeFile (formats(), source, folder.file ("out/st.wav"), OutputForm::allChannels, 48000, levels());
    ASSERT_TRUE (outcome.succeeded());

    const auto header = parseAudioHeader (outcome.destination);
    ASSERT_TRUE (header.ok);
    EXPECT_EQ (header.container, "WAVE");
    EXPECT_EQ (header.sampleRate, 48000.0);
    // One second of audio stays one second: 44100 frames at 44100 Hz become 48000 at 48000 Hz.
    EXPECT_EQ (header.frames, 48000);
    EXPECT_EQ (header.channels, 2);
    EXPECT_EQ (header.bitsPerSample, 24);
    EXPECT_FALSE (header.floatingPoint);
}

//==============================================================================
TEST (AudioRewriting, JoinPadsTheShorterSideWithSilence)
{
    TempFolder folder;
    const auto left = noise (48000, 0.5, 3);
    // 400 frames shorter than the left, so the padded part runs from frame 47600 to 47999.
    const auto right = noise (47600, 0.5, 4);
    const auto l = writeAudio (folder.file ("k L.wav"), { left }, 48000.0, 32);
    const auto r = writeAudio (folder.file ("k R.wav"), { right }, 48000.0, 32);

    // After the destination come the target rate, the target bit depth, the normalise switch with
    // its level in dB, and the clip detection switch. A 0 for rate or depth keeps that of the
    // sources.
    const auto joined = joinPairToStereo (formats(), pairOf (l, r, 48000), folder.file ("out/k_ST.wav"), 0, 0, false, -3.0, false);
    ASSERT_TRUE (joined.succeeded());
    EXPECT_EQ (joined.destination, folder.file ("out/k_ST.wav"));

    double rate = 0.0;
    const auto w = readAll (joined.destination, &rate);
    ASSERT_EQ (w.size(), 2u);
    ASSERT_EQ (w[0].size(), 48000u);
    EXPECT_EQ (rate, 48000.0);
    EXPECT_EQ (w[0], left);
    // Compares just the 47600 frames that `right` has; the loop below covers the rest.
    EXPECT_TRUE (std::equal (right.begin(), right.end(), w[1].begin()));

    // The padding has to be exact zeros, which a 32-bit float file stores without rounding.
    for (size_t i = 47600; i < 48000; ++i)
        ASSERT_EQ (w[1][i], 0.0f) << i;

    // Resampled when a target rate differs.
    const auto up = joinPairToStereo (formats(), pairOf (l, r, 48000), folder.file ("out/k96.wav"), 96000, 24, false, -3.0, false);
    ASSERT_TRUE (up.succeeded());
    const auto header = parseAudioHeader (up.destination);
    EXPECT_EQ (header.sampleRate, 96000.0);
    // The pair is 48000 frames long with its padding, and twice the rate doubles that.
    EXPECT_EQ (header.frames, 96000);
    EXPECT_EQ (header.channels, 2);
    EXPECT_EQ (header.bitsPerSample, 24);
}

// Each case spoils one thing in a pair that could otherwise be joined. All of them must end as a
// read failure before any output appears.
TEST (AudioRewriting, JoinRefusesPairsThatCannotBeJoined)
{
    TempFolder folder;
    const auto mono48 = writeAudio (folder.file ("a L.wav"), { noise (4800, 0.5, 1) }, 48000.0, 24);
    const auto mono48b = writeAudio (folder.file ("a R.wav"), { noise (4800, 0.5, 2) }, 48000.0, 24);
    const auto mono44 = writeAudio (folder.file ("b R.wav"), { noise (4800, 0.5, 3) }, 44100.0, 24);
    const auto stereo48 = writeAudio (folder.file ("c R.wav"), { noise (4800, 0.5, 4), noise (4800, 0.5, 5) }, 48000.0, 24);

    struct Case { const char* name; LRPair pair; };

    // The last argument of pairOf is the length in frames. With 0 the pair is refused although
    // both of its files are valid.
    const Case cases[] = {
        { "different rates", pairOf (mono48, mono44, 4800) },
        { "stereo right member", pairOf (mono48, stereo48, 4800) },
        { "stereo left member", pairOf (stereo48, mono48b, 4800) },
        { "missing right member", pairOf (mono48, folder.file ("gone R.wav"), 4800) },
        { "no length", pairOf (mono48, mono48b, 0) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto outcome = joinPairToStereo (formats(), c.pair, folder.file ("out/x_ST.wav"), 0, 0, false, -3.0, false);
        EXPECT_EQ (outcome.status, WriteStatus::readFailed);
        // The out folder may exist but must be empty. Folders and temporary files count as well,
        // so nothing half-written may stay behind.
        EXPECT_FALSE (folder.file ("out").exists() && folder.file ("out").getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*") > 0);
    }
}

// Only the left member touches full scale, at frame 100, and it also holds the pair's peak. The
// clip factor is expected just when detection is on.
TEST (AudioRewriting, JoinAppliesTheClipFactorToClippedPairs)
{
    TempFolder folder;
    auto loud = noise (4800, 0.5, 1);
    loud[100] = 1.0f;
    const auto l = writeAudio (folder.file ("c L.wav"), { loud }, 48000.0, 32);
    const auto r = writeAudio (folder.file ("c R.wav"), { noise (4800, 0.25, 2) }, 48000.0, 32);
    const auto pair = pairOf (l, r, 4800);

    struct Case { bool detect; bool normalise; double expectedPeak; };

    // With detection off the full-scale sample stays at 1.0. With both switches on, the two
    // factors multiply to about 0.7071.
    const Case cases[] = {
        { true, false, clipSafetyGain },
        { false, false, 1.0 },
        { true, true, gainOf (-3.0) * clipSafetyGain },
        { false, true, gainOf (-3.0) },
    };

    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("detect ") + (c.detect ? "on" : "off") + ", normalise " + (c.normalise ? "on" : "off"));
        // The counter gives every case its own output file, so no case reads the result of an
        // earlier one.
        const auto outcome = joinPairToStereo (formats(), pair, folder.file ("out/j" + juce::String (++n) + ".wav"), 0, 0,
                                               c.normalise, -3.0, c.detect);
        ASSERT_TRUE (outcome.succeeded());
        // Channel 0 is the left member, the louder one, so its peak shows the gain given to the
        // pair.
        EXPECT_NEAR (peakOf (readAll (outcome.destination)[0]), c.expectedPeak, 1e-6);
    }
}

//==============================================================================
TEST (AudioRewriting, BitDepthAndFormatFollowTheSourceAndTarget)
{
    TempFolder folder;
    const auto samples = noise (3000, 0.5, 11);

    // A target of 0 keeps the source's bit depth. `container`, `bits` and `floatingPoint` are what
    // the output's header has to say.
    struct Case
    {
        const char* sourceName;
        int sourceBits;
        int target;
        const char* container;
        int bits;
        bool floatingPoint;
    };

    // The container follows the extension whatever its case, the depth follows the target when one
    // is given, and 32 bits means float. So a.wav goes from 16-bit integer to 32-bit float, while
    // c.wav stays at 24 bits.
    const Case cases[] = {
        { "a.wav", 16, 32, "WAVE", 32, true },
        { "b.wav", 24, 16, "WAVE", 16, false },
        { "c.wav", 24, 0, "WAVE", 24, false },
        { "d.wav", 32, 0, "WAVE", 32, true },
        { "e.aif", 24, 16, "AIFF", 16, false },
        { "f.aiff", 16, 0, "AIFF", 16, false },
        { "g.AIF", 24, 24, "AIFF", 24, false },
        { "h.wave", 16, 24, "WAVE", 24, false },
        { "i.aif", 16, 32, "AIFC", 32, true },    // 32-bit float AIFF is AIFF-C, under the source's extension
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sourceName);
        const juce::String name (c.sourceName);
        // ".wave" is WAV data under a name JUCE's own writer helper treats as WAV too.
        const auto source = writeAudio (folder.file ("src/" + name), { samples }, 44100.0, c.sourceBits);
        // Each case gets a folder named after its source, so the output can carry exactly the
        // source's file name without meeting another case's file.
        const auto outFolder = folder.file ("out/" + name + "/x").getParentDirectory();
        const auto destination = outFolder.getChildFile (name);

        const auto streamed = writeAsRun (formats(), source, destination, OutputForm::allChannels, levels (false, -3.0, 1.0, c.target));
        // The prefix lets the resampled file sit beside the streamed one. The left of a mono
        // source is its only channel, so both headers are held to the same values.
        const auto whole = convertWholeFile (formats(), source, outFolder.getChildFile ("r_" + name), OutputForm::left,
                                             48000, levels (false, -3.0, 1.0, c.target));

        for (const auto& outcome : { streamed, whole })
        {
            ASSERT_TRUE (outcome.succeeded());
            const auto header = parseAudioHeader (outcome.destination);
            ASSERT_TRUE (header.ok);
            EXPECT_EQ (header.container, c.container);
            EXPECT_EQ (header.bitsPerSample, c.bits);
            EXPECT_EQ (header.floatingPoint, c.floatingPoint);
            EXPECT_EQ (header.channels, 1);
        }

        // Names keep the source's extension exactly as written.
        EXPECT_EQ (streamed.destination, destination);
        // Compared with the source itself, so "g.AIF" must not come back as ".aif" nor "h.wave" as
        // ".wav".
        EXPECT_EQ (streamed.destination.getFileExtension(), source.getFileExtension());
    }
}

// No depth is asked for, so the source's 32 bits are kept, but the samples change from integer to
// float.
TEST (AudioRewriting, ThirtyTwoBitIntegerSourcesAreWrittenAsFloat)
{
    TempFolder folder;
    // Full scale is 2^31, so 1 << 30 is one half and has to be read back as 0.5 below.
    const auto source = writeInt32Wav (folder.file ("int32.wav"), { 0, 1 << 30, -(1 << 30), 123456789 }, 44100);

    const auto outcome = writeAsRun (formats(), source, folder.file ("out/int32.wav"), OutputForm::allChannels, levels());
    ASSERT_TRUE (outcome.succeeded());

    const auto header = parseAudioHeader (outcome.destination);
    EXPECT_EQ (header.bitsPerSample, 32);
    EXPECT_TRUE (header.floatingPoint);
    EXPECT_EQ (header.frames, 4);
    EXPECT_NEAR (readAll (outcome.destination)[0][1], 0.5f, 1e-7);
}

// Neither the reader nor the options name a depth, as both say 0, so the writer has to choose one
// itself.
TEST (AudioRewriting, ASourceWithoutBitDepthIsWrittenWith24Bits)
{
    TempFolder folder;
    MemoryReader reader ({ noise (2000, 0.5, 1) }, 44100.0, 0);

    // A reader has no file name to take the format from, so the extension is passed separately.
    const auto outcome = writeAsRun (reader, ".wav", folder.file ("zero.wav"), OutputForm::allChannels, levels());
    ASSERT_TRUE (outcome.succeeded());

    const auto header = parseAudioHeader (outcome.destination);
    EXPECT_EQ (header.bitsPerSample, 24);
    EXPECT_FALSE (header.floatingPoint);
    EXPECT_EQ (header.frames, 2000);
}

// Covers plain streaming, averaging to mono, resampling and joining.
TEST (AudioRewriting, MetadataIsCopiedFromTheSource)
{
    TempFolder folder;
    juce::StringPairArray leftMetadata, rightMetadata;
    leftMetadata.set (juce::WavAudioFormat::bwavDescription, "left take");
    leftMetadata.set (juce::WavAudioFormat::bwavOriginator, "Chanfold tests");
    // The right member has a description of its own and no originator, so the result shows which
    // member's metadata a join kept.
    rightMetadata.set (juce::WavAudioFormat::bwavDescription, "right take");

    const auto l = writeAudio (folder.file ("m L.wav"), { noise (4800, 0.5, 1) }, 48000.0, 24, leftMetadata);
    const auto r = writeAudio (folder.file ("m R.wav"), { noise (4800, 0.5, 2) }, 48000.0, 24, rightMetadata);
    const auto st = writeAudio (folder.file ("st.wav"), { noise (4800, 0.5, 1), noise (4800, 0.5, 2) }, 48000.0, 24, leftMetadata);

    const WriteOutcome outcomes[] = {
        writeAsRun (formats(), l, folder.file ("out/a.wav"), OutputForm::allChannels, levels()),
        writeAsRun (formats(), st, folder.file ("out/b.wav"), OutputForm::average, levels()),
        convertWholeFile (formats(), st, folder.file ("out/c.wav"), OutputForm::right, 44100, levels()),
        joinPairToStereo (formats(), pairOf (l, r, 4800), folder.file ("out/d.wav"), 0, 0, false, -3.0, false),
    };

    for (const auto& outcome : outcomes)
    {
        ASSERT_TRUE (outcome.succeeded());
        auto reader = openAudioReader (formats(), outcome.destination);
        ASSERT_NE (reader, nullptr);
        // For the joined file this proves that the left member wins; "right take" must not appear.
        EXPECT_EQ (reader->metadataValues[juce::WavAudioFormat::bwavDescription], "left take") << outcome.destination.getFileName();
        EXPECT_EQ (reader->metadataValues[juce::WavAudioFormat::bwavOriginator], "Chanfold tests");
    }
}

TEST (AudioRewriting, AnEmptySourceStreamsToAnEmptyFileButCannotBeReadWhole)
{
    TempFolder folder;
    // One channel with no frames, as opposed to no channels. The next line shows that such a file
    // still opens, so the failures further down come from its lack of audio.
    const auto source = writeAudio (folder.file ("empty.wav"), { std::vector<float>() }, 44100.0, 16);
    ASSERT_NE (openAudioReader (formats(), source), nullptr);

    // Normalising is switched on to show that the missing peak does not stop the write. The 24-bit
    // target must still reach the header.
    const auto streamed = writeAsRun (formats(), source, folder.file ("out/empty.wav"), OutputForm::allChannels, levels (true, -1.0, 1.0, 24));
    ASSERT_TRUE (streamed.succeeded());
    const auto header = parseAudioHeader (streamed.destination);
    EXPECT_TRUE (header.ok);
    EXPECT_EQ (header.frames, 0);
    EXPECT_EQ (header.bitsPerSample, 24);

    WholeFile whole;
    EXPECT_FALSE (readWholeFile (formats(), source, whole));
    // Resampling needs the whole file in memory, so the refusal above becomes a read failure here.
    EXPECT_EQ (convertWholeFile (formats(), source, folder.file ("out/w.wav"), OutputForm::left, 48000, levels()).status,
               WriteStatus::readFailed);
    EXPECT_EQ (writeAsRun (formats(), folder.file ("missing.wav"), folder.file ("out/m.wav"), OutputForm::allChannels, levels()).status,
               WriteStatus::readFailed);
    // A source that cannot be read must not leave an empty output under the destination name.
    EXPECT_FALSE (folder.file ("out/w.wav").exists());
    EXPECT_FALSE (folder.file ("out/m.wav").exists());
}

TEST (AudioRewriting, ReadWholeFileReportsTheSourceFacts)
{
    TempFolder folder;
    juce::StringPairArray metadata;
    metadata.set (juce::WavAudioFormat::bwavDescription, "facts");
    const auto left = noise (70000, 0.5, 1);   // more than one read piece
    const auto right = noise (70000, 0.5, 2);
    const auto source = writeAudio (folder.file ("f.wav"), { left, right }, 88200.0, 32, metadata);

    WholeFile whole;
    ASSERT_TRUE (readWholeFile (formats(), source, whole));
    EXPECT_EQ (whole.sampleRate, 88200);
    EXPECT_EQ (whole.bitsPerSample, 32);
    EXPECT_EQ (whole.numChannels, 2);
    EXPECT_EQ (whole.metadata[juce::WavAudioFormat::bwavDescription], "facts");
    // This has to stop the test when it fails, because the comparisons below read 70000 frames
    // from each channel pointer.
    ASSERT_EQ (whole.buffer.getNumSamples(), 70000);
    // The source is 32-bit float, so the samples must match bit for bit, across the borders
    // between read pieces too.
    EXPECT_TRUE (std::equal (left.begin(), left.end(), whole.buffer.getReadPointer (0)));
    EXPECT_TRUE (std::equal (right.begin(), right.end(), whole.buffer.getReadPointer (1)));
}
