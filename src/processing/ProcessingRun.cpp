#include "processing/ProcessingRun.h"

#include "processing/LeftoverTemporaries.h"
#include "analysis/Fingerprint.h"
#include "analysis/LevelChecks.h"
#include "analysis/StereoField.h"
#include "model/DisplayText.h"
#include "model/FileFacts.h"
#include "preflight/FolderDiscovery.h"
#include "audiofile/AudioReading.h"

#include <cmath>

namespace chanfold
{

namespace
{
    bool isSetDepth (int bits) noexcept
    {
        return bits == 16 || bits == 24 || bits == 32;
    }

    // The decision text of a failed operation: whole-file conversions tell reading
    // from writing; the streamed operations have one failure text each.
    juce::String failureText (const juce::String& kind, WriteStatus status, const char* streamedFailure)
    {
        if (streamedFailure != nullptr)
            return kind + " -> " + streamedFailure;

        return kind + (status == WriteStatus::readFailed ? " -> Read FAILED" : " -> Write FAILED");
    }
}

ProcessingRun::ProcessingRun (const juce::File& target, std::vector<juce::File> list, const RunSettings& s,
                              Callbacks c, StopCheck stop)
    : targetFolder (target), files (std::move (list)), settings (s), callbacks (std::move (c)),
      shouldStop (std::move (stop))
{
    registerAudioFormats (formats);
}

ProcessingRun::Result ProcessingRun::run()
{
    Result result;

    // What a killed earlier run left in its output folders goes before this run makes its own.
    const auto startedAt = juce::Time::getCurrentTime();
    const auto leftoversRemoved = removeLeftoverTemporaries (targetFolder, startedAt);

    const auto folder = createOutputFolder (targetFolder);
    if (! folder.ok)
    {
        if (callbacks.onError != nullptr)
            callbacks.onError (folder.error);
        return result;
    }

    const auto subfolders = createSubfolders (folder.folder, settings.keepSameFolder);
    if (! subfolders.ok)
    {
        if (callbacks.onError != nullptr)
            callbacks.onError (subfolders.error);
        return result;
    }

    layout = subfolders.layout;
    result.foldersCreated = true;
    result.outputFolder = layout.outputFolder;

    result.logFile = runLogFile (layout.outputFolder, startedAt);
    log.open (result.logFile, targetFolder, layout.outputFolder, callbacks.onLogLine);
    log.writeHeader (settings, startedAt);

    if (leftoversRemoved > 0)
        log.writeLeftoversLine (leftoversRemoved);

    // Folders and names the scan could not read are failures of this run too.
    int foldersNotRead = 0;

    for (const auto& problem : discoverAudioFiles (targetFolder, settings.includeSubfolders).problems)
    {
        ++counters.errors;
        foldersNotRead += problem.isFolder ? 1 : 0;
        log.writeNotReadEntry (problem.name, problem.isFolder, problem.reason);
    }

    if (callbacks.onRunFiles != nullptr)
        callbacks.onRunFiles (layout.outputFolder, result.logFile);

    if (settings.joinLRMonoPairs)
    {
        for (const auto& pair : matchLRPairs (formats, files).pairs)
        {
            pairMembers.insert (pair.left.getFullPathName());
            pairMembers.insert (pair.right.getFullPathName());
            pairByLeftFile[pair.left.getFullPathName()] = pair;
        }
    }

    const auto total = (int) files.size();
    int handled = 0;

    for (int i = 0; i < total; ++i)
    {
        if (stopped())
            break;

        log.setFileNumber (i + 1);

        if (callbacks.onProgress != nullptr)
            callbacks.onProgress (i + 1, total, escapeControlCharacters (files[(size_t) i].getFileName()));

        if (processFile (files[(size_t) i], i) == FileTurn::stopped)
            break;

        ++handled;
    }

    result.stopped = stopped();

    if (result.stopped)
        log.writeStopLine (handled, total);

    log.writeFooter (counters, formatOutputSampleRate (settings.targetSampleRate),
                     formatOutputBitDepth (writtenBitDepths));
    log.close();

    result.counters = counters;

    auto& outcome = result.outcome;
    outcome.outputsWritten = counters.outputsWritten;
    outcome.sourceFiles = total;
    outcome.failedFiles = counters.errors - foldersNotRead;
    outcome.foldersNotRead = foldersNotRead;
    outcome.stopped = result.stopped;
    outcome.filesHandled = handled;
    outcome.logProblem = log.getProblem();

    if (callbacks.onOutcome != nullptr)
        callbacks.onOutcome (outcome);

    if (callbacks.onFinished != nullptr)
        callbacks.onFinished (layout.outputFolder, result.logFile, counters.outputsWritten, total);

    return result;
}

void ProcessingRun::recordWritten (int bitDepth)
{
    writtenBitDepths.push_back (bitDepth);
}

ProcessingRun::FileTurn ProcessingRun::processFile (const juce::File& file, int index)
{
    const auto path = file.getFullPathName();

    if (auto pair = pairByLeftFile.find (path); pair != pairByLeftFile.end())
        return joinPair (pair->second);

    if (pairMembers.count (path) > 0)
        return FileTurn::done;   // the right half is written with its pair

    ReaderProblem problem;
    auto reader = openAudioReader (formats, file, problem);

    if (reader == nullptr)
    {
        ++counters.errors;
        log.writeUnreadableEntry (file, "Error: could not create audio reader", problem.reason);
        return FileTurn::done;
    }

    FileEntry entry;
    entry.source = file;
    entry.channels = (int) reader->numChannels;
    entry.sampleRate = (int) std::lround (reader->sampleRate);
    entry.bitsPerSample = (int) reader->bitsPerSample;
    entry.durationSeconds = entry.sampleRate >= 1 ? (double) reader->lengthInSamples / reader->sampleRate : 0.0;

    if (entry.channels != 1 && entry.channels != 2)
    {
        ++counters.multiChannelSkipped;
        entry.decision = "Multi-channel (" + juce::String (entry.channels) + ") -> Skipped";
        log.writeFileEntry (entry);
        return FileTurn::done;
    }

    bool clipped = false;

    if (settings.skipEmptyAndDup || settings.detectClipped)
    {
        const auto peak = measurePeak (*reader, entry.channels, shouldStop);

        if (stopped())
            return FileTurn::stopped;

        clipped = settings.detectClipped && isClippedPeak (peak);

        if (settings.skipEmptyAndDup)
        {
            if (isEmptyPeak (peak))
            {
                ++counters.emptySkipped;
                entry.decision = "Skipped (empty file, peak <= " + juce::String (-90.0, 1) + " dBFS)";
                log.writeFileEntry (entry);
                return FileTurn::done;
            }

            const auto fingerprint = contentFingerprint (file, shouldStop);

            if (stopped())
                return FileTurn::stopped;

            if (seenFingerprints.add (fingerprint, path))
            {
                ++counters.duplicatesSkipped;
                entry.decision = "Skipped (duplicate of an already processed file)";
                log.writeFileEntry (entry);
                return FileTurn::done;
            }
        }
    }

    reader.reset();

    FileJob job;
    job.file = file;
    job.index = index;
    job.entry = entry;
    job.level = { settings.chunkSeconds, settings.targetBitDepth, settings.normaliseOn,
                  settings.normaliseTargetDb, clipped ? clipSafetyGain : 1.0 };
    job.writtenDepth = effectiveBitDepth (entry.bitsPerSample, settings.targetBitDepth);
    job.needsResample = settings.targetSampleRate >= 1 && settings.targetSampleRate != entry.sampleRate;

    const bool needsBitDepth = isSetDepth (settings.targetBitDepth) && settings.targetBitDepth != entry.bitsPerSample;
    const bool needsRewrite = needsBitDepth || settings.normaliseOn || clipped;

    return entry.channels == 1 ? processMono (job, needsRewrite) : processStereo (job, needsRewrite);
}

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
        if (copy.copied)
            ++(stereo ? counters.stereoCopied : counters.monoCopied);
        if (entry.bitsPerSample > 0)
            recordWritten (entry.bitsPerSample);
        entry.decision = kind + " -> Copied";
        (stereo ? entry.stereoOutput : entry.monoOutput) = destination;
    }
    else
    {
        ++counters.errors;
        entry.decision = kind + " -> Copy FAILED" + withReason (copy.reason);
    }

    log.writeFileEntry (entry);
    return FileTurn::done;
}

