#pragma once

#include "reports/FileRecord.h"
#include "preflight/PairMatching.h"

namespace chanfold
{

// What processing will do with a file and the name its output will have (plan), from the
// file's record (its path, category, flags, header, measurements) and the run's settings, by
// the rules processing follows. pair is the file's accepted pair, if any. The name
// is the one computed before a run makes it unique: a panned-mono or joined output
// whose name an earlier output of the same run already took gets "_2" (and so on)
// when it is written. The output folders are worked out once, for all of a run's records.
class OutputPlanner
{
public:
    OutputPlanner (const juce::File& targetFolder, const RunSettings& settings);

    void plan (FileRecord& record, const LRPair* pair) const;

private:
    // The layout a run makes, with the output folder's name left out of the names.
    const juce::File targetFolder;
    const RunSettings settings;
    const juce::File outputFolder, monoFolder, stereoFolder;
};

} // namespace chanfold
