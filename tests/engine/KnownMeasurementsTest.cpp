// What is known of a file gives exactly what a pass of its own would: for every
// request either the very same values, bit for bit, or nothing. And the stored form
// of what is known gives it back whole, or not at all.

#include "TestAudio.h"
#include "analysis/FileMeasurement.h"
#include "analysis/KnownMeasurements.h"
#include "audiofile/AudioReading.h"
#include "cache/RecordFormat.h"

#include <gtest/gtest.h>

using namespace chanfold;

using namespace testaudio;

namespace
{
    // The label does two jobs: it names the pair in a failure trace, and the table test further
    // down looks requests up by it, so a renamed label must be renamed in that table too.
    struct NamedRequest
    {
        const char* name;
        MeasurementRequest request;
    };

    // Channels start at 2 for every request built here. The chunk argument is written over the
    // chunk length inside options, so a caller who sets chunkSeconds only in options gets 3.0 all
    // the same.
    MeasurementRequest make (bool peaks, bool average, bool side, bool field, double chunk = 3.0,
                             StereoFieldOptions options = {}, int resampledRate = 0, bool silentSideFound = false)
    {
        MeasurementRequest r;
        r.peaks = peaks;
        r.channels = 2;
        r.averagePeak = average;
        r.silentSide = side;
        r.stereoField = field;
        r.field = options;
        r.field.chunkSeconds = chunk;
        r.resampledRate = resampledRate;
        r.silentSideFound = silentSideFound;
        return r;
    }

    // What the preflight and processing ask for under their settings, and some
    // neighbours that differ in one parameter.
    std::vector<NamedRequest> requests()
    {
        // The requests that use loose and pan both pass a chunk of 3.0, so they differ from the
        // defaults in their thresholds alone. That is the case in which chunks measured earlier
        // can be judged again without another pass.
        const StereoFieldOptions defaults;
        const StereoFieldOptions loose { 3.0, 0.5, -10.0, 12.0 };
        const StereoFieldOptions pan { 3.0, 0.99, -50.0, 7.0 };

        // The labels must stay unique, because a lookup by name stops at the first match. The
        // request for one channel's peak goes through a lambda since make has no argument for the
        // channel count.
        return {
            { "preflight", make (true, false, false, true) },
            { "preflight, all analyses", make (true, false, true, true, 3.0, pan) },
            { "pair member", make (false, false, false, true) },
            { "other thresholds", make (true, false, false, true, 3.0, loose) },
            { "silent side found", make (true, false, true, true, 3.0, pan, 0, true) },
            { "other chunk", make (true, false, false, true, 0.05, defaults) },
            { "normalise", make (true, true, false, true) },
            { "normalise, resampled", make (true, true, false, true, 3.0, defaults, 48000) },
            { "normalise, resampled elsewhere", make (true, true, true, true, 3.0, defaults, 96000) },
            { "one channel's peak", [] { auto r = make (true, false, false, false); r.channels = 1; return r; }() },
            { "nothing", make (false, false, false, false) },
        };
    }

    // The position in the list matters as well as the name: the table test takes the first two
    // files by index.
    struct TestFile
    {
        const char* name;
        juce::File file;
    };

    // The files cover shapes in which a shortcut could go wrong: one channel, equal channels, one
    // silent side, more than two channels and no frames at all. The 96 kHz file has 50000 frames,
    // about 0.52 s, so a 3 s chunk covers it whole while 0.05 s chunks of 4800 frames split it
    // into more than ten. Its rate also equals one of the resampling targets in the requests.
    std::vector<TestFile> writeFiles (const TempFolder& t)
    {
        const auto tone = sine (70000, 330.0, 0.5);
        const auto quiet = std::vector<float> (70000, 0.0f);
        const auto n1 = noise (50000, 0.4, 1), n2 = noise (50000, 0.4, 2);

        return {
            { "mono", writeAudio (t.file ("mono.wav"), { tone }) },
            { "dual mono", writeAudio (t.file ("dual.wav"), { tone, tone }) },
            { "panned", writeAudio (t.file ("panned.wav"), { tone, scaled (tone, 0.5f) }) },
            { "one-sided", writeAudio (t.file ("onesided.wav"), { tone, quiet }) },
            { "stereo", writeAudio (t.file ("stereo.aif"), { n1, n2 }, 96000.0, 24) },
            { "silent", writeAudio (t.file ("silent.wav"), { quiet, quiet }, 44100.0, 16) },
            { "six channels", writeAudio (t.file ("six.wav"), { tone, tone, tone, tone, tone, tone }) },
            { "no frames", writeAudio (t.file ("empty.wav"), { {}, {} }) },
        };
    }

