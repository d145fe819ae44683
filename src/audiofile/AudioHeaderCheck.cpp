/*
 * Walks the chunk headers of a WAV or AIFF stream, without decoding audio, to decide whether the
 * reader can decode it and to note where everything lies. checkAudioHeader wraps the stream in
 * HeaderBytes and hands it to checkWav or checkAiff, which go from chunk to chunk and fill one
 * AudioHeaderCheck. A fault in the format refuses the file with a reason; damaged metadata is only
 * noted on its chunk and may set readerNeedsSampleView. The frame size comes from the format
 * chunk, so frame counts depend on it, and ok is set only once the walk has found what it needs.
 */
#include "audiofile/AudioHeaderCheck.h"

namespace chanfold
{

namespace
{
    // Bounded reads at absolute positions: a read that would pass the end fails.
    class HeaderBytes
    {
    public:
        HeaderBytes (juce::InputStream& s, juce::int64 total) : stream (s), totalBytes (total) {}

        // Fails on a negative position, a failed seek and a short read too. After a short read
        // dest may hold some of the bytes, so the helpers below set their output only on success.
        bool read (juce::int64 pos, void* dest, int numBytes)
        {
            if (pos < 0 || numBytes < 0 || pos + numBytes > totalBytes)
                return false;

            return stream.setPosition (pos) && stream.read (dest, numBytes) == numBytes;
        }

        // Identifiers are read little-endian in both formats to match chunkId; only the numbers
        // differ in byte order between WAV and AIFF.
        bool fourCCAt (juce::int64 pos, juce::uint32& out)
        {
            juce::uint8 b[4];
            if (! read (pos, b, 4)) return false;
            out = juce::ByteOrder::littleEndianInt (b);
            return true;
        }

        bool le16 (juce::int64 pos, juce::uint16& out)
        {
            juce::uint8 b[2];
            if (! read (pos, b, 2)) return false;
            out = juce::ByteOrder::littleEndianShort (b);
            return true;
        }

        bool le32 (juce::int64 pos, juce::uint32& out)
        {
            juce::uint8 b[4];
            if (! read (pos, b, 4)) return false;
            out = juce::ByteOrder::littleEndianInt (b);
            return true;
        }

        // A value of 2^63 or more comes out negative, which checkWav relies on to refuse it.
        bool le64 (juce::int64 pos, juce::int64& out)
        {
            juce::uint8 b[8];
            if (! read (pos, b, 8)) return false;
            out = (juce::int64) juce::ByteOrder::littleEndianInt64 (b);
            return true;
        }

        bool be16 (juce::int64 pos, juce::uint16& out)
        {
            juce::uint8 b[2];
            if (! read (pos, b, 2)) return false;
            out = juce::ByteOrder::bigEndianShort (b);
            return true;
        }

        bool be32 (juce::int64 pos, juce::uint32& out)
        {
            juce::uint8 b[4];
            if (! read (pos, b, 4)) return false;
            out = juce::ByteOrder::bigEndianInt (b);
            return true;
        }

    private:
        // Borrowed from the caller, and its position moves with each read.
        juce::InputStream& stream;

    public:
        const juce::int64 totalBytes;
    };

    // Starts from a fresh result, so the chunks and format gathered before the refusal do not
    // reach the caller.
    AudioHeaderCheck rejected (const juce::String& why)
    {
        AudioHeaderCheck c;
        c.problem = why;
        return c;
    }

    bool isDecodableDepth (int bits) noexcept
    {
        return bits == 8 || bits == 16 || bits == 24 || bits == 32;
    }

    // Shared tail of both walks: the frame layout the reader will decode with.
    juce::String checkFrameLayout (int channels, int bits, bool floatingPoint)
    {
        // The counts arrive sign-extended from 16 bits, so a field of 0x8000 or more is negative
        // here and is refused as well.
        if (channels < 1)
            return "the header declares no channels";

        if (! isDecodableDepth (bits))
            return "unsupported bit depth (" + juce::String (bits) + ")";

        if (floatingPoint && bits != 32)
            return "unsupported floating-point depth (" + juce::String (bits) + ")";

        // The depth is known to be whole bytes by now, so the division is exact: 24-bit stereo
        // takes 2 * 3 = 6 bytes a frame.
        if ((juce::int64) channels * (bits / 8) > largestReadableFrameBytes)
            return "too many channels to decode (" + juce::String (channels) + ")";

        return {};
    }

