/*
 * Turns names and durations into display text. Two escapers share one control-character test and
 * one escape spelling: the first walks an already decoded string, the second walks raw bytes
 * through a strict UTF-8 decoder that also backs the validity check. The decoder signals failure
 * with length 0, so its callers must handle 0 before advancing, or their loops would never end.
 */
#include "model/DisplayText.h"

#include <cmath>

namespace chanfold
{

namespace
{
    juce::String hexEscape (const char* prefix, juce::uint32 value, int digits)
    {
        // The padding only widens, never cuts: 0x7 with two digits gives "07", while a value
        // needing more digits keeps them all.
        return prefix + juce::String::toHexString ((juce::int64) value).toUpperCase().paddedLeft ('0', digits);
    }

    bool isControl (juce::juce_wchar c) noexcept
    {
        return c < 0x20 || c == 0x7f || (c >= 0x80 && c <= 0x9f) || c == 0x2028 || c == 0x2029;
    }

    juce::String escaped (juce::juce_wchar c)
    {
        switch (c)
        {
            case '\n': return "\\n";
            case '\t': return "\\t";
            case '\r': return "\\r";
            default:   break;
        }

        // Below 0x80 two hex digits are enough; the other characters isControl accepts go up to
        // 0x2029 and fit in four.
        if (c < 0x80)
            return hexEscape ("\\x", (juce::uint32) c, 2);

        return hexEscape ("\\u", (juce::uint32) c, 4);
    }

    // The length of the well-formed UTF-8 sequence at i, or 0 when there is none;
    // its code point in c.
    size_t sequenceAt (const std::string& bytes, size_t i, juce::uint32& c)
    {
        // Goes through unsigned char because a plain char may be signed, and a byte such as 0xE2
        // would then widen to a huge value and fail the mask tests.
        const auto byte = [&] (size_t k) { return (juce::uint32) (unsigned char) bytes[k]; };
        const auto b0 = byte (i);
        const auto left = bytes.size() - i;

        if (b0 < 0x80)
        {
            c = b0;
            return 1;
        }

        size_t n = 0;
        juce::uint32 lowest = 0;

        // The lead byte gives the length and the top bits of the code point; lowest is the
        // smallest value that needs that length. A stray continuation byte (0x80 to 0xBF) matches
        // none of these and is rejected.
        if ((b0 & 0xe0) == 0xc0)      { n = 2; c = b0 & 0x1f; lowest = 0x80; }
        else if ((b0 & 0xf0) == 0xe0) { n = 3; c = b0 & 0x0f; lowest = 0x800; }
        else if ((b0 & 0xf8) == 0xf0) { n = 4; c = b0 & 0x07; lowest = 0x10000; }
        else                          return 0;

        // Must precede the loop, which reads up to n - 1 bytes past i.
        if (left < n)
            return 0;

        for (size_t k = 1; k < n; ++k)
        {
            if ((byte (i + k) & 0xc0) != 0x80)
                return 0;

            // Each continuation byte adds six bits: E2 82 AC starts at 0x2, becomes 0x82, then
            // 0x20AC.
            c = (c << 6) | (byte (i + k) & 0x3f);
        }

        // C0 80 decodes to 0, below the lowest 0x80 for two bytes, so it is refused as overlong.
        // On failure c may already hold a partial value; callers use it only when the length is
        // not 0.
        if (c < lowest || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
            return 0;

        return n;
    }
}

juce::String escapeControlCharacters (const juce::String& text)
{
    bool any = false;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        any = any || isControl (*p);

    // Text without control characters goes back unchanged, with no second string built.
    if (! any)
        return text;

    juce::String result;
    result.preallocateBytes (text.getNumBytesAsUTF8() + 16);

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (isControl (c))
            result << escaped (c);
        else
            result << juce::String::charToString (c);
    }

    return result;
}

bool isValidUtf8 (const std::string& bytes)
{
    juce::uint32 c = 0;

    for (size_t i = 0; i < bytes.size();)
    {
        const auto n = sequenceAt (bytes, i, c);

        if (n == 0)
            return false;

        i += n;
    }

    return true;
}

juce::String escapedRawName (const std::string& bytes)
{
    juce::String result;
    juce::uint32 c = 0;

    for (size_t i = 0; i < bytes.size();)
    {
        const auto n = sequenceAt (bytes, i, c);

        if (n == 0)
        {
            result << hexEscape ("\\x", (juce::uint32) (unsigned char) bytes[i], 2);
            // Only the one bad byte is consumed, so decoding resumes at the very next one: E2 41
            // becomes "\xE2A", keeping the letter.
            ++i;
            continue;
        }

        const auto ch = (juce::juce_wchar) c;
        result << (isControl (ch) ? escaped (ch) : juce::String::charToString (ch));
        i += n;
    }

    return result;
}

juce::String formatShortDuration (juce::int64 frames, double sampleRate)
{
    const auto seconds = sampleRate > 0.0 ? (double) juce::jmax ((juce::int64) 0, frames) / sampleRate : 0.0;

    // The limit is 59.95 rather than 60 because one decimal would round anything from there up to
    // "60.0s"; 59.96 becomes "1m00s" instead.
    if (seconds < 59.95)
        return juce::String (seconds, 1) + "s";

    const auto whole = (juce::int64) std::llround (seconds);
    // 3725 seconds give h = 1, m = 62 % 60 = 2 and s = 5, hence "1h02m05s". Minutes are padded
    // only when hours stand before them.
    const auto h = whole / 3600, m = whole / 60 % 60, s = whole % 60;
    const auto twoDigits = [] (juce::int64 n) { return juce::String (n).paddedLeft ('0', 2); };

    return (h > 0 ? juce::String (h) + "h" + twoDigits (m) : juce::String (m)) + "m" + twoDigits (s) + "s";
}

} // namespace chanfold