    // Each call opens a reader of its own, so the reference values cannot depend on an earlier
    // pass. If the file does not open, the expectation records the failure and default
    // measurements are returned, which avoids using a null reader.
    FileMeasurements measure (const juce::File& file, const MeasurementRequest& request)
    {
        auto reader = openAudioReader (formats(), file);
        EXPECT_NE (reader, nullptr);
        return reader != nullptr ? measureFile (*reader, request) : FileMeasurements();
    }

    // Every field, exactly.
    void expectSame (const FileMeasurements& a, const FileMeasurements& b)
    {
        // These comparisons use plain equality with no tolerance, so a value that was recomputed
        // by another route and differs in its last bit fails. Equal infinities pass, but a NaN on
        // both sides would not. A field added to the measurements has to be added here by hand, or
        // a difference in it goes unnoticed.
        EXPECT_EQ (a.status, b.status);
        EXPECT_EQ (a.channelPeaks[0], b.channelPeaks[0]);
        EXPECT_EQ (a.channelPeaks[1], b.channelPeaks[1]);
        EXPECT_EQ (a.averagePeak, b.averagePeak);
        EXPECT_EQ (a.bothChannels, b.bothChannels);
        EXPECT_EQ (a.resampledChannelPeaks[0], b.resampledChannelPeaks[0]);
        EXPECT_EQ (a.resampledChannelPeaks[1], b.resampledChannelPeaks[1]);
        EXPECT_EQ (a.resampledAveragePeak, b.resampledAveragePeak);

        EXPECT_EQ (a.silentSide.silentSideFound, b.silentSide.silentSideFound);
        EXPECT_EQ (a.silentSide.keptSide, b.silentSide.keptSide);
        EXPECT_EQ (a.silentSide.leftPeakDb, b.silentSide.leftPeakDb);
        EXPECT_EQ (a.silentSide.rightPeakDb, b.silentSide.rightPeakDb);
        EXPECT_EQ (a.silentSide.leftRmsDb, b.silentSide.leftRmsDb);
        EXPECT_EQ (a.silentSide.rightRmsDb, b.silentSide.rightRmsDb);

        const auto& f = a.stereoField;
        const auto& g = b.stereoField;
        EXPECT_EQ (f.isDualMono, g.isDualMono);
        EXPECT_EQ (f.isPannedMono, g.isPannedMono);
        EXPECT_EQ (f.medianCorrelation, g.medianCorrelation);
        EXPECT_EQ (f.medianSideMidDb, g.medianSideMidDb);
        EXPECT_EQ (f.panDiffDb, g.panDiffDb);
        EXPECT_EQ (f.durationSeconds, g.durationSeconds);
        EXPECT_EQ (f.panLeft, g.panLeft);
        EXPECT_EQ (f.panPercent, g.panPercent);
        EXPECT_EQ (f.activeChunks, g.activeChunks);
        EXPECT_EQ (f.silentChunks, g.silentChunks);
        EXPECT_EQ (f.totalChunks, g.totalChunks);
    }

    // Runs the passes for real, in the order given, and gathers them in one object, so later
    // passes meet what earlier ones left there. With an empty list nothing is added and even the
    // basic facts of the file stay unknown.
    KnownMeasurements knownAfter (const juce::File& file, const std::vector<MeasurementRequest>& passes)
    {
        auto reader = openAudioReader (formats(), file);
        KnownMeasurements known;

        for (const auto& request : passes)
            known.addPass ((int) reader->numChannels, reader->sampleRate, (int) reader->bitsPerSample,
                           reader->lengthInSamples, reader->lengthInSamples, request, measureFile (*reader, request),
                           formatNameOf (*reader),
                           reader->usesFloatingPointData);

        return known;
    }
}

