#pragma once

#include "ui/terminal/RichTerminal.h"

#include "model/KindedLines.h"

// The text pipeline in front of the terminal: logical lines of report text, with
// their kinds, become wrapped display lines.

// The widest display line, in characters (code points).
inline constexpr int terminalLineWidth = 75;

// Display lines for one logical line: lines longer than 75 characters are
// broken at white space (or hard, inside a word that has none); continuation
// lines under a known label ("Path: ", "Output (Mono): ", ...) are indented to
// where the label's value began.
juce::StringArray wrapTerminalLine (const juce::String& line);

// Appends one logical line of plain text (wrapped) to the terminal.
void appendTerminalText (RichTerminal& terminal, const juce::String& text);

// Appends logical lines (each wrapped) in order, with one layout and one repaint
// for all of them.
void appendTerminalLines (RichTerminal& terminal, const chanfold::KindedLines& lines);

// Replaces everything the terminal shows by the lines (each wrapped).
void replaceTerminalLines (RichTerminal& terminal, const chanfold::KindedLines& lines);

// Clears the terminal, then appends every line of the text as plain text, empty
// ones included.
void setTerminalText (RichTerminal& terminal, const juce::String& text);

// A report shown line by line: the terminal holds report lines 0 .. firstLine - 1
// from earlier changes (the first change starts at 0), and `lines` replace
// everything from report line firstLine on. The terminal then shows exactly the
// lines setTerminalText shows for the whole report (every line followed by a
// line feed), at the cost of the lines given.
void applyReportUpdate (RichTerminal& terminal, int firstLine, const chanfold::KindedLines& lines);
