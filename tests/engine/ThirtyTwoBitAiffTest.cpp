// 32-bit AIFF: float sources (AIFF-C "fl32") and integer sources (plain AIFF) through
// every kind of operation, the outputs read back with sox and with JUCE; the
// integer writer; the metadata the 24-bit path keeps; a run with default settings.

#include "ParsedAudioHeader.h"
#include "TestAudio.h"
#include "analysis/LevelChecks.h"
#include "audiofile/AudioReading.h"
#include "audiofile/AudioWriting.h"
#include "audiofile/SafeOutputFile.h"
#include "preflight/FolderDiscovery.h"
#include "RunWrites.h"
#include "processing/ProcessingRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace chanfold;
using namespace testaudio;

namespace
{
    // The cue points in the metadata test, at 100 and 2000, must stay below this length.
    constexpr int frames = 3000;

    // What soxi says about a file: "-c" channels, "-s" frames, "-b" bits, "-e"
    // encoding, "-t" file type.
    juce::String soxi (const char* option, const juce::File& file)
    {
        // The soxi program must be installed and on the search path. If it cannot be started, the
        // text returned matches no expected value, so the calling check fails and shows the
        // reason.
        juce::ChildProcess process;

        if (! process.start (juce::StringArray { "soxi", option, file.getFullPathName() }, juce::ChildProcess::wantStdOut))
            return "<soxi could not be started>";

        // The output is read to its end before waiting, since a child process can block on a full
        // pipe that nobody reads. Trimming removes the closing newline, which would spoil the
        // comparisons.
        const auto text = process.readAllProcessOutput().trim();
        process.waitForProcessToFinish (10000);
        return text;
    }

    // Takes one sample from each channel in turn, so channels 1, 2 and 3, 4 become 1, 3, 2, 4. It
    // needs at least one channel, and the first one's length is used for all.
    std::vector<float> interleave (const Channels& channels)
    {
        std::vector<float> out;

        for (size_t i = 0; i < channels[0].size(); ++i)
            for (const auto& c : channels)
                out.push_back (c[i]);

        return out;
    }

    std::vector<juce::int32> asInt32 (const std::vector<float>& interleaved)
    {
        std::vector<juce::int32> out;

        // The scale is 2^31 - 1, so 1.0 becomes 2147483647 and still fits, where 2^31 would
        // overflow. The product is taken in double because a float cannot hold that number
        // exactly. Samples must lie within -1 to 1.
        for (auto v : interleaved)
            out.push_back ((juce::int32) std::lround ((double) v * 2147483647.0));

        return out;
    }

    LevelOptions levels (double clipFactor = 1.0, bool normalise = false)
    {
        LevelOptions o;
        // At 44100 Hz this is 441 frames, so the 3000-frame sources take seven blocks, the last
        // one partial.
        o.chunkSeconds = 0.01;
        o.clipped = clipFactor != 1.0;
        o.normaliseOn = normalise;
        o.normaliseTargetDb = -3.0;
        return o;
    }

    std::vector<float> times (std::vector<float> samples, double gain)
    {
        // The product is formed in double and rounded to float once. The results are compared for
        // equality, not closeness, so the way of rounding matters.
        for (auto& v : samples)
            v = (float) ((double) v * gain);
        return samples;
    }

    // The second channel must be at least as long as the first, whose length sets the loop.
    std::vector<float> average (const std::vector<float>& a, const std::vector<float>& b)
    {
        std::vector<float> out (a.size());
        for (size_t i = 0; i < a.size(); ++i)
            out[i] = (a[i] + b[i]) * 0.5f;
        return out;
    }

    // Gives one peak over all channels, as the normalising gain is shared by them. It is 0 for
    // silence, so callers that divide by it need a source with sound.
    double peakOf (const Channels& channels)
    {
        double peak = 0.0;
        for (const auto& c : channels)
            for (auto v : c)
                peak = std::max (peak, (double) std::abs (v));
        return peak;
    }

