#pragma once

#include "preflight/FolderDiscovery.h"
#include "preflight/PreflightReport.h"
#include "analysis/DuplicateGroups.h"
#include "model/RunSettings.h"
#include "model/StopCheck.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <set>
#include <vector>

namespace chanfold
{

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

    // Any callback may be empty. The stop check is asked before each file and
    // between the blocks of each file's reads. The clock (milliseconds) paces the
    // live text; it defaults to JUCE's millisecond counter.
    PreflightRun (const RunSettings& settings, const juce::File& targetFolder,
                  ProgressCallback onProgress, FinishedCallback onFinished, TextCallback onText,
                  StopCheck shouldStop = {}, Clock clock = {});

    // Runs the whole preflight. Returns false when it was stopped: then no summary
    // is written and onFinished is not called; the file being read when the stop
    // came produces nothing more.
    bool run();

    // Live text is sent at most this often, except the header and the summary.
    static constexpr juce::uint32 textIntervalMs = 125;

    // The folders and files the folder scan could not read (named in the report).
    const std::vector<DiscoveryProblem>& getNotRead() const noexcept { return notRead; }

private:
    void flushText (bool force);
    bool stopped() const { return stopRequested (shouldStop); }

    // Reads and classifies one file, appending its line and findings; false when a
    // stop abandoned it.
    bool examineFile (const juce::File& file, int index);

    const RunSettings settings;
    const juce::File targetFolder;
    ProgressCallback onProgress;
    FinishedCallback onFinished;
    TextCallback onText;
    StopCheck shouldStop;
    Clock clock;

    juce::AudioFormatManager formats;

    juce::StringArray lines;
    juce::uint32 lastFlushMs = 0;
    PreflightFindings findings;
    std::set<juce::String> pairMembers;
    DuplicateGroups duplicates;
    std::vector<DiscoveryProblem> notRead;
};

} // namespace chanfold