    // Returns the words that follow the chunk's name in a message, or an empty string. The padding
    // byte is not counted, so an odd-sized chunk may end on the file's last byte.
    juce::String checkMetadataChunk (juce::int64 dataPos, juce::uint32 length, juce::int64 totalBytes)
    {
        if (dataPos + (juce::int64) length > totalBytes)
            return "runs past the end of the file";

        if ((juce::int64) length > largestMetadataChunkBytes)
            return "is implausibly large (" + juce::String ((juce::int64) length) + " bytes)";

        return {};
    }

    // The reader walks a label list's sub-chunks until it reaches the list's padded
    // end; one that does not fit, or a label shorter than its fixed fields, would
    // make it spin at the end of the file or read garbage.
    juce::String checkLabelList (HeaderBytes& in, juce::int64 dataPos, juce::int64 chunkEnd)
    {
        // chunkEnd includes the padding byte, so this is stricter than checkMetadataChunk: an
        // odd-sized list at the very end of the file without its padding is reported here.
        if (chunkEnd > in.totalBytes)
            return "runs past the end of the file";

        // The sub-chunks begin after the four-byte list type.
        for (auto sub = dataPos + 4; sub < chunkEnd;)
        {
            juce::uint32 subId = 0, subLength = 0;

            if (! in.fourCCAt (sub, subId) || ! in.le32 (sub + 4, subLength))
                return "holds a damaged label list";

            // Sub-chunks are padded to even sizes: one at 100 with 5 bytes ends at 100 + 8 + 5 + 1
            // = 114. Each step is at least 8 bytes, so the loop ends.
            const auto subEnd = sub + 8 + (juce::int64) subLength + (subLength & 1);

            // The bound is the file's end, not the list's. A labl or note needs its four-byte cue
            // identifier, an ltxt its 20 bytes of fixed fields.
            if (subEnd > in.totalBytes
                || ((subId == chunkId ("labl") || subId == chunkId ("note")) && subLength < 4)
                || (subId == chunkId ("ltxt") && subLength < 20))
                return "holds a damaged label list";

            sub = subEnd;
        }

        return {};
    }

