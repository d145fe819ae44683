#pragma once

#include <juce_core/juce_core.h>

namespace chanfold
{

// How a processing run ended, as the window and the command line tell the user.
struct RunOutcome
{
    int outputsWritten = 0;
    int sourceFiles = 0;          // files in the run's list
    int failedFiles = 0;          // files with a FAILED entry, without a reader, or whose name could not be read
    int foldersNotRead = 0;       // folders of the library that could not be listed
    bool stopped = false;
    int filesHandled = 0;         // list positions whose turn was over when the run ended
    int shortSources = 0;         // sources that hold less audio than their headers declare
    juce::String lostOutputFolder;   // the output folder's path when it was moved, renamed or deleted during the run
    juce::String logProblem;      // why the run log file is incomplete; empty when it is whole

    bool anythingWentWrong() const noexcept
    {
        return failedFiles > 0 || foldersNotRead > 0 || shortSources > 0 || lostOutputFolder.isNotEmpty()
            || logProblem.isNotEmpty();
    }
};

// "12 output files completed successfully from 1 source file."
juce::String completionSentence (int outputs, int sources);

// "Run stopped by the user after 2 of 5 files.", as the log and the message say it.
juce::String stoppedByUserSentence (int filesHandled, int totalFiles);

// "Run stopped after 7 of 12 files: the output folder /x/cfd was moved, renamed or
// deleted during the run.", as the log and the message say it.
juce::String outputFolderLostSentence (int filesHandled, int totalFiles, const juce::String& folder);

// The completion sentence, followed by whatever else the user must know:
// "1023 output files completed successfully from 1251 source files. 121 files failed;
// see the run log.", a folder that could not be read, sources shorter than their
// headers declare, a stop ("Run stopped by the user after 2 of 5 files.") and a log
// file that is incomplete. Just the sentence when all went well.
juce::String completionMessage (const RunOutcome& outcome);

} // namespace chanfold
