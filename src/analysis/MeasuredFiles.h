#pragma once

#include "analysis/ContentGroups.h"
#include "analysis/KnownMeasurements.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace chanfold
{

// What a preflight read of its file list, for the processing run that follows it:
// what it measured of each file (with the stamp the file had before it was read)
// and which files are copies of which. A later run over the same list takes them
// only for files whose stamps are unchanged, and only what gives exactly the values
// a pass of its own would give, so reusing them never changes an output, a log line
// or a count.
struct MeasuredFiles
{
    std::vector<juce::File> files;          // the sorted list
    std::vector<FileStamp> stamps;          // looked at before any of them was read
    std::vector<KnownMeasurements> entries; // by list index, each with its file's stamp (when kept)
    bool contentsFound = false;             // the copies below were looked for
    bool pairsLeftOut = false;              // L/R pair members took no part in that
    ContentGroups contents;
};

} // namespace chanfold
