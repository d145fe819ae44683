#pragma once

#include "processing/OutputLayout.h"
#include "processing/PairJoining.h"
#include "processing/RunCounters.h"
#include "processing/RunLog.h"
#include "processing/RunOutcome.h"
#include "processing/StreamedWriting.h"
#include "analysis/ContentGroups.h"
#include "analysis/DuplicateGroups.h"
#include "analysis/MeasuredFiles.h"
#include "analysis/StopGate.h"
#include "cache/CacheSession.h"
#include "model/FileAction.h"
#include "model/FileFacts.h"
#include "model/RunSettings.h"
#include "model/StopCheck.h"
#include "preflight/PairMatching.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace chanfold
{

// How one file of the list fared in a processing run.
struct ProcessedFile
{
    enum class Status
    {
        done,       // its output was written or copied
        skipped,    // empty, a copy of an earlier file, or multi-channel
        failed,
        withPair    // the right half of a pair, written by its left half's join
    };

    int number = 0;                 // 1-based position in the list
    juce::File source;
    FileAction action = FileAction::none;
    Status status = Status::failed;
    juce::String decision;          // the run log's decision; empty for the right half of a pair
    juce::File output;              // where its output was placed; none without one
    juce::String reason;            // why it failed, when known
    int partnerNumber = 0;          // the other half of its pair, for pair members
};

// One processing run: creates the output folders and the run log, classifies every
// file of the preflight's list again and writes its output, then writes the log's
// footer. A pool of worker threads reads each file once for its classification, its
// duplicate test and its normalisation, and writes its output under a temporary
// name (the second and last read); the calling thread takes their results in list
// order, places each output and logs it, so every name, log line, callback and
// counter is what one thread handling the files in turn would make. The window's
// worker thread and the command line are thin shells around run().
class ProcessingRun
{
public:
    using LogLineCallback = std::function<void (const juce::String& line, LineKind kind)>;
    using ProgressCallback = std::function<void (int fileNumber, int totalFiles, const juce::String& fileName)>;
    using RunFilesCallback = std::function<void (const juce::File& outputFolder, const juce::File& logFile)>;
    using FinishedCallback = std::function<void (const juce::File& outputFolder, const juce::File& logFile,
                                                 int outputsWritten, int totalFiles)>;
    using ErrorCallback = std::function<void (const juce::String& message)>;
    using OutcomeCallback = std::function<void (const RunOutcome& outcome)>;
    using FileCallback = std::function<void (const ProcessedFile& file)>;

    struct Result
    {
        bool foldersCreated = false;
        bool stopped = false;
        RunCounters counters;
        juce::File outputFolder;
        juce::File logFile;
        RunOutcome outcome;
        int measurementsReused = 0;     // files whose preflight (or cached) measurements were taken up
        CacheReport cache;              // filesFromCache: of those, the ones the cache gave
    };

    struct Callbacks
    {
        LogLineCallback onLogLine;
        ProgressCallback onProgress;
        RunFilesCallback onRunFiles;
        FinishedCallback onFinished;
        ErrorCallback onError;
        OutcomeCallback onOutcome;   // once, just before onFinished
        FileCallback onFile;         // every file of the list whose turn ended, in list order
        std::function<void (const CacheWarning& warning)> onCacheWarning;   // after onFinished, once each

        // When a stop cannot wait for the workers (see setUrgentStopCheck), once the
        // log has its stop line and footer, onOutcome and onFinished have been called
        // and every temporary file of the run is gone: the workers may still be stuck
        // in a write. The command line exits here; when it returns, the run waits for
        // the workers before it returns.
        std::function<void (const Result& result)> onWorkersAbandoned;
    };


    // The stop check is asked before each file and between the blocks of every
    // read and write, also on the workers, so a stop also ends a long file early:
    // its temporary output is removed and it gets no log entry. It is never asked
    // while a callback runs, nor by two threads at once.
    ProcessingRun (const juce::File& targetFolder, std::vector<juce::File> files, const RunSettings& settings,
                   Callbacks callbacks, StopCheck shouldStop = {});

    Result run();

    // A stop normally lets the workers end the files they are on. When they have not
    // within a second, or at once when this check says so (a second Ctrl+C), the run
    // ends without them: see Callbacks::onWorkersAbandoned. Set before run().
    void setUrgentStopCheck (StopCheck urgent) { urgentStop = std::move (urgent); }

    // The number of worker threads; 0 (the default) is one per core, 1 reads and
    // writes every file on the calling thread (flushes to disk still run on threads
    // of their own). Set before run().
    void setThreadCount (int threads) { threadCount = threads; }

    int totalFiles() const noexcept { return (int) files.size(); }

    // What the preflight of this list measured (PreflightRun::measurements()). The run
    // then reads again only the files that changed since, and those it must measure
    // in a way the preflight did not (a normalisation's peaks); outputs, log and
    // counts are what they would be without. Set before run().
    void reuseMeasurements (std::shared_ptr<const MeasuredFiles> measured) { earlier = std::move (measured); }

    // Also takes up what the measurement cache knows of files the preflight did not
    // measure as needed (or that changed since), and keeps what the run measures
    // there. Set before run().
    void useMeasurementCache (CacheOptions options) { cacheOptions = std::move (options); }

private:
    enum class FileTurn { done, stopped };

    // One readable mono or stereo file on its way to an output.
    struct FileJob
    {
        juce::File file;
        int index = 0;              // 0-based position in the list
        FileEntry entry;
        int writtenDepth = 0;       // the depth a writer gives it
        bool needsResample = false;
    };

    // The output a file gets, and how its outcome is logged and counted.
    struct OutputPlan
    {
        bool copy = false;                          // else a streamed write
        bool stereo = false;                        // a copy's counters, a write's output line
        StreamedWrite write;
        FileAction action = FileAction::copy;
        std::function<juce::File()> destination;    // asked again when the output is placed
        juce::File stagedDestination;
        juce::String kind, successText;
        const char* streamedFailure = nullptr;
        int RunCounters::* counter = nullptr;
    };

    // What a worker made of one file.
    struct FileWork
    {
        enum class Kind { nothing, join, unreadable, unreadableAudio, multiChannel, empty, output };

        Kind kind = Kind::nothing;
        bool stopped = false;
        bool reusedMeasurements = false;            // taken from the preflight or the cache, not read again
        bool fromCache = false;                     // ... from the cache
        bool measuredHere = false;                  // a pass of this run measured the file
        std::optional<KnownMeasurements> learned;   // what is known of the file after its pass
        FileStamp stampAfter;                       // after its last read, when a cache is used
        FileJob job;
        OutputPlan plan;
        juce::String problem;                       // why an unreadable file could not be read
        int content = -1;                           // the first file with the same bytes
        bool staged = false;
        StagedWrite write;
        StagedCopy copy;
        std::shared_future<void> finishing;         // the staged output's flush, when handed on
        const LRPair* pair = nullptr;
    };

    // Worker side: reads, classifies and writes one file under a temporary name.
    FileWork prepareFile (int index, juce::AudioFormatManager& workerFormats);
    FileWork preparePair (const LRPair& pair, juce::AudioFormatManager& workerFormats);
    void planOutput (FileWork& work, FileCategory category, const FileMeasurements& measured, bool clipped);
    void stage (FileWork& work, juce::AudioFormatManager& workerFormats);

    // Calling thread: places and logs one file's output, in list order.
    FileTurn finishFile (FileWork& work);
    FileTurn finishPair (FileWork& work);

    // Logs a copy's outcome and counts it.
    FileTurn finishCopy (FileJob& job, const CopyOutcome& copy, const juce::File& destination, bool stereo);

    // Logs a written output's outcome and counts it. Conversions with a rate change
    // fail with "Read FAILED" or "Write FAILED", the others with their own text.
    FileTurn finishWrite (FileJob& job, const WriteOutcome& outcome, const juce::String& kind,
                          const juce::String& successText, const char* streamedFailure,
                          int* kindCounter, bool stereoOutput);

    void recordWritten (int bitDepth);

    // True once a stop has been requested and the workers cannot be waited for.
    bool mustGiveUp();

    // True once the output folder was moved, renamed or deleted; the run then stops.
    bool outputFolderGone();

    // The stop line when stopped, the footer, the outcome and the end callbacks.
    void endRun (Result& result, int handled, int total, int foldersNotRead);

    // Writes a file's entry; a short source is counted for the completion sentence.
    void writeEntry (const FileEntry& entry);

    // What the preflight or the cache knows of the file as it is now, or nothing.
    const KnownMeasurements* knownBefore (int index, bool& fromCache) const;

    // Hands what the run learned of a file to the cache.
    void remember (FileWork& work);
    bool stopped() { return gate(); }

    const juce::File targetFolder;
    const std::vector<juce::File> files;
    const RunSettings settings;
    Callbacks callbacks;
    std::atomic<bool> folderLost { false };
    StopGate gate;
    StopCheck urgentStop;
    double stopSeenAtMs = -1.0;     // when the calling thread first saw the stop
    int threadCount = 0;

    juce::AudioFormatManager formats;
    OutputLayout layout;
    OutputFolderIdentity outputFolder;
    RunLog log;
    RunCounters counters;
    std::vector<int> writtenBitDepths;
    int shortSources = 0;
    DuplicateGroups seenFingerprints;
    ContentGroups contents;
    std::shared_ptr<const MeasuredFiles> earlier;
    std::vector<char> unchanged;    // by list index: the file is as the preflight saw it
    std::vector<FileStamp> stamps;  // by list index, looked at before any file was read
    bool contentsFoundHere = false; // the duplicate search ran in this run
    std::optional<CacheOptions> cacheOptions;
    std::unique_ptr<CacheSession> cache;
    CacheReport cacheUse;
    std::set<juce::String> pairMembers;
    std::map<juce::String, LRPair> pairByLeftFile;
    std::map<juce::String, int> partnerIndexOf;     // a pair member's other half, by list index
    ProcessedFile turn;             // how the file whose turn it is fared
};

} // namespace chanfold