// Tries every ordered pair of the 11 requests on each of the 8 files, 968 combinations in all. An
// answer of nothing is accepted here, so this test alone would pass if nothing were ever given;
// the next one fixes where something must be.
TEST (KnownMeasurements, GiveExactlyWhatAPassWouldOrNothing)
{
    TempFolder t;
    const auto all = requests();

    for (const auto& f : writeFiles (t))
    {
        SCOPED_TRACE (f.name);

        for (const auto& earlier : all)
        {
            SCOPED_TRACE (juce::String ("known from: ") + earlier.name);
            const auto known = knownAfter (f.file, { earlier.request });

            for (const auto& wanted : all)
            {
                SCOPED_TRACE (juce::String ("wanted: ") + wanted.name);

                // An empty result skips the comparison. Otherwise the reference is a new pass over
                // the file with the wanted request, not the earlier one.
                if (const auto taken = measurementsFrom (known, wanted.request))
                    expectSame (*taken, measure (f.file, wanted.request));
            }
        }
    }
}

// Checks only whether an answer is given, not its values, which the test above compares.
TEST (KnownMeasurements, AreTakenWhereTheyMatchAndNotWhereAParameterDiffers)
{
    TempFolder t;
    const auto files = writeFiles (t);
    const auto all = requests();
    // The result of the search is used without a check for the end of the list, so each name in
    // the table below must match a label exactly.
    const auto request = [&] (const char* name)
    {
        return std::find_if (all.begin(), all.end(), [&] (const NamedRequest& r) { return juce::String (r.name) == name; })->request;
    };

    // Mono and stereo have separate expectations because a one-channel file has no second channel
    // to compare or average with. Requests that lack a side level, a chunk length or an average
    // peak for stereo can therefore still be answered for mono.
    struct Case
    {
        std::vector<const char*> earlier;
        const char* wanted;
        bool givenForMono, givenForStereo;
    };

    // In the two rows with two earlier passes the wanted request is the later one, so a second
    // chunk length must be found although another was known before it.
    const Case cases[] = {
        { { "preflight" }, "preflight", true, true },
        { { "preflight" }, "other thresholds", true, true },       // the verdicts are judged again
        { { "preflight" }, "silent side found", true, false },     // no side levels were measured
        { { "preflight, all analyses" }, "silent side found", true, true },
        { { "preflight" }, "other chunk", true, false },           // the chunks differ
        { { "preflight" }, "normalise", true, false },             // no average peak was measured
        { { "normalise" }, "preflight", true, true },
        { { "preflight" }, "normalise, resampled", false, false },
        { { "normalise, resampled" }, "normalise, resampled", true, true },
        { { "normalise, resampled" }, "normalise, resampled elsewhere", false, false },
        { { "pair member" }, "preflight", false, false },          // no peaks were measured
        { { "preflight", "other chunk" }, "other chunk", true, true },
        { { "other chunk", "preflight" }, "preflight", true, true },
        { { "preflight" }, "one channel's peak", true, true },
        { {}, "nothing", false, false },                            // facts unknown
    };

    // Taken by position from writeFiles: the first file is the mono one and the second the dual
    // mono one, which stands for stereo here.
    const auto mono = files[0].file, stereo = files[1].file;

    for (const auto& c : cases)
    {
        // The last row has no earlier pass, so its first element must not be read. Rows with two
        // passes show only the first in the trace.
        SCOPED_TRACE (juce::String (c.wanted) + " after " + juce::String (c.earlier.empty() ? "nothing" : c.earlier[0]));
        std::vector<MeasurementRequest> passes;

        for (const auto* name : c.earlier)
            passes.push_back (request (name));

        EXPECT_EQ (measurementsFrom (knownAfter (mono, passes), request (c.wanted)).has_value(), c.givenForMono) << "mono";
        EXPECT_EQ (measurementsFrom (knownAfter (stereo, passes), request (c.wanted)).has_value(), c.givenForStereo) << "stereo";
    }
}

