#pragma once

#include "reports/ReportWriter.h"

#include <juce_gui_basics/juce_gui_basics.h>

// What SAVE LOG can write: the terminal's text, or the last preflight's report as
// CSV or as JSON, made from its records.
enum class SaveLogChoice
{
    terminalText = 1,   // the menu's item ids
    reportCsv,
    reportJson
};

// The menu SAVE LOG opens when a finished preflight's report is there to save.
juce::PopupMenu saveLogMenu();

// The report form of a choice (text for the terminal's text).
chanfold::ReportFormat reportFormatOf (SaveLogChoice choice);

// ".txt", ".csv" or ".json".
const char* saveLogExtension (SaveLogChoice choice);

// "*.txt", "*.csv" or "*.json": what the file chooser shows.
juce::String filePatternOf (SaveLogChoice choice);

// The file to write for a name the user chose: the choice's extension added when
// the name has none.
juce::File fileForSaveLogChoice (const juce::File& chosen, SaveLogChoice choice);