ProcessingRun::FileTurn ProcessingRun::finishWrite (FileJob& job, const WriteOutcome& outcome, const juce::String& kind,
                                                    const juce::String& successText, const char* streamedFailure,
                                                    int* kindCounter, bool stereoOutput)
{
    if (outcome.status == WriteStatus::stopped)
        return FileTurn::stopped;

    auto& entry = job.entry;

    if (outcome.succeeded())
    {
        if (kindCounter != nullptr)
            ++*kindCounter;
        ++counters.filesRewritten;
        ++counters.outputsWritten;
        recordWritten (job.writtenDepth);
        entry.decision = successText;
        (stereoOutput ? entry.stereoOutput : entry.monoOutput) = outcome.destination;
    }
    else
    {
        ++counters.errors;
        entry.decision = failureText (kind, outcome.status, job.needsResample ? nullptr : streamedFailure)
                       + withReason (outcome.reason);
    }

    log.writeFileEntry (entry);
    return FileTurn::done;
}

ProcessingRun::FileTurn ProcessingRun::processMono (FileJob& job, bool needsRewrite)
{
    const auto destination = applySequentialPrefix (mirroredPath (job.file, targetFolder, layout.monoFolder),
                                                    job.index, settings.prefixSequential);

    if (job.needsResample)
        return finishWrite (job, convertWholeFile (formats, job.file, destination, WholeFileKind::mono,
                                                   settings.targetSampleRate, job.level, shouldStop),
                            "Mono", "Mono -> Resampled/Rewritten", nullptr, nullptr, false);

    if (needsRewrite)
        return finishWrite (job, rewriteStreamed (formats, job.file, destination, false, job.level, false, shouldStop),
                            "Mono", "Mono -> Rewritten", "Rewrite FAILED", nullptr, false);

    return finishCopy (job, copyPreservingExisting (job.file, destination, shouldStop), destination, false);
}

