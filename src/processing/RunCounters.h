#pragma once

namespace chanfold
{

// The tallies of one processing run, printed in the run log's footer.
struct RunCounters
{
    int dualMonoConverted = 0;    // dual-mono files written as mono
    int pairsJoined = 0;          // L/R pairs joined to stereo
    int silentSideConverted = 0;  // stereo files with one silent side written as mono
    int pannedMonoConverted = 0;  // panned-mono files written as mono
    int filesRewritten = 0;       // outputs made by a writer; copies do not count
    int monoCopied = 0;           // mono files copied to a new file
    int stereoCopied = 0;         // stereo files copied to a new file
    int emptySkipped = 0;
    int duplicatesSkipped = 0;
    int multiChannelSkipped = 0;  // files with neither 1 nor 2 channels
    int errors = 0;               // FAILED outcomes and files without a reader
    int outputsWritten = 0;       // every successful outcome that leaves an output
};

} // namespace chanfold
