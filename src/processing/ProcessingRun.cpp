/*
 * Carries out one run over a list of files: workers read, measure and write outputs ahead under
 * temporary names, while the calling thread places, counts and logs them in list order. Folders,
 * log, pairs and file stamps must be ready before the workers start, since these only look them
 * up. Each file's work passes from prepareFile through a flush to disk to finishFile, which fills
 * the current turn and the counters. A stop and a lost output folder share one check, and both
 * lead to the same closing steps in endRun. Callbacks go through the gate.
 */
#include "processing/ProcessingRun.h"

#include "processing/LeftoverTemporaries.h"
#include "analysis/WorkerPool.h"
#include "model/DisplayText.h"
#include "model/FileFacts.h"
#include "model/Levels.h"
#include "preflight/FolderDiscovery.h"
#include "audiofile/AudioReading.h"
#include "audiofile/SafeOutputFile.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

namespace chanfold
{

namespace
{
    // The decision text of a failed operation: conversions with a rate change tell
    // reading from writing; the others have one failure text each.
    juce::String failureText (const juce::String& kind, WriteStatus status, const char* streamedFailure)
    {
        // A text given for streamed work is used whatever the status is. Otherwise any status but
        // a failed read is told as a failed write, so stopped outcomes must be sorted out before
        // this call.
        if (streamedFailure != nullptr)
            return kind + " -> " + streamedFailure;

        return kind + (status == WriteStatus::readFailed ? " -> Read FAILED" : " -> Write FAILED");
    }
}

// The gate's check joins the caller's stop with folderLost, so whatever asks the gate also learns
// that the output folder has gone. The check holds a pointer to this object, which must therefore
// stay where it is while the gate is in use.
ProcessingRun::ProcessingRun (const juce::File& target, std::vector<juce::File> list, const RunSettings& s,
                              Callbacks c, StopCheck stop)
    : targetFolder (target), files (std::move (list)), settings (s), callbacks (std::move (c)),
      gate ([check = std::move (stop), this] { return stopRequested (check) || folderLost.load(); })
{
    registerAudioFormats (formats);
}

// Returns early, with foldersCreated still false, when the folders cannot be made. Later ends go
// through endRun, also after a stop.
ProcessingRun::Result ProcessingRun::run()
{
    Result result;

    // What a killed earlier run left in its output folders goes before this run makes its own.
    const auto startedAt = juce::Time::getCurrentTime();
    const auto leftoversRemoved = removeLeftoverTemporaries (targetFolder, startedAt);

    const auto folder = createOutputFolder (targetFolder);
    if (! folder.ok)
    {
        // No log exists yet, so the callback is the only place where this error is told.
        if (callbacks.onError != nullptr)
            gate.call ([&] { callbacks.onError (folder.error); });
        return result;
    }

    // Another run's clean-up in the same target leaves this run's temporary files alone.
    const OutputFolderInUse folderInUse (folder.folder);

    const auto subfolders = createSubfolders (folder.folder, settings.keepSameFolder);
    if (! subfolders.ok)
    {
        if (callbacks.onError != nullptr)
            gate.call ([&] { callbacks.onError (subfolders.error); });
        return result;
    }

    layout = subfolders.layout;
    // Taken once the folders are there, so the identity is that of this run's own folder; later
    // checks compare against it.
    outputFolder = OutputFolderIdentity (layout.outputFolder);
    result.foldersCreated = true;
    result.outputFolder = layout.outputFolder;

    RunLog::Echo echo;

    // Without a listener the echo stays empty and the lines go to the log file alone.
    if (callbacks.onLogLine != nullptr)
        echo = [this] (const juce::String& line, LineKind kind) { gate.call ([&] { callbacks.onLogLine (line, kind); }); };

    // Named from the same moment that the clean-up and the log's header use.
    result.logFile = runLogFile (layout.outputFolder, startedAt);
    log.open (result.logFile, targetFolder, layout.outputFolder, std::move (echo));
    log.writeHeader (settings, startedAt);

    // The clean-up ran before there was a log, so its count is written now, below the header.
    if (leftoversRemoved > 0)
        log.writeLeftoversLine (leftoversRemoved);

    // Folders and names the scan could not read are failures of this run too.
    int foldersNotRead = 0;

    // The list of files was handed in; this second look at the target is only for its problems.
    // One unread folder and two unread names add 3 to the errors and 1 to foldersNotRead, and
    // endRun then counts 2 of these as failed files.
    for (const auto& problem : discoverAudioFiles (targetFolder, settings.includeSubfolders).problems)
    {
        ++counters.errors;
        foldersNotRead += problem.isFolder ? 1 : 0;
        log.writeNotReadEntry (problem.name, problem.isFolder, problem.reason);
    }

    if (callbacks.onRunFiles != nullptr)
        gate.call ([&] { callbacks.onRunFiles (layout.outputFolder, result.logFile); });

    if (settings.joinLRMonoPairs)
    {
        // The maps are filled here, before the pool exists, so that they are complete when the
        // workers start.
        for (const auto& pair : matchLRPairs (formats, files).pairs)
        {
            pairMembers.insert (pair.left.getFullPathName());
            pairMembers.insert (pair.right.getFullPathName());
            pairByLeftFile[pair.left.getFullPathName()] = pair;
            partnerIndexOf[pair.right.getFullPathName()] = pair.leftIndex;
        }

        // Each left half learns where its right half stands in the list.
        for (int i = 0; i < (int) files.size(); ++i)
        {
            const auto path = files[(size_t) i].getFullPathName();

            // A member that is no key of pairByLeftFile is a right half. With the left at index 4
            // and the right at 7, the loop above stored 4 for the right; at i = 7 this stores 7
            // for the left. Both are shown plus one, as 5 and 8.
            if (pairMembers.count (path) > 0 && pairByLeftFile.count (path) == 0)
                partnerIndexOf[files[(size_t) partnerIndexOf[path]].getFullPathName()] = i;
        }
    }

    const auto total = (int) files.size();
    int handled = 0;

    {
        // Declared first in this block and so destroyed last, after the ordered results and the
        // flushing jobs that are declared below it. On the usual way out all of them are gone
        // before endRun is called.
        WorkerPool pool (threadCount);
        bool stoppedEarly = false;

        if (cacheOptions)
        {
            cache = std::make_unique<CacheSession> (*cacheOptions);
            cacheUse.cacheFile = cache->cacheFile();
            cache->beginStamps();
        }

        // Every file is looked at before any is read; what the preflight measured is
        // taken up only for files that have not changed since it looked at them.
        std::vector<juce::int64> sizes ((size_t) total);
        // Earlier entries are looked up by index, so the same files in another order do not count
        // as the same list.
        const bool sameList = earlier != nullptr && earlier->files == files && earlier->entries.size() == files.size();
        // Sized before the loop, because the workers write to these lists at the same time, each
        // call only at its own index.
        unchanged.assign ((size_t) total, 0);
        stamps.assign ((size_t) total, {});

        pool.forEach (total, [&] (int i, int)
        {
            // A file whose stamp is not known gets size 0 and is never taken as unchanged, so it
            // is measured again.
            const auto stamp = stampOf (files[(size_t) i]);
            stamps[(size_t) i] = stamp;
            sizes[(size_t) i] = stamp.isKnown() ? stamp.size : 0;
            unchanged[(size_t) i] = sameList && stamp.isKnown() && stamp == earlier->entries[(size_t) i].stamp;
        });

        // Needs the stamps, so it comes after the loop that takes them.
        if (cache != nullptr)
            cache->look (targetFolder, files, stamps);

        if (settings.skipEmptyAndDup)
        {
            const bool allUnchanged = std::all_of (unchanged.begin(), unchanged.end(), [] (char u) { return u != 0; });

            // Whether a file is a copy depends on the other files, so one changed file makes the
            // whole earlier answer unusable. The pair setting must match too, since it decides
            // which files take part.
            if (sameList && allUnchanged && earlier->contentsFound && earlier->pairsLeftOut == settings.joinLRMonoPairs)
            {
                contents = earlier->contents;
            }
            else
            {
                std::vector<bool> takesPart ((size_t) total);

                // Halves of pairs are left out of the search for copies: they are joined, not
                // written on their own.
                for (int i = 0; i < total; ++i)
                    takesPart[(size_t) i] = pairMembers.count (files[(size_t) i].getFullPathName()) == 0;

                // Kept in a variable because the search gets a pointer to it, which must hold
                // until the search returns.
                const auto known = cache != nullptr ? cache->knownContent() : KnownContent();
                // A false answer means the search was stopped. The ordered results are then made
                // for 0 files and the main loop does not run.
                stoppedEarly = ! contents.find (files, sizes, takesPart, pool, gate.asCheck(), xxh3Piece,
                                                cache != nullptr ? &known : nullptr);
                contentsFoundHere = true;
            }
        }

        std::vector<std::unique_ptr<juce::AudioFormatManager>> workerFormats;

        // One set of formats for each worker, picked by worker number, so no two threads share
        // one. The run's own set is for the calling thread.
        for (int w = 0; w < pool.size(); ++w)
        {
            workerFormats.push_back (std::make_unique<juce::AudioFormatManager>());
            registerAudioFormats (*workerFormats.back());
        }

        // Flushing an output to disk mostly waits, so workers hand it to threads of its
        // own and go on; several flushes under way at once also cost the disk less.
        BackgroundJobs finishing (16);

        // Workers run at most this many files ahead of the placing and logging.
        const auto window = 16 * pool.size();

        OrderedResults<std::shared_ptr<FileWork>> results (pool, stoppedEarly ? 0 : total, window, [&] (int i, int worker)
        {
            // Runs on a worker. The work is shared because both the calling thread and the
            // flushing job need to reach it.
            auto work = std::make_shared<FileWork> (prepareFile (i, *workerFormats[(size_t) worker]));

            // What is kept of a file read here is kept for the stamp it still has after the reads.
            if (cache != nullptr && (work->learned || (contentsFoundHere && contents.readBytesOf (i))))
                work->stampAfter = stampOf (files[(size_t) i]);

            // The job holds the work weakly: the work holds the job's future.
            if (work->staged && ! work->stopped)
                work->finishing = finishing.submit ([weak = std::weak_ptr<FileWork> (work)]
                {
                    // Nothing is left to flush when the work has already been dropped.
                    if (const auto w = weak.lock())
                    {
                        w->write.finish();
                        w->copy.finish();
                    }
                });

            return work;
        });

        // The calling thread waits for what the workers hand over a little at a time,
        // asking for a stop meanwhile: a stop is seen even while every worker is busy,
        // and a stop the workers do not answer (a write that does not return) ends the
        // run without them. False when it must.
        const auto waitOrGiveUp = [this] (const std::function<bool (std::chrono::milliseconds)>& ready)
        {
            // Ready is asked first, so a result that is there is taken even after a stop. Each
            // wait lasts up to 50 ms before the stop is looked at again.
            while (! ready (std::chrono::milliseconds (50)))
                if (mustGiveUp())
                    return false;

            return true;
        };

        bool gaveUp = false;

        // Taken in list order, whichever file the workers end first. Log order, list numbers and
        // the choice of which copy is kept rest on this.
        for (int i = 0; i < total && ! stoppedEarly; ++i)
        {
            if (stopped())
                break;

            log.setFileNumber (i + 1);

            if (callbacks.onProgress != nullptr)
                gate.call ([&] { callbacks.onProgress (i + 1, total, escapeControlCharacters (files[(size_t) i].getFileName())); });

            std::shared_ptr<FileWork> work;

            // Two waits: for the worker's result, then for its flush to disk. If the first one
            // gives up there is no work to look at, and the order of the condition keeps the
            // second from touching it.
            gaveUp = ! waitOrGiveUp ([&] (std::chrono::milliseconds wait)
                                     {
                                         if (auto taken = results.takeWithin (i, wait))
                                             work = std::move (*taken);

                                         return work != nullptr;
                                     })
                  || (work->finishing.valid()
                      && ! waitOrGiveUp ([&] (std::chrono::milliseconds wait)
                                         { return work->finishing.wait_for (wait) == std::future_status::ready; }));

            // Cleared for each file, so nothing of the file before can show in a turn that sets
            // only some of its fields.
            turn = {};
            turn.number = i + 1;
            turn.source = files[(size_t) i];

            // An output is placed only where the output folder still is.
            if (gaveUp || work->stopped || outputFolderGone())
                break;

            // Comes before the output is placed, so what was measured is kept even if placing then
            // fails or is stopped.
            remember (*work);

            if (finishFile (*work) == FileTurn::stopped)
                break;

            if (callbacks.onFile != nullptr)
                gate.call ([&] { callbacks.onFile (turn); });

            result.measurementsReused += work->reusedMeasurements ? 1 : 0;
            cacheUse.filesFromCache += work->fromCache ? 1 : 0;
            cacheUse.filesRead += work->measuredHere ? 1 : 0;

            // Reached only by files brought to an end, failed ones included. A stop during the
            // fifth file leaves this at 4.
            ++handled;
        }

        // A stop lets the workers end the files they are on.
        if (! gaveUp && stopped())
            gaveUp = ! waitOrGiveUp ([&] (std::chrono::milliseconds wait)
                                     { return results.settleWithin (wait) && finishing.idleWithin (wait); });

        if (gaveUp)
        {
            // Log, counters and callbacks are completed here, while workers may still be busy,
            // because leaving this block can take as long as they do. That is also why the
            // listener gets the result now and not only from the return.
            endRun (result, handled, total, foldersNotRead);
            removeLiveTemporaryFiles (false);

            if (callbacks.onWorkersAbandoned != nullptr)
                gate.call ([&] { callbacks.onWorkersAbandoned (result); });

            return result;   // once the workers have returned
        }
    }

    endRun (result, handled, total, foldersNotRead);
    return result;
}

bool ProcessingRun::outputFolderGone()
{
    // Once lost, the folder stays lost for this run, even if it comes back to its path, and the
    // disk is not asked again.
    if (! folderLost.load() && ! outputFolder.stillThere())
        folderLost = true;

    return folderLost.load();
}

// Allows one second from the first call that sees the stop. Seen at 5000 ms, a call at 5950 still
// waits and one at 6000 gives up. An urgent stop gives up at once.
bool ProcessingRun::mustGiveUp()
{
    if (! stopped())
        return false;

    const auto now = juce::Time::getMillisecondCounterHiRes();

    // A negative value stands for no stop seen yet; later calls must not move the start.
    if (stopSeenAtMs < 0.0)
        stopSeenAtMs = now;

    return stopRequested (urgentStop) || now - stopSeenAtMs >= 1000.0;
}

// Closes the run in a fixed order: cache, log, counters and outcome, then the listeners, who so
// find a closed log. It is called once, from one of two places in run().
void ProcessingRun::endRun (Result& result, int handled, int total, int foldersNotRead)
{
    // The cache keeps what the run learned; workers a stop gave up on may still read
    // it, so it stays until the run goes.
    if (cache != nullptr)
    {
        cache->finish();
        cacheUse.warnings = cache->takeWarnings();
    }

    result.cache = cacheUse;

    // Losing the output folder stops the run as a stop would, and says so instead.
    result.stopped = stopped() && ! folderLost.load();

    // A lost folder gets its own sentence in place of the stop line; a run that went to its end
    // gets neither.
    if (folderLost.load())
        log.writeLine (LineKind::text, outputFolderLostSentence (handled, total, layout.outputFolder.getFullPathName()));
    else if (result.stopped)
        log.writeStopLine (handled, total);

    // Written after the line on stopping, so the totals stay last in the log.
    log.writeFooter (counters, formatOutputSampleRate (settings.targetSampleRate),
                     formatOutputBitDepth (writtenBitDepths));
    log.close();

    result.counters = counters;

    auto& outcome = result.outcome;
    outcome.outputsWritten = counters.outputsWritten;
    outcome.sourceFiles = total;
    // Unread folders were counted as errors but are not files, so they are taken out here and told
    // separately in the next field.
    outcome.failedFiles = counters.errors - foldersNotRead;
    outcome.foldersNotRead = foldersNotRead;
    outcome.stopped = result.stopped;
    outcome.filesHandled = handled;
    outcome.shortSources = shortSources;

    if (folderLost.load())
        outcome.lostOutputFolder = layout.outputFolder.getFullPathName();

    // Asked for after the log is closed, so the footer and the closing are covered too.
    outcome.logProblem = log.getProblem();

    if (callbacks.onOutcome != nullptr)
        gate.call ([&] { callbacks.onOutcome (outcome); });

    if (callbacks.onFinished != nullptr)
        gate.call ([&] { callbacks.onFinished (layout.outputFolder, result.logFile, counters.outputsWritten, total); });

    if (callbacks.onCacheWarning != nullptr)
        for (const auto& warning : result.cache.warnings)
            gate.call ([&] { callbacks.onCacheWarning (warning); });
}

void ProcessingRun::recordWritten (int bitDepth)
{
    // One value for each output written, repeats included; the footer builds its bit depth text
    // from the whole list.
    writtenBitDepths.push_back (bitDepth);
}

void ProcessingRun::writeEntry (const FileEntry& entry)
{
    // A source that holds 90 of its 100 declared frames counts as short, whether it was written,
    // skipped or failed. Files logged as unreadable do not pass through here and are not counted.
    if (entry.heldFrames < entry.declaredFrames)
        ++shortSources;

    log.writeFileEntry (entry);
}

// Asks the earlier results first, then the cache, and gives null when neither knows the file. The
// pointer leads into their own storage, so the caller copies what it wants to change. Needs the
// list of unchanged files to be filled.
const KnownMeasurements* ProcessingRun::knownBefore (int index, bool& fromCache) const
{
    fromCache = false;

    if (unchanged[(size_t) index] != 0 && earlier->entries[(size_t) index].factsKnown)
        return &earlier->entries[(size_t) index];

    const auto* known = cache != nullptr ? cache->knownOf (index) : nullptr;
    fromCache = known != nullptr;
    return known;
}

void ProcessingRun::remember (FileWork& work)
{
    if (cache == nullptr)
        return;

    const auto index = work.job.index;
    const bool hashedHere = contentsFoundHere && contents.readBytesOf (index);

    // Nothing was read of this file in this run, so there is nothing new to store.
    if (! work.learned && ! hashedHere)
        return;

    bool fromCache = false;
    const auto* before = knownBefore (index, fromCache);
    // Fresh measurements are moved out of the work. If the file was only read for the search for
    // copies, the older measurements are copied, so that adding the content does not lose them.
    auto known = work.learned ? std::move (*work.learned) : (before != nullptr ? *before : KnownMeasurements());

    if (contentsFoundHere)
    {
        // The stamp of the first copy goes along only when that is another file; a file that is
        // its own first copy passes null.
        const auto first = contents.firstCopyOf (index);
        known.addContent (contents, index, first >= 0 && first != index ? &stamps[(size_t) first] : nullptr);
    }

    cache->remember (index, std::move (known), work.learned || hashedHere ? work.stampAfter : stamps[(size_t) index]);
}

// Runs on the calling thread, once for each file in list order, and is where the counters and the
// log learn the result. It returns stopped only when placing an output was stopped; such a file is
// neither counted nor logged.
ProcessingRun::FileTurn ProcessingRun::finishFile (FileWork& work)
{
    auto& job = work.job;
    auto& entry = job.entry;

    switch (work.kind)
    {
        // No counter and no log entry: the pair is counted and logged once, at its left half. The
        // number shown is that of the left file.
        case FileWork::Kind::nothing:
            // The right half is written with its pair.
            turn.action = FileAction::joinedWithPair;
            turn.status = ProcessedFile::Status::withPair;
            turn.partnerNumber = partnerIndexOf[job.file.getFullPathName()] + 1;
            return FileTurn::done;

        case FileWork::Kind::join:
            return finishPair (work);

        // No facts of the file are logged here, only the reason. The turn keeps the status it was
        // given when it was cleared.
        case FileWork::Kind::unreadable:
            ++counters.errors;
            log.writeUnreadableEntry (job.file, "Error: could not create audio reader", work.problem);
            turn.decision = "Error: could not create audio reader";
            turn.reason = work.problem;
            return FileTurn::done;

        case FileWork::Kind::unreadableAudio:
            // A read that fails part-way is a failure of the file, never silence.
            ++counters.errors;
            log.writeUnreadableEntry (job.file, "Error: could not read the audio data", work.problem);
            turn.decision = "Error: could not read the audio data";
            turn.reason = work.problem;
            return FileTurn::done;

        // Skipped files have counters of their own and do not add to the errors.
        case FileWork::Kind::multiChannel:
            ++counters.multiChannelSkipped;
            entry.decision = "Multi-channel (" + juce::String (entry.channels) + ") -> Skipped";
            writeEntry (entry);
            turn.action = FileAction::skipMultiChannel;
            turn.status = ProcessedFile::Status::skipped;
            turn.decision = entry.decision;
            return FileTurn::done;

        case FileWork::Kind::empty:
            ++counters.emptySkipped;
            entry.decision = "Skipped (empty file, peak <= " + juce::String (Levels::emptyLevelDb, 1) + " dBFS)";
            writeEntry (entry);
            turn.action = FileAction::skipEmpty;
            turn.status = ProcessedFile::Status::skipped;
            turn.decision = entry.decision;
            return FileTurn::done;

        case FileWork::Kind::output:
            break;
    }

    // Only files that would be written get this far, so an empty or multi-channel copy is told as
    // such and not as a duplicate. A content number below 0 takes no part. With number 7 at list
    // places 2 and 5, place 2 is written and place 5 is skipped.
    if (work.content >= 0 && seenFingerprints.add (juce::String (work.content), job.file.getFullPathName()))
    {
        // A skipped copy is logged before any analysis of its own, as it is met.
        FileEntry skipped;
        // Only the facts known from opening the file are carried over; levels and other results of
        // analysis fall back to their defaults.
        skipped.source = entry.source;
        skipped.channels = entry.channels;
        skipped.sampleRate = entry.sampleRate;
        skipped.exactSampleRate = entry.exactSampleRate;
        skipped.bitsPerSample = entry.bitsPerSample;
        skipped.durationSeconds = entry.durationSeconds;
        skipped.heldFrames = entry.heldFrames;
        skipped.declaredFrames = entry.declaredFrames;
        entry = skipped;

        ++counters.duplicatesSkipped;
        entry.decision = "Skipped (duplicate of an already processed file)";
        writeEntry (entry);
        turn.action = FileAction::skipDuplicate;
        turn.status = ProcessedFile::Status::skipped;
        turn.decision = entry.decision;
        return FileTurn::done;
    }

    auto& plan = work.plan;

    // Written ahead under the name its worker chose; a name that depends on what is
    // already in the output folder is chosen again now that every earlier output is
    // there, and the rare output whose name changed is written again.
    if (work.staged && plan.destination() != plan.stagedDestination)
        work.staged = false;

    // Done on the calling thread, so it uses the run's own formats and not those of a worker.
    // Later files wait meanwhile.
    if (! work.staged)
        stage (work, formats);

    turn.action = plan.action;

    if (plan.copy)
        return finishCopy (job, work.copy.place(), plan.stagedDestination, plan.stereo);

    // The plan names its counter as a pointer to a member, so a worker can choose it without
    // touching the counters. Only this thread adds to them, which is why they need no lock.
    return finishWrite (job, work.write.place(), plan.kind, plan.successText, plan.streamedFailure,
                        plan.counter != nullptr ? &(counters.*plan.counter) : nullptr, plan.stereo);
}

// Brings a plain copy to its end. A stop returns before anything is counted or logged.
ProcessingRun::FileTurn ProcessingRun::finishCopy (FileJob& job, const CopyOutcome& copy, const juce::File& destination,
                                                   bool stereo)
{
    if (copy.stopped)
        return FileTurn::stopped;

    auto& entry = job.entry;
    const juce::String kind (stereo ? "Stereo" : "Mono");

    if (copy.succeeded())
    {
        ++counters.outputsWritten;
        // A success that copied nothing still counts as an output, but not as a copy.
        if (copy.copied)
            ++(stereo ? counters.stereoCopied : counters.monoCopied);
        // A depth that is not known is left out of the footer's list.
        if (entry.bitsPerSample > 0)
            recordWritten (entry.bitsPerSample);
        entry.decision = kind + " -> Copied";
        (stereo ? entry.stereoOutput : entry.monoOutput) = destination;
        turn.status = ProcessedFile::Status::done;
        turn.output = destination;
    }
    else
    {
        ++counters.errors;
        entry.decision = kind + " -> Copy FAILED" + withReason (copy.reason);
        turn.reason = copy.reason;
    }

    writeEntry (entry);
    turn.decision = entry.decision;
    return FileTurn::done;
}

ProcessingRun::FileTurn ProcessingRun::finishWrite (FileJob& job, const WriteOutcome& outcome, const juce::String& kind,
                                                    const juce::String& successText, const char* streamedFailure,
                                                    int* kindCounter, bool stereoOutput)
{
    // A stop is neither success nor failure, so it leaves before the counters and the log entry.
    if (outcome.status == WriteStatus::stopped)
        return FileTurn::stopped;

    auto& entry = job.entry;

    if (outcome.succeeded())
    {
        // Plans without a counter of their own still add to the two totals below.
        if (kindCounter != nullptr)
            ++*kindCounter;
        ++counters.filesRewritten;
        ++counters.outputsWritten;
        // The depth written, not that of the source, since a rewrite may change it.
        recordWritten (job.writtenDepth);
        entry.decision = successText;
        entry.metadataLeftOut = outcome.metadataLeftOut;
        (stereoOutput ? entry.stereoOutput : entry.monoOutput) = outcome.destination;
        turn.status = ProcessedFile::Status::done;
        turn.output = outcome.destination;
    }
    else
    {
        ++counters.errors;
        // With a rate change the streamed text is dropped, so kind "Mono" and a failed read give
        // "Mono -> Read FAILED". Without one, the plan's own text follows the arrow.
        entry.decision = failureText (kind, outcome.status, job.needsResample ? nullptr : streamedFailure)
                       + withReason (outcome.reason);
        turn.reason = outcome.reason;
    }

    writeEntry (entry);
    turn.decision = entry.decision;
    return FileTurn::done;
}

// Called for the left half only, so work.pair must be set. The entry began as the left file's and
// is turned into that of the pair here.
ProcessingRun::FileTurn ProcessingRun::finishPair (FileWork& work)
{
    auto& pair = *work.pair;
    auto& entry = work.job.entry;

    // As for single files, a join staged under a name that no longer fits is written again under
    // the new one.
    if (work.staged && work.plan.destination() != work.plan.stagedDestination)
        work.staged = false;

    if (! work.staged)
        stage (work, formats);

    const auto length = work.write.length;
    const auto outcome = work.write.place();

    if (outcome.status == WriteStatus::stopped)
        return FileTurn::stopped;

    turn.action = FileAction::joinPair;
    turn.partnerNumber = partnerIndexOf[pair.left.getFullPathName()] + 1;
    // These are the frames of the left file, so a short right file does not show in the count of
    // short sources.
    entry.heldFrames = length.heldFrames;
    entry.declaredFrames = length.declaredFrames;
    entry.exactSampleRate = entry.sampleRate;

    if (outcome.succeeded())
    {
        // One join adds one output although it uses up two files of the list.
        ++counters.pairsJoined;
        ++counters.filesRewritten;
        ++counters.outputsWritten;
        // The left file's depth stands for the pair here, even where the join itself
        // took the right file's (joinedBitDepth).
        recordWritten (effectiveBitDepth (entry.bitsPerSample, settings.targetBitDepth));
        entry.channels = 2;
        entry.decision = juce::String ("L/R mono pair -> Joined to stereo") + (pair.lengthsDiffer ? " (shorter side padded)" : "");
        entry.metadataLeftOut = outcome.metadataLeftOut;
        entry.stereoOutput = outcome.destination;
        turn.status = ProcessedFile::Status::done;
        turn.output = outcome.destination;
    }
    else
    {
        ++counters.errors;
        // A failed join is logged with the one channel of its left file, as no stereo file came of
        // it.
        entry.channels = 1;
        entry.decision = "L/R mono pair -> Join FAILED" + withReason (outcome.reason);
        turn.reason = outcome.reason;
    }

    writeEntry (entry);
    turn.decision = entry.decision;
    return FileTurn::done;
}

} // namespace chanfold
