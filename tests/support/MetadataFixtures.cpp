/*
 * Builds WAV and AIFF files in memory, chunk by chunk, and writes them out for tests to use as
 * sources. Small builders make each body; richWav and richAiff string them together, and the plain
 * versions use the same format and sample builders with nothing else. The bodies refer to each
 * other: labels, comments and loops name cue or marker ids, and cue points, loops, markers and
 * timers share firstPosition and secondPosition. Changing an id, a position or the chunk order in
 * one place means changing the others, the carried lists included.
 */
#include "MetadataFixtures.h"

namespace metadatafixtures
{
    using namespace testbytes;

    namespace
    {
        // Pads with NULs up to n and cuts a longer string off, so the fields after it keep their
        // offsets whatever the text.
        Bytes fixed (const std::string& s, size_t n)
        {
            Bytes b;
            for (size_t i = 0; i < n; ++i)
                b.u8 (i < s.size() ? (juce::uint8) s[i] : 0);
            return b;
        }

        // The fixed part must come to 602 bytes: 256 + 32 + 32 + 10 + 8 for the texts, 8 for the
        // time reference, 2 for the version, 64 + 10 + 180 for the rest. The time reference then
        // stands at byte 338, where chunklisting::bext reads it.
        Bytes bextBody (int version)
        {
            Bytes b;
            b.append (fixed ("Door slam, heavy oak", 256)).append (fixed ("Field Recorder", 32))
             .append (fixed ("REF123", 32)).append (fixed ("2024-05-01", 10)).append (fixed ("10:00:00", 8))
             .le64 (timeReference).le16 ((juce::uint32) version).zeros (64);

            // Version 2 gets -2300 to -2296, all different, so that swapped fields show; version 1
            // leaves them zero. The mask keeps the low 16 bits of the negative number.
            for (int i = 0; i < 5; ++i)
                b.le16 (version >= 2 ? (juce::uint32) (-2300 + i) & 0xffff : 0);

            return b.zeros (180).text ("A=PCM,F=44100,W=24,M=stereo,T=recorder\r\n");
        }

        // The timers have to start at byte 684: 4 + 64 + 64 + 320 + 36 + 192 + 4. Two of the eight
        // slots are used and six are zero. The last 276 and 1024 bytes bring the fixed part to
        // 2048, and the tag text follows.
        Bytes cartBody()
        {
            Bytes b;
            b.text ("0101").append (fixed ("Oak door", 64)).append (fixed ("Foley Team", 64)).zeros (64 * 5)
             .zeros (10 + 8 + 10 + 8).zeros (64 * 3).le32 (0);
            b.id ("SEGs").le32 (firstPosition).id ("INTe").le32 (secondPosition);
            b.zeros (6 * 8).zeros (276).zeros (1024).text ("tag text");
            return b;
        }

        // Covers both parities: with their NUL the first three strings are 9, 11 and 17 bytes
        // long, the last one 16.
        Bytes infoList()
        {
            // Strings with their terminating NUL; odd ones get a pad byte.
            Bytes b;
            b.id ("INFO")
             .append (riffChunk ("INAM", Bytes().text ("Oak door").u8 (0)))
             .append (riffChunk ("IART", Bytes().text ("Foley Team").u8 (0)))
             .append (riffChunk ("ICMT", Bytes().text ("Recorded at dusk").u8 (0)))
             .append (riffChunk ("ICOP", Bytes().text ("(C) 2024 Sounds").u8 (0)));
            return b;
        }

        // The leading 1 and 2 are the cue ids from cueBody. Point 1 has a label, a note and a
        // labelled region, point 2 only a label. The region's length comes straight after its id.
        Bytes labelList()
        {
            Bytes b;
            b.id ("adtl")
             .append (riffChunk ("labl", Bytes().le32 (1).text ("Impact").u8 (0)))
             .append (riffChunk ("labl", Bytes().le32 (2).text ("Tail").u8 (0)))
             .append (riffChunk ("note", Bytes().le32 (1).text ("loud").u8 (0)))
             .append (riffChunk ("ltxt", Bytes().le32 (1).le32 (labelledLength).id ("rgn ").le16 (0).le16 (0).le16 (0)
                                              .le16 (0).text ("Region").u8 (0)));
            return b;
        }

