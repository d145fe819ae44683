#include "audiofile/AudioHeaderCheck.h"

namespace chanfold
{

namespace
{
    constexpr juce::uint32 fourCC (const char* s) noexcept
    {
        return (juce::uint32) (juce::uint8) s[0] | ((juce::uint32) (juce::uint8) s[1] << 8)
             | ((juce::uint32) (juce::uint8) s[2] << 16) | ((juce::uint32) (juce::uint8) s[3] << 24);
    }

    // Bounded reads at absolute positions: a read that would pass the end fails.
    class HeaderBytes
    {
    public:
        HeaderBytes (juce::InputStream& s, juce::int64 total) : stream (s), totalBytes (total) {}

        bool read (juce::int64 pos, void* dest, int numBytes)
        {
            if (pos < 0 || numBytes < 0 || pos + numBytes > totalBytes)
                return false;

            return stream.setPosition (pos) && stream.read (dest, numBytes) == numBytes;
        }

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
        juce::InputStream& stream;

    public:
        const juce::int64 totalBytes;
    };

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
        if (channels < 1)
            return "the header declares no channels";

        if (! isDecodableDepth (bits))
            return "unsupported bit depth (" + juce::String (bits) + ")";

        if (floatingPoint && bits != 32)
            return "unsupported floating-point depth (" + juce::String (bits) + ")";

        if ((juce::int64) channels * (bits / 8) > largestReadableFrameBytes)
            return "too many channels to decode (" + juce::String (channels) + ")";

        return {};
    }

    juce::String checkMetadataChunk (juce::int64 dataPos, juce::uint32 length, juce::int64 totalBytes)
    {
        if (dataPos + (juce::int64) length > totalBytes)
            return "a metadata chunk runs past the end of the file";

        if ((juce::int64) length > largestMetadataChunkBytes)
            return "a metadata chunk is implausibly large";

        return {};
    }

