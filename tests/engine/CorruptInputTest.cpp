// Truncated and corrupted WAV and AIFF headers, built byte by byte, fed through every
// function that opens or reads a file. Each must come back (a reader or none, a result
// or the neutral one) without crashing, hanging or allocating without bound, and any
// reader it hands out must describe a file that can really be decoded.

#include "TestAudio.h"

#include "analysis/Fingerprint.h"
#include "analysis/LevelChecks.h"
#include "analysis/StereoField.h"
#include "preflight/FolderDiscovery.h"
#include "audiofile/AudioReading.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace chanfold;

using namespace testbytes;

namespace
{
    // With none, a reader handed out is a failure; with reader, its absence is. With either, both
    // are accepted, but a reader that does appear must still pass readerProblem.
    enum class Expect { none, reader, either };

    // One row of a table. The extension belongs to it because the same bytes can be accepted under
    // one name and refused under another.
    struct Case
    {
        std::string name;
        const char* extension;
        Bytes bytes;
        Expect expect = Expect::either;
        juce::int64 frames = -1;     // the length a required reader must report; -1 for any
        double peak = -1.0;          // the peak over two channels a required reader must give; -1 for any
    };

    // At 2 channels of 16 bits a frame takes 4 bytes, so the base file holds 400 bytes of sound.
    // The expected lengths below rest on this.
    constexpr int baseFrames = 100;

    // Interleaved values for two channels, from -15000 to 14999, so all of them fit in 16 bits.
    // The first is -15000, the second 611 - 15000 = -14389.
    std::vector<juce::int32> baseValues()
    {
        std::vector<juce::int32> v;
        for (int i = 0; i < baseFrames * 2; ++i)
            v.push_back ((i * 611) % 30000 - 15000);
        return v;
    }

    // Worked out from the same values that go into the file: the largest magnitude is 15000, so
    // the peak is 15000 / 32768, about 0.458.
    double basePeak()
    {
        juce::int32 largest = 0;
        for (auto v : baseValues())
            largest = std::max (largest, std::abs (v));
        return largest / 32768.0;
    }

    // blockAlign is passed only by cases that want it to disagree with the channels and bits.
    Bytes fmt (juce::uint32 tag, juce::uint32 channels, juce::uint32 rate, juce::uint32 bits, int blockAlign = -1)
    {
        return riffChunk ("fmt ", wavFmtBody (tag, channels, rate, bits, blockAlign));
    }

    // The content is random but seeded, so a case has the same bytes in every run. RIFF pads a
    // chunk of odd size with one byte; pad = false leaves that byte out.
    Bytes data (size_t numBytes, unsigned seed = 1, bool pad = true)
    {
        return riffChunk ("data", Bytes().random (numBytes, seed), pad);
    }

    // A 16-bit stereo fmt chunk and the 100 frames of the valid base file.
    Bytes stereoFmt() { return fmt (1, 2, 44100, 16); }
    Bytes baseData() { return data (baseFrames * 4); }

    // The basic 16 bytes are followed by 2 + 2 + 4 bytes of extra fields and the 16 of the GUID,
    // 40 in all, which is the default declared length.
    Bytes extensibleFmt (juce::uint32 tag, const juce::uint8 (&guid)[16], juce::uint32 declaredLength = 40)
    {
        Bytes body = wavFmtBody (tag, 2, 44100, 16);
        body.le16 (22).le16 (16).le32 (3);
        for (auto b : guid)
            body.u8 (b);
        return riffChunkWithSize ("fmt ", declaredLength, body);
    }

    // A chunk whose header claims far more than follows it.
    Bytes hugeChunk (const char* id, const Bytes& body = Bytes().zeros (16))
    {
        // As a signed 32-bit number this size is -16, and added to a position of 16 or more it
        // passes 2^32. A reader that computes the next chunk's position in 32 bits would jump
        // backwards.
        return riffChunkWithSize (id, 0xfffffff0u, body);
    }

    // RF64 keeps the real sizes in ds64 as 64-bit numbers and puts 0xffffffff into the 32-bit
    // fields. The ds64 body written here always has 28 bytes; ds64Length changes only what its
    // header claims.
    Bytes rf64 (juce::int64 riffSize, juce::int64 dataSize, juce::uint32 ds64Length, juce::uint32 dataChunkSize,
                size_t dataBytes)
    {
        Bytes b;
        b.id ("RF64").le32 (0xffffffffu).id ("WAVE");
        b.id ("ds64").le32 (ds64Length).le64 ((juce::uint64) riffSize).le64 ((juce::uint64) dataSize)
         .le64 ((juce::uint64) baseFrames).le32 (0);
        b.append (stereoFmt());
        b.append (riffChunkWithSize ("data", dataChunkSize, Bytes().random (dataBytes, 3)));
        return b;
    }

