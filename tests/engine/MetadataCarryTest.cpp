// What the outputs of a run carry of their sources' metadata: every chunk kind a
// sound library holds, through a fold to mono, a copy, a 48 kHz resample and a
// 32-bit rewrite, WAV and AIFF, read back with the tests' own chunk lister.

#include "processing/ProcessingRun.h"
#include "preflight/FolderDiscovery.h"
#include "preflight/PreflightRun.h"
#include "audiofile/ChunkSplicer.h"
#include "audiofile/SafeOutputFile.h"

#include "ChunkListing.h"
#include "MetadataFixtures.h"
#include "TestAudio.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace chanfold;
using namespace testaudio;
using namespace chunklisting;
using namespace metadatafixtures;

namespace
{
    struct Run
    {
        ProcessingRun::Result result;
        juce::StringArray log;
    };

    // Finds and sorts the sources, then runs the processing to its end on this thread's call. The
    // log callback holds a reference to the local result, so the run must be over before the
    // function returns, which run() ensures here.
    Run process (const juce::File& folder, const RunSettings& settings)
    {
        auto files = findAudioFiles (folder, true);
        sortFileList (files, folder);

        Run r;
        ProcessingRun::Callbacks callbacks;
        callbacks.onLogLine = [&] (const juce::String& line, LineKind) { r.log.add (line); };
        ProcessingRun run (folder, std::move (files), settings, std::move (callbacks));
        r.result = run.run();
        return r;
    }

    // Runs a preflight without any callbacks and returns its report, so a test can check what a
    // user is told before a run with the same settings.
    juce::String preflightReport (const juce::File& folder, const RunSettings& settings)
    {
        PreflightRun preflight (settings, folder, {}, {}, {});
        preflight.run();
        return preflight.reportText();
    }

    // Ignores the run's own logs and returns an empty File unless exactly one file remains. A run
    // that writes nothing, or one output too many, thereby fails in the checks that follow.
    juce::File onlyFileIn (const juce::File& folder)
    {
        const auto files = folder.findChildFiles (juce::File::findFiles, true, "*.*");
        juce::Array<juce::File> audio;
        for (const auto& f : files)
            if (! f.getFileName().startsWith ("cfd log"))
                audio.add (f);
        return audio.size() == 1 ? audio[0] : juce::File();
    }

    // Keeps the listing's order and its repeats. Comparing the result with the expected list thus
    // checks in one go that each chunk is there, that it is there once and that the order is
    // right.
    std::vector<std::string> carriedIn (const Listing& listing, const std::vector<std::string>& carried)
    {
        std::vector<std::string> found;
        for (const auto& id : listing.ids())
            if (std::find (carried.begin(), carried.end(), id) != carried.end())
                found.push_back (id);
        return found;
    }

    // Both chunks must be found before their places are compared: a missing one gives the end
    // iterator, which would count as lying after the audio.
    bool comesAfter (const Listing& listing, const std::string& id, const std::string& audioId)
    {
        const auto ids = listing.ids();
        const auto chunk = std::find (ids.begin(), ids.end(), id);
        const auto audio = std::find (ids.begin(), ids.end(), audioId);
        return chunk != ids.end() && audio != ids.end() && chunk > audio;
    }

    // Moves a frame position from the fixtures' rate to another, rounded to the nearest frame. At
    // the fixtures' own rate it gives the position back. The result is 32 bits wide, so larger
    // values need their own calculation.
    uint32_t scaled (uint64_t position, int rate)
    {
        return (uint32_t) std::llround ((double) position * rate / sampleRate);
    }

    // An id such as LIST/INFO is split at the slash into the chunk and its list type. A missing
    // chunk gives a static empty body, which keeps the returned reference valid after the call.
    const std::vector<uint8_t>& bodyOf (const Listing& l, const std::string& id)
    {
        static const std::vector<uint8_t> none;
        const auto slash = id.find ('/');
        const auto* c = slash == std::string::npos ? l.find (id) : l.find (id.substr (0, slash), id.substr (slash + 1));
        return c != nullptr ? c->body : none;
    }

    struct Setting
    {
        const char* name;
        int rate;      // 0: preserved
        int bits;      // 0: preserved
    };

