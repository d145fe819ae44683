/*
 * Turns plain text into the terminal's lines: long texts are wrapped to terminalLineWidth, and a
 * line's wording decides its colours. One text or report line becomes one logical line, however
 * many display lines it needs. Report line numbers can therefore be passed on as logical line
 * numbers when part of a report is replaced. The functions at the end build a whole batch of lines
 * first and hand it to the terminal in one call.
 */
#include "ui/TerminalText.h"

#include "ui/lookandfeel/Palette.h"
#include "ui/RichTerminal.h"

#include <string>

namespace
{
    // The trailing space is part of the label, so it counts towards the indent of the continuation
    // lines.
    const char* const wrapLabels[] = {
        "Path: ", "Output (Mono): ", "Output (Stereo): ", "Output settings: ", "cfd path: ", "Log file: ",
    };

    const char* const accentLines[] = {
        "Deets", "Orvane Chanfold | Process complete.", "Orvane Chanfold run log", "Target folder path:", "Preflight summary:",
    };

    // Summary sentences that start with a count ("490 files will be ..."): what
    // follows the count and its space. They are sentences, not file lines.
    const char* const countSentenceTails[] = {
        "files will be skipped because they are multi-channel files:",
        "files will be converted from stereo to mono (silent side stripped):",
        "files will be converted from stereo to mono (dual-mono detected):",
        "files will be converted from stereo to mono (panned mono detected):",
        "mono L/R pairs will be joined into stereo:",
    };

    // The large-file sentence is longer than a display line; its first display
    // line starts with this.
    const char* const largeFilesSentenceStart = "files are over 512MB.";

    // Wrapping needs to index characters from any position, which a juce::String can do only by
    // walking its text. With one element per code point, a cut cannot fall inside an encoded
    // character.
    std::u32string toCodePoints (const juce::String& s)
    {
        std::u32string result;
        result.reserve ((size_t) s.length());

        for (auto p = s.getCharPointer(); ! p.isEmpty();)
            result.push_back ((char32_t) p.getAndAdvance());

        return result;
    }

    juce::String fromCodePoints (const std::u32string& s, size_t start, size_t end)
    {
        // The cast reads the char32_t storage as JUCE's 32-bit characters, which needs both types
        // to have the same size.
        static_assert (sizeof (char32_t) == sizeof (juce::CharPointer_UTF32::CharType));
        const auto* data = reinterpret_cast<const juce::CharPointer_UTF32::CharType*> (s.data());
        return { juce::CharPointer_UTF32 (data + start), juce::CharPointer_UTF32 (data + end) };
    }

    bool isSpace (char32_t c)
    {
        return juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) c);
    }

    // ASCII digits only, so digits of other scripts do not make a file number.
    bool isDigit (juce::juce_wchar c)
    {
        return c >= '0' && c <= '9';
    }

    // The length of a file number at `from`: three or more decimal digits (001,
    // 1000, 12345) followed by a space; 0 when there is none.
    int fileNumberLength (const juce::String& line, int from)
    {
        // `from` must lie within the line. The string's terminating zero is neither a digit nor a
        // space, so the scan stops there: "007 kick" gives 3, "12 kick" and a bare "1234" give 0.
        auto p = line.getCharPointer() + from;
        int digits = 0;

        while (isDigit (*p))
        {
            ++digits;
            ++p;
        }

        return digits >= 3 && *p == ' ' ? digits : 0;
    }

    // The fixed sentences must match as a whole, so a file whose name merely begins with the same
    // words still counts as a file line. The large-file sentence is matched by its start because
    // wrapping cuts off the rest.
    bool isCountSentence (const juce::String& afterCount)
    {
        for (auto* tail : countSentenceTails)
            if (afterCount == tail)
                return true;

        return afterCount.startsWith (largeFilesSentenceStart);
    }

    // The runs [0, b1), [b1, b2), ... of a line, in the given colours.
    TerminalLine runsAt (const juce::String& line, std::initializer_list<std::pair<int, juce::Colour>> starts)
    {
        TerminalLine runs;
        runs.reserve (starts.size());
        // The starts must begin at 0 and ascend. The terminal joins the runs again for its plain
        // text, so a gap between them would lose characters.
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
}

