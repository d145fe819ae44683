/*
 * Maps each SaveLogChoice to its menu item, report format, extension and file pattern, and
 * completes a file name the user chose. The pattern and the completed name both take their
 * extension from saveLogExtension(), so they agree.
 */
#include "ui/SaveLogChoice.h"

#include "model/FileNames.h"

using namespace chanfold;

juce::PopupMenu saveLogMenu()
{
    juce::PopupMenu menu;
    // The enum values serve as item ids and start at 1, because JUCE reports 0 for a dismissed
    // menu.
    menu.addItem ((int) SaveLogChoice::terminalText, "Log (text)");
    menu.addItem ((int) SaveLogChoice::reportCsv, "Preflight report (CSV)");
    menu.addItem ((int) SaveLogChoice::reportJson, "Preflight report (JSON)");
    return menu;
}

ReportFormat reportFormatOf (SaveLogChoice choice)
{
    switch (choice)
    {
        case SaveLogChoice::reportCsv:      return ReportFormat::csv;
        case SaveLogChoice::reportJson:     return ReportFormat::json;
        case SaveLogChoice::terminalText:   break;
    }

    return ReportFormat::text;
}

const char* saveLogExtension (SaveLogChoice choice)
{
    switch (choice)
    {
        case SaveLogChoice::reportCsv:      return ".csv";
        case SaveLogChoice::reportJson:     return ".json";
        case SaveLogChoice::terminalText:   break;
    }

    return ".txt";
}

juce::String filePatternOf (SaveLogChoice choice)
{
    return juce::String ("*") + saveLogExtension (choice);
}

juce::File fileForSaveLogChoice (const juce::File& chosen, SaveLogChoice choice)
{
    // "take" becomes "take.csv" for CSV; an extension already there is kept, even one of another
    // format.
    if (extensionOf (chosen).isEmpty())
        return chosen.getSiblingFile (chosen.getFileName() + saveLogExtension (choice));

    return chosen;
}