    // Checks a written 32-bit float AIFF-C against the samples it must hold.
    void expectFloatAifc (const juce::File& file, const Channels& expected)
    {
        SCOPED_TRACE (file.getFileName());
        // An ASSERT in a helper leaves only the helper; the calling test goes on to its next step.
        ASSERT_TRUE (file.existsAsFile());

        // The file is judged by three separate readers, the header parser, soxi and JUCE, so a
        // mistake shared by writer and reader does not pass unnoticed.
        const auto header = parseAudioHeader (file);
        EXPECT_EQ (header.container, "AIFC");
        EXPECT_TRUE (header.compression.equalsIgnoreCase ("fl32")) << header.compression;

        EXPECT_EQ (soxi ("-t", file), "aifc");
        EXPECT_EQ (soxi ("-e", file), "Floating Point PCM");
        EXPECT_EQ (soxi ("-b", file), "32");
        EXPECT_EQ (soxi ("-c", file), juce::String ((int) expected.size()));
        EXPECT_EQ (soxi ("-s", file), juce::String ((int) expected[0].size()));

        int bits = 0;
        const auto read = readAll (file, nullptr, &bits);
        EXPECT_EQ (bits, 32);
        // The loop below indexes the channels read by the expected count, so the counts must agree
        // first.
        ASSERT_EQ (read.size(), expected.size());

        for (size_t c = 0; c < expected.size(); ++c)
            EXPECT_EQ (read[c], expected[c]) << "channel " << c;
    }

    // Keeps a source file together with its samples as read back. For integer files these can
    // differ slightly from the floats they were made from, so expected outputs are worked out from
    // the read values.
    struct Sources
    {
        Channels samples;                      // as JUCE reads the source back
        juce::File file;
    };

    // A stereo source: float AIFF-C or 32-bit integer AIFF, its right channel 0.7 x
    // its left, its first sample at full scale so that it counts as clipped.
    Sources stereoSource (const TempFolder& folder, const juce::String& name, bool floatSamples)
    {
        auto left = noise (frames, 0.5, 3);
        left[0] = 1.0f;
        // At 0.7 the right side is 3.1 dB down and the side/mid ratio is 0.15 / 0.85, about -15
        // dB.
        const auto right = scaled (left, 0.7f);
        const auto interleaved = interleave ({ left, right });

        Sources s;
        s.file = writeBytes (folder.file ("src/" + name),
                             floatSamples ? testbytes::float32Aifc (2, 44100, interleaved).block()
                                          : testbytes::pcmAiff (2, 44100, 32, asInt32 (interleaved)).block());
        s.samples = readAll (s.file);
        return s;
    }
}

TEST (ThirtyTwoBitAiff, FloatAndIntegerSourcesThroughEveryOperation)
{
    for (const bool floatSamples : { true, false })
    {
        SCOPED_TRACE (floatSamples ? "float source" : "integer source");
        TempFolder folder;
        // The two sources differ in extension as well, so the later check that the extension is
        // kept covers both .aif and .aiff.
        const auto s = stereoSource (folder, floatSamples ? "f.aif" : "i.aiff", floatSamples);
        ASSERT_EQ (s.samples.size(), 2u);
        // Makes sure the full-scale sample still counts as clipped after its trip through the
        // file, the integer one included.
        ASSERT_TRUE (isClippedPeak (peakOf (s.samples)));

        const auto& l = s.samples[0];
        const auto& r = s.samples[1];
        const auto out = [&] (const char* name) { return folder.file (juce::String ("out/") + name + s.file.getFileExtension()); };

        // A byte copy stays exactly the source.
        const auto copy = copyPreservingExisting (s.file, out ("copy"));
        ASSERT_TRUE (copy.copied) << copy.reason;
        juce::MemoryBlock a, b;
        s.file.loadFileAsData (a);
        out ("copy").loadFileAsData (b);
        EXPECT_EQ (a, b);

        // Rewrites at 32 bits are float (the preserved depth of either source).
        const auto clipped = writeAsRun (formats(), s.file, out ("clip"), OutputForm::allChannels, levels (clipSafetyGain));
        ASSERT_TRUE (clipped.succeeded()) << clipped.reason;
        expectFloatAifc (clipped.destination, { times (l, clipSafetyGain), times (r, clipSafetyGain) });
        EXPECT_EQ (clipped.destination.getFileExtension(), s.file.getFileExtension());

        const auto normalised = writeAsRun (formats(), s.file, out ("norm"), OutputForm::allChannels, levels (1.0, true));
        ASSERT_TRUE (normalised.succeeded()) << normalised.reason;
        // The -3 dB here must match the target set in levels. It is a gain of 0.708 divided by the
        // peak over both channels, so the balance between left and right is kept.
        const auto gain = std::pow (10.0, -3.0 / 20.0) / peakOf (s.samples);
        expectFloatAifc (normalised.destination, { times (l, gain), times (r, gain) });

        // Mono folds: the left channel, and the average.
        const auto dual = writeAsRun (formats(), s.file, out ("dual"), OutputForm::dualMono, levels());
        ASSERT_TRUE (dual.succeeded()) << dual.reason;
        expectFloatAifc (dual.destination, { l });

        const auto panned = writeAsRun (formats(), s.file, out ("avg"), OutputForm::average, levels());
        ASSERT_TRUE (panned.succeeded()) << panned.reason;
        expectFloatAifc (panned.destination, { average (l, r) });

        // Two mono halves joined.
        const auto leftFile = writeBytes (folder.file ("src/p L" + s.file.getFileExtension()),
                                          floatSamples ? testbytes::float32Aifc (1, 44100, l).block()
                                                       : testbytes::pcmAiff (1, 44100, 32, asInt32 (l)).block());
        const auto rightFile = writeBytes (folder.file ("src/p R" + s.file.getFileExtension()),
                                           floatSamples ? testbytes::float32Aifc (1, 44100, r).block()
                                                        : testbytes::pcmAiff (1, 44100, 32, asInt32 (r)).block());
        // The zeros set no target rate or depth. Normalising is off, so the -3.0 has no effect,
        // and with the clip check off too the full-scale sample must come through unscaled.
        const auto joined = joinPairToStereo (formats(), pairOf (leftFile, rightFile, frames), out ("join"),
                                              0, 0, false, -3.0, false);
        ASSERT_TRUE (joined.succeeded()) << joined.reason;
        // The halves are read back for the expected values, because the integer case has converted
        // the samples once more on writing.
        expectFloatAifc (joined.destination, { readAll (leftFile)[0], readAll (rightFile)[0] });

        // The pattern matches names that begin with a dot, which none of the outputs above have.
        EXPECT_EQ (folder.file ("out").getNumberOfChildFiles (juce::File::findFiles, ".*"), 0);   // nothing temporary left
    }
}