    //==============================================================================
    AudioHeaderCheck checkWav (HeaderBytes& in)
    {
        const auto total = in.totalBytes;
        juce::uint32 riffId = 0, waveId = 0;

        if (total < 12 || ! in.fourCCAt (0, riffId) || ! in.fourCCAt (8, waveId))
            return rejected ("the file is too short for a WAV header");

        const bool isRF64 = riffId == chunkId ("RF64");

        if (! isRF64 && riffId != chunkId ("RIFF"))
            return rejected ("not a RIFF file");

        if (waveId != chunkId ("WAVE"))
            return rejected ("not a WAVE file");

        // Chunks start at 12, after the RIFF identifier, the size and the WAVE identifier.
        juce::int64 end = 0, pos = 12, rf64DataLength = 0;

        if (isRF64)
        {
            juce::uint32 ds64Id = 0, ds64Length = 0;
            juce::int64 riffLength = 0;

            // The ds64 chunk holds the real 64-bit sizes, so it has to come first, before any size
            // is used.
            if (! in.fourCCAt (12, ds64Id) || ds64Id != chunkId ("ds64"))
                return rejected ("an RF64 file without a ds64 chunk");

            // The body starts at 20 with the RIFF size, followed by the data size at 28. Its 28
            // bytes are the fixed fields: three 64-bit numbers and a 32-bit table length.
            if (! in.le32 (16, ds64Length) || ds64Length < 28
                || ! in.le64 (20, riffLength) || ! in.le64 (28, rf64DataLength))
                return rejected ("a damaged ds64 chunk");

            if (riffLength < 0 || rf64DataLength < 0)
                return rejected ("a damaged ds64 chunk");

            // The declared size leaves out the first eight bytes of the file. For a 28-byte ds64
            // body the walk then starts at 20 + 28 = 48.
            end = riffLength + 8;
            pos = 20 + (juce::int64) ds64Length + (ds64Length & 1);
        }
        else
        {
            juce::uint32 riffLength = 0;
            // The result can be ignored: the file is known to have at least 12 bytes, and if the
            // read fails the length stays 0.
            in.le32 (4, riffLength);
            end = (juce::int64) riffLength + 8;
        }

        AudioHeaderCheck c;
        c.rf64 = isRF64;
        bool haveFormat = false, audioSeen = false;
        juce::int64 dataBytes = 0;

        // The reader stops at an empty unknown chunk: a format or data chunk after one
        // is shown to it through the sample view.
        bool emptyChunkSeen = false;

        // The walk starts after ds64, so its entry is added by hand to keep the list complete.
        if (isRF64)
        {
            juce::uint32 ds64Length = 0;
            in.le32 (16, ds64Length);
            c.chunks.push_back ({ chunkId ("ds64"), 0, 20, (juce::int64) ds64Length, false, {} });
        }

        // Stops at the declared end or the real one, whichever comes first. A declared size of 0
        // gives an end of 8, so no chunk is visited and the file is refused for want of a fmt
        // chunk.
        while (pos < end && pos < total)
        {
            juce::uint32 id = 0, length = 0;

            if (! in.fourCCAt (pos, id) || ! in.le32 (pos + 4, length))
                break;   // a partial chunk header ends the reader's walk as well

            const auto dataPos = pos + 8;
            // An odd body is followed by a padding byte that its length leaves out: 5 bytes at 108
            // put the next chunk at 114.
            auto chunkEnd = dataPos + (juce::int64) length + (length & 1);
            HeaderChunk entry { id, 0, dataPos, (juce::int64) length, audioSeen, {} };

            // Cut-off audio is no problem of the chunk: the frames really present are counted
            // after the walk.
            if (dataPos + (juce::int64) length > total && id != chunkId ("data"))
                entry.problem = "runs past the end of the file";

            // Marks a chunk the reader must not meet. The file is still accepted, and the entry
            // keeps the reason.
            const auto hideFromReader = [&] (const juce::String& why)
            {
                entry.problem = why;
                c.readerNeedsSampleView = true;
            };

            if (id == chunkId ("fmt "))
            {
                c.readerNeedsSampleView |= emptyChunkSeen;

                if (length < 16)
                    return rejected ("a fmt chunk that is too short");

                juce::uint16 formatTag = 0, channels = 0, blockAlign = 0, bits = 0;
                juce::uint32 rate = 0;

                if (! in.le16 (dataPos, formatTag) || ! in.le16 (dataPos + 2, channels)
                    || ! in.le32 (dataPos + 4, rate) || ! in.le16 (dataPos + 12, blockAlign)
                    || ! in.le16 (dataPos + 14, bits))
                    return rejected ("a fmt chunk that is cut off");

                bool floatingPoint = false;

                // Tag 3 is floating point, 1 is plain PCM, and 0xfffe means that the sub-format
                // further on in the chunk decides.
                if (formatTag == 3)
                {
                    floatingPoint = true;
                }
                else if (formatTag == 0xfffe)
                {
                    // The sub-format is 16 bytes at offset 24, so the chunk must reach 40.
                    if (length < 40)
                        return rejected ("an extensible fmt chunk that is too short");

                    juce::uint8 guid[16];
                    if (! in.read (dataPos + 24, guid, 16))
                        return rejected ("a fmt chunk that is cut off");

                    static const juce::uint8 pcm[16]   = { 1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };
                    static const juce::uint8 ieee[16]  = { 3, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };
                    static const juce::uint8 ambi[16]  = { 1, 0, 0, 0, 0x21, 0x07, 0xd3, 0x11, 0x86, 0x44, 0xc8, 0xc1, 0xca, 0, 0, 0 };

                    if (std::memcmp (guid, ieee, 16) == 0)
                        floatingPoint = true;
                    else if (std::memcmp (guid, pcm, 16) != 0 && std::memcmp (guid, ambi, 16) != 0)
                        return rejected ("an unsupported WAV sub-format");
                }
                else if (formatTag != 1)
                {
                    return rejected ("an unsupported WAV encoding (format " + juce::String (formatTag) + ")");
                }

                // The readers widen these 16-bit fields with sign extension.
                const int channelCount = (juce::int16) channels;
                // A field of 0xffff becomes -1 here and fails the layout check, as it would be -1
                // to the reader.
                const int bitDepth = (juce::int16) bits;

                auto layoutProblem = checkFrameLayout (channelCount, bitDepth, floatingPoint);
                if (layoutProblem.isNotEmpty())
                    return rejected (layoutProblem);

                // Also refuses rates of 2^31 and above, which turn negative as a signed number.
                if ((juce::int32) rate <= 0)
                    return rejected ("the header gives no sample rate");

                const auto frameBytes = (juce::int64) channelCount * (bitDepth / 8);

                // A block size of 0 is let through as not given. Any other must match exactly, so
                // 24-bit stereo has to say 6.
                if (blockAlign != 0 && blockAlign != frameBytes)
                    return rejected ("the block size disagrees with the channels and bit depth");

                haveFormat = true;
                c.numChannels = channelCount;
                c.bitsPerSample = bitDepth;
                c.floatingPoint = floatingPoint;
                c.sampleRate = (double) (juce::int32) rate;
                c.bytesPerFrame = frameBytes;
                c.formatBodyPosition = dataPos;
                // Bytes past the 40 of the extensible layout are not counted as part of the
                // format.
                c.formatBodySize = juce::jmin ((juce::int64) length, (juce::int64) 40);
            }
            else if (id == chunkId ("data"))
            {
                // In an RF64 file the chunk's own 32-bit length cannot hold a large size, so the
                // ds64 value replaces it, and the chunk's end is worked out again or the walk
                // would go on from inside the samples. A ds64 value of 0 falls back to the chunk's
                // length.
                if (isRF64 && rf64DataLength > 0)
                {
                    dataBytes = rf64DataLength;
                    chunkEnd = dataPos + rf64DataLength + (rf64DataLength & 1);
                }
                else
                {
                    dataBytes = (juce::int64) length;
                }

                entry.size = dataBytes;
                // Set after the entry was made, so the data chunk itself is not marked as
                // following the audio, but each later chunk is.
                audioSeen = true;
                c.readerNeedsSampleView |= emptyChunkSeen;
                c.dataStart = dataPos;
                // The frame size is still unknown when no fmt chunk has come yet; the test avoids
                // dividing by zero.
                c.declaredFrames = c.bytesPerFrame > 0 ? dataBytes / c.bytesPerFrame : 0;
            }
            else if (id == chunkId ("bext") || id == chunkId ("smpl") || id == chunkId ("inst")
                     || id == chunkId ("INST") || id == chunkId ("cue ") || id == chunkId ("axml")
                     || id == chunkId ("iXML") || id == chunkId ("acid") || id == chunkId ("Trkn"))
            {
                if (auto problem = checkMetadataChunk (dataPos, length, total); problem.isNotEmpty())
                    hideFromReader (problem);
            }
            else if (id == chunkId ("LIST"))
            {
                // A list too short to hold a type keeps 0 and is not searched for labels.
                if (length >= 4)
                    in.fourCCAt (dataPos, entry.listType);

                // The size is checked before the labels are walked, so an oversized list is never
                // searched.
                if (auto problem = checkMetadataChunk (dataPos, length, total); problem.isNotEmpty())
                    hideFromReader (problem);
                else if (entry.listType == chunkId ("adtl"))
                    if (auto damage = checkLabelList (in, dataPos, chunkEnd); damage.isNotEmpty())
                        hideFromReader (damage);
            }
            else if (length == 0)
            {
                // Only identifiers not handled above get here; an empty LIST or bext does not
                // count.
                emptyChunkSeen = true;
            }

            // Only the list is capped. The walk goes on, so a fmt or data chunk beyond the cap is
            // still found.
            if (c.chunks.size() < largestChunkCount)
                c.chunks.push_back (entry);
            else
                c.chunksCut = true;
            pos = chunkEnd;
        }

        if (! haveFormat)
            return rejected ("no fmt chunk");

        if (c.dataStart > 0)
        {
            // With 1000 bytes declared, 400 left in the file and 4 bytes a frame, 100 frames are
            // available. A partial last frame is dropped. haveFormat guarantees a frame size above
            // zero.
            const auto present = juce::jlimit ((juce::int64) 0, dataBytes, total - c.dataStart);
            c.availableFrames = present / c.bytesPerFrame;
        }

        c.ok = true;
        return c;
    }