    //==============================================================================
    AudioHeaderCheck checkWav (HeaderBytes& in)
    {
        const auto total = in.totalBytes;
        juce::uint32 riffId = 0, waveId = 0;

        if (total < 12 || ! in.fourCCAt (0, riffId) || ! in.fourCCAt (8, waveId))
            return rejected ("the file is too short for a WAV header");

        const bool isRF64 = riffId == fourCC ("RF64");

        if (! isRF64 && riffId != fourCC ("RIFF"))
            return rejected ("not a RIFF file");

        if (waveId != fourCC ("WAVE"))
            return rejected ("not a WAVE file");

        juce::int64 end = 0, pos = 12, rf64DataLength = 0;

        if (isRF64)
        {
            juce::uint32 ds64Id = 0, ds64Length = 0;
            juce::int64 riffLength = 0;

            if (! in.fourCCAt (12, ds64Id) || ds64Id != fourCC ("ds64"))
                return rejected ("an RF64 file without a ds64 chunk");

            if (! in.le32 (16, ds64Length) || ds64Length < 28
                || ! in.le64 (20, riffLength) || ! in.le64 (28, rf64DataLength))
                return rejected ("a damaged ds64 chunk");

            if (riffLength < 0 || rf64DataLength < 0)
                return rejected ("a damaged ds64 chunk");

            end = riffLength + 8;
            pos = 20 + (juce::int64) ds64Length + (ds64Length & 1);
        }
        else
        {
            juce::uint32 riffLength = 0;
            in.le32 (4, riffLength);
            end = (juce::int64) riffLength + 8;
        }

        AudioHeaderCheck c;
        bool haveFormat = false;
        juce::int64 dataBytes = 0;

        while (pos < end && pos < total)
        {
            juce::uint32 chunkId = 0, length = 0;

            if (! in.fourCCAt (pos, chunkId) || ! in.le32 (pos + 4, length))
                break;   // a partial chunk header ends the reader's walk as well

            const auto dataPos = pos + 8;
            auto chunkEnd = dataPos + (juce::int64) length + (length & 1);

            if (chunkId == fourCC ("fmt "))
            {
                if (length < 16)
                    return rejected ("a fmt chunk that is too short");

                juce::uint16 formatTag = 0, channels = 0, blockAlign = 0, bits = 0;
                juce::uint32 rate = 0;

                if (! in.le16 (dataPos, formatTag) || ! in.le16 (dataPos + 2, channels)
                    || ! in.le32 (dataPos + 4, rate) || ! in.le16 (dataPos + 12, blockAlign)
                    || ! in.le16 (dataPos + 14, bits))
                    return rejected ("a fmt chunk that is cut off");

                bool floatingPoint = false;

                if (formatTag == 3)
                {
                    floatingPoint = true;
                }
                else if (formatTag == 0xfffe)
                {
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
                const int bitDepth = (juce::int16) bits;

                auto layoutProblem = checkFrameLayout (channelCount, bitDepth, floatingPoint);
                if (layoutProblem.isNotEmpty())
                    return rejected (layoutProblem);

                if ((juce::int32) rate <= 0)
                    return rejected ("the header gives no sample rate");

                const auto frameBytes = (juce::int64) channelCount * (bitDepth / 8);

                if (blockAlign != 0 && blockAlign != frameBytes)
                    return rejected ("the block size disagrees with the channels and bit depth");

                haveFormat = true;
                c.numChannels = channelCount;
                c.bitsPerSample = bitDepth;
                c.floatingPoint = floatingPoint;
                c.sampleRate = (double) (juce::int32) rate;
                c.bytesPerFrame = frameBytes;
            }
            else if (chunkId == fourCC ("data"))
            {
                if (isRF64 && rf64DataLength > 0)
                {
                    dataBytes = rf64DataLength;
                    chunkEnd = dataPos + rf64DataLength + (rf64DataLength & 1);
                }
                else
                {
                    dataBytes = (juce::int64) length;
                }

                c.dataStart = dataPos;
                c.declaredFrames = c.bytesPerFrame > 0 ? dataBytes / c.bytesPerFrame : 0;
            }
            else if (chunkId == fourCC ("bext") || chunkId == fourCC ("smpl") || chunkId == fourCC ("inst")
                     || chunkId == fourCC ("INST") || chunkId == fourCC ("cue ") || chunkId == fourCC ("axml")
                     || chunkId == fourCC ("iXML") || chunkId == fourCC ("acid") || chunkId == fourCC ("Trkn"))
            {
                auto problem = checkMetadataChunk (dataPos, length, total);
                if (problem.isNotEmpty())
                    return rejected (problem);
            }
            else if (chunkId == fourCC ("LIST"))
            {
                auto problem = checkMetadataChunk (dataPos, length, total);
                if (problem.isNotEmpty())
                    return rejected (problem);

                juce::uint32 listType = 0;

                if (length >= 4 && in.fourCCAt (dataPos, listType) && listType == fourCC ("adtl"))
                {
                    // The reader walks these sub-chunks until it reaches the list's padded
                    // end; one that does not fit, or a label shorter than its fixed
                    // fields, would make it spin at the end of the file or read garbage.
                    if (chunkEnd > total)
                        return rejected ("a label list runs past the end of the file");

                    for (auto sub = dataPos + 4; sub < chunkEnd;)
                    {
                        juce::uint32 subId = 0, subLength = 0;

                        if (! in.fourCCAt (sub, subId) || ! in.le32 (sub + 4, subLength))
                            return rejected ("a damaged label list");

                        const auto subEnd = sub + 8 + (juce::int64) subLength + (subLength & 1);

                        if (subEnd > total
                            || ((subId == fourCC ("labl") || subId == fourCC ("note")) && subLength < 4)
                            || (subId == fourCC ("ltxt") && subLength < 20))
                            return rejected ("a damaged label list");

                        sub = subEnd;
                    }
                }
            }
            else if (length == 0)
            {
                break;   // the reader stops at an empty unknown chunk
            }

            pos = chunkEnd;
        }

        if (! haveFormat)
            return rejected ("no fmt chunk");

        if (c.dataStart > 0)
        {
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

        if (formId != fourCC ("FORM"))
            return rejected ("not an IFF file");

        if (formType != fourCC ("AIFF") && formType != fourCC ("AIFC"))
            return rejected ("not an AIFF file");

        AudioHeaderCheck c;
        bool haveVersion = false, haveCommon = false, haveSound = false;
        juce::int64 soundBytes = 0;
        const juce::int64 end = 8 + (juce::int64) (juce::int32) formLength;

        for (juce::int64 pos = 12; pos < end;)
        {
            juce::uint32 chunkId = 0, length = 0;

            if (! in.fourCCAt (pos, chunkId) || ! in.be32 (pos + 4, length))
                break;

            const auto dataPos = pos + 8;
            const auto chunkEnd = dataPos + (juce::int64) length;

            if (chunkId == fourCC ("FVER"))
            {
                haveVersion = true;
                juce::uint32 version = 0;

                if (in.be32 (dataPos, version) && version != 0 && version != 0xa2805140)
                    break;   // the reader stops walking at an unknown version
            }
            else if (chunkId == fourCC ("COMM"))
            {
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

                    if (compression == fourCC ("fl32") || compression == fourCC ("FL32"))
                        floatingPoint = true;
                    else if (compression != fourCC ("NONE") && compression != fourCC ("twos")
                             && compression != fourCC ("sowt"))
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
                if ((byte0 & 0x80) != 0 || byte0 <= 0x3f || byte0 > 0x40 || (byte0 == 0x40 && rateBytes[1] > 0x1c))
                    return rejected ("an unsupported sample rate");

                auto mantissa = juce::ByteOrder::bigEndianInt (rateBytes + 2);
                mantissa >>= (16414 - juce::ByteOrder::bigEndianShort (rateBytes));

                if ((int) mantissa <= 0)
                    return rejected ("the header gives no sample rate");

                haveCommon = true;
                c.numChannels = channelCount;
                c.bitsPerSample = bitDepth;
                c.floatingPoint = floatingPoint;
                c.sampleRate = (double) (int) mantissa;
                c.bytesPerFrame = (juce::int64) channelCount * (bitDepth / 8);
                c.declaredFrames = (juce::int32) frames;
            }
            else if (chunkId == fourCC ("SSND"))
            {
                juce::uint32 offset = 0;

                if (length < 8 || ! in.be32 (dataPos, offset) || (juce::int32) offset < 0)
                    return rejected ("a damaged SSND chunk");

                haveSound = true;
                c.dataStart = dataPos + 8 + (juce::int32) offset;
                soundBytes = (juce::int64) length;
                c.declaredFrames = c.bytesPerFrame > 0 ? juce::jmin (c.declaredFrames, soundBytes / c.bytesPerFrame) : 0;
            }
            else if (chunkId == fourCC ("INST") || chunkId == fourCC ("cate"))
            {
                auto problem = checkMetadataChunk (dataPos, length, total);
                if (problem.isNotEmpty())
                    return rejected (problem);
            }
            else if (chunkId != fourCC ("MARK") && chunkId != fourCC ("COMT") && chunkId != fourCC ("basc"))
            {
                if ((haveVersion && haveSound && haveCommon) || dataPos >= total)
                    break;
            }

            pos = chunkEnd + (chunkEnd & 1);
        }

        if (! haveCommon)
            return rejected ("no COMM chunk");

        if (! haveSound && c.declaredFrames > 0)
            return rejected ("no SSND chunk");

        if (haveSound)
            c.availableFrames = juce::jmax ((juce::int64) 0, total - c.dataStart) / c.bytesPerFrame;

        c.ok = true;
        return c;
    }
}

AudioHeaderCheck checkAudioHeader (juce::InputStream& stream, juce::int64 totalBytes, HeaderKind kind)
{
    HeaderBytes bytes (stream, totalBytes);
    return kind == HeaderKind::wav ? checkWav (bytes) : checkAiff (bytes);
}

} // namespace chanfold