TEST (ThirtyTwoBitAiff, IntegerSamplesArePlainAiffAndClipAtFullScale)
{
    TempFolder folder;
    // The 1.5 and -1.5 lie beyond full scale on purpose, while the right channel touches 1.0 and
    // -1.0 without passing them.
    const std::vector<float> left { 0.0f, 0.5f, -0.5f, 1.5f, -1.5f, 0.25f };
    const std::vector<float> right { 0.125f, -0.125f, 1.0f, -1.0f, 0.0f, 0.75f };

    SafeOutputFile file (folder.file ("int.aif"));
    auto stream = file.createStream();
    juce::String why;
    // The last argument asks for integer samples; the rewrites in the test above come out as float
    // at the same depth.
    auto writer = createOutputWriter (stream, ".aif", 48000, 2, 32, {}, &why, ThirtyTwoBitSamples::integer);
    ASSERT_NE (writer, nullptr) << why;

    const float* channels[] = { left.data(), right.data() };
    ASSERT_TRUE (writer->writeFromFloatArrays (channels, 2, (int) left.size()));
    // The order matters: the writer has to be gone before the file is finished, and the file
    // finished before it is placed under its final name, so that nothing is written afterwards.
    writer.reset();
    ASSERT_TRUE (file.finish());
    const auto placed = file.place (SafeOutputFile::Naming::exactName);
    ASSERT_EQ (placed.status, SafeOutputFile::PlaceStatus::placed);

    const auto header = parseAudioHeader (placed.file);
    // Plain AIFF, unlike the AIFC container that the float outputs need to name their sample
    // format.
    EXPECT_EQ (header.container, "AIFF");
    EXPECT_EQ (soxi ("-t", placed.file), "aiff");
    EXPECT_EQ (soxi ("-e", placed.file), "Signed Integer PCM");
    EXPECT_EQ (soxi ("-b", placed.file), "32");
    EXPECT_EQ (soxi ("-c", placed.file), "2");
    EXPECT_EQ (soxi ("-s", placed.file), "6");

    double rate = 0.0;
    int bits = 0;
    const auto read = readAll (placed.file, &rate, &bits);
    EXPECT_EQ (rate, 48000.0);
    EXPECT_EQ (bits, 32);
    ASSERT_EQ (read.size(), 2u);

    // Beyond full scale is clipped, never wrapped round to the other sign.
    const std::vector<float> expectedLeft { 0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 0.25f };
    for (size_t i = 0; i < left.size(); ++i)
    {
        // The largest positive integer is one step short of 2^31, so 1.0 may read back a trifle
        // low; the tolerance covers this and still catches a changed sign.
        EXPECT_NEAR (read[0][i], expectedLeft[i], 1e-6) << i;
        EXPECT_NEAR (read[1][i], right[i], 1e-6) << i;
    }
}

