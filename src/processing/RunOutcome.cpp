/*
 * Builds the texts that tell the user how a run ended, from counts and strings alone.
 * completionMessage starts with the completion sentence and appends one part for each problem the
 * outcome holds, reusing the stop and lost-folder sentences that callers can also ask for on their
 * own. The parts do not exclude one another, so one message can carry several.
 */
#include "processing/RunOutcome.h"

namespace chanfold
{

namespace
{
    juce::String counted (int n, const char* singular, const char* plural)
    {
        return juce::String (n) + " " + (n == 1 ? singular : plural);
    }
}

juce::String completionSentence (int outputs, int sources)
{
    return juce::String (outputs) + (outputs == 1 ? " output file" : " output files")
         + " completed successfully from "
         + juce::String (sources) + (sources == 1 ? " source file" : " source files") + ".";
}

juce::String stoppedByUserSentence (int filesHandled, int totalFiles)
{
    return "Run stopped by the user after " + juce::String (filesHandled) + " of " + juce::String (totalFiles)
         + (totalFiles == 1 ? " file." : " files.");
}

juce::String outputFolderLostSentence (int filesHandled, int totalFiles, const juce::String& folder)
{
    return "Run stopped after " + juce::String (filesHandled) + " of " + juce::String (totalFiles)
         + (totalFiles == 1 ? " file" : " files") + ": the output folder " + folder
         + " was moved, renamed or deleted during the run.";
}

juce::String completionMessage (const RunOutcome& o)
{
    auto text = completionSentence (o.outputsWritten, o.sourceFiles);

    // Collected first so that both kinds share one sentence: 2 failed files and 1 unread folder
    // give "2 files failed and 1 folder could not be read; see the run log."
    juce::StringArray wrong;

    if (o.failedFiles > 0)
        wrong.add (counted (o.failedFiles, "file failed", "files failed"));

    if (o.foldersNotRead > 0)
        wrong.add (counted (o.foldersNotRead, "folder could not be read", "folders could not be read"));

    // This part points to the log, so the one on short sources below repeats the pointer only when
    // the list is empty.
    if (! wrong.isEmpty())
        text << " " << wrong.joinIntoString (" and ") << "; see the run log.";

    // What they held was converted; the log gives both lengths of each.
    if (o.shortSources > 0)
        text << " " << (o.shortSources == 1 ? juce::String ("1 source file was") : juce::String (o.shortSources) + " source files were")
             << " shorter than " << (o.shortSources == 1 ? "its header declares" : "their headers declare")
             << (wrong.isEmpty() ? "; see the run log." : ".");

    if (o.stopped)
        text << " " << stoppedByUserSentence (o.filesHandled, o.sourceFiles);

    // Tested apart from stopped: when both are set, both sentences appear, with the same two
    // counts.
    if (o.lostOutputFolder.isNotEmpty())
        text << " " << outputFolderLostSentence (o.filesHandled, o.sourceFiles, o.lostOutputFolder);

    if (o.logProblem.isNotEmpty())
        text << " The run log file is incomplete (" << o.logProblem << "); the terminal shows every line.";

    return text;
}

} // namespace chanfold