    // Checks one written output against its source.
    void expectCarried (const juce::File& source, const juce::File& output, const Setting& setting, int channels,
                        bool wav, bool samplesChanged)
    {
        const auto in = listChunks (source);
        const auto out = listChunks (output);
        // An ASSERT in this helper leaves the helper, not the test that called it, so the caller's
        // remaining checks still run.
        ASSERT_TRUE (out.ok) << "the output is not a well-formed file";
        // The size field counts what follows it, so the id and the field itself, 8 bytes together,
        // are not included.
        EXPECT_EQ (out.declaredSize, out.fileSize - 8) << "the form's size field";

        // A setting of 0 keeps the source's format, so the expected values fall back to the
        // fixtures' rate and their 24 bits.
        const auto rate = setting.rate > 0 ? setting.rate : sampleRate;
        const auto bits = setting.bits > 0 ? setting.bits : 24;
        const auto carried = wav ? carriedWavChunks() : carriedAiffChunks();

        // Every chunk, in the source's order; the one after the audio stays after it.
        EXPECT_EQ (carriedIn (out, carried), carried);
        EXPECT_TRUE (comesAfter (out, "Xend", wav ? "data" : "SSND"));

        // Nothing stale: no measurements of the old samples, no old padding.
        for (const char* stale : { "PEAK", "levl", "fact", "ds64", "FLLR" })
            EXPECT_EQ (out.count (stale), 0) << stale;

        // The only JUNK is the writer's own reservation in front of the format chunk.
        if (const auto* junk = out.find ("JUNK"))
        {
            EXPECT_EQ (out.count ("JUNK"), 1);
            // Offset 12 is directly behind the form's id, size and type, so the reservation has to
            // be the first chunk. Its body has to be zeros, so nothing from the source's own
            // padding comes through.
            EXPECT_EQ (junk->offset, 12u);
            EXPECT_TRUE (std::all_of (junk->body.begin(), junk->body.end(), [] (uint8_t b) { return b == 0; }));
        }

        // Carried byte for byte.
        const std::vector<std::string> verbatim = wav ? std::vector<std::string> { "axml", "_PMX", "LIST/INFO", "id3 ", "acid", "inst", "Xusr", "Xend" }
                                                      : std::vector<std::string> { "COMT", "INST", "NAME", "AUTH", "(c) ", "ANNO", "APPL", "ID3 ", "Xusr", "Xend" };
        for (const auto& id : verbatim)
            EXPECT_EQ (bodyOf (out, id), bodyOf (in, id)) << id;

        // The AIFF checks end inside this branch; what follows it concerns chunks that the WAV
        // fixture holds.
        if (! wav)
        {
            bool wellFormed = false;
            const auto m = markers (*out.find ("MARK"), wellFormed);
            EXPECT_TRUE (wellFormed) << "marker names are not conformant pascal strings";
            ASSERT_EQ (m.size(), 2u);
            EXPECT_EQ (m[0].name, "Impact");
            EXPECT_EQ (m[1].name, "Tail");
            EXPECT_EQ (m[0].position, scaled (firstPosition, rate));
            EXPECT_EQ (m[1].position, scaled (secondPosition, rate));
            return;
        }

        const auto cue = cuePoints (*out.find ("cue "));
        ASSERT_EQ (cue.size(), 2u);
        EXPECT_EQ (cue[0].position, scaled (firstPosition, rate));      // 1000 at 44.1 kHz is 1088 at 48 kHz
        EXPECT_EQ (cue[0].sampleOffset, scaled (firstPosition, rate));
        EXPECT_EQ (cue[1].position, scaled (secondPosition, rate));

        const auto loops = samplerLoops (*out.find ("smpl"));
        // The period is the length of one sample in nanoseconds and so follows the rate: 22676 at
        // 44.1 kHz, 20833 at 48 kHz. The loop's two ends are positions and are scaled like the cue
        // points.
        EXPECT_EQ (loops.period, (uint32_t) std::llround (1e9 / rate));
        ASSERT_EQ (loops.loops.size(), 1u);
        EXPECT_EQ (loops.loops[0], std::make_pair (scaled (firstPosition, rate), scaled (secondPosition, rate)));

        // A labelled text's length is counted in sample frames, so it needs the same scaling as a
        // position, or the region would change its duration.
        EXPECT_EQ (labelledTextLengths (*out.find ("LIST", "adtl")), std::vector<uint32_t> { scaled (labelledLength, rate) });

        // The timers keep their names and their order; just their values, which are frame
        // positions, move to the new rate.
        const auto timers = cartTimers (*out.find ("cart"));
        ASSERT_EQ (timers.size(), 2u);
        EXPECT_EQ (timers[0], std::make_pair (std::string ("SEGs"), scaled (firstPosition, rate)));
        EXPECT_EQ (timers[1], std::make_pair (std::string ("INTe"), scaled (secondPosition, rate)));

        // bext: every field kept, the time reference at the new rate, one history row more.
        const auto before = bext (*in.find ("bext"));
        const auto after = bext (*out.find ("bext"));
        EXPECT_EQ (after.version, 1);
        EXPECT_EQ (after.description, "Door slam, heavy oak");
        EXPECT_EQ (after.originator, "Field Recorder");
        // Calculated here in 64 bits instead of through scaled, because the time reference is a
        // 64-bit field and scaled would cut it to 32.
        EXPECT_EQ (after.timeReference, (uint64_t) std::llround ((double) timeReference * rate / sampleRate));
        // Searching backwards from position 0 can match at the start alone, so this means that the
        // old history is the beginning of the new one. It must stop here on failure, since the
        // next line cuts the text at the old length.
        ASSERT_EQ (after.codingHistory.rfind (before.codingHistory, 0), 0u) << after.codingHistory;
        const auto row = after.codingHistory.substr (before.codingHistory.size());
        // For a fold at 48 kHz the row begins "A=PCM,F=48000,W=24,M=mono,T=Chanfold ". What comes
        // after that prefix is left open, apart from the row being one line that ends in CR and
        // LF.
        EXPECT_EQ (row.rfind ("A=PCM,F=" + std::to_string (rate) + ",W=" + std::to_string (bits) + ",M="
                              + (channels == 1 ? "mono" : "stereo") + ",T=Chanfold ", 0), 0u) << row;
        EXPECT_EQ (std::count (row.begin(), row.end(), '\n'), 1) << row;
        EXPECT_EQ (row.substr (row.size() - 2), "\r\n");

        // iXML: every element kept, the shape fields following the file.
        const auto xml = text (*out.find ("iXML"));
        for (const char* kept : { "PROJECT", "SCENE", "TAKE", "NOTE", "USER", "VENDOR_THING", "category", "fxName", "IXML_VERSION" })
            EXPECT_TRUE (hasElement (xml, kept)) << kept;
        EXPECT_EQ (element (xml, "PROJECT"), "Harbour");
        EXPECT_EQ (element (xml, "FILE_SAMPLE_RATE", "SPEED"), std::to_string (rate));
        EXPECT_EQ (element (xml, "AUDIO_BIT_DEPTH", "SPEED"), std::to_string (bits));
        EXPECT_EQ (element (xml, "TIMESTAMP_SAMPLE_RATE"), std::to_string (rate));
        // This field and the next hold the low half of the time reference, so the 32-bit result of
        // scaled is the right width.
        EXPECT_EQ (element (xml, "TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_LO"), std::to_string (scaled (timeReference, rate)));
        EXPECT_EQ (element (xml, "BWF_TIME_REFERENCE_LOW"), std::to_string (scaled (timeReference, rate)));
        EXPECT_EQ (element (xml, "TRACK_COUNT"), std::to_string (channels));
        // An odd-sized chunk gets its pad byte after the body. A zero found in the text would mean
        // that the padding was counted as content.
        EXPECT_EQ (xml.find ('\0'), std::string::npos) << "padding added to the iXML text";
        // Loudness and peak describe the samples, so they must go after a fold or a resample, but
        // stay when the bit depth alone changes. The channel configuration depends on the channel
        // count instead.
        EXPECT_EQ (hasElement (xml, "loudness"), ! samplesChanged);
        EXPECT_EQ (hasElement (xml, "maxPeak"), ! samplesChanged);
        EXPECT_EQ (hasElement (xml, "channelConfig"), channels == 2);

        if (channels == 1)
        {
            // A fold keeps one track, the first, under its own name; the second track's entry must
            // be gone entirely.
            EXPECT_EQ (element (xml, "NAME", "TRACK"), "Boom L");
            EXPECT_EQ (xml.find ("Boom R"), std::string::npos);
        }
    }