// Continuation lines are indented to the label's width: after "Log file: " they start with 10
// spaces and the text has terminalLineWidth - 10 characters per line. A line without a known label
// wraps at the full width with no indent.
juce::StringArray wrapTerminalLine (const juce::String& line)
{
    if (line.length() <= terminalLineWidth)
        return { line };

    juce::String label;

    for (auto* candidate : wrapLabels)
    {
        if (line.startsWith (candidate))
        {
            label = candidate;
            break;
        }
    }

    const auto n = label.length();
    // At least 1, so that each pass of the loop takes a character and the loop ends.
    const auto width = (size_t) juce::jmax (1, terminalLineWidth - n);
    const auto body = toCodePoints (line.substring (n));
    const auto indent = juce::String::repeatedString (" ", n);
    const auto length = body.size();

    juce::StringArray result;
    size_t pos = 0;
    bool first = true;

    while (pos < length)
    {
        const auto end = juce::jmin (pos + width, length);
        auto cut = end;

        if (end < length)
        {
            cut = end;

            // Walks back until the character before the cut is white space. With width 6, "abc
            // defgh" is first cut at 6, then moves back to 4, giving "abc" and "defgh"; trim()
            // drops the space.
            while (cut > pos && ! isSpace (body[cut - 1]))
                --cut;

            if (cut == pos)
                cut = end; // no white space: break inside the word
        }

        const auto chunk = fromCodePoints (body, pos, cut).trim();

        if (label.isEmpty())
            result.add (chunk);
        else
            result.add ((first ? label : indent) + chunk);

        // Skips the white space at the break, so it neither starts the next line nor makes an
        // empty one at the end.
        while (cut < length && isSpace (body[cut]))
            ++cut;

        pos = cut;
        first = false;
    }

    return result;
}

// Judges a line by its own text; the first rule that fits wins. A rule whose markers are missing
// falls through to the next ones, and a line that fits none is grey throughout.
TerminalLine styleTerminalLine (const juce::String& line)
{
    const auto grey = textGrey;
    const auto accent = accentPink;
    const auto length = line.length();

    for (auto* exact : accentLines)
        if (line == exact)
            return { { line, accent } };

    if (line.startsWith ("Processed: "))
    {
        // 11 is the length of "Processed: ". In "Processed: 001 kick.wav -> out.wav" the number
        // moves p to 15 and the arrow is at 23, so "kick.wav" gets the accent.
        int p = 11;

        if (const auto digits = fileNumberLength (line, p); digits > 0)
            p += digits + 1;

        const auto a = line.indexOf (" -> ");

        if (a > p)
            return runsAt (line, { { 0, grey }, { p, accent }, { a, grey } });
    }

    if (line.startsWith ("Path: ") || line.startsWith ("Output (Mono): ") || line.startsWith ("Output (Stereo): "))
    {
        const auto s = line.lastIndexOf ("/");

        // Accents the last part of the path: in "Path: /a/b.wav" the last slash is at 8 and
        // "b.wav" starts at 9. A path that ends in a slash has no such part and is left to the
        // later rules.
        if (s > 0 && s < length - 1)
            return runsAt (line, { { 0, grey }, { s + 1, accent } });
    }

    // A count sentence such as "490 files will be ..." also starts with three digits and a space,
    // so it has to be ruled out before the line is taken for a file.
    if (const auto digits = fileNumberLength (line, 0); digits > 0 && ! isCountSentence (line.substring (digits + 1)))
    {
        const auto nameStart = digits + 1;
        const auto b = line.indexOf (" (");

        // Without a bracket b is -1, and the name runs to the end of the line. In "001 kick.wav
        // (stereo)" the name starts at 4 and b is 12.
        if (b <= nameStart)
            return runsAt (line, { { 0, grey }, { nameStart, accent } });

        return runsAt (line, { { 0, grey }, { nameStart, accent }, { b, grey } });
    }

    if (line.startsWith ("Found ") && line.endsWith (":"))
    {
        const auto b = line.indexOf (" audio files in ");

        // 16 is the length of " audio files in ". In "Found 12 audio files in /a/b:" b is 8, so
        // the accent covers 24 to 27 and the closing colon stays grey.
        if (b > 0)
            return runsAt (line, { { 0, grey }, { b + 16, accent }, { length - 1, grey } });
    }

    return { { line, grey } };
}

