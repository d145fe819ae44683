#pragma once

#include "processing/RunCounters.h"
#include "audiofile/FileSink.h"
#include "model/KindedLines.h"
#include "model/RunSettings.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace chanfold
{

// The facts one per-file entry of the run log prints.
struct FileEntry
{
    juce::File source;
    int sampleRate = 0;              // Hz
    int bitsPerSample = 0;           // below 1 prints "Unknown"
    int channels = 0;
    double durationSeconds = 0.0;
    double correlation = 0.0;
    double sideMidDb = 0.0;
    int activeChunks = 0;
    int silentChunks = 0;
    int totalChunks = 0;             // below 1 prints "Analysis: n/a"
    juce::int64 heldFrames = 0;      // with more declared frames, the source is short and the
    juce::int64 declaredFrames = 0;  // entry says so
    double exactSampleRate = 0.0;    // the source's rate, for the lengths of that note
    juce::StringArray metadataLeftOut;   // what of the source's metadata the output could not carry, and why
    juce::String decision;
    std::optional<juce::File> monoOutput;
    std::optional<juce::File> stereoOutput;
};

// The plain-text report of one processing run. Every line goes to the log file (UTF-8,
// "\n" line ends, flushed at once) and then, with its kind, to the echo, also when
// there is no file.
// Control characters in a line (from file names) are shown escaped, so one line
// stays one line. A log file that cannot be written completely stops taking lines
// at the first failure, so what is on disk is an unbroken beginning of the log,
// and the log remembers why; the echo still receives every line.
class RunLog
{
public:
    using Echo = std::function<void (const juce::String& line, LineKind kind)>;

    RunLog() = default;
    ~RunLog();

    RunLog (const RunLog&) = delete;
    RunLog& operator= (const RunLog&) = delete;

    // Creates the log file (and its parent folder). The log is always a new file: when
    // the file cannot be created, or something already exists at its path, no stream is
    // kept and the echo receives "WARNING: Could not create log file: <path>".
    void open (const juce::File& logFile, const juce::File& targetFolder,
               const juce::File& outputFolder, Echo echo);

    // Flushes and releases the file; later lines reach the echo only.
    void close();

    bool hasFile() const noexcept { return stream != nullptr; }

    // False when the log file could not be created or did not take every line
    // (also after close(), which makes the last checks); getProblem says why.
    bool isComplete() const noexcept { return problem.isEmpty(); }
    const juce::String& getProblem() const noexcept { return problem; }
    const juce::File& getLogFile() const noexcept { return logFile; }

    void writeLine (LineKind kind, const juce::String& text);

    // The number the next "Processed:" line prints; negative numbers become 0.
    void setFileNumber (int number) noexcept;

    // The header block with the run's settings, dated now or at the given time.
    void writeHeader (const RunSettings& settings);
    void writeHeader (const RunSettings& settings, juce::Time startedAt);

    void writeFileEntry (const FileEntry& entry);

    // The short entry of a file no reader could be created for; the detail, when
    // given, says why and follows the headline and the reason in brackets.
    void writeUnreadableEntry (const juce::File& source, const juce::String& reason,
                               const juce::String& detail = {});

    // The entry of a folder, or a file, that the folder scan could not read; name
    // is the path below the target as the scan shows it.
    void writeNotReadEntry (const juce::String& name, bool isFolder, const juce::String& reason);

    // "Run stopped by the user after 2 of 5 files.", written before the footer of a
    // run that was stopped.
    void writeStopLine (int filesHandled, int totalFiles);

    // Says how many temporary files of an earlier, interrupted run were removed.
    void writeLeftoversLine (int removed);

    // The footer with the run's counters, dated now or at the given time.
    void writeFooter (const RunCounters& counters, const juce::String& outputSampleRateText,
                      const juce::String& outputBitDepthText);
    void writeFooter (const RunCounters& counters, const juce::String& outputSampleRateText,
                      const juce::String& outputBitDepthText, juce::Time finishedAt);

    // displayPath relative to this log's target folder.
    juce::String displayPath (const juce::File& file) const;

private:
    void fail (const juce::String& why);

    juce::File logFile;
    juce::File targetFolder;
    juce::File outputFolder;
    std::unique_ptr<FileSink> stream;
    Echo echo;
    int fileNumber = 0;
    juce::int64 bytesWritten = 0;
    juce::String problem;
};

// How a reason follows the text it explains in the log: " (no space left on
// device)"; nothing for an empty reason.
juce::String withReason (const juce::String& reason);

// "cfd log 2025-03-07 14.05.09.txt" for a run started at that local time.
juce::String runLogFileName (juce::Time startedAt);

// The log file of a run: runLogFileName placed directly in the output folder.
juce::File runLogFile (const juce::File& outputFolder, juce::Time startedAt);

// How the log names a file: "/Target" for the target folder itself, "/Target/sub/x.wav"
// for anything inside it, else the full path; the platform's separator becomes a
// forward slash (on Linux a backslash is part of a name and stays).
juce::String displayPath (const juce::File& file, const juce::File& targetFolder);

// "7th March 2025 at 14.05" (local time).
juce::String formatRunDate (juce::Time time);

// "st", "nd", "rd" or "th" for a day of the month.
juce::String ordinalSuffix (int day);

// "1h02m05s", "3m05s", "7s"; negative durations count as 0.
juce::String formatDuration (double seconds);

// "48k", "44.1k", or "preserved original" for a rate of 0 or less.
juce::String formatOutputSampleRate (int sampleRate);

// "24bit" when every written depth is the same, "mixed" otherwise, "n/a" when none.
juce::String formatOutputBitDepth (const std::vector<int>& bitDepths);

} // namespace chanfold