ProcessingRun::FileTurn ProcessingRun::processStereo (FileJob& job, bool needsRewrite)
{
    const auto& file = job.file;
    const auto& level = job.level;
    const auto rate = settings.targetSampleRate;

    const auto prefixed = [&] (const juce::File& root)
    {
        return applySequentialPrefix (mirroredPath (file, targetFolder, root), job.index, settings.prefixSequential);
    };

    const auto monoDestination = [&]
    {
        const auto d = prefixed (layout.monoFolder);
        return settings.appendMono ? appendMonoSuffix (d) : d;
    };

    if (settings.stripSilentStereoSide)
    {
        const auto side = detectSilentSide (formats, file, settings.chunkSeconds, shouldStop);

        if (stopped())
            return FileTurn::stopped;

        if (side.silentSideFound)
        {
            const bool keepLeft = side.keptSide == 0;
            const auto destination = monoDestination();
            const auto outcome = job.needsResample
                ? convertWholeFile (formats, file, destination, keepLeft ? WholeFileKind::keepLeft : WholeFileKind::keepRight,
                                    rate, level, shouldStop)
                : convertToMonoStreamed (formats, file, destination, keepLeft ? MonoSource::left : MonoSource::right,
                                         level, shouldStop);

            return finishWrite (job, outcome, "One-sided stereo",
                                juce::String ("One-sided stereo -> Converted to mono from ") + (keepLeft ? "LEFT" : "RIGHT"),
                                "Conversion FAILED", &counters.silentSideConverted, false);
        }
    }

    const auto field = analyseStereoField (formats, file, settings.chunkSeconds, settings.corrThreshold,
                                           settings.midSideTrigger, settings.pannedMonoMaxDiffDb, false, shouldStop);
    if (stopped())
        return FileTurn::stopped;

    auto& entry = job.entry;
    entry.correlation = field.medianCorrelation;
    entry.sideMidDb = field.medianSideMidDb;
    entry.activeChunks = field.activeChunks;
    entry.silentChunks = field.silentChunks;
    entry.totalChunks = field.totalChunks;

    if (field.isDualMono)
    {
        const auto destination = monoDestination();
        const auto outcome = job.needsResample
            ? convertWholeFile (formats, file, destination, WholeFileKind::dualMono, rate, level, shouldStop)
            : rewriteStreamed (formats, file, destination, true, level, true, shouldStop);

        return finishWrite (job, outcome, "Dual mono",
                            job.needsResample ? "Dual mono -> Converted/Resampled" : "Dual mono -> Converted to mono",
                            "Conversion FAILED", &counters.dualMonoConverted, false);
    }

    if (field.isPannedMono)
    {
        const auto destination = pannedMonoOutputPath (prefixed (layout.monoFolder), field.panLeft, field.panPercent);
        const auto outcome = job.needsResample
            ? convertWholeFile (formats, file, destination, WholeFileKind::pannedMono, rate, level, shouldStop)
            : convertToMonoStreamed (formats, file, destination, MonoSource::average, level, shouldStop);

        const auto success = "Panned mono stereo -> Converted to mono, estimated pan "
                           + juce::String (field.panLeft ? "L" : "R") + juce::String (field.panPercent)
                           + ", L/R diff " + juce::String (field.panDiffDb, 1) + " dB";

        return finishWrite (job, outcome, "Panned mono stereo", success, "Conversion FAILED",
                            &counters.pannedMonoConverted, false);
    }

    const auto destination = prefixed (layout.stereoFolder);

    if (job.needsResample)
        return finishWrite (job, convertWholeFile (formats, file, destination, WholeFileKind::stereo, rate, level, shouldStop),
                            "Stereo", "Stereo -> Resampled/Rewritten", nullptr, nullptr, true);

    if (needsRewrite)
        return finishWrite (job, rewriteStreamed (formats, file, destination, false, level, true, shouldStop),
                            "Stereo", "Stereo -> Rewritten", "Rewrite FAILED", nullptr, true);

    return finishCopy (job, copyPreservingExisting (file, destination, shouldStop), destination, true);
}

