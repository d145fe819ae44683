#pragma once

#include "processing/AudioRewriting.h"
#include "processing/OutputLayout.h"
#include "processing/RunCounters.h"
#include "processing/RunLog.h"
#include "processing/RunOutcome.h"
#include "analysis/DuplicateGroups.h"
#include "model/RunSettings.h"
#include "model/StopCheck.h"
#include "preflight/PairMatching.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <map>
#include <set>
#include <vector>

namespace chanfold
{

// One processing run: creates the output folders and the run log, classifies every
// file of the preflight's list again and writes its output, one file after another,
// then writes the log's footer. It runs entirely on the calling thread; the
// window's worker thread and the command line are thin shells around run().
class ProcessingRun
{
public:
    using LogLineCallback = std::function<void (const juce::String& line)>;
    using ProgressCallback = std::function<void (int fileNumber, int totalFiles, const juce::String& fileName)>;
    using RunFilesCallback = std::function<void (const juce::File& outputFolder, const juce::File& logFile)>;
    using FinishedCallback = std::function<void (const juce::File& outputFolder, const juce::File& logFile,
                                                 int outputsWritten, int totalFiles)>;
    using ErrorCallback = std::function<void (const juce::String& message)>;
    using OutcomeCallback = std::function<void (const RunOutcome& outcome)>;

    struct Callbacks
    {
        LogLineCallback onLogLine;
        ProgressCallback onProgress;
        RunFilesCallback onRunFiles;
        FinishedCallback onFinished;
        ErrorCallback onError;
        OutcomeCallback onOutcome;   // once, just before onFinished
    };

    struct Result
    {
        bool foldersCreated = false;
        bool stopped = false;
        RunCounters counters;
        juce::File outputFolder;
        juce::File logFile;
        RunOutcome outcome;
    };

    // The stop check is asked before each file and between the blocks of every
    // read and write, so a stop also ends a long file early: its temporary output
    // is removed and it gets no log entry.
    ProcessingRun (const juce::File& targetFolder, std::vector<juce::File> files, const RunSettings& settings,
                   Callbacks callbacks, StopCheck shouldStop = {});

    Result run();

    int totalFiles() const noexcept { return (int) files.size(); }

private:
    enum class FileTurn { done, stopped };

    // One readable mono or stereo file on its way to an output.
    struct FileJob
    {
        juce::File file;
        int index = 0;              // 0-based position in the list
        FileEntry entry;
        LevelOptions level;
        int writtenDepth = 0;       // the depth a writer gives it
        bool needsResample = false;
    };

    FileTurn processFile (const juce::File& file, int index);
    FileTurn joinPair (const LRPair& pair);
    FileTurn processMono (FileJob& job, bool needsRewrite);
    FileTurn processStereo (FileJob& job, bool needsRewrite);

    // Logs a copy's outcome and counts it.
    FileTurn finishCopy (FileJob& job, const CopyOutcome& copy, const juce::File& destination, bool stereo);

    // Logs a written output's outcome and counts it. Whole-file conversions fail with
    // "Read FAILED" or "Write FAILED", streamed ones with their own failure text.
    FileTurn finishWrite (FileJob& job, const WriteOutcome& outcome, const juce::String& kind,
                          const juce::String& successText, const char* streamedFailure,
                          int* kindCounter, bool stereoOutput);

    void recordWritten (int bitDepth);
    bool stopped() const { return stopRequested (shouldStop); }

    const juce::File targetFolder;
    const std::vector<juce::File> files;
    const RunSettings settings;
    Callbacks callbacks;
    StopCheck shouldStop;

    juce::AudioFormatManager formats;
    OutputLayout layout;
    RunLog log;
    RunCounters counters;
    std::vector<int> writtenBitDepths;
    DuplicateGroups seenFingerprints;
    std::set<juce::String> pairMembers;
    std::map<juce::String, LRPair> pairByLeftFile;
};

} // namespace chanfold