    // The sample bytes of an output: the same as the output of the same samples
    // without any metadata.
    std::vector<uint8_t> sampleBytes (const juce::File& file)
    {
        const auto l = listChunks (file);
        // Looks for the WAV chunk first and then the AIFF one, so callers need not say which
        // format they have. Without either the result is empty.
        const auto* audio = l.find ("data") != nullptr ? l.find ("data") : l.find ("SSND");
        return audio != nullptr ? audio->body : std::vector<uint8_t>();
    }
}

TEST (MetadataCarry, EveryChunkKindThroughFoldCopyResampleAndDepthChange)
{
    // Each setting changes at most one thing, so a failure points at the default handling, the
    // resampling or the new depth.
    const Setting settings[] = { { "defaults", 0, 0 }, { "48 kHz", 48000, 0 }, { "32-bit", 0, 32 } };

    for (const bool wav : { true, false })
        for (const auto content : { Content::dualMono, Content::stereo })
            for (const auto& setting : settings)
            {
                const bool dual = content == Content::dualMono;
                SCOPED_TRACE (juce::String (wav ? "WAV " : "AIFF ") + (dual ? "dual mono, " : "stereo, ") + setting.name);

                // Two folders keep the sources with and without metadata apart, so each run sees a
                // single source and onlyFileIn finds a single output.
                TempFolder rich, plain;
                const auto name = juce::String ("take") + (wav ? ".wav" : ".aif");
                const auto source = wav ? richWav (rich.file (name), content) : richAiff (rich.file (name), content);
                wav ? plainWav (plain.file (name), content) : plainAiff (plain.file (name), content);

                RunSettings s;
                s.targetSampleRate = setting.rate;
                s.targetBitDepth = setting.bits;

                const auto run = process (rich.path(), s);
                ASSERT_EQ (run.result.counters.errors, 0) << run.log.joinIntoString ("\n");
                const auto output = onlyFileIn (run.result.outputFolder);
                ASSERT_TRUE (output.existsAsFile());

                // Only the stereo source with rate and depth preserved is copied. Dual mono is
                // folded even with the default settings and therefore goes on to the full checks.
                if (! dual && setting.rate == 0 && setting.bits == 0)
                {
                    // A copy is the source, byte for byte.
                    juce::MemoryBlock a, b;
                    source.loadFileAsData (a);
                    output.loadFileAsData (b);
                    EXPECT_TRUE (a == b);
                    continue;
                }

                const int channels = dual ? 1 : 2;
                // A fold counts as a change even at the same rate. Stereo at 32 bits does not, so
                // there the measured values in the iXML have to survive.
                const bool samplesChanged = dual || setting.rate != 0;
                expectCarried (source, output, setting, channels, wav, samplesChanged);

                // The samples are what the same conversion writes without metadata.
                const auto plainRun = process (plain.path(), s);
                // Requires the conversion to be repeatable: the same samples must give the same
                // bytes in two separate runs, whether or not there are chunks around them.
                EXPECT_EQ (sampleBytes (output), sampleBytes (onlyFileIn (plainRun.result.outputFolder)));

                // And what an independent reader decodes from it.
                double readRate = 0;
                const auto decoded = readAll (output, &readRate);
                EXPECT_EQ ((int) decoded.size(), channels);
                EXPECT_EQ (readRate, setting.rate > 0 ? setting.rate : sampleRate);
            }
}