    std::vector<Case> wavCases()
    {
        static const juce::uint8 pcmGuid[16]  = { 1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };
        static const juce::uint8 oddGuid[16]  = { 9, 9, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };

        const auto base = pcmWav (2, 44100, 16, baseValues());
        std::vector<Case> cases;
        // Left at its defaults, a case asks only that nothing crashes or hangs and that a reader,
        // if there is one, describes a file that can be decoded.
        const auto add = [&] (std::string name, Bytes bytes, Expect expect = Expect::either, juce::int64 frames = -1,
                              double peak = -1.0, const char* extension = ".wav")
        {
            cases.push_back ({ std::move (name), extension, std::move (bytes), expect, frames, peak });
        };

        // Files that are fine, so the table proves it can tell a good file from a bad one.
        add ("valid 16-bit stereo", base, Expect::reader, baseFrames, basePeak());
        add ("valid .wave", base, Expect::reader, baseFrames, basePeak(), ".wave");
        // -128 is full scale in 8 bits, so the peak is exactly 1.0, measured over the one channel
        // there is.
        add ("valid 8-bit mono", pcmWav (1, 8000, 8, { 0, 64, -128, 127, 5 }), Expect::reader, 5, 1.0);
        // 9 bytes at 3 bytes a frame are 3 frames. The missing pad byte at the end of the file
        // must not cost the last one.
        add ("valid 24-bit mono, odd size, no pad byte at the end",
             riffWave ({ fmt (1, 1, 44100, 24), data (9, 1, false) }), Expect::reader, 3);
        add ("valid float", riffWave ({ fmt (3, 2, 44100, 32), data (baseFrames * 8) }), Expect::reader, baseFrames);
        add ("valid extensible", riffWave ({ extensibleFmt (0xfffe, pcmGuid), baseData() }), Expect::reader, baseFrames);
        add ("valid 32-bit integer", riffWave ({ fmt (1, 2, 44100, 32), data (baseFrames * 8) }), Expect::reader, baseFrames);
        // The length has to come from the data chunk and the file, not from the outer size.
        add ("RIFF size beyond the file", riffWaveWithSize (0xffffffffu, { stereoFmt(), baseData() }), Expect::reader, baseFrames);
        // The outer size adds up the WAVE id (4), ds64 (8 + 28), fmt (8 + 16) and data (8 + 400).
        add ("valid RF64", rf64 (4 + 36 + 24 + 408, 400, 28, 0xffffffffu, 400), Expect::reader, baseFrames);

        // Channel counts and frame layouts the readers cannot decode.
        add ("zero channels", riffWave ({ fmt (1, 0, 44100, 16, 4), baseData() }), Expect::none);
        // All of these are negative when the 16-bit field is read as signed, and huge when it is
        // not.
        for (juce::uint32 channels : { 0x8000u, 0x8001u, 0xfffeu, 0xffffu })
            add ("channel count " + std::to_string (channels) + " (sign bit set)",
                 riffWave ({ fmt (1, channels, 44100, 16), baseData() }), Expect::none);
        add ("3000 channels x 32 bit", riffWave ({ fmt (1, 3000, 44100, 32), data (3000 * 4 * 2) }), Expect::none);
        // Just over the edge: 1441 channels of 4 bytes make a frame of 5764 bytes, which must be
        // refused, while the 5760 bytes of 1440 channels may be read or not.
        add ("1441 channels x 32 bit", riffWave ({ fmt (1, 1441, 44100, 32), data (1441 * 4 * 2) }), Expect::none);
        add ("2000 channels x 24 bit", riffWave ({ fmt (1, 2000, 44100, 24), data (2000 * 3 * 2) }), Expect::none);
        add ("1440 channels x 32 bit", riffWave ({ fmt (1, 1440, 44100, 32), data (1440 * 4 * 2) }));
        add ("255 channels", riffWave ({ fmt (1, 255, 44100, 16), data (255 * 2 * 3) }));
        // The right value for this format is 4. A reader may trust the field or ignore it, but its
        // length must still fit in the file.
        add ("zero block align", riffWave ({ fmt (1, 2, 44100, 16, 0), baseData() }));
        add ("block align 3", riffWave ({ fmt (1, 2, 44100, 16, 3), baseData() }));
        add ("block align 0xffff", riffWave ({ fmt (1, 2, 44100, 16, 0xffff), baseData() }));

        // Whole-number samples can be read at 8, 16, 24 and 32 bits. 0x8010 has 16 in its low
        // byte, so a reader that looks at that byte alone would accept it.
        for (juce::uint32 bits : { 0u, 1u, 4u, 12u, 20u, 40u, 48u, 64u, 0x8010u, 65535u })
            add ("bit depth " + std::to_string (bits), riffWave ({ fmt (1, 2, 44100, bits), baseData() }), Expect::none);

        add ("64-bit float", riffWave ({ fmt (3, 2, 44100, 64), data (baseFrames * 16) }), Expect::none);
        add ("16-bit float", riffWave ({ fmt (3, 2, 44100, 16), baseData() }));
        add ("8-bit float", riffWave ({ fmt (3, 1, 44100, 8), data (100) }));

        for (juce::uint32 tag : { 0u, 2u, 0x55u, 0x674fu, 0x6771u, 0xfffdu })
            add ("format tag " + std::to_string (tag), riffWave ({ fmt (tag, 2, 44100, 16), baseData() }), Expect::none);

        add ("extensible with an unknown sub-format", riffWave ({ extensibleFmt (0xfffe, oddGuid), baseData() }), Expect::none);
        // The tag promises a sub-format, but the chunk ends after 18 bytes, before the place where
        // the GUID would be.
        add ("extensible fmt too short", riffWave ({ riffChunk ("fmt ", wavFmtBody (0xfffe, 2, 44100, 16).le16 (0)), baseData() }),
             Expect::none);
        // Keeps the RIFF header (12), the chunk header (8) and 30 of the 40 bytes, so the file
        // ends 6 bytes into the GUID.
        add ("extensible fmt cut by the end of the file",
             riffWave ({ extensibleFmt (0xfffe, pcmGuid) }).firstBytes (12 + 8 + 30));

        // Zero would divide by zero in any time calculation, and the other two are negative as
        // signed 32-bit numbers.
        for (juce::uint32 rate : { 0u, 0x80000000u, 0xffffffffu })
            add ("sample rate " + std::to_string (rate), riffWave ({ fmt (1, 2, rate, 16), baseData() }), Expect::none);
        add ("sample rate 1", riffWave ({ fmt (1, 2, 1, 16), baseData() }));
        add ("sample rate 0x7fffffff", riffWave ({ fmt (1, 2, 0x7fffffffu, 16), baseData() }));

        // Sizes that disagree with the file.
        for (juce::uint32 size : { 401u, 0x7fffffffu, 0xfffffff0u, 0xffffffffu })
            add ("data size " + std::to_string (size) + " beyond the file",
                 riffWave ({ stereoFmt(), riffChunkWithSize ("data", size, Bytes().random (400, 4)) }),
                 Expect::reader, baseFrames);
        // 403 bytes are 100 frames of 4 bytes and 3 left over; the incomplete frame must not be
        // counted.
        add ("data size cut mid-frame", riffWave ({ stereoFmt(), data (403) }), Expect::reader, baseFrames);
        add ("data size zero", riffWave ({ stereoFmt(), riffChunkWithSize ("data", 0, Bytes().random (400, 4)) }));
        add ("fmt chunk of 0xfffffff0 bytes", riffWave ({ riffChunkWithSize ("fmt ", 0xfffffff0u, wavFmtBody (1, 2, 44100, 16)), baseData() }));
        // With the pad byte of an odd chunk the data chunk is still found in its place, so the
        // missing byte of the fmt is the one thing wrong.
        add ("fmt chunk of 15 bytes", riffWave ({ riffChunkWithSize ("fmt ", 15, wavFmtBody (1, 2, 44100, 16)), baseData() }));
        add ("fmt chunk of 0 bytes", riffWave ({ riffChunkWithSize ("fmt ", 0, {}), baseData() }));
        // Ends after 10 of the 16 bytes: tag, channels and rate are there, block align and bit
        // depth are not.
        add ("fmt chunk cut by the end of the file", riffWave ({ stereoFmt() }).firstBytes (12 + 8 + 10));

        // Each of the 12 ids is tried in three places, 36 cases in all, since a chunk that is
        // parsed for its metadata takes another path than one that is skipped.
        for (auto* id : { "bext", "LIST", "iXML", "axml", "smpl", "cue ", "inst", "INST", "acid", "Trkn", "JUNK", "junk" })
        {
            add (std::string ("a ") + id + " chunk of 0xfffffff0 bytes before the data",
                 riffWave ({ stereoFmt(), hugeChunk (id), baseData() }));
            add (std::string ("a ") + id + " chunk of 0xfffffff0 bytes after the data",
                 riffWave ({ stereoFmt(), baseData(), hugeChunk (id) }));
            // This size stays positive as a signed 32-bit number, unlike 0xfffffff0, so a check
            // for negative sizes alone does not catch it.
            add (std::string ("a ") + id + " chunk of 0x7ffffff0 bytes before the fmt",
                 riffWave ({ riffChunkWithSize (id, 0x7ffffff0u, Bytes().zeros (8)), stereoFmt(), baseData() }));
        }

        // The loop count follows 28 bytes of other fields. At 24 bytes a loop the claim comes to
        // about 103 GB, so memory must not be reserved on its word.
        add ("smpl claiming 2^32-1 loops", riffWave ({ stereoFmt(), riffChunk ("smpl", Bytes().zeros (28).le32 (0xffffffffu).le32 (0)), baseData() }));
        add ("cue claiming 2^32-1 points", riffWave ({ stereoFmt(), riffChunk ("cue ", Bytes().le32 (0xffffffffu)), baseData() }));
        add ("bext of 4 bytes", riffWave ({ stereoFmt(), riffChunk ("bext", Bytes().text ("abcd")), baseData() }));
        add ("acid of 2 bytes", riffWave ({ stereoFmt(), riffChunk ("acid", Bytes().le16 (1)), baseData() }));

        // Label lists: the reader walks their sub-chunks up to the list's padded end.
        add ("LIST adtl truncated at the end of the file",
             riffWave ({ stereoFmt(), baseData(), riffChunkWithSize ("LIST", 100, Bytes().id ("adtl").id ("labl").le32 (20).le32 (1)) }));
        // The list holds 6 bytes though it claims 10, and a sub-chunk header needs 8 after the
        // list's type. Two letters of it are all there is.
        add ("LIST adtl with a sub-chunk header cut off",
             riffWave ({ stereoFmt(), baseData(), riffChunkWithSize ("LIST", 10, Bytes().id ("adtl").text ("la")) }));
        add ("LIST adtl with a labl of 0xfffffff0 bytes",
             riffWave ({ stereoFmt(), riffChunk ("LIST", Bytes().id ("adtl").id ("labl").le32 (0xfffffff0u).le32 (1)), baseData() }));
        // A labl starts with a 4-byte cue number and its text follows. With a size of 2 the text
        // would be 2 - 4 = -2 bytes long, a huge number if it is unsigned.
        add ("LIST adtl with a labl of 2 bytes",
             riffWave ({ stereoFmt(), riffChunk ("LIST", Bytes().id ("adtl").id ("labl").le32 (2).le16 (1)), baseData() }));
        add ("LIST adtl with an ltxt of 4 bytes",
             riffWave ({ stereoFmt(), riffChunk ("LIST", Bytes().id ("adtl").id ("ltxt").le32 (4).le32 (1)), baseData() }));
        // The note has 4 bytes of number and 1 of text, which makes the list 17 bytes long. Its
        // padded end would be 18, one byte beyond the end of the file.
        add ("LIST adtl, odd size, no pad byte at the end of the file",
             riffWave ({ stereoFmt(), baseData(), riffChunk ("LIST", Bytes().id ("adtl").id ("note").le32 (5).le32 (1).u8 ('x'), false) }));
        add ("LIST adtl whose last labl has an odd size and no pad",
             riffWave ({ stereoFmt(), baseData(), riffChunkWithSize ("LIST", 17, Bytes().id ("adtl").id ("labl").le32 (5).le32 (1).u8 ('x')) }));
        // Without the pad byte the data chunk starts one byte before the place where a reader that
        // follows the rule looks for it.
        add ("LIST INFO of odd size without pad before the data",
             riffWave ({ stereoFmt(), riffChunk ("LIST", Bytes().id ("INFO").u8 ('x'), false), baseData() }));
        add ("LIST INFO with an INAM of 0xfffffff0 bytes",
             riffWave ({ stereoFmt(), riffChunk ("LIST", Bytes().id ("INFO").id ("INAM").le32 (0xfffffff0u).text ("name")), baseData() }));
        add ("LIST of 2 bytes", riffWave ({ stereoFmt(), riffChunk ("LIST", Bytes().le16 (0)), baseData() }));
        add ("an odd-sized unknown chunk without pad before the data",
             riffWave ({ stereoFmt(), riffChunk ("abcd", Bytes().u8 (1), false), baseData() }));

        // Chunk order and count.
        add ("an empty unknown chunk before the data", riffWave ({ stereoFmt(), riffChunk ("zero", {}), baseData() }));
        add ("data before fmt", riffWave ({ baseData(), stereoFmt() }));
        add ("no data chunk", riffWave ({ stereoFmt() }));
        add ("no fmt chunk", riffWave ({ baseData() }), Expect::none);
        // Each fmt before the data counts: a valid first one must not let a second through with a
        // frame of 3000 x 4 = 12000 bytes.
        add ("a second fmt of 3000 channels", riffWave ({ stereoFmt(), fmt (1, 3000, 44100, 32), baseData() }), Expect::none);
        add ("a second fmt after the data", riffWave ({ stereoFmt(), baseData(), fmt (1, 8, 44100, 32) }));
        add ("two data chunks", riffWave ({ stereoFmt(), baseData(), data (40, 9) }));
        // A size of 4 ends the file right after the WAVE id, and 0 ends it before that, so both
        // chunks lie outside the declared range.
        add ("RIFF size 4", riffWaveWithSize (4, { stereoFmt(), baseData() }));
        add ("RIFF size 0", riffWaveWithSize (0, { stereoFmt(), baseData() }));
        add ("not WAVE", Bytes().id ("RIFF").le32 (100).id ("WAVX").append (stereoFmt()).append (baseData()), Expect::none);
        add ("RIFX", Bytes().id ("RIFX").le32 (100).id ("WAVE").append (stereoFmt()).append (baseData()), Expect::none);

        // RF64.
        add ("RF64 without ds64", Bytes().id ("RF64").le32 (0xffffffffu).id ("WAVE").append (stereoFmt()).append (baseData()),
             Expect::none);
        add ("RF64 with a ds64 of 8 bytes", rf64 (500, 400, 8, 0xffffffffu, 400), Expect::none);
        add ("RF64 with a negative data size", rf64 (500, -5, 28, 0xffffffffu, 400));
        add ("RF64 with a negative RIFF size", rf64 (-1, 400, 28, 0xffffffffu, 400));
        // Positive even in 64 bits, so no sign check stops it. The length must be cut to the 400
        // bytes that are there, which make 100 frames.
        add ("RF64 with a data size of 2^62", rf64 (500, (juce::int64) 1 << 62, 28, 0xffffffffu, 400), Expect::reader, baseFrames);
        // 12 bytes of header and 8 of chunk header leave 10 of the 28, so the cut falls inside the
        // data size.
        add ("RF64 cut inside ds64", rf64 (500, 400, 28, 0xffffffffu, 400).firstBytes (30));

        // Truncations of a valid header, and junk after a valid RIFF header.
        add ("empty file", Bytes(), Expect::none);
        // The header is complete at 44 bytes. From 44 to 47 there are 0 to 3 bytes of sound, less
        // than one frame, so a reader must come and report a length of 0.
        for (size_t n = 1; n <= 47; ++n)
            add ("the first " + std::to_string (n) + " bytes", base.firstBytes (n), n < 44 ? Expect::either : Expect::reader,
                 n < 44 ? -1 : 0);

        // The declared size is sometimes too small and sometimes too large: seed 1 claims 40 with
        // 45 random bytes, seed 14 claims 560 with 26.
        for (unsigned seed = 1; seed <= 24; ++seed)
            add ("random bytes after a RIFF header, seed " + std::to_string (seed),
                 Bytes().id ("RIFF").le32 (seed * 40).id ("WAVE").random (seed * 37 % 500 + 8, seed));

        for (unsigned seed = 1; seed <= 8; ++seed)
            add ("random bytes after a valid fmt chunk, seed " + std::to_string (seed),
                 riffWave ({ stereoFmt() }).random (seed * 61, seed + 100));

        // Right bytes, wrong name.
        add ("WAV bytes named .aif", base, Expect::none, -1, -1.0, ".aif");
        // The extension picks the format, so valid bytes under the wrong name must be refused
        // rather than guessed at.
        add ("AIFF bytes named .wav", pcmAiff (2, 44100, 16, baseValues()), Expect::none);
        return cases;
    }

