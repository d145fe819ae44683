#pragma once

#include "reports/FileRecord.h"
#include "preflight/PairMatching.h"

namespace chanfold
{

// What processing will do with a file and the name its output will have, from the
// file's record (its path, category, flags, header, measurements) and the run's settings, by
// the rules processing follows. pair is the file's accepted pair, if any. The name
// is the one computed before a run makes it unique: a panned-mono or joined output
// whose name an earlier output of the same run already took gets "_2" (and so on)
// when it is written.
void planOutput (FileRecord& record, const juce::File& targetFolder,
                 const RunSettings& settings, const LRPair* pair);

} // namespace chanfold
