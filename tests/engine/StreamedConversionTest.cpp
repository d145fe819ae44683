// The streamed conversions with a rate change write the very bytes the whole-file
// methods write: every kind of output, with and without normalisation and the clip
// factor, over many block boundaries.

#include "TestAudio.h"
#include "analysis/LevelChecks.h"
#include "WholeFileReference.h"

#include <gtest/gtest.h>

using namespace chanfold;

using namespace testaudio;

namespace
{
    // The result of the load is not checked and a file that cannot be read gives an empty block,
    // so callers must assert that both writes succeeded before comparing.
    juce::MemoryBlock bytesOf (const juce::File& f)
    {
        juce::MemoryBlock block;
        f.loadFileAsData (block);
        return block;
    }

    LevelOptions levels (bool normalise, double clipFactor, int bits)
    {
        LevelOptions o;
        // At 44100 Hz this is 2205 frames, so a file of 30011 frames crosses 13 block boundaries.
        o.chunkSeconds = 0.05;   // blocks far shorter than the files
        o.normaliseOn = normalise;
        o.normaliseTargetDb = -2.0;
        // The factor only sets this flag; its value is not handed on.
        o.clipped = clipFactor != 1.0;
        o.targetBitDepth = bits;
        return o;
    }

    // The join as the whole-file pieces make it: both sides read whole and padded,
    // the clip check, resampling, the gain over the (resampled) pair, one write.
    WriteOutcome wholeFileJoin (const LRPair& pair, const juce::File& destination, int targetRate, int targetBits,
                                bool normalise, double normaliseDb, bool detectClipped)
    {
        WholeFile left, right;
        if (! readWholeFile (formats(), pair.left, left) || ! readWholeFile (formats(), pair.right, right))
            return {};

        const auto n = (int) pair.maxLength;
        juce::AudioBuffer<float> stereo (2, n);
        // A new AudioBuffer is not zeroed, so without this the tail beyond the shorter side would
        // hold arbitrary samples.
        stereo.clear();
        stereo.copyFrom (0, 0, left.buffer, 0, 0, juce::jmin (n, left.buffer.getNumSamples()));
        stereo.copyFrom (1, 0, right.buffer, 0, 0, juce::jmin (n, right.buffer.getNumSamples()));

        // The clip check looks at the source samples before resampling, since interpolation can
        // move the peak; the normalising peak below is taken after it.
        const bool clipped = detectClipped && bufferPeak (stereo, true) > clipLevelGain();
        const auto rate = targetRate > 0 ? targetRate : left.sampleRate;

        if (rate != left.sampleRate)
            stereo = resampleBuffer (stereo, left.sampleRate, rate);

        // The clip factor and the normalising gain multiply, so a clipped pair ends below the
        // normalise target by the clip factor. The pair must not be silent when normalising,
        // because its peak is the divisor.
        auto gain = clipped ? clipSafetyGain : 1.0;
        if (normalise)
            gain *= std::pow (10.0, normaliseDb / 20.0) / bufferPeak (stereo, true);

        // Both factors are joined in one double gain and each sample is rounded to float once;
        // applying them in two passes could change the last bit and so the bytes.
        if (gain != 1.0)
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < stereo.getNumSamples(); ++i)
                    stereo.setSample (c, i, (float) ((double) stereo.getSample (c, i) * gain));

        // The pair's files carry no metadata chunks.
        return writeBufferFile (destination, ".wav", stereo, rate, joinedBitDepth (left.bitsPerSample, right.bitsPerSample, targetBits),
                                {});
    }
}