    Bytes comm (juce::uint32 channels, juce::uint32 frames, juce::uint32 bits, const Bytes& rate = extended80 (44100))
    {
        return iffChunk ("COMM", aiffCommBody (channels, frames, bits, rate));
    }

    // The offset is written into the chunk's own header; the sound still follows directly, so any
    // offset but 0 points somewhere else.
    Bytes ssnd (size_t numBytes, juce::uint32 offset = 0)
    {
        return iffChunk ("SSND", ssndBody (offset, Bytes().random (numBytes, 6)));
    }

    Bytes stereoComm() { return comm (2, baseFrames, 16); }
    Bytes baseSsnd() { return ssnd (baseFrames * 4); }

    // An extended number given by its raw exponent and the top 32 bits of its mantissa.
    Bytes rawExtended (juce::uint32 exponent, juce::uint32 mantissaHigh)
    {
        // 10 bytes: 2 for the sign and exponent, then 8 for the mantissa, of which the lower 4 are
        // zero.
        return Bytes().be16 (exponent).be32 (mantissaHigh).be32 (0);
    }

    std::vector<Case> aiffCases()
    {
        const auto base = pcmAiff (2, 44100, 16, baseValues());
        std::vector<Case> cases;
        // Works as in wavCases, but the extension is fixed, since no case here needs another.
        const auto add = [&] (std::string name, Bytes bytes, Expect expect = Expect::either, juce::int64 frames = -1,
                              double peak = -1.0)
        {
            cases.push_back ({ std::move (name), ".aif", std::move (bytes), expect, frames, peak });
        };

        add ("valid AIFF", base, Expect::reader, baseFrames, basePeak());
        add ("valid AIFC sowt", form ("AIFC", { iffChunk ("COMM", aifcCommBody (2, baseFrames, 16, extended80 (44100), "sowt")), baseSsnd() }),
             Expect::reader, baseFrames);
        add ("valid AIFC fl32", form ("AIFC", { iffChunk ("COMM", aifcCommBody (2, baseFrames, 32, extended80 (44100), "fl32")), ssnd (baseFrames * 8) }),
             Expect::reader, baseFrames);
        add ("valid 8-bit mono", pcmAiff (1, 22050, 8, { 1, -128, 127 }), Expect::reader, 3);
        add ("valid with a small INST", form ("AIFF", { stereoComm(), iffChunk ("INST", Bytes().zeros (20)), baseSsnd() }),
             Expect::reader, baseFrames);
        add ("AIFC with an unknown compression", form ("AIFC", { iffChunk ("COMM", aifcCommBody (2, baseFrames, 16, extended80 (44100), "ima4")), baseSsnd() }),
             Expect::none);
        add ("COMM of 20 bytes", form ("AIFF", { iffChunk ("COMM", aiffCommBody (2, baseFrames, 16, extended80 (44100)).le16 (0)), baseSsnd() }));

        for (juce::uint32 channels : { 0u, 0x8000u, 0xffffu })
            add ("channel count " + std::to_string (channels), form ("AIFF", { comm (channels, baseFrames, 16), baseSsnd() }), Expect::none);
        add ("3000 channels x 32 bit", form ("AIFF", { comm (3000, 2, 32), ssnd (3000 * 4 * 2) }), Expect::none);
        // The same edge as for WAV: a frame of 5764 bytes is one channel too many.
        add ("1441 channels x 32 bit", form ("AIFF", { comm (1441, 2, 32), ssnd (1441 * 4 * 2) }), Expect::none);

        for (juce::uint32 bits : { 0u, 4u, 12u, 64u, 0x8008u, 65535u })
            add ("bit depth " + std::to_string (bits), form ("AIFF", { comm (2, baseFrames, bits), baseSsnd() }), Expect::none);
        add ("fl32 of 64 bits", form ("AIFC", { iffChunk ("COMM", aifcCommBody (2, baseFrames, 64, extended80 (44100), "fl32")), ssnd (baseFrames * 16) }),
             Expect::none);

        // Read as signed these are -2147483648 and -1. The file may be refused or read, but no
        // reader may report a negative length.
        for (juce::uint32 frames : { 0x80000000u, 0xffffffffu })
            add ("negative frame count " + std::to_string (frames), form ("AIFF", { comm (2, frames, 16), baseSsnd() }));
        // Claims about 8.6 GB of sound at 4 bytes a frame, so the length must come from the 400
        // bytes present.
        add ("frame count 0x7fffffff", form ("AIFF", { comm (2, 0x7fffffffu, 16), baseSsnd() }), Expect::reader, baseFrames);

        // An exponent field of 0x3fff means 2^0, so that row is 1 Hz, and 0x401d means 2^30.
        // 0xc00e is 0x400e with the sign bit set: with the mantissa 0xac44 it gives -44100. 0x7fff
        // stands for infinity or no number.
        const struct { const char* what; Bytes rate; } rates[] = {
            { "exponent 0x7fff", rawExtended (0x7fff, 0x80000000u) },
            { "all zero", rawExtended (0, 0) },
            { "negative 44100", rawExtended (0xc00e, 0xac440000u) },
            { "exponent too large", rawExtended (0x401d, 0x80000000u) },
            { "1 Hz", rawExtended (0x3fff, 0x80000000u) },
            { "zero mantissa", rawExtended (0x400e, 0) },
        };
        for (const auto& r : rates)
            add (std::string ("bad extended sample rate: ") + r.what, form ("AIFF", { comm (2, baseFrames, 16, r.rate), baseSsnd() }),
                 Expect::none);

        // Negative as signed 32-bit numbers, the last two -16 and -1, so adding them would place
        // the sound before its own chunk. The next case stays positive and points past the end
        // instead.
        for (juce::uint32 offset : { 0x80000000u, 0xfffffff0u, 0xffffffffu })
            add ("SSND offset " + std::to_string (offset), form ("AIFF", { stereoComm(), ssnd (baseFrames * 4, offset) }));
        add ("SSND offset beyond the file", form ("AIFF", { stereoComm(), ssnd (baseFrames * 4, 0x7ffffff0u) }));
        add ("SSND size beyond the file", form ("AIFF", { stereoComm(), iffChunkWithSize ("SSND", 0xfffffff0u, ssndBody (0, Bytes().random (400, 6))) }),
             Expect::reader, baseFrames);
        // An SSND begins with 8 bytes of offset and block size; here there is room for half of
        // them.
        add ("SSND of 4 bytes", form ("AIFF", { stereoComm(), iffChunk ("SSND", Bytes().be32 (0)) }));
        add ("SSND before COMM", form ("AIFF", { baseSsnd(), stereoComm() }));
        add ("COMM without SSND", form ("AIFF", { stereoComm() }));
        add ("COMM of no frames without SSND", form ("AIFF", { comm (2, 0, 16) }));
        add ("no COMM", form ("AIFF", { baseSsnd() }), Expect::none);

        // COMM and SSND are in the list themselves, so a huge second one is tried next to the
        // valid ones: 9 ids in two places.
        for (auto* id : { "INST", "cate", "MARK", "COMT", "basc", "COMM", "SSND", "FVER", "APPL" })
        {
            add (std::string ("a ") + id + " chunk of 0xfffffff0 bytes before the sound",
                 form ("AIFF", { stereoComm(), iffChunkWithSize (id, 0xfffffff0u, Bytes().zeros (16)), baseSsnd() }));
            add (std::string ("a ") + id + " chunk of 0xfffffff0 bytes after the sound",
                 form ("AIFF", { stereoComm(), baseSsnd(), iffChunkWithSize (id, 0xfffffff0u, Bytes().zeros (16)) }));
        }

        add ("MARK claiming 65535 markers", form ("AIFF", { stereoComm(), iffChunk ("MARK", Bytes().be16 (0xffff)), baseSsnd() }));
        add ("COMT claiming 65535 comments", form ("AIFF", { stereoComm(), iffChunk ("COMT", Bytes().be16 (0xffff)), baseSsnd() }));
        // One comment, whose length field claims 65535 bytes of text while the chunk ends right
        // after that field.
        add ("COMT with a comment of 65535 bytes", form ("AIFF", { stereoComm(), iffChunk ("COMT", Bytes().be16 (1).be32 (0).be16 (0).be16 (0xffff)), baseSsnd() }));
        add ("basc of 2 bytes", form ("AIFF", { stereoComm(), iffChunk ("basc", Bytes().be16 (1)), baseSsnd() }));
        // One byte short of the 18 the chunk needs, yet with padding the SSND is still found in
        // its place.
        add ("COMM of 17 bytes", form ("AIFF", { iffChunkWithSize ("COMM", 17, aiffCommBody (2, baseFrames, 16, extended80 (44100))), baseSsnd() }));
        add ("an unknown FVER version first", form ("AIFF", { iffChunk ("FVER", Bytes().be32 (7)), stereoComm(), baseSsnd() }));
        add ("FORM size negative", formWithSize (0x80000000u, "AIFF", { stereoComm(), baseSsnd() }));
        add ("FORM size 4", formWithSize (4, "AIFF", { stereoComm(), baseSsnd() }));
        add ("FORM size beyond the file", formWithSize (0x7fffffffu, "AIFF", { stereoComm(), baseSsnd() }), Expect::reader, baseFrames);
        add ("not AIFF", form ("WAVE", { stereoComm(), baseSsnd() }), Expect::none);

        add ("empty file", Bytes(), Expect::none);
        // Goes 2 bytes past the 54-byte header, so the last case holds half a frame of sound.
        for (size_t n = 1; n <= base.size() - baseFrames * 4 + 2; ++n)
            add ("the first " + std::to_string (n) + " bytes", base.firstBytes (n));

        // Even seeds are AIFF and odd ones AIFC, because the two are parsed differently.
        for (unsigned seed = 1; seed <= 24; ++seed)
            add ("random bytes after a FORM header, seed " + std::to_string (seed),
                 Bytes().id ("FORM").be32 (seed * 40).id (seed % 2 == 0 ? "AIFF" : "AIFC").random (seed * 41 % 500 + 8, seed));

        for (unsigned seed = 1; seed <= 8; ++seed)
            add ("random bytes after a valid COMM, seed " + std::to_string (seed),
                 form ("AIFF", { stereoComm() }).random (seed * 53, seed + 200));
        return cases;
    }

