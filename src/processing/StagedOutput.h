#pragma once

#include "audiofile/AudioOutputFile.h"
#include "audiofile/AudioReading.h"
#include "audiofile/SafeOutputFile.h"
#include "model/StopCheck.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace chanfold
{

// Staged outputs: written under their temporary names, then finished (flushed to disk
// and checked) and placed, each step when its owner chooses. A run writes files on
// several threads, finishes them on others (a flush to disk mostly waits) and places
// them in list order, so every output gets the name a one-file-at-a-time run would
// give it.
//
// No partial file ever carries an output name: each output is written to a hidden
// temporary file in its destination folder, flushed and checked, then renamed into
// place without replacing anything. A failed, refused or stopped write, and an output
// never placed, leave nothing behind. When the destination is already taken by
// another file of the run, a written output lands on the first free "name_N.ext"
// instead, and the outcome tells where it went.

struct CopyOutcome
{
    bool copied = false;          // a new file was written
    bool alreadyExisted = false;  // a file was already at the destination and was left alone
    bool stopped = false;         // a stop request ended the copy; nothing was left behind
    juce::String reason;          // why nothing was copied, for the log

    bool succeeded() const noexcept { return copied || alreadyExisted; }
};

struct StagedWrite
{
    WriteStatus status = WriteStatus::writeFailed;   // written: every sample is in the file
    std::unique_ptr<AudioOutputFile> file;
    bool finished = false;
    juce::String reason;                             // why it failed, for the log
    SourceLength length;                             // a join's left file, held against declared

    // The end of a staging whose output took every sample: written, with the
    // output kept, or stopped when a stop came at the end (the output is dropped).
    void end (std::unique_ptr<AudioOutputFile> output, bool stopped);

    // Finalises, flushes and checks a written output (once); false when there is no
    // good output to place.
    bool finish();

    // Places a good output (on the destination or the next free name), finishing it
    // first if need be; otherwise the status it ended with.
    WriteOutcome place();
};

struct StagedCopy
{
    CopyOutcome outcome;            // copied: every byte is in the file
    std::unique_ptr<SafeOutputFile> file;
    juce::File destination;
    bool finished = false;

    bool finish();

    // Places a good copy on its exact name (finishing it first if need be); a name
    // taken meanwhile counts as a file that already existed. Copies never move to
    // another name.
    CopyOutcome place();
};

// A byte copy of the source (nothing is written when the destination already exists).
StagedCopy stageCopy (const juce::File& source, const juce::File& destination, const StopCheck& shouldStop = {});

} // namespace chanfold
