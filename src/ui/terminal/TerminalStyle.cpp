/*
 * Cuts a display line into coloured runs by searching its text for the marks its kind is expected
 * to hold. Every branch works out character offsets and hands them to runsAt, or falls back to one
 * grey run when a mark is missing or out of order. The runs joined together give back the whole
 * line, so colouring never alters the text.
 */
#include "ui/terminal/TerminalStyle.h"

#include "ui/lookandfeel/Palette.h"

using chanfold::LineKind;

namespace
{
    bool isDigit (juce::juce_wchar c)
    {
        return c >= '0' && c <= '9';
    }

    // The length of a file number at `from`: three or more decimal digits (001,
    // 1000, 12345) followed by a space; 0 when there is none.
    int fileNumberLength (const juce::String& line, int from)
    {
        // `from` must not lie past the end of the line. The terminating null is no digit, so the
        // loop stops there. "001 a" gives 3, while "01 a" and "001" give 0.
        auto p = line.getCharPointer() + from;
        int digits = 0;

        while (isDigit (*p))
        {
            ++digits;
            ++p;
        }

        return digits >= 3 && *p == ' ' ? digits : 0;
    }

    // The runs [0, b1), [b1, b2), ... of a line, in the given colours.
    TerminalLine runsAt (const juce::String& line, std::initializer_list<std::pair<int, juce::Colour>> starts)
    {
        // Starts must ascend, begin at 0 and stay within the line, or text would be lost or
        // repeated.
        TerminalLine runs;
        runs.reserve (starts.size());
        const auto* boundaries = starts.begin();
        const auto count = starts.size();

        for (size_t i = 0; i < count; ++i)
        {
            const auto from = boundaries[i].first;
            const auto to = i + 1 < count ? boundaries[i + 1].first : line.length();
            runs.push_back ({ line.substring (from, to), boundaries[i].second });
        }

        return runs;
    }

    // Where the value of a labelled line ("Processed: ...", "Path: ...") starts.
    int valueStart (const juce::String& line)
    {
        const auto colon = line.indexOf (": ");
        return colon < 0 ? -1 : colon + 2;
    }
}

TerminalLine styleTerminalLine (LineKind kind, const juce::String& line, bool continuation)
{
    const auto grey = textGrey;
    const auto accent = accentPink;
    const auto length = line.length();
    const TerminalLine plain { { line, grey } };

    // A continuation has lost the label and number that the searches below count from, so it is
    // settled before them.
    if (continuation)
        return plain;

    switch (kind)
    {
        case LineKind::heading:
            return { { line, accent } };

        case LineKind::fileCount:
        {
            // "3 files in Music:" has b = 7 and length 17, so the accent covers 11 to 15, "Music".
            const auto b = line.indexOf (" in ");

            if (b > 0 && line.endsWith (":"))
                return runsAt (line, { { 0, grey }, { b + 4, accent }, { length - 1, grey } });

            return plain;
        }

        case LineKind::fileLine:
        {
            const auto digits = fileNumberLength (line, 0);

            if (digits == 0)
                return plain;

            const auto nameStart = digits + 1;
            const auto b = line.indexOf (" (");

            // Covers both no remark (b is -1) and a name that itself opens with a bracket: "001
            // (x)" has b = 3 and nameStart = 4.
            if (b <= nameStart)
                return runsAt (line, { { 0, grey }, { nameStart, accent } });

            return runsAt (line, { { 0, grey }, { nameStart, accent }, { b, grey } });
        }

        case LineKind::entryHeadline:
        {
            auto p = valueStart (line);

            if (p < 0)
                return plain;

            // "Processed: 001 a.wav -> b.wav" starts with p = 11; the number and its space move it
            // to 15, and a = 20 ends the accent after "a.wav".
            if (const auto digits = fileNumberLength (line, p); digits > 0)
                p += digits + 1;

            const auto a = line.indexOf (" -> ");

            if (a > p)
                return runsAt (line, { { 0, grey }, { p, accent }, { a, grey } });

            return plain;
        }

        case LineKind::entryPath:
        {
            const auto s = line.lastIndexOf ("/");

            // A path ending in "/" leaves no name to colour and stays grey.
            if (valueStart (line) > 0 && s > 0 && s < length - 1)
                return runsAt (line, { { 0, grey }, { s + 1, accent } });

            return plain;
        }

        case LineKind::text:
        case LineKind::countSentence:
        case LineKind::footer:
            break;
    }

    return plain;
}