    // Every header byte of a valid file set, in turn, to a few telling values.
    std::vector<Case> headerByteCases()
    {
        std::vector<Case> cases;
        // 44 and 54 bytes at five values each give 220 + 270 = 490 cases. Nothing is expected of
        // them beyond what holds for every case, since many of the changed files are still valid.
        const struct { const char* kind; const char* extension; Bytes base; size_t headerBytes; } sources[] = {
            { "WAV", ".wav", pcmWav (2, 44100, 16, baseValues()), 44 },
            { "AIFF", ".aif", pcmAiff (2, 44100, 16, baseValues()), 54 },
        };

        for (const auto& s : sources)
            for (size_t pos = 0; pos < s.headerBytes; ++pos)
                for (juce::uint8 value : { 0x00, 0x01, 0x7f, 0x80, 0xff })
                {
                    // A fresh copy for each case, so exactly one byte differs from the valid file
                    // at most.
                    auto bytes = s.base;
                    bytes.putByteAt (pos, value);
                    cases.push_back ({ std::string (s.kind) + " header byte " + std::to_string (pos) + " = " + std::to_string (value),
                                       s.extension, bytes });
                }

        return cases;
    }

    // What the table checks of a reader it was handed: facts that can be decoded and a
    // length that the file can hold.
    std::string readerProblem (const juce::AudioFormatReader& r, juce::int64 fileSize)
    {
        if (r.numChannels < 1)
            return "no channels";

        // Checked before the length, because the product below divides by 8 and would be 0 for a
        // depth under 8 bits.
        const auto bits = (int) r.bitsPerSample;
        if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
            return "bit depth " + std::to_string (bits);

        // Written as "not greater than zero" because comparisons with NaN are false, so NaN fails
        // here too. Infinity passes the first half and is caught by the second.
        if (! (r.sampleRate > 0.0) || ! std::isfinite (r.sampleRate))
            return "sample rate " + std::to_string (r.sampleRate);

        if (r.lengthInSamples < 0)
            return "negative length";

        // The base file gives 100 x 2 x 2 = 400 bytes in a file of 444. A length taken from a
        // forged header instead of the real size fails here.
        if (r.lengthInSamples * (juce::int64) r.numChannels * (bits / 8) > fileSize)
            return "length " + std::to_string (r.lengthInSamples) + " does not fit in " + std::to_string (fileSize) + " bytes";

        return {};
    }