TEST (MetadataCarry, AJoinCarriesTheLeftFilesMetadataForTwoChannels)
{
    TempFolder folder;
    // The rich file serves only as a source of chunks. It lies inside the folder that is
    // processed, so it must be deleted before the run, or it would be found as a further source.
    const auto l = richWav (folder.file ("tmp/rich.wav"), Content::dualMono);
    const auto leftMono = writeAudio (folder.file ("Boom L.wav"), { noise (frames, 0.5, 1) }, sampleRate, 24);
    writeAudio (folder.file ("Boom R.wav"), { noise (frames, 0.5, 2) }, sampleRate, 24);

    // The left file: a mono file with the rich file's chunks in front of its samples.
    {
        const auto rich = listChunks (l);
        const auto mono = listChunks (leftMono);
        testbytes::Bytes bytes;
        // The format chunk is written new, for PCM with one channel, because the rich file's own
        // one describes two channels and would not fit the mono samples.
        std::vector<testbytes::Bytes> chunks { testbytes::riffChunk ("fmt ", testbytes::wavFmtBody (1, 1, sampleRate, 24)) };

        for (const auto& c : rich.chunks)
            if (c.id != "fmt " && c.id != "data")
            {
                testbytes::Bytes body;
                for (auto b : c.body)
                    body.u8 (b);
                chunks.push_back (testbytes::riffChunk (c.id.c_str(), body));
            }

        testbytes::Bytes samples;
        for (auto b : mono.find ("data")->body)
            samples.u8 (b);
        // The data goes in front of the last copied chunk. This relies on the rich file ending
        // with Xend; with another chunk last, the order around the audio would differ.
        chunks.insert (chunks.end() - 1, testbytes::riffChunk ("data", samples));   // "Xend" stays after the data
        testbytes::Bytes file = testbytes::riffWave (chunks);
        // Replaces the very file whose samples were used. That works because its listing was made
        // earlier and already holds the sample bytes in memory.
        writeBytes (leftMono, file.block());
        folder.file ("tmp").deleteRecursively();
    }

    RunSettings s;
    s.joinLRMonoPairs = true;
    s.targetSampleRate = 48000;
    const auto run = process (folder.path(), s);
    ASSERT_EQ (run.result.counters.pairsJoined, 1) << run.log.joinIntoString ("\n");

    const auto out = listChunks (onlyFileIn (run.result.outputFolder));
    ASSERT_TRUE (out.ok);
    EXPECT_EQ (carriedIn (out, carriedWavChunks()), carriedWavChunks());
    const auto xml = text (*out.find ("iXML"));
    // The output has two channels although the left source has one, so the shape fields must
    // follow the join and not the file the metadata came from.
    EXPECT_EQ (element (xml, "TRACK_COUNT"), "2");
    EXPECT_EQ (cuePoints (*out.find ("cue "))[0].position, scaled (firstPosition, 48000));
    EXPECT_NE (bext (*out.find ("bext")).codingHistory.find ("M=stereo,T=Chanfold"), std::string::npos);
}

