#pragma once

#include "preflight/FolderDiscovery.h"
#include "preflight/PairMatching.h"
#include "preflight/PreflightReport.h"
#include "reports/FileRecord.h"
#include "reports/PlannedOutput.h"
#include "analysis/ContentGroups.h"
#include "analysis/DuplicateGroups.h"
#include "analysis/MeasuredFiles.h"
#include "analysis/StopGate.h"
#include "cache/CacheSession.h"
#include "model/RunSettings.h"
#include "model/StopCheck.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace chanfold
{

// A change of the report: its lines (with their kinds) from firstLine to the end,
// which replace every line the receiver holds from that index on. Sending only
// what changed keeps the cost of a live report proportional to the lines added,
// not to the whole report.
struct ReportUpdate
{
    int firstLine = 0;
    KindedLines lines;
};

// The preflight of one target folder: lists and sorts its supported files, reads
// and classifies every one, and writes the terminal lines ending in the summary.
// It runs entirely on the calling thread; the window's worker thread and the
// command line are thin shells around run().
class PreflightRun
{
public:
    using ProgressCallback = std::function<void (int current, int total, const juce::File& file)>;
    using FinishedCallback = std::function<void (std::vector<juce::File> files)>;
    using TextCallback = std::function<void (const juce::String& text)>;
    using Clock = std::function<juce::uint32()>;
    using UpdateCallback = std::function<void (const ReportUpdate& update)>;
    using RecordCallback = std::function<void (const FileRecord& record)>;

    // Any callback may be empty. The stop check is asked before each file and
    // between the blocks of each file's reads, also on the workers; it is never
    // asked while a callback runs, nor by two threads at once. The clock
    // (milliseconds) paces the live text; it defaults to JUCE's millisecond counter.
    PreflightRun (const RunSettings& settings, const juce::File& targetFolder,
                  ProgressCallback onProgress, FinishedCallback onFinished, TextCallback onText,
                  StopCheck shouldStop = {}, Clock clock = {});

    // Runs the whole preflight. Returns false when it was stopped: then no summary
    // is written and onFinished is not called; the file being read when the stop
    // came produces nothing more.
    bool run();

    // Asks for the live report as updates instead of (or besides) whole texts; paced
    // and forced exactly like the whole text. Set before run().
    void setUpdateCallback (UpdateCallback callback) { onUpdate = std::move (callback); }

    // Asks for every file's record, in list order, as each file's turn in the report
    // comes; records are made only when asked for. Set before run().
    void setRecordCallback (RecordCallback callback) { onRecord = std::move (callback); }

    // Whether the text report is made (it is unless told otherwise). A run for records
    // alone makes neither its lines nor its summary, which saves their time and the
    // memory they take for every file. Set before run().
    void setTextReport (bool wanted) { textWanted = wanted; }

    // Whether measurements() keeps what was measured of every file for a processing
    // run (it does unless told otherwise); a preflight that is only reported keeps
    // none of it. Set before run().
    void setKeepMeasurements (bool keep) { measurementsKept = keep; }

    // The number of worker threads that read the files; 0 (the default) is one per
    // core, 1 reads every file on the calling thread. Set before run().
    void setThreadCount (int threads) { threadCount = threads; }

    // The whole report as it stands: every line followed by a line feed. After a
    // run that was not stopped it is the final report, whether or not any live
    // text was asked for.
    juce::String reportText() const;

    // The same report as lines with their kinds, as the updates send them.
    KindedLines reportLines() const;

    // Live text is sent at most this often, except the header and the summary.
    static constexpr juce::uint32 textIntervalMs = 125;

    // What the run measured of each file and which files are copies of which, for a
    // processing run over its list; complete once onFinished has been called.
    std::shared_ptr<const MeasuredFiles> measurements() const { return measured; }

    // The folders and files the folder scan could not read (named in the report).
    const std::vector<DiscoveryProblem>& getNotRead() const noexcept { return notRead; }

    // Takes up what the measurement cache knows of unchanged files instead of
    // reading them, and keeps what it reads there; the report is the same. Set
    // before run().
    void useMeasurementCache (CacheOptions options) { cacheOptions = std::move (options); }

    // How the run came by its measurements, and what the cache had to say; complete
    // once run() has returned.
    const CacheReport& cacheReport() const noexcept { return cacheUse; }

private:
    struct FileResult;

    void flushText (bool force);

    // Replaces a line already in the report; appended lines need no bookkeeping.
    void setLine (int index, LineKind kind, const juce::String& line);
    bool stopped() { return gate(); }

    // Opens and measures one file (on a worker), unless the cache knows what that
    // would give.
    FileResult readFile (const juce::File& file, int index, bool isPairMember, juce::AudioFormatManager& workerFormats);

    // The result a read would give, from what the cache knows of the file as it is
    // now; nothing when the file must be read.
    std::optional<FileResult> fromCache (const juce::File& file, int index, bool isPairMember) const;

    // What is known of a file after its turn, for the processing run and the cache.
    void keep (int index, const FileResult& result);
    void finishCache();

    // Writes one file's line and findings from its result, in list order; false
    // when a stop abandoned the file.
    bool reportFile (const juce::File& file, int index, const std::function<FileResult()>& takeResult);

    // Sends a file's record: c is null for a file that could not be read.
    void sendRecord (const juce::File& file, int index, const FileResult& result, const Classification* c,
                     const FileFindings& found);

    // A file's place in an accepted L/R pair.
    struct PairMembership
    {
        size_t pair = 0;            // index in pairs
        bool isLeft = false;
        int partnerIndex = -1;      // list index of the other half
    };

    const RunSettings settings;
    const juce::File targetFolder;
    ProgressCallback onProgress;
    FinishedCallback onFinished;
    TextCallback onText;
    UpdateCallback onUpdate;
    RecordCallback onRecord;
    StopGate gate;
    Clock clock;
    int threadCount = 0;
    bool textWanted = true;
    bool measurementsKept = true;

    juce::AudioFormatManager formats;
    std::vector<juce::int64> sizes;
    ContentGroups contents;
    std::shared_ptr<MeasuredFiles> measured;
    std::optional<CacheOptions> cacheOptions;
    std::unique_ptr<CacheSession> cache;
    CacheReport cacheUse;

    KindedLines lines;
    int firstUnsentLine = 0;    // lines from here on changed since the last send
    juce::uint32 lastFlushMs = 0;
    PreflightFindings findings;
    std::vector<LRPair> pairs;
    std::map<juce::String, PairMembership> pairMembers;     // by full path
    DuplicateGroups duplicates;
    std::vector<DiscoveryProblem> notRead;
    std::optional<OutputPlanner> planner;       // made for the first record sent
};

} // namespace chanfold