    // The state of one pass over a table. The worker thread owns a share of it, so a
    // worker that never returns can be left behind without touching freed memory.
    struct TableRun
    {
        testaudio::TempFolder folder;
        std::vector<Case> cases;
        // Filled by the worker alone and read after it has been joined, so it needs no lock.
        std::vector<std::string> problems;
        // Atomic because the waiting thread reads it while the worker may still be running; -1
        // means that no case has begun.
        std::atomic<int> current { -1 };
        std::promise<void> finished;
    };

    // Puts one case through each function that takes a file. Problems are collected as text with
    // the case's name, so one bad case doesn't hide the ones after it.
    void runCase (TableRun& run, int index, juce::AudioFormatManager& formats)
    {
        const auto& c = run.cases[(size_t) index];
        const auto file = testaudio::writeBytes (run.folder.file ("case " + juce::String (index) + c.extension), c.bytes.block());
        const auto report = [&] (const std::string& what) { run.problems.push_back (c.name + ": " + what); };

        if (auto reader = openAudioReader (formats, file))
        {
            if (c.expect == Expect::none)
                report ("a reader was created");

            const auto problem = readerProblem (*reader, file.getSize());
            if (! problem.empty())
                report ("reader reports " + problem);
            else if (c.frames >= 0 && reader->lengthInSamples != c.frames)
                report ("length " + std::to_string (reader->lengthInSamples) + ", expected " + std::to_string (c.frames));

            // Nothing is decoded from a reader whose facts are already wrong. The channel count is
            // held to 1 or 2, so a mono file is measured over the one channel it has.
            if (problem.empty())
            {
                const auto peak = measurePeak (*reader, juce::jlimit (1, 2, (int) reader->numChannels));
                // The tolerance is far below one 16-bit step, which is about 0.00003, so a value
                // that is off by one is still noticed.
                if (c.peak >= 0.0 && std::abs (peak - c.peak) > 1e-6)
                    report ("peak " + std::to_string (peak) + ", expected " + std::to_string (c.peak));
            }
        }
        else if (c.expect == Expect::reader)
        {
            report ("no reader was created");
        }

        // Called whether or not a reader was created, since they take the file itself. Their
        // results are not looked at: coming back is what is asked, with two very different sets of
        // parameters.
        analyseStereoField (formats, file, 0.01, 0.99, -50.0, 6.0, false);
        analyseStereoField (formats, file, 3.0, 0.5, -1.0, 24.0, false);
        detectSilentSide (formats, file, 0.01);

        // The fingerprint needs only the file, not a reader, so even an empty or undecodable one
        // must give 16 characters.
        if (contentFingerprint (file).length() != 16)
            report ("no fingerprint");
    }

