/*
 * Takes a copy or a written output through staging, finishing and placing. The owned file pointer
 * is part of the state: it is set only once every byte or sample was accepted, and released when
 * finishing fails or after placing. place calls finish itself, and the finished flag keeps the
 * flush from running twice when a caller has already done it on another occasion.
 */
#include "processing/StagedOutput.h"

#include "processing/RewriteSupport.h"

namespace chanfold
{

using rewriting::StopLatch;

StagedCopy stageCopy (const juce::File& source, const juce::File& destination, const StopCheck& shouldStop)
{
    StagedCopy staged;
    staged.destination = destination;
    auto& outcome = staged.outcome;
    StopLatch stop (shouldStop);

    if (destination.existsAsFile())
    {
        outcome.alreadyExisted = true;
        return staged;
    }

    // Asked with the source's full size before the output object exists, so a refusal for lack of
    // space has nothing to undo.
    outcome.reason = freeSpaceProblem (destination, source.getSize());

    if (outcome.reason.isNotEmpty())
        return staged;

    auto out = std::make_unique<SafeOutputFile> (destination);

    // On a stop or failure staged.file stays null and out is destroyed on return, so its problem
    // text has to be read first.
    switch (out->copyFrom (source, [&] { return stop(); }))
    {
        case SafeOutputFile::CopyResult::copied:  break;
        case SafeOutputFile::CopyResult::stopped: outcome.stopped = true; return staged;
        case SafeOutputFile::CopyResult::failed:  outcome.reason = out->getProblem(); return staged;
    }

    outcome.copied = true;
    staged.file = std::move (out);
    return staged;
}

bool StagedCopy::finish()
{
    if (! finished && outcome.copied && file != nullptr)
    {
        finished = true;

        if (! file->finish())
        {
            outcome.copied = false;
            outcome.reason = file->getProblem();
            file.reset();
        }
    }

    return outcome.copied;
}

// Call this once for a good copy: it releases the file while outcome.copied stays true, so finish
// would still answer true afterwards.
CopyOutcome StagedCopy::place()
{
    if (! finish())
        return outcome;

    CopyOutcome placedOutcome;
    const auto placement = file->place (SafeOutputFile::Naming::exactName);

    // A file that took the name since staging counts as already existing, hence as success; a
    // folder there is a failure with a reason.
    if (placement.status == SafeOutputFile::PlaceStatus::placed)
        placedOutcome.copied = true;
    else if (placement.status == SafeOutputFile::PlaceStatus::destinationTaken && destination.existsAsFile())
        placedOutcome.alreadyExisted = true;
    else if (placement.status == SafeOutputFile::PlaceStatus::destinationTaken)
        placedOutcome.reason = "something that is not a file is at " + destination.getFullPathName();
    else
        placedOutcome.reason = file->getProblem();

    file.reset();
    return placedOutcome;
}

void StagedWrite::end (std::unique_ptr<AudioOutputFile> output, bool stopped)
{
    status = stopped ? WriteStatus::stopped : WriteStatus::written;
    file = stopped ? nullptr : std::move (output);
}

bool StagedWrite::finish()
{
    if (! finished && status == WriteStatus::written && file != nullptr)
    {
        finished = true;

        if (! file->finish())
        {
            status = WriteStatus::writeFailed;
            reason = file->failure().reason;
            file.reset();
        }
    }

    // The status alone is not enough, since it still says written after place has released the
    // file.
    return status == WriteStatus::written && file != nullptr;
}

WriteOutcome StagedWrite::place()
{
    // Written without a file to place is turned into writeFailed, so the caller is not told of an
    // output that has no name.
    if (! finish())
        return { status == WriteStatus::written ? WriteStatus::writeFailed : status, {}, reason };

    const auto outcome = file->place();
    file.reset();
    return outcome;
}

} // namespace chanfold