TEST (MetadataCarry, BextLoudnessIsClearedWhenTheLevelChangesAndKeptForADepthChange)
{
    struct Case { const char* name; bool normalise; int bits; bool cleared; };
    // Normalising changes the level, which makes stored loudness values wrong; writing 16 bits
    // leaves the level as it was. The pair sets the one case against the other.
    const Case cases[] = { { "normalised", true, 0, true }, { "16-bit", false, 16, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TempFolder folder;
        // The last argument asks for a version 2 bext chunk, the version that has the loudness
        // fields checked below.
        const auto source = richWav (folder.file ("take.wav"), Content::stereo, 2);

        RunSettings s;
        s.normaliseOn = c.normalise;
        s.normaliseTargetDb = -1.0;
        s.targetBitDepth = c.bits;
        const auto run = process (folder.path(), s);
        const auto out = listChunks (onlyFileIn (run.result.outputFolder));
        ASSERT_TRUE (out.ok);

        const auto before = bext (*listChunks (source).find ("bext"));
        const auto after = bext (*out.find ("bext"));
        EXPECT_EQ (after.version, 2);

        // All five values are checked. A cleared one is 0x7fff and not 0, because 0 would read as
        // a real measurement.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ (after.loudness[i], c.cleared ? 0x7fff : before.loudness[i]) << i;
    }
}

TEST (MetadataCarry, ThirtyTwoThousandMarkersAreCarriedAndADamagedCountIsLeftOut)
{
    // A valid MARK chunk of 32,767 markers, and the same count in a chunk that holds
    // only part of them (a damaged header).
    for (const bool damaged : { false, true })
    {
        SCOPED_TRACE (damaged ? "damaged" : "valid");
        TempFolder folder;
        // The largest count that a signed 16-bit number can hold, which also keeps the marker ids
        // below, running from 1 to 32767, positive.
        constexpr int count = 32767;

        testbytes::Bytes marks;
        marks.be16 (count);
        for (int i = 0; i < count; ++i)
        {
            const auto name = "M" + std::to_string (i);
            // One marker: a 16-bit id, a 32-bit position, then the name with its length byte in
            // front. The positions wrap at the number of frames, so each stays inside the audio.
            marks.be16 ((juce::uint32) i + 1).be32 ((juce::uint32) (i % frames)).u8 ((juce::uint32) name.size()).text (name.c_str());
            // The length byte and the name together must fill an even number of bytes. "M0" takes
            // 3 and gets a pad byte; "M10" takes 4 and gets none.
            if ((name.size() + 1) % 2 != 0)
                marks.u8 (0);
        }

        // The cut keeps the count but loses most markers. After the 2-byte count, the first 100
        // markers take 10 bytes each and the later ones 12: 2 + 1000 + 10800 = 11802 bytes for M0
        // to M999. The remaining 8198 hold 683 more and 2 stray bytes, hence the 1683 in the log
        // line.
        if (damaged)
            marks = marks.firstBytes (20000);

        testbytes::Bytes samples;
        // AIFF stores the high byte first, so the top 8 of the 24 bits go out before the lower 16.
        for (auto v : samples24 (Content::stereo))
            samples.u8 ((juce::uint32) v >> 16).be16 ((juce::uint32) v);

        const auto file = writeBytes (folder.file ("marks.aif"),
            testbytes::form ("AIFF", { testbytes::iffChunk ("COMM", testbytes::aiffCommBody (2, frames, 24, testbytes::extended80 (sampleRate))),
                                       testbytes::iffChunk ("MARK", marks),
                                       testbytes::iffChunk ("SSND", testbytes::ssndBody (0, samples)) }).block());

        RunSettings s;
        s.targetSampleRate = 48000;
        const auto run = process (folder.path(), s);
        // The new rate forces a rewrite. With the rate kept, this stereo file could be copied
        // whole and its markers would not be parsed and written again.
        ASSERT_EQ (run.result.counters.filesRewritten, 1) << run.log.joinIntoString ("\n");
        const auto out = listChunks (onlyFileIn (run.result.outputFolder));
        ASSERT_TRUE (out.ok);

        if (damaged)
        {
            EXPECT_EQ (out.find ("MARK"), nullptr);
            EXPECT_TRUE (run.log.contains ("Metadata left out: the MARK chunk declares 32767 markers but holds 1683"))
                << run.log.joinIntoString ("\n");
            continue;
        }

        bool wellFormed = false;
        const auto m = markers (*out.find ("MARK"), wellFormed);
        EXPECT_TRUE (wellFormed);
        ASSERT_EQ ((int) m.size(), count);
        EXPECT_EQ (m.back().name, "M32766");
        EXPECT_EQ (m.back().position, scaled ((uint64_t) (32766 % frames), 48000));
    }
}

TEST (MetadataCarry, MalformedChunksAreLeftOutWithTheirReasonAndTheAudioIsWritten)
{
    using namespace testbytes;

    Bytes samples;
    // WAV stores the low byte first, so the order is the reverse of the AIFF one: the lowest 8
    // bits, then the upper 16.
    for (auto v : samples24 (Content::stereo))
        samples.u8 ((juce::uint32) v).le16 ((juce::uint32) v >> 8);

    const auto fmtChunk = riffChunk ("fmt ", wavFmtBody (1, 2, sampleRate, 24));
    const auto dataChunk = riffChunk ("data", samples);

    Bytes bigIxml;
    // The text is 8 + 17825792 + 9 = 17825809 bytes long, the number that the expected log line
    // gives.
    bigIxml.text ("<BWFXML>").zeros ((size_t) 17 * 1024 * 1024).text ("</BWFXML>");

    struct Case
    {
        const char* name;
        Bytes file;
        const char* leftOut;     // the log's reason, or nullptr when nothing is left out
    };

    // The format and the data come first, so they lie well inside the first 65536 chunks and the
    // audio can still be read when the rest is cut off.
    std::vector<Bytes> manyChunks { fmtChunk, dataChunk };
    for (int i = 0; i < 70000; ++i)
        manyChunks.push_back (riffChunk ("Xtny", Bytes().le16 ((juce::uint32) i)));

    // Each damaged chunk contradicts itself in one way. The cue chunk claims 4294967295 points but
    // has room for one record of 24 bytes; the smpl chunk ends right after its 36-byte header,
    // without any of its 5 loops; the label has 2 bytes where its cue id alone takes 4. The empty
    // and odd-sized chunks are legal or readable, so nothing may be reported for them.
    const Case cases[] = {
        { "an iXML chunk that runs past the end of the file",
          riffWave ({ fmtChunk, dataChunk, riffChunkWithSize ("iXML", 5000, Bytes().text ("<BWFXML>")) }),
          "the iXML chunk runs past the end of the file" },
        { "a bext chunk of 0xfffffff0 bytes",
          riffWave ({ fmtChunk, dataChunk, riffChunkWithSize ("bext", 0xfffffff0u, Bytes().zeros (64)) }),
          "the bext chunk runs past the end of the file" },
        { "an iXML chunk of 17 MB",
          riffWave ({ fmtChunk, riffChunk ("iXML", bigIxml), dataChunk }),
          "the iXML chunk is too large to carry (17825809 bytes)" },
        { "a cue chunk that claims 2^32-1 points",
          riffWave ({ fmtChunk, riffChunk ("cue ", Bytes().le32 (0xffffffffu).zeros (24)), dataChunk }),
          "the cue chunk declares 4294967295 cue points but holds 1" },
        { "a smpl chunk whose loops are not there",
          riffWave ({ fmtChunk, riffChunk ("smpl", Bytes().zeros (28).le32 (5).le32 (0)), dataChunk }),
          "the smpl chunk declares 5 loops that it does not hold" },
        { "a label list with a label of 2 bytes",
          riffWave ({ fmtChunk, riffChunk ("LIST", Bytes().id ("adtl").id ("labl").le32 (2).le16 (1)), dataChunk }),
          "the LIST/adtl chunk holds a damaged label list" },
        { "an empty chunk of the user's own before the data",
          riffWave ({ fmtChunk, riffChunk ("Xzro", Bytes()), dataChunk }), nullptr },
        { "an empty iXML chunk", riffWave ({ fmtChunk, riffChunk ("iXML", Bytes()), dataChunk }), nullptr },
        { "an odd-sized chunk with its pad byte", riffWave ({ fmtChunk, riffChunk ("Xodd", Bytes().text ("abc")), dataChunk }), nullptr },
        { "an odd-sized chunk without a pad byte at the end of the file",
          riffWave ({ fmtChunk, dataChunk, riffChunk ("Xodd", Bytes().text ("abc"), false) }), nullptr },
        { "70,000 chunks", riffWave (manyChunks), "the chunks after the first 65536 (the file holds more)" },
    };

    // The reference is made once, from a file with just the format and the data. Each case must
    // yield these same bytes, so a bad chunk may cost its metadata but not a sample.
    const auto expected = [&]
    {
        TempFolder plain;
        writeBytes (plain.file ("take.wav"), riffWave ({ fmtChunk, dataChunk }).block());
        RunSettings s;
        s.targetSampleRate = 48000;
        return sampleBytes (onlyFileIn (process (plain.path(), s).result.outputFolder));
    }();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TempFolder folder;
        writeBytes (folder.file ("take.wav"), c.file.block());

        RunSettings s;
        s.targetSampleRate = 48000;

        // Made before the run, so the report covers the folder as a user would first see it. The
        // malformed file must still be listed as an ordinary stereo source.
        const auto report = preflightReport (folder.path(), s);
        EXPECT_TRUE (report.contains ("001 take.wav (stereo, size ")) << report;

        const auto run = process (folder.path(), s);
        ASSERT_EQ (run.result.counters.errors, 0) << run.log.joinIntoString ("\n");
        // The resample ensures that the file is rewritten, which is what makes the run deal with
        // each chunk instead of copying it along.
        EXPECT_TRUE (run.log.contains ("Decision: Stereo -> Resampled/Rewritten")) << run.log.joinIntoString ("\n");

        const auto output = onlyFileIn (run.result.outputFolder);
        EXPECT_TRUE (listChunks (output).ok);
        EXPECT_EQ (sampleBytes (output), expected);

        // Looking a string up in the log array matches a whole line, so the reason has to be
        // exact. The opposite check joins the lines first, in order to find the phrase anywhere.
        if (c.leftOut != nullptr)
            EXPECT_TRUE (run.log.contains (juce::String ("Metadata left out: ") + c.leftOut)) << run.log.joinIntoString ("\n");
        else
            EXPECT_FALSE (run.log.joinIntoString ("\n").contains ("Metadata left out")) << run.log.joinIntoString ("\n");
    }
}