    // Runs the table on a worker thread and waits at most a minute: a hang fails the
    // test and names the case, instead of freezing the run.
    void runTable (std::vector<Case> cases)
    {
        // Shared with the worker, which captures a copy of the pointer. If this function gives up
        // first, the cases and the temporary folder live on until the worker lets go.
        auto run = std::make_shared<TableRun>();
        run->cases = std::move (cases);
        auto finished = run->finished.get_future();

        std::thread worker ([run]
        {
            juce::AudioFormatManager formats;
            registerAudioFormats (formats);

            for (int i = 0; i < (int) run->cases.size(); ++i)
            {
                // Set before the case starts, so that a hang is blamed on the case that caused it.
                run->current = i;
                runCase (*run, i, formats);
            }

            run->finished.set_value();
        });

        // The minute covers the whole table, not each case, so a table that grows much must still
        // fit in it.
        if (finished.wait_for (std::chrono::seconds (60)) != std::future_status::ready)
        {
            // Joining would wait for the hang itself, and destroying a thread that is neither
            // joined nor detached ends the program.
            worker.detach();
            const auto stuck = run->current.load();
            FAIL() << "no return within 60 s; stuck on \""
                   << (stuck >= 0 ? run->cases[(size_t) stuck].name : std::string ("(before the first case)")) << "\"";
        }

        // The promise is set just before the worker ends, so the join is short; after it the
        // problems can be read.
        worker.join();

        for (const auto& p : run->problems)
            ADD_FAILURE() << p;
    }
}

TEST (CorruptInput, WavHeaders)
{
    runTable (wavCases());
}

TEST (CorruptInput, AiffHeaders)
{
    runTable (aiffCases());
}

TEST (CorruptInput, EveryHeaderByteChanged)
{
    runTable (headerByteCases());
}