ProcessingRun::FileTurn ProcessingRun::joinPair (const LRPair& pair)
{
    const auto destination = pairOutputPath (pair, targetFolder, layout.stereoFolder, settings.prefixSequential);
    const auto outcome = joinPairToStereo (formats, pair, destination, settings.targetSampleRate, settings.targetBitDepth,
                                           settings.normaliseOn, settings.normaliseTargetDb, settings.detectClipped,
                                           shouldStop);
    if (outcome.status == WriteStatus::stopped)
        return FileTurn::stopped;

    FileEntry entry;
    entry.source = pair.left;
    entry.sampleRate = pair.sampleRate;
    entry.bitsPerSample = pair.bitsPerSample;

    if (auto reader = openAudioReader (formats, pair.left))
    {
        entry.sampleRate = (int) std::lround (reader->sampleRate);
        entry.bitsPerSample = (int) reader->bitsPerSample;
    }

    entry.durationSeconds = entry.sampleRate >= 1 ? (double) pair.maxLength / entry.sampleRate : 0.0;

    if (outcome.succeeded())
    {
        ++counters.pairsJoined;
        ++counters.filesRewritten;
        ++counters.outputsWritten;
        recordWritten (isSetDepth (settings.targetBitDepth) ? settings.targetBitDepth
                                                            : (entry.bitsPerSample > 0 ? entry.bitsPerSample : 24));
        entry.channels = 2;
        entry.decision = juce::String ("L/R mono pair -> Joined to stereo") + (pair.lengthsDiffer ? " (shorter side padded)" : "");
        entry.stereoOutput = outcome.destination;
    }
    else
    {
        ++counters.errors;
        entry.channels = 1;
        entry.decision = "L/R mono pair -> Join FAILED" + withReason (outcome.reason);
    }

    log.writeFileEntry (entry);
    return FileTurn::done;
}

} // namespace chanfold