TEST (ShortSources, AreConvertedAndSaidSoInThePreflightTheLogAndTheCompletionMessage)
{
    using namespace testbytes;

    // A 16-bit stereo WAV whose header declares 15 minutes and which holds 3.5 seconds.
    constexpr int held = 154350, declared = 44100 * 900;
    std::vector<juce::int32> values;
    // A repeatable pattern from -15000 to 14999, within 16 bits. Two values are made per frame,
    // one for each channel.
    for (int i = 0; i < held * 2; ++i)
        values.push_back ((i * 611) % 30000 - 15000);

    Bytes samples;
    for (auto v : values)
        samples.le16 ((juce::uint32) v);

    TempFolder folder;
    // The data size is what declares the length: two channels of 2 bytes make 4 bytes a frame, so
    // it claims 158760000 bytes, while 617400 follow. The latter is the 0.6MB in the report.
    writeBytes (folder.file ("cut.wav"), riffWave ({ riffChunk ("fmt ", wavFmtBody (1, 2, 44100, 16)),
                                                     riffChunkWithSize ("data", (juce::uint32) declared * 4, samples) }).block());
    // A complete file beside the short one, to show that the remark and the count of short sources
    // stay with the file they belong to.
    writeAudio (folder.file ("whole.wav"), { noise (4410, 0.5, 1), noise (4410, 0.5, 2) }, 44100.0, 16);

    struct Case { const char* name; int rate; };
    // Both cases use the same folder. The second run starts with the first one's output folder
    // already in it and must still count two source files.
    for (const auto& c : { Case { "copied", 0 }, Case { "resampled", 48000 } })
    {
        SCOPED_TRACE (c.name);
        RunSettings s;
        s.targetSampleRate = c.rate;

        const auto report = preflightReport (folder.path(), s);
        EXPECT_TRUE (report.contains ("001 cut.wav (stereo, size 0.6MB, short: holds 3.5s of the 15m00s its header declares)\n"))
            << report;
        EXPECT_TRUE (report.contains ("002 whole.wav (stereo, size 0MB)\n")) << report;

        const auto run = process (folder.path(), s);
        EXPECT_TRUE (run.log.contains ("Short source: holds 154350 of the 39690000 frames its header declares (3.5s of 15m00s)"))
            << run.log.joinIntoString ("\n");
        // The first and the last place of the phrase are the same, so it was logged once. The
        // check before this one has already shown that it is there.
        EXPECT_EQ (run.log.joinIntoString ("\n").indexOf ("Short source"), run.log.joinIntoString ("\n").lastIndexOf ("Short source"));
        EXPECT_EQ (run.result.counters.errors, 0);
        EXPECT_EQ (run.result.outcome.shortSources, 1);
        EXPECT_EQ (completionMessage (run.result.outcome),
                   "2 output files completed successfully from 2 source files. "
                   "1 source file was shorter than its header declares; see the run log.");

        // What the file holds is copied as it is, or converted.
        const auto output = run.result.outputFolder.getChildFile ("Stereo Files/cut.wav");

        if (c.rate == 0)
        {
            juce::MemoryBlock a, b;
            folder.file ("cut.wav").loadFileAsData (a);
            output.loadFileAsData (b);
            EXPECT_TRUE (a == b);
            continue;
        }

        const auto decoded = readAll (output);
        ASSERT_EQ (decoded.size(), 2u);
        // The length comes from the frames held, not from those declared: 154350 * 48000 / 44100
        // is exactly 168000.
        EXPECT_EQ ((juce::int64) decoded[0].size(), (juce::int64) std::llround (held * 48000.0 / 44100.0));
    }
}

