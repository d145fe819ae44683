#pragma once

#include "analysis/ContentGroups.h"
#include "analysis/FileMeasurement.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace chanfold
{

// What tells a file that is still as it was from one that changed: its size and
// its modification time to the nanosecond, looked at before it was read.
struct FileStamp
{
    juce::int64 size = -1;          // -1 when the file could not be looked at
    juce::int64 modifiedNs = 0;

    bool isKnown() const noexcept { return size >= 0; }
    bool operator== (const FileStamp& other) const noexcept
    {
        return size == other.size && modifiedNs == other.modifiedNs;
    }
};

FileStamp stampOf (const juce::File& file);

// One pass over a readable file: the header's facts, what was asked and what was
// measured.
struct MeasuredFile
{
    bool measured = false;          // a whole pass ended complete
    int channels = 0;
    double sampleRate = 0.0;        // as the reader gives it
    int bitsPerSample = 0;
    juce::int64 lengthInSamples = 0;
    juce::int64 declaredLengthInSamples = 0;   // what the header declares; more when the file is short
    MeasurementRequest request;
    FileMeasurements results;
};

// What a preflight read of its file list, for the processing run that follows it:
// the measurements of each file and which files are copies of which. A later run
// over the same list takes them only for files whose stamps are unchanged, and only
// what gives exactly the values a pass of its own would give, so reusing them never
// changes an output, a log line or a count.
struct MeasuredFiles
{
    std::vector<juce::File> files;          // the sorted list
    std::vector<FileStamp> stamps;          // looked at before any of them was read
    std::vector<MeasuredFile> entries;      // by list index
    bool contentsFound = false;             // the copies below were looked for
    bool pairsLeftOut = false;              // L/R pair members took no part in that
    ContentGroups contents;
};

// The measurements `wanted` asks for, taken from an earlier complete pass over the
// same unchanged file when that pass measured all of them with the same parameters;
// nothing when a pass of its own is needed (also for anything resampled or averaged,
// which a preflight never measures).
std::optional<FileMeasurements> measurementsFrom (const MeasuredFile& earlier, const MeasurementRequest& wanted);

} // namespace chanfold
