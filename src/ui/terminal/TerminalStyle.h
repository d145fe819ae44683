#pragma once

#include "ui/terminal/TerminalLine.h"

#include "model/KindedLines.h"

// The coloured runs of one display line: labels, numbers and punctuation grey,
// names accent pink, by the kind its writer gave the line. Only the first
// display line of a wrapped line is coloured; the rest of it is grey.
//
//   heading         all accent
//   fileCount       the folder named after " in ", before the final colon, accent
//   fileLine        the name between the file number and its remark in " (...)" accent
//   entryHeadline   the name between the label's number and " -> " accent
//   entryPath       what follows the path's last "/" accent
//   anything else   grey
TerminalLine styleTerminalLine (chanfold::LineKind kind, const juce::String& text, bool continuation);