void addTerminalLogicalLine (RichTerminal::LogicalLines& logicalLines, const juce::String& text)
{
    // Opened before any display line is added, so an empty text still counts as a line of its own.
    logicalLines.startLogicalLine();

    // Most lines fit: they are kept as the same shared string.
    if (text.length() <= terminalLineWidth)
    {
        logicalLines.addDisplayLine (text);
        return;
    }

    for (const auto& displayLine : wrapTerminalLine (text))
        logicalLines.addDisplayLine (displayLine);
}

namespace
{
    RichTerminal::LogicalLines logicalLinesFor (const juce::StringArray& texts)
    {
        RichTerminal::LogicalLines logicalLines;
        logicalLines.starts.reserve ((size_t) texts.size() + 1);
        logicalLines.displayLines.reserve ((size_t) texts.size() + 1);

        for (const auto& text : texts)
            addTerminalLogicalLine (logicalLines, text);

        return logicalLines;
    }

    // One report line as setTerminalText shows it: a line that holds line
    // breaks of its own falls apart at them, just as it does when the whole
    // report (each line followed by a line feed) is split. The parts stay one
    // logical line.
    void addReportLine (RichTerminal::LogicalLines& logicalLines, const juce::String& line)
    {
        if (! line.containsAnyOf ("\r\n"))
        {
            addTerminalLogicalLine (logicalLines, line);
            return;
        }

        juce::StringArray parts;
        // The line feed is added before splitting so that a line ending in "\r" forms one "\r\n"
        // break, as in the whole report. "a\nb" gives "a", "b" and an empty part, which is
        // removed.
        parts.addLines (line + "\n");
        parts.remove (parts.size() - 1); // what follows the line feed belongs to the next line

        logicalLines.startLogicalLine();

        for (const auto& part : parts)
            for (const auto& displayLine : wrapTerminalLine (part))
                logicalLines.addDisplayLine (displayLine);
    }
}

void appendTerminalText (RichTerminal& terminal, const juce::String& text)
{
    RichTerminal::LogicalLines logicalLines;
    addTerminalLogicalLine (logicalLines, text);
    terminal.appendLogicalLines (std::move (logicalLines));
}

void appendTerminalLines (RichTerminal& terminal, const juce::StringArray& texts)
{
    terminal.appendLogicalLines (logicalLinesFor (texts));
}

void setTerminalText (RichTerminal& terminal, const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines (text);

    // Replacing from 0 discards everything shown before; an empty text leaves no lines at all.
    terminal.replaceLogicalLinesFrom (0, logicalLinesFor (lines));
}

void applyReportUpdate (RichTerminal& terminal, int firstLine, const juce::StringArray& lines)
{
    RichTerminal::LogicalLines logicalLines;
    // One more for the empty last line; wrapped lines can still make displayLines grow past this.
    logicalLines.starts.reserve ((size_t) lines.size() + 1);
    logicalLines.displayLines.reserve ((size_t) lines.size() + 1);

    for (const auto& line : lines)
        addReportLine (logicalLines, line);

    // The line feed after the report's last line leaves an empty last line.
    if (firstLine + lines.size() > 0)
        addTerminalLogicalLine (logicalLines, {});

    terminal.replaceLogicalLinesFrom (firstLine, std::move (logicalLines));
}
