#pragma once

#include "reports/ReportWriter.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace chanfold
{

// SAVE LOG's files: the terminal's lines as UTF-8 text with CR LF line ends, or
// the last preflight's report as CSV or JSON.

// Writes each line followed by a line end, every LF not already after a CR
// written as CR LF, through a temporary file that then replaces `target`. True
// when the replacement succeeded; a short write (a full disk) never replaces it.
bool writeLogText (const juce::File& target, const std::vector<juce::String>& lines);

// Writes the report in the form through a temporary file that then replaces
// target. True when the replacement succeeded.
bool writeReportFile (const CollectedReport& report, ReportFormat format, const juce::File& target);

// The file SAVE LOG writes for a name the user chose: ".txt" added when the
// name has no extension.
juce::File logFileForChoice (const juce::File& chosen);

// The name SAVE LOG offers: "Chanfold log 2024-05-03 14.07.09.txt" for that local time.
juce::String defaultLogName (juce::Time now);

} // namespace chanfold