    //==============================================================================
    AudioHeaderCheck checkAiff (HeaderBytes& in)
    {
        const auto total = in.totalBytes;
        juce::uint32 formId = 0, formLength = 0, formType = 0;

        if (total < 12 || ! in.fourCCAt (0, formId) || ! in.be32 (4, formLength) || ! in.fourCCAt (8, formType))
            return rejected ("the file is too short for an AIFF header");

        if (formId != chunkId ("FORM"))
            return rejected ("not an IFF file");

        if (formType != chunkId ("AIFF") && formType != chunkId ("AIFC"))
            return rejected ("not an AIFF file");

        AudioHeaderCheck c;
        c.formType = formType;
        bool haveVersion = false, haveCommon = false, haveSound = false;

        // Where the reader's own walk ends; the chunks after it are listed all the same.
        bool readerStopped = false;
        juce::int64 soundBytes = 0;
        // The size is taken as signed, so one of 2^31 or more puts the end below the first chunk,
        // and the file is refused for want of a COMM chunk.
        const juce::int64 end = 8 + (juce::int64) (juce::int32) formLength;

        for (juce::int64 pos = 12; pos < end;)
        {
            juce::uint32 id = 0, length = 0;

            // This also ends the walk at the end of the file, since the loop itself only compares
            // with the declared size.
            if (! in.fourCCAt (pos, id) || ! in.be32 (pos + 4, length))
                break;

            const auto dataPos = pos + 8;
            const auto chunkEnd = dataPos + (juce::int64) length;
            HeaderChunk entry { id, 0, dataPos, (juce::int64) length, haveSound, {} };

            if (chunkEnd > total && id != chunkId ("SSND"))
                entry.problem = "runs past the end of the file";

            // From here on chunks are listed but not interpreted: a COMM or SSND the reader would
            // not reach must not count as found.
            if (readerStopped)
            {
            }
            else if (id == chunkId ("FVER"))
            {
                haveVersion = true;
                juce::uint32 version = 0;

                // A version of 0 or one that cannot be read does not stop the walk.
                if (in.be32 (dataPos, version) && version != 0 && version != 0xa2805140)
                    readerStopped = true;   // the reader stops walking at an unknown version
            }
            else if (id == chunkId ("COMM"))
            {
                // 18 bytes is the plain AIFF form. A longer one must have room for the four-byte
                // compression type at offset 18, so 19 to 21 fit neither.
                if (length < 18 || (length > 18 && length < 22))
                    return rejected ("a COMM chunk of the wrong size");

                juce::uint16 channels = 0, bits = 0;
                juce::uint32 frames = 0;
                juce::uint8 rateBytes[10];

                if (! in.be16 (dataPos, channels) || ! in.be32 (dataPos + 2, frames)
                    || ! in.be16 (dataPos + 6, bits) || ! in.read (dataPos + 8, rateBytes, 10))
                    return rejected ("a COMM chunk that is cut off");

                bool floatingPoint = false;

                if (length > 18)
                {
                    juce::uint32 compression = 0;
                    if (! in.fourCCAt (dataPos + 18, compression))
                        return rejected ("a COMM chunk that is cut off");

                    // Floating point still has to be declared as 32 bits, which checkFrameLayout
                    // enforces below.
                    if (compression == chunkId ("fl32") || compression == chunkId ("FL32"))
                        floatingPoint = true;
                    else if (compression != chunkId ("NONE") && compression != chunkId ("twos")
                             && compression != chunkId ("sowt"))
                        return rejected ("an unsupported AIFF compression");
                }

                const int channelCount = (juce::int16) channels;
                const int bitDepth = (juce::int16) bits;

                auto layoutProblem = checkFrameLayout (channelCount, bitDepth, floatingPoint);
                if (layoutProblem.isNotEmpty())
                    return rejected (layoutProblem);

                if ((juce::int32) frames < 0)
                    return rejected ("a negative frame count");

                // An 80-bit extended rate, decoded the way the reader decodes it.
                const int byte0 = rateBytes[0];
                // Leaves exponents 0x4000 to 0x401c, which keeps the shift below between 30 and 2,
                // within the width of the number.
                if ((byte0 & 0x80) != 0 || byte0 <= 0x3f || byte0 > 0x40 || (byte0 == 0x40 && rateBytes[1] > 0x1c))
                    return rejected ("an unsupported sample rate");

                auto mantissa = juce::ByteOrder::bigEndianInt (rateBytes + 2);
                // For 44100 Hz the exponent is 0x400e (16398) and the top half of the mantissa
                // 0xac440000; shifted right by 16414 - 16398 = 16 it is 0xac44, or 44100.
                // Fractions of a hertz are lost.
                mantissa >>= (16414 - juce::ByteOrder::bigEndianShort (rateBytes));

                // A mantissa of zero, or one shifted down to nothing, ends here.
                if ((int) mantissa <= 0)
                    return rejected ("the header gives no sample rate");

                haveCommon = true;
                c.numChannels = channelCount;
                c.bitsPerSample = bitDepth;
                c.floatingPoint = floatingPoint;
                c.sampleRate = (double) (int) mantissa;
                c.bytesPerFrame = (juce::int64) channelCount * (bitDepth / 8);
                c.declaredFrames = (juce::int32) frames;
                c.formatBodyPosition = dataPos;
                c.formatBodySize = juce::jmin ((juce::int64) length, (juce::int64) 22);
            }
            else if (id == chunkId ("SSND"))
            {
                juce::uint32 offset = 0;

                if (length < 8 || ! in.be32 (dataPos, offset) || (juce::int32) offset < 0)
                    return rejected ("a damaged SSND chunk");

                haveSound = true;
                // The samples follow the offset and block size fields, eight bytes together, and
                // then the offset itself: a body at 62 with offset 0 has its samples at 70.
                c.dataStart = dataPos + 8 + (juce::int32) offset;
                soundBytes = (juce::int64) length;
                c.declaredFrames = c.bytesPerFrame > 0 ? juce::jmin (c.declaredFrames, soundBytes / c.bytesPerFrame) : 0;
            }
            else if (id == chunkId ("INST") || id == chunkId ("cate"))
            {
                if (auto problem = checkMetadataChunk (dataPos, length, total); problem.isNotEmpty())
                {
                    entry.problem = problem;
                    c.readerNeedsSampleView = true;
                }
            }
            else if (id != chunkId ("MARK") && id != chunkId ("COMT") && id != chunkId ("basc"))
            {
                // An unrecognised chunk ends the reader's walk once FVER, COMM and SSND have all
                // been met, or when its body would start at the end of the file. Without an FVER
                // chunk only the second can happen.
                if ((haveVersion && haveSound && haveCommon) || dataPos >= total)
                    readerStopped = true;
            }

            if (c.chunks.size() < largestChunkCount)
                c.chunks.push_back (entry);
            else
                c.chunksCut = true;
            // Chunks start on even positions, so an odd end means a padding byte: 101 goes on at
            // 102.
            pos = chunkEnd + (chunkEnd & 1);
        }

        if (! haveCommon)
            return rejected ("no COMM chunk");

        // A file that declares no frames may leave out the SSND chunk.
        if (! haveSound && c.declaredFrames > 0)
            return rejected ("no SSND chunk");

        // An offset can put the start of the samples past the end of the file, which counts as 0
        // frames. haveCommon guarantees a frame size above zero.
        if (haveSound)
            c.availableFrames = juce::jmax ((juce::int64) 0, total - c.dataStart) / c.bytesPerFrame;

        c.ok = true;
        return c;
    }
}

// Takes the lowest byte first, the reverse of chunkId: 0x61746164 gives "data".
juce::String chunkName (juce::uint32 id)
{
    juce::String name;

    for (int i = 0; i < 4; ++i)
    {
        const auto c = (char) ((id >> (8 * i)) & 0xff);
        name += juce::String::charToString (c >= 32 && c < 127 ? c : '?');
    }

    return name;
}

// Moves the stream's position and does not restore it. totalBytes bounds every read, so it should
// be the stream's real length; if it is too large, reads near the end come up short and fail.
AudioHeaderCheck checkAudioHeader (juce::InputStream& stream, juce::int64 totalBytes, HeaderKind kind)
{
    HeaderBytes bytes (stream, totalBytes);
    return kind == HeaderKind::wav ? checkWav (bytes) : checkAiff (bytes);
}

} // namespace chanfold
