#pragma once

#include "ui/TerminalLine.h"

class RichTerminal;

// The text pipeline in front of the terminal: one logical line of report text
// becomes wrapped, coloured display lines.

// The widest display line, in characters (code points).
inline constexpr int terminalLineWidth = 75;

// Display lines for one logical line: lines longer than 75 characters are
// broken at white space (or hard, inside a word that has none); continuation
// lines under a known label ("Path: ", "Output (Mono): ", ...) are indented to
// where the label's value began.
juce::StringArray wrapTerminalLine (const juce::String& line);

// The coloured runs of one display line: labels and punctuation grey, names and
// values accent pink, by the line's pattern.
TerminalLine styleTerminalLine (const juce::String& line);

// Appends one logical line (wrapped and styled) to the terminal.
void appendTerminalText (RichTerminal& terminal, const juce::String& text);

// Clears the terminal, then appends every line of the text, empty ones included.
void setTerminalText (RichTerminal& terminal, const juce::String& text);