// A pass that ended early may have missed the loudest sample, so its peaks cannot be kept. The
// facts passed along with it look plausible, yet they must stay unknown too.
TEST (KnownMeasurements, TakeNothingFromAPassThatDidNotComplete)
{
    const auto request = make (true, false, false, true);

    for (const auto status : { ReadStatus::failed, ReadStatus::stopped })
    {
        FileMeasurements m;
        m.status = status;
        KnownMeasurements known;
        known.addPass (1, 44100.0, 24, 1000, 1000, request, m, "wav", false);
        EXPECT_FALSE (known.factsKnown);
        EXPECT_FALSE (measurementsFrom (known, request).has_value());
    }
}

TEST (RecordFormat, GivesBackEverythingOrNothing)
{
    TempFolder t;
    const auto file = writeAudio (t.file ("a.wav"), { sine (70000, 330.0, 0.5), sine (70000, 330.0, 0.25) });
    const auto all = requests();

    std::vector<MeasurementRequest> passes;
    for (const auto& r : all)
        passes.push_back (r.request);

    // Feeding in every request fills as many parts of the record as possible, so the round trip
    // covers them together. The passes do not set the stamps and hashes, which are therefore
    // filled in by hand with differing values, so that a swapped or shortened field would show.
    auto known = knownAfter (file, passes);
    known.stamp = { 1234, 111, 222, 7, 99 };
    known.firstBlockHash = 0x0123456789abcdefULL;
    known.wholeHash = 0xfedcba9876543210ULL;
    known.sameBytesAs = FileStamp { 1234, 333, 444, 7, 98 };
    // The chunk lengths are 3.0 and 0.05, which makes two entries; other thresholds add none. The
    // two resampled entries are for 48000 and 96000. The peaks still cover two channels although a
    // later pass asked for one, so a narrower pass must not replace a wider one.
    ASSERT_EQ (known.fields.size(), 2u);
    ASSERT_EQ (known.resampled.size(), 2u);
    ASSERT_TRUE (known.silentSideKnown && known.averagePeakKnown && known.peakChannels == 2);

    const auto record = encodeRecord (known);
    const auto back = decodeRecord (record.getData(), record.getSize(), known.stamp);
    ASSERT_TRUE (back.has_value());
    EXPECT_TRUE (*back == known);

    // Whatever is known of a file with only some of it.
    KnownMeasurements sparse;
    // Only the stamp and one hash are set, so the parts that are not known must come back as not
    // known.
    sparse.stamp = known.stamp;
    sparse.wholeHash = 42;
    const auto sparseRecord = encodeRecord (sparse);
    const auto sparseBack = decodeRecord (sparseRecord.getData(), sparseRecord.getSize(), sparse.stamp);
    ASSERT_TRUE (sparseBack.has_value());
    EXPECT_TRUE (*sparseBack == sparse);

    // Any byte changed, the record cut short or lengthened, or another file's stamp: nothing.
    for (size_t i = 0; i < record.getSize(); ++i)
    {
        // Each round damages a new copy in one place only. Flipping a bit changes any byte, 0x00
        // to 0x10 and 0x10 to 0x00 alike, so no position in the record may go unchecked.
        auto damaged = record;
        static_cast<juce::uint8*> (damaged.getData())[i] ^= 0x10;
        EXPECT_FALSE (decodeRecord (damaged.getData(), damaged.getSize(), known.stamp).has_value()) << "byte " << i;
    }

    EXPECT_FALSE (decodeRecord (record.getData(), record.getSize() - 1, known.stamp).has_value());
    auto longer = record;
    longer.append ("x", 1);
    EXPECT_FALSE (decodeRecord (longer.getData(), longer.getSize(), known.stamp).has_value());

    // Each of these stamps differs from the right one in exactly one value, so a comparison that
    // left out any of the five would be caught.
    for (auto other : { FileStamp { 1235, 111, 222, 7, 99 }, FileStamp { 1234, 112, 222, 7, 99 },
                        FileStamp { 1234, 111, 223, 7, 99 }, FileStamp { 1234, 111, 222, 8, 99 },
                        FileStamp { 1234, 111, 222, 7, 100 } })
        EXPECT_FALSE (decodeRecord (record.getData(), record.getSize(), other).has_value());
}
