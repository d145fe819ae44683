#include "ui/terminal/TerminalText.h"

#include <string>

using chanfold::KindedLines;
using chanfold::LineKind;

namespace
{
    const char* const wrapLabels[] = {
        "Path: ", "Output (Mono): ", "Output (Stereo): ", "Output settings: ", "cfd path: ", "Log file: ",
    };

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
        static_assert (sizeof (char32_t) == sizeof (juce::CharPointer_UTF32::CharType));
        const auto* data = reinterpret_cast<const juce::CharPointer_UTF32::CharType*> (s.data());
        return { juce::CharPointer_UTF32 (data + start), juce::CharPointer_UTF32 (data + end) };
    }

    bool isSpace (char32_t c)
    {
        return juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) c);
    }
}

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

        while (cut < length && isSpace (body[cut]))
            ++cut;

        pos = cut;
        first = false;
    }

    return result;
}

namespace
{
    // The display lines of one text, continuing the logical line begun last.
    void addDisplayLines (RichTerminal::LogicalLines& logicalLines, LineKind kind, const juce::String& text)
    {
        // Most lines fit: they are kept as the same shared string.
        if (text.length() <= terminalLineWidth)
        {
            logicalLines.addDisplayLine (text, kind, false);
            return;
        }

        bool continuation = false;

        for (const auto& displayLine : wrapTerminalLine (text))
        {
            logicalLines.addDisplayLine (displayLine, kind, continuation);
            continuation = true;
        }
    }

    // Adds one text as a logical line: its display lines after wrapping.
    void addTerminalLogicalLine (RichTerminal::LogicalLines& logicalLines, LineKind kind, const juce::String& text)
    {
        logicalLines.startLogicalLine();
        addDisplayLines (logicalLines, kind, text);
    }

    RichTerminal::LogicalLines logicalLinesFor (const KindedLines& lines)
    {
        RichTerminal::LogicalLines logicalLines;
        logicalLines.starts.reserve ((size_t) lines.size() + 1);
        logicalLines.displayLines.reserve ((size_t) lines.size() + 1);

        for (int i = 0; i < lines.size(); ++i)
            addTerminalLogicalLine (logicalLines, lines.kindOf (i), lines.texts[i]);

        return logicalLines;
    }

    // One report line as setTerminalText shows it: a line that holds line
    // breaks of its own falls apart at them, just as it does when the whole
    // report (each line followed by a line feed) is split. The parts stay one
    // logical line.
    void addReportLine (RichTerminal::LogicalLines& logicalLines, LineKind kind, const juce::String& line)
    {
        if (! line.containsAnyOf ("\r\n"))
        {
            addTerminalLogicalLine (logicalLines, kind, line);
            return;
        }

        juce::StringArray parts;
        parts.addLines (line + "\n");
        parts.remove (parts.size() - 1); // what follows the line feed belongs to the next line

        logicalLines.startLogicalLine();

        for (const auto& part : parts)
            addDisplayLines (logicalLines, kind, part);
    }
}

void appendTerminalText (RichTerminal& terminal, const juce::String& text)
{
    RichTerminal::LogicalLines logicalLines;
    addTerminalLogicalLine (logicalLines, LineKind::text, text);
    terminal.appendLogicalLines (std::move (logicalLines));
}

void appendTerminalLines (RichTerminal& terminal, const KindedLines& lines)
{
    terminal.appendLogicalLines (logicalLinesFor (lines));
}

void replaceTerminalLines (RichTerminal& terminal, const KindedLines& lines)
{
    terminal.replaceLogicalLinesFrom (0, logicalLinesFor (lines));
}

void setTerminalText (RichTerminal& terminal, const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines (text);

    replaceTerminalLines (terminal, KindedLines::ofText (lines));
}

void applyReportUpdate (RichTerminal& terminal, int firstLine, const KindedLines& lines)
{
    RichTerminal::LogicalLines logicalLines;
    logicalLines.starts.reserve ((size_t) lines.size() + 1);
    logicalLines.displayLines.reserve ((size_t) lines.size() + 1);

    for (int i = 0; i < lines.size(); ++i)
        addReportLine (logicalLines, lines.kindOf (i), lines.texts[i]);

    // The line feed after the report's last line leaves an empty last line.
    if (firstLine + lines.size() > 0)
        addTerminalLogicalLine (logicalLines, LineKind::text, {});

    terminal.replaceLogicalLinesFrom (firstLine, std::move (logicalLines));
}
