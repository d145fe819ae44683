#pragma once

namespace chanfold
{

// What processing does with one file of its list: what the preflight plans for it,
// and what the run then did.
enum class FileAction
{
    none,               // nothing can be done: no reader, or its audio could not be read
    copy,               // copied byte for byte
    rewrite,            // written anew at the file's own rate (depth, normalisation, clip safety)
    resample,           // written anew at the target rate
    convertToMono,      // a one-sided, dual-mono or panned-mono stereo file written as mono
    joinPair,           // the left half of an L/R pair: the two are joined into one stereo file
    joinedWithPair,     // the right half of an L/R pair: written by its left half's join
    skipEmpty,
    skipDuplicate,
    skipMultiChannel
};

// "copy", "convertToMono", "skipDuplicate", ...: the name reports give an action.
const char* fileActionName (FileAction action) noexcept;

} // namespace chanfold
