/*
 * Reads a whole WAV or AIFF file into memory and reports its format without decoding any samples.
 * parseAudioHeader tells the container from the first twelve bytes, then walks the chunks, using
 * le for WAV numbers and be for AIFF ones. ok stays false when the file cannot be loaded, is too
 * short, is of another kind or lacks a usable format, so check it before using the other fields.
 */
#pragma once

// A small hand-written WAV/AIFF header parser, independent of JUCE's readers, so
// tests can check what a written file really is.

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdint>

struct ParsedAudioHeader
{
    bool ok = false;
    juce::String container;      // "WAVE", "AIFF" or "AIFC"
    juce::String compression;    // AIFF-C only: "fl32", "FL32", "NONE", ...
    bool floatingPoint = false;
    int channels = 0;
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    juce::int64 frames = 0;
};

namespace parsedheader
{
    // Starts from the last byte, the most significant one: 44 AC 00 00 in hex becomes 0x0000AC44,
    // which is 44100. The result holds at most four bytes.
    inline uint32_t le (const uint8_t* p, int bytes)
    {
        uint32_t v = 0;
        for (int i = bytes - 1; i >= 0; --i)
            v = (v << 8) | p[i];
        return v;
    }

    inline uint64_t be (const uint8_t* p, int bytes)
    {
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v = (v << 8) | p[i];
        return v;
    }

    inline juce::String id (const uint8_t* p)
    {
        return juce::String::fromUTF8 ((const char*) p, 4);
    }

    // An 80-bit IEEE extended value, as AIFF stores its sample rate.
    inline double extended (const uint8_t* p)
    {
        // The mask drops the sign bit. For 44100 the exponent is 16398 and the mantissa is 0xAC44
        // shifted left by 48; 16398 - 16383 - 63 = -48 undoes that shift.
        const int exponent = (int) (be (p, 2) & 0x7fff);
        const auto mantissa = be (p + 2, 8);
        return std::ldexp ((double) mantissa, exponent - 16383 - 63);
    }
}

inline ParsedAudioHeader parseAudioHeader (const juce::File& file)
{
    using namespace parsedheader;

    juce::MemoryBlock block;
    ParsedAudioHeader h;

    if (! file.loadFileAsData (block) || block.getSize() < 12)
        return h;

    const auto* d = static_cast<const uint8_t*> (block.getData());
    const auto size = (juce::int64) block.getSize();

    if (id (d) == "RIFF" && id (d + 8) == "WAVE")
    {
        h.container = "WAVE";
        int frameBytes = 0;

        // Goes on only while a full eight-byte chunk header is left. The 64-bit position cannot
        // wrap when a large 32-bit length is added.
        for (juce::int64 pos = 12; pos + 8 <= size;)
        {
            const auto chunk = id (d + pos);
            const auto length = (juce::int64) le (d + pos + 4, 4);
            const auto* body = d + pos + 8;

            if (chunk == "fmt " && pos + 8 + 16 <= size)
            {
                auto tag = le (body, 2);
                if (tag == 0xfffe && pos + 8 + 26 <= size)
                    tag = le (body + 24, 2);   // the sub-format GUID starts with the tag

                // Format tag 3 is IEEE float.
                h.floatingPoint = tag == 3;
                h.channels = (int) le (body + 2, 2);
                h.sampleRate = (double) le (body + 4, 4);
                h.bitsPerSample = (int) le (body + 14, 2);
                frameBytes = h.channels * h.bitsPerSample / 8;
            }
            else if (chunk == "data")
            {
                h.frames = frameBytes > 0 ? length / frameBytes : 0;
                // A data chunk that comes before the format chunk, or that claims more bytes than
                // the file has, leaves ok false.
                h.ok = frameBytes > 0 && pos + 8 + length <= size;
            }

            // Chunks are padded to an even size, so a length of 5 moves on by 8 + 6 bytes.
            pos += 8 + length + (length & 1);
        }

        return h;
    }

    if (id (d) == "FORM" && (id (d + 8) == "AIFF" || id (d + 8) == "AIFC"))
    {
        h.container = id (d + 8);

        for (juce::int64 pos = 12; pos + 8 <= size;)
        {
            const auto chunk = id (d + pos);
            const auto length = (juce::int64) be (d + pos + 4, 4);
            const auto* body = d + pos + 8;

            if (chunk == "COMM" && pos + 8 + 18 <= size)
            {
                h.channels = (int) be (body, 2);
                h.frames = (juce::int64) be (body + 2, 4);
                h.bitsPerSample = (int) be (body + 6, 2);
                h.sampleRate = extended (body + 8);
                // For AIFF, ok means that the COMM chunk was read; the frame count is the one
                // stated there.
                h.ok = true;

                // The compression type follows the 18 bytes common to both kinds. A plain AIFF
                // leaves compression empty and floatingPoint false.
                if (h.container == "AIFC" && length >= 22 && pos + 8 + 22 <= size)
                {
                    h.compression = id (body + 18);
                    h.floatingPoint = h.compression.equalsIgnoreCase ("fl32");
                }
            }

            pos += 8 + length + (length & 1);
        }
    }

    return h;
}
