#pragma once

#include "analysis/StereoField.h"
#include "model/FileAction.h"
#include "model/FileFacts.h"
#include "model/RunSettings.h"
#include "preflight/FolderDiscovery.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <set>
#include <vector>

namespace chanfold
{

// What a file's header says, as its reader gives it.
struct RecordedHeader
{
    juce::String format;            // "wav" or "aiff"
    int channels = 0;
    int sampleRate = 0;             // rounded to the nearest integer; 0 or less when none
    double exactSampleRate = 0.0;   // as the header states it
    int bitsPerSample = 0;          // 0 or less when none
    bool floatingPoint = false;
    juce::int64 frames = 0;                       // the frames the file holds
    std::optional<juce::int64> declaredFrames;    // the header's count, when the file holds fewer

    // frames / rate in seconds; nothing without a positive rate.
    std::optional<double> durationSeconds() const;
};

// The other half of an L/R pair the file belongs to.
struct RecordedPair
{
    bool isLeft = false;
    int partnerNumber = 0;          // the other half's list number
    juce::String joinedName;        // "Kick_ST.wav"
};

// Everything the preflight measured and decided about one file of its list, the one
// record every report format is written from. A measurement that was not made (its
// setting was off, or the file is not of the kind it applies to) is left empty: it is
// never reported as a 0 or a false.
struct FileRecord
{
    int number = 0;                         // 1-based position in the sorted list
    juce::String path;                      // relative to the target, "/"-separated, as the file system names it
    std::optional<juce::int64> sizeBytes;   // nothing when the file could not be looked at

    bool readable = false;
    juce::String unreadableReason;          // "corrupt", "permission denied", ... (unreadable files)
    std::optional<RecordedHeader> header;   // a reader was made

    FileCategory category = FileCategory::Unreadable;

    std::optional<double> peak;             // linear, over the first one or two channels
    std::optional<bool> empty, clipped, duplicate;
    int duplicateOf = 0;                    // list number of the first file with the same bytes
    bool large = false;
    bool sampleRateChange = false;
    bool bitDepthChange = false;

    std::optional<SilentSideResult> silentSide;
    std::optional<StereoFieldResult> stereoField;
    std::optional<RecordedPair> pair;

    FileAction plannedAction = FileAction::none;
    juce::String outputName;                // below the output folder, "/"-separated; empty when none

    // The large, rate and depth flags were decided: a readable mono or stereo file.
    bool flagsDecided() const noexcept
    {
        return readable && category != FileCategory::Unreadable && category != FileCategory::MultiChannel;
    }
};

// What the report says before the files.
struct ReportHeader
{
    juce::File target;
    RunSettings settings;
};

// The counts the report ends with. A stopped preflight reports how far it came.
struct ReportSummary
{
    // An empty summary of a preflight with these settings: counts of what the
    // settings did not look for are left out of the report.
    static ReportSummary forSettings (const RunSettings& settings);

    bool stopped = false;
    bool emptyAndDuplicatesLookedFor = true;
    bool clippedLookedFor = true;
    int filesFound = 0;                     // files in the sorted list
    int filesReported = 0;                  // records written

    int readable = 0;
    int unreadable = 0;
    int monoOrStereo = 0;                   // readable files of one or two channels, pair members included
    int multiChannel = 0;
    int mono = 0;
    int stereo = 0;
    int oneSidedStereo = 0;
    int dualMono = 0;
    int pannedMono = 0;
    int pairMembers = 0;
    int pairs = 0;
    int empty = 0;
    int clipped = 0;
    int large = 0;
    int sampleRateChange = 0;
    int bitDepthChange = 0;
    int duplicateGroups = 0;
    int duplicateFiles = 0;                 // copies that would be skipped
    int notRead = 0;                        // folders and files the scan could not take

    // Counts one record in.
    void add (const FileRecord& record);

private:
    std::set<int> groupsSeen;               // first list numbers of the duplicate groups met
};

// "mono", "dualMono", "pairMember", ...: the name reports give a category.
const char* fileCategoryName (FileCategory category) noexcept;

// The decibel form of a linear level for a report: nothing for digital silence
// (0), which has no level in dB.
std::optional<double> reportedDb (double linear);

// A level already in dB, where -999 marks silence or a level not measured: nothing then.
std::optional<double> reportedLevelDb (double db);

} // namespace chanfold