        // Each point is 24 bytes and gives its position twice, as play position and as sample
        // offset. The zeros between are the chunk and block starts.
        Bytes cueBody()
        {
            Bytes b;
            b.le32 (2);
            b.le32 (1).le32 (firstPosition).id ("data").le32 (0).le32 (0).le32 (firstPosition);
            b.le32 (2).le32 (secondPosition).id ("data").le32 (0).le32 (0).le32 (secondPosition);
            return b;
        }

        Bytes smplBody()
        {
            Bytes b;
            // The nine header fields make 36 bytes. 22676 is the sample period in nanoseconds,
            // 1000000000 / 44100 rounded, and the eighth field is the number of loops that follow.
            b.le32 (0).le32 (0).le32 (22676).le32 (60).le32 (0).le32 (0).le32 (0).le32 (1).le32 (0);
            b.le32 (0).le32 (0).le32 (firstPosition).le32 (secondPosition).le32 (0).le32 (0);
            return b;
        }

        // Pads so that count byte and text together are even: "Impact" is 1 + 6 = 7 and gets a
        // pad, as does "Tail" with 5. s can be at most 255 bytes, which is all the count byte
        // holds, and must have no NUL, as it passes through c_str().
        Bytes pascal (const std::string& s)
        {
            Bytes b;
            b.u8 ((juce::uint32) s.size()).text (s.c_str());
            if ((s.size() + 1) % 2 != 0)
                b.u8 (0);
            return b;
        }

        Bytes markBody()
        {
            Bytes b;
            b.be16 (2);
            b.be16 (1).be32 (firstPosition).append (pascal ("Impact"));
            b.be16 (2).be32 (secondPosition).append (pascal ("Tail"));
            return b;
        }

        // One comment, tied to marker 1. The 9 is the length of the text, and the NUL after it is
        // a pad that the length leaves out.
        Bytes comtBody()
        {
            Bytes b;
            b.be16 (1).be32 (0x12345678).be16 (1).be16 (9).text ("first hit").u8 (0);
            return b;
        }

        Bytes instBody()
        {
            Bytes b;
            b.u8 (60).u8 (0).u8 (0).u8 (127).u8 (1).u8 (127).be16 (0);
            // The sustain loop names its ends by marker ids 1 and 2 from markBody, not by sample
            // positions. The release loop below is all zeros, so it is off.
            b.be16 (1).be16 (1).be16 (2);
            b.be16 (0).be16 (0).be16 (0);
            return b;
        }

        Bytes wavData (Content content)
        {
            Bytes s;
            // Three bytes per sample, lowest first: 0x123456 is written as 56, then 34 12. The
            // unsigned cast keeps the shift of a negative sample well defined.
            for (auto v : samples24 (content))
                s.u8 ((juce::uint32) v).le16 ((juce::uint32) v >> 8);
            return s;
        }

        Bytes aiffData (Content content)
        {
            Bytes s;
            // The same samples as in wavData, highest byte first: 0x123456 is written as 12, then
            // 34 56.
            for (auto v : samples24 (content))
                s.u8 ((juce::uint32) v >> 16).be16 ((juce::uint32) v);
            return s;
        }

        Bytes wavFmt() { return riffChunk ("fmt ", wavFmtBody (1, 2, sampleRate, 24)); }

        Bytes aiffComm() { return iffChunk ("COMM", aiffCommBody (2, frames, 24, extended80 (sampleRate))); }

        // Creates the parent folder first, so a test can name a path in a folder that does not
        // exist yet.
        juce::File write (const juce::File& file, const Bytes& bytes)
        {
            file.getParentDirectory().createDirectory();
            return testaudio::writeBytes (file, bytes.block());
        }
    }