TEST (RenamedTarget, TheRunThatLostItsOutputFolderSaysSoAndTheNextRunThereCleansUp)
{
    TempFolder temp;
    const auto original = temp.file ("Library");
    const auto renamed = temp.file ("Library renamed");

    // Different seeds for the two channels keep them unrelated, so the takes stay stereo and land
    // in the Stereo Files folder that is looked at below.
    for (int i = 0; i < 6; ++i)
        writeAudio (original.getChildFile ("take " + juce::String (i) + ".wav"),
                    { noise (48000, 0.5, (unsigned) i + 1), noise (48000, 0.5, (unsigned) i + 20) }, 48000.0, 24);

    auto files = findAudioFiles (original, true);
    sortFileList (files, original);

    RunSettings s;
    s.normaliseOn = true;   // every file is rewritten

    // The library is renamed while the run is on its third file.
    juce::StringArray log;
    ProcessingRun::Callbacks callbacks;
    callbacks.onLogLine = [&] (const juce::String& line, LineKind) { log.add (line); };
    bool moved = false;
    callbacks.onProgress = [&] (int number, int, const juce::String&)
    {
        // Progress for file 3 comes after two files are finished, which gives the "2 of 6" below.
        // The rename happens inside the callback, so it falls at a known point of the run. Its
        // success is kept and asserted later, as everything after depends on it.
        if (number == 3)
            moved = original.moveFileTo (renamed);
    };

    ProcessingRun run (original, files, s, std::move (callbacks));
    const auto result = run.run();

    ASSERT_TRUE (moved);
    // A File is just a path, so the old location can still be named after the folder has gone. The
    // messages must give this old path, the one the run was started with.
    const auto lost = original.getChildFile ("cfd").getFullPathName();
    EXPECT_EQ (result.outcome.lostOutputFolder, lost);
    // Losing the folder is reported as an outcome of its own; the stopped flag has to stay false
    // for it.
    EXPECT_FALSE (result.stopped);
    EXPECT_TRUE (result.outcome.anythingWentWrong());
    EXPECT_TRUE (log.contains ("Run stopped after 2 of 6 files: the output folder " + lost
                               + " was moved, renamed or deleted during the run.")) << log.joinIntoString ("\n");
    EXPECT_TRUE (completionMessage (result.outcome).contains ("the output folder " + lost + " was moved")) << completionMessage (result.outcome);

    // Nothing was made again where the library was, and no temporary file is left.
    EXPECT_FALSE (original.exists());
    // The first take was complete before the rename and moved along with the folder, so it must
    // still be there under the new name.
    EXPECT_TRUE (renamed.getChildFile ("cfd/Stereo Files/take 0.wav").existsAsFile());
    for (const auto& f : renamed.findChildFiles (juce::File::findFiles, true, "*"))
        EXPECT_FALSE (isOutputTemporaryName (f.getFileName())) << f.getFullPathName();

    // The log is whole in the moved folder.
    const auto logs = renamed.getChildFile ("cfd").findChildFiles (juce::File::findFiles, false, "cfd log *.txt");
    // One log and no second one: its closing line is written after the rename and must still reach
    // the file that was begun before it.
    ASSERT_EQ (logs.size(), 1);
    EXPECT_TRUE (logs[0].loadFileAsString().endsWith ("Orvane Chanfold | Process complete.\n"));
    EXPECT_TRUE (result.outcome.logProblem.isEmpty()) << result.outcome.logProblem;

    // A temporary file a killed run left there goes with the next run in the renamed folder.
    const auto leftover = renamed.getChildFile ("cfd/Stereo Files/.take 5.wav.cfdtmp-0a1b2c3d");
    ASSERT_TRUE (leftover.replaceWithText ("half a file"));
    // Dated back five minutes, so that it is clearly older than the run that has to remove it.
    ASSERT_TRUE (leftover.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (5)));

    // The sources and the earlier output folder now both lie under the new name, so an ordinary
    // run there has to find the leftover by itself.
    const auto next = process (renamed, s);
    EXPECT_FALSE (leftover.exists());
    EXPECT_TRUE (next.log.contains ("Removed 1 temporary file left in earlier output folders by a run that did not finish."))
        << next.log.joinIntoString ("\n");
}