TEST (StreamedConversion, WritesTheBytesOfTheWholeFileMethod)
{
    TempFolder t;
    auto loud = noise (30011, 0.9, 1);
    // One full-scale sample lifts the left channel's peak above that of the noise around it.
    loud[777] = 1.0f;
    const auto quiet = sine (30011, 220.0, 0.3);

    juce::StringPairArray metadata;
    // The description gives the stereo source metadata, so a difference in how the two methods
    // carry it would show in the bytes.
    metadata.set (juce::WavAudioFormat::bwavDescription, "take");
    const auto stereo = writeAudio (t.file ("src/st.wav"), { loud, quiet }, 44100.0, 24, metadata);
    const auto mono = writeAudio (t.file ("src/m.aif"), { quiet }, 48000.0, 16);

    struct Case { const char* name; juce::File source; OutputForm kind; };
    // One stereo file serves five of the output forms, including dual mono and average, because
    // the form is handed in and not decided from the content.
    const Case cases[] = {
        { "mono", mono, OutputForm::left },
        { "left", stereo, OutputForm::left },
        { "right", stereo, OutputForm::right },
        { "dual", stereo, OutputForm::dualMono },
        { "panned", stereo, OutputForm::average },
        { "stereo", stereo, OutputForm::allChannels },
    };

    int n = 0;

    for (const auto& c : cases)
        for (const auto rate : { 96000, 22050 })
            for (const auto& options : { levels (false, 1.0, 0), levels (true, clipSafetyGain, 24), levels (false, clipSafetyGain, 16) })
            {
                SCOPED_TRACE (juce::String (c.name) + " to " + juce::String (rate) + (options.normaliseOn ? ", normalised" : "")
                              + (options.clipped ? ", clipped" : ""));
                const auto ext = c.source.getFileExtension();
                // The counter rises only here and the next call reuses it, so each pair shares a
                // file name in the folders w and s.
                const auto whole = convertWholeFile (formats(), c.source, t.file ("w/" + juce::String (++n) + ext), c.kind, rate, options);
                const auto streamed = writeAsRun (formats(), c.source, t.file ("s/" + juce::String (n) + ext), c.kind, options, rate);

                ASSERT_TRUE (whole.succeeded());
                ASSERT_TRUE (streamed.succeeded());
                EXPECT_TRUE (bytesOf (whole.destination) == bytesOf (streamed.destination));
            }
}

TEST (StreamedConversion, JoinsWriteTheBytesOfTheWholeFilePieces)
{
    TempFolder t;
    auto leftSamples = noise (70001, 0.6, 3);
    // A full-scale negative sample makes the clip check find something in the cases that ask for
    // it.
    leftSamples[5] = -1.0f;
    const auto l = writeAudio (t.file ("k L.wav"), { leftSamples }, 48000.0, 24);
    const auto r = writeAudio (t.file ("k R.wav"), { sine (69500, 330.0, 0.4) }, 48000.0, 16);
    // The right file is 501 frames shorter than the pair's length of 70001, so its end has to be
    // padded with silence.
    const auto pair = pairOf (l, r, 70001);

    struct Case { int rate, bits; bool normalise, clip; };
    // A rate or bit depth of 0 sets no target. The last row asks for the rate the sources already
    // have, so it changes depth without resampling.
    const Case cases[] = { { 0, 0, false, false }, { 0, 0, false, true }, { 44100, 24, true, true }, { 96000, 32, true, false },
                           { 48000, 16, false, true } };
    int n = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz, " + juce::String (c.bits) + " bits" + (c.normalise ? ", normalised" : "")
                      + (c.clip ? ", clip check" : ""));
        const auto whole = wholeFileJoin (pair, t.file ("w/" + juce::String (++n) + ".wav"), c.rate, c.bits, c.normalise, -1.5, c.clip);
        const auto streamed = joinPairToStereo (formats(), pair, t.file ("s/" + juce::String (n) + ".wav"), c.rate, c.bits,
                                                c.normalise, -1.5, c.clip);
        ASSERT_TRUE (whole.succeeded());
        ASSERT_TRUE (streamed.succeeded());
        EXPECT_TRUE (bytesOf (whole.destination) == bytesOf (streamed.destination));
    }
}