    // Returns left and right in turn, 2 * 30000 = 60000 values. Dual mono copies the left side, so
    // the two channels are equal to the bit.
    std::vector<juce::int32> samples24 (Content content)
    {
        const auto left = testaudio::noise (frames, 0.5, 11);
        const auto right = content == Content::dualMono ? left : testaudio::noise (frames, 0.4, 12);
        std::vector<juce::int32> v;

        for (int i = 0; i < frames; ++i)
        {
            // 8388607 is the largest 24-bit value, so full scale still fits; a sample of 0.5
            // becomes 4194304.
            v.push_back ((juce::int32) std::lround (left[(size_t) i] * 8388607.0));
            v.push_back ((juce::int32) std::lround (right[(size_t) i] * 8388607.0));
        }

        return v;
    }

    // The time stamp and the BEXT copy repeat timeReference, 3600 * 44100 = 158760000, with a high
    // half of 0 because it fits in 32 bits. Rate, bit depth and track count agree with wavFmt. The
    // text is fixed, so a change to those constants has to be made here too.
    std::string ixmlDocument()
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<BWFXML>\n"
               "  <IXML_VERSION>2.10</IXML_VERSION>\n"
               "  <PROJECT>Harbour</PROJECT>\n"
               "  <SCENE>12A</SCENE>\n"
               "  <TAKE>3</TAKE>\n"
               "  <NOTE>wind from the left</NOTE>\n"
               "  <SPEED>\n"
               "    <FILE_SAMPLE_RATE>44100</FILE_SAMPLE_RATE>\n"
               "    <AUDIO_BIT_DEPTH>24</AUDIO_BIT_DEPTH>\n"
               "    <TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_HI>0</TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_HI>\n"
               "    <TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_LO>158760000</TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_LO>\n"
               "    <TIMESTAMP_SAMPLE_RATE>44100</TIMESTAMP_SAMPLE_RATE>\n"
               "  </SPEED>\n"
               "  <TRACK_LIST>\n"
               "    <TRACK_COUNT>2</TRACK_COUNT>\n"
               "    <TRACK>\n"
               "      <CHANNEL_INDEX>1</CHANNEL_INDEX>\n"
               "      <INTERLEAVE_INDEX>1</INTERLEAVE_INDEX>\n"
               "      <NAME>Boom L</NAME>\n"
               "    </TRACK>\n"
               "    <TRACK>\n"
               "      <CHANNEL_INDEX>2</CHANNEL_INDEX>\n"
               "      <INTERLEAVE_INDEX>2</INTERLEAVE_INDEX>\n"
               "      <NAME>Boom R</NAME>\n"
               "    </TRACK>\n"
               "  </TRACK_LIST>\n"
               "  <BEXT>\n"
               "    <BWF_TIME_REFERENCE_LOW>158760000</BWF_TIME_REFERENCE_LOW>\n"
               "    <BWF_TIME_REFERENCE_HIGH>0</BWF_TIME_REFERENCE_HIGH>\n"
               "  </BEXT>\n"
               "  <USER>my own notes</USER>\n"
               "  <ASWG>\n"
               "    <category>DOORS</category>\n"
               "    <fxName>Oak slam</fxName>\n"
               "    <loudness>-23.0</loudness>\n"
               "    <maxPeak>-1.0</maxPeak>\n"
               "    <channelConfig>Stereo</channelConfig>\n"
               "  </ASWG>\n"
               "  <VENDOR_THING>kept</VENDOR_THING>\n"
               "</BWFXML>\n";
    }

    // Chunks stand before and after the data, and some bodies are odd, such as the 13 bytes of
    // "Xusr" and the 7 of "inst", so a reader must handle both the order and the padding.
    juce::File richWav (const juce::File& file, Content content, int bextVersion)
    {
        return write (file, riffWave ({
            wavFmt(),
            riffChunk ("bext", bextBody (bextVersion)),
            riffChunk ("iXML", Bytes().text (ixmlDocument().c_str())),
            riffChunk ("axml", Bytes().text ("<ebuCoreMain>axml</ebuCoreMain>")),
            riffChunk ("_PMX", Bytes().text ("<x:xmpmeta>xmp</x:xmpmeta>")),
            riffChunk ("cart", cartBody()),
            riffChunk ("LIST", infoList()),
            riffChunk ("LIST", labelList()),
            riffChunk ("id3 ", Bytes().text ("ID3").u8 (4).u8 (0).zeros (27)),
            riffChunk ("acid", Bytes().le32 (1).le16 (60).le16 (0).zeros (4).le32 (4).le16 (4).le16 (4).le32 (0x42f00000)),
            riffChunk ("inst", Bytes().u8 (60).u8 (0).u8 (0).u8 (0).u8 (127).u8 (1).u8 (127)),
            riffChunk ("cue ", cueBody()),
            riffChunk ("smpl", smplBody()),
            riffChunk ("PEAK", Bytes().le32 (1).le32 (0).le32 (0x3f000000).le32 (5).le32 (0x3f000000).le32 (5)),
            riffChunk ("levl", Bytes().zeros (128)),
            riffChunk ("fact", Bytes().le32 (frames)),
            riffChunk ("JUNK", Bytes().zeros (100)),
            riffChunk ("Xusr", Bytes().text ("user data 123")),
            riffChunk ("data", wavData (content)),
            riffChunk ("Xend", Bytes().text ("tail")),
        }));
    }

    juce::File richAiff (const juce::File& file, Content content)
    {
        return write (file, form ("AIFF", {
            aiffComm(),
            iffChunk ("MARK", markBody()),
            iffChunk ("COMT", comtBody()),
            iffChunk ("INST", instBody()),
            iffChunk ("NAME", Bytes().text ("Oak door")),
            iffChunk ("AUTH", Bytes().text ("Foley Team")),
            iffChunk ("(c) ", Bytes().text ("2024 Sounds")),
            iffChunk ("ANNO", Bytes().text ("Recorded at dusk")),
            iffChunk ("APPL", Bytes().id ("Xapp").text ("settings")),
            iffChunk ("ID3 ", Bytes().text ("ID3").u8 (4).u8 (0).zeros (27)),
            iffChunk ("Xusr", Bytes().text ("user data 123")),
            iffChunk ("PEAK", Bytes().be32 (1).be32 (0).be32 (0x3f000000).be32 (5).be32 (0x3f000000).be32 (5)),
            iffChunk ("FLLR", Bytes().zeros (64)),
            iffChunk ("SSND", ssndBody (0, aiffData (content))),
            iffChunk ("Xend", Bytes().text ("tail")),
        }));
    }

    // For the same content the sample bytes equal those of richWav, so a difference between
    // outputs comes from the metadata.
    juce::File plainWav (const juce::File& file, Content content)
    {
        return write (file, riffWave ({ wavFmt(), riffChunk ("data", wavData (content)) }));
    }

    juce::File plainAiff (const juce::File& file, Content content)
    {
        return write (file, form ("AIFF", { aiffComm(), iffChunk ("SSND", ssndBody (0, aiffData (content))) }));
    }

    // Names are in the form Listing::ids() gives, so the two can be compared directly. The order
    // follows richWav; fmt, PEAK, levl, fact, JUNK and data are left out.
    std::vector<std::string> carriedWavChunks()
    {
        return { "bext", "iXML", "axml", "_PMX", "cart", "LIST/INFO", "LIST/adtl", "id3 ", "acid", "inst", "cue ", "smpl",
                 "Xusr", "Xend" };
    }

    // In the order of richAiff, without COMM, PEAK, FLLR and SSND.
    std::vector<std::string> carriedAiffChunks()
    {
        return { "MARK", "COMT", "INST", "NAME", "AUTH", "(c) ", "ANNO", "APPL", "ID3 ", "Xusr", "Xend" };
    }
}