TEST (MetadataCarry, AnRf64HeaderGetsItsSizeInTheDs64Chunk)
{
    // A writer's RF64 header (as JUCE writes one past 4 GB of samples), written with a
    // few samples through the splicer: the chunks go in front of the data, and the
    // size that counts is the one in ds64.
    using namespace testbytes;
    TempFolder folder;
    const auto file = folder.file ("big.wav");

    // One chunk for each side of the audio. The first leaves afterAudio at its default, and the
    // order check at the end shows that this places it before the data. Its body of 9 bytes is
    // odd, so padding is exercised too.
    OutputMetadata metadata;
    metadata.kind = HeaderKind::wav;
    OutputChunk before, after;
    before.id = chunkId ("iXML");
    before.body = juce::MemoryBlock ("<BWFXML/>", 9);
    after.id = chunkId ("Xend");
    after.afterAudio = true;
    after.body = juce::MemoryBlock ("tail", 4);
    metadata.chunks = { before, after };

    const auto samples = Bytes().random (400, 5);
    // The two 32-bit sizes are 0xffffffff, which in RF64 refers the reader to ds64. Its 28 bytes
    // are the form size, the data size of 400, the 100 frames of 4 bytes and an empty table. The
    // form size is left at 0 here, so the right value in the file has to come from the splicer.
    const auto header = Bytes().id ("RF64").le32 (0xffffffffu).id ("WAVE")
                            .id ("ds64").le32 (28).le64 (0).le64 (400).le64 (100).le32 (0)
                            .append (riffChunk ("fmt ", wavFmtBody (1, 2, 44100, 16)))
                            .id ("data").le32 (0xffffffffu);

    {
        // The splicer takes over the file stream. The block around it ends its life, and with it
        // the stream's, before the file is listed.
        ChunkSplicer splicer (std::make_unique<juce::FileOutputStream> (file), metadata);
        auto writer = splicer.writerStream();
        ASSERT_TRUE (writer->write (header.raw().data(), header.size()));
        // Called between the header and the first sample: this is the point at which the chunks
        // that belong in front of the audio have to find their place.
        ASSERT_TRUE (splicer.startSamples()) << splicer.getProblem();
        ASSERT_TRUE (writer->write (samples.raw().data(), samples.size()));
        // The writer goes back to a position in its own view of the file, which knows nothing of
        // the inserted chunk. Writing the header again must leave both the iXML chunk and the
        // samples intact.
        ASSERT_TRUE (writer->setPosition (0));
        ASSERT_TRUE (writer->write (header.raw().data(), header.size()));   // the header again, at the end
        // The writer's stream is released before finish(), so no write can come after the trailing
        // chunk is added and the sizes are settled.
        writer.reset();
        ASSERT_TRUE (splicer.finish()) << splicer.getProblem();
    }

    const auto l = listChunks (file);
    ASSERT_TRUE (l.ok);
    EXPECT_EQ (l.form, "RF64");
    EXPECT_EQ (l.declaredSize, l.fileSize - 8);
    // The ds64 chunk stays first, the iXML chunk has gone in between the format and the data, and
    // the chunk marked afterAudio comes last.
    EXPECT_EQ (l.ids(), (std::vector<std::string> { "ds64", "fmt ", "iXML", "data", "Xend" }));
    EXPECT_EQ (l.find ("data")->body, samples.raw());
    EXPECT_EQ (text (*l.find ("iXML")), "<BWFXML/>");
}