TEST (ThirtyTwoBitAiff, KeepsTheMetadataThe24BitPathKeeps)
{
    TempFolder folder;
    juce::StringPairArray metadata;
    // The count must match the numbered cue entries that follow it.
    metadata.set ("NumCuePoints", "2");
    metadata.set ("Cue0Identifier", "1");
    metadata.set ("Cue0Offset", "100");
    metadata.set ("Cue1Identifier", "2");
    metadata.set ("Cue1Offset", "2000");
    metadata.set ("NumCueLabels", "2");
    // Labels are tied to cues by identifier, not by position, so "attack" belongs to the cue at
    // 100 and "tail" to the one at 2000.
    metadata.set ("CueLabel0Identifier", "1");
    metadata.set ("CueLabel0Text", "attack");
    metadata.set ("CueLabel1Identifier", "2");
    metadata.set ("CueLabel1Text", "tail");
    metadata.set ("MidiUnityNote", "62");
    metadata.set ("LowNote", "50");
    metadata.set ("HighNote", "70");
    metadata.set ("Loop0Type", "1");
    // The loop refers to cue identifiers as well: it runs from cue 1 to cue 2, which is frame 100
    // to frame 2000.
    metadata.set ("Loop0StartIdentifier", "1");
    metadata.set ("Loop0EndIdentifier", "2");

    const auto source = writeAudio (folder.file ("src/meta.aif"), { noise (frames, 0.5, 9) }, 44100.0, 24, metadata);

    // Only the depth is changed, with no clip factor or normalising, so the two outputs differ in
    // nothing else that was asked for.
    auto levelsAt = [] (int bits) { auto o = levels(); o.targetBitDepth = bits; return o; };
    const auto at24 = writeAsRun (formats(), source, folder.file ("out/24.aif"), OutputForm::allChannels, levelsAt (24));
    const auto at32 = writeAsRun (formats(), source, folder.file ("out/32.aif"), OutputForm::allChannels, levelsAt (32));
    ASSERT_TRUE (at24.succeeded()) << at24.reason;
    ASSERT_TRUE (at32.succeeded()) << at32.reason;
    ASSERT_EQ (parseAudioHeader (at32.destination).container, "AIFC");

    const auto kept = [] (const juce::File& f)
    {
        auto reader = openAudioReader (formats(), f);
        // A file that cannot be opened gives an empty list, which the assertions below turn into a
        // failure.
        return reader != nullptr ? reader->metadataValues : juce::StringPairArray();
    };

    const auto expected = kept (at24.destination);
    const auto actual = kept (at32.destination);

    // Without these two checks an empty expected list would let the loop below pass without
    // comparing anything.
    ASSERT_EQ (expected["CueLabel1Text"], "tail");   // the 24-bit path keeps markers and instrument
    ASSERT_EQ (expected["MidiUnityNote"], "62");

    // Only the keys of the 24-bit output are compared; further keys in the 32-bit output are
    // allowed.
    for (const auto& key : expected.getAllKeys())
        EXPECT_EQ (actual[key], expected[key]) << key;
}

TEST (ThirtyTwoBitAiff, DefaultSettingsRewriteAClippedSourceInsteadOfFailing)
{
    TempFolder folder;
    const auto floatSource = stereoSource (folder, "a float.aif", true);
    const auto intSource = stereoSource (folder, "b int.aiff", false);

    // Default settings: depth preserved, clipped files detected. A right channel at
    // 0.7 x the left is too far from the left for dual mono, and with the pan bias
    // off it is not panned mono either: each file is rewritten as stereo.
    RunSettings settings;

    std::vector<juce::File> list { floatSource.file, intSource.file };
    sortFileList (list, folder.file ("src"));

    juce::StringArray lines;
    ProcessingRun::Callbacks callbacks;
    // The lines are captured by reference, so the array must outlive the run. They are printed
    // when a check fails, to show what the run decided.
    callbacks.onLogLine = [&] (const juce::String& line, LineKind) { lines.add (line); };
    ProcessingRun run (folder.file ("src"), list, settings, std::move (callbacks));
    const auto result = run.run();

    EXPECT_EQ (result.counters.errors, 0) << lines.joinIntoString ("\n");
    EXPECT_EQ (result.counters.filesRewritten, 2);
    EXPECT_TRUE (lines.contains ("Decision: Stereo -> Rewritten")) << lines.joinIntoString ("\n");

    for (const auto& s : { floatSource, intSource })
    {
        // The run keeps the source's file name and places the output in the Stereo Files folder.
        const auto written = result.outputFolder.getChildFile ("Stereo Files").getChildFile (s.file.getFileName());
        // The expected samples carry the clip factor alone, so this also shows that default
        // settings do not normalise.
        expectFloatAifc (written, { times (s.samples[0], clipSafetyGain), times (s.samples[1], clipSafetyGain) });
    }
}
