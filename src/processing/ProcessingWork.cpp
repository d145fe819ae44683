// The worker side of a processing run: one file read once for its classification,
// its duplicate test and its normalisation, then its output written under a
// temporary name, waiting for the calling thread to place it in list order.

#include "processing/ProcessingRun.h"

#include "audiofile/AudioReading.h"
#include "analysis/FileMeasurement.h"
#include "analysis/MeasurementRules.h"
#include "model/FileFacts.h"

#include <cmath>

namespace chanfold
{

// Runs in stages that each may end the work early: pair lookup, header facts, measuring,
// classification, plan, temporary output. Every exit returns the FileWork with kind, stopped and
// problem telling how far it got, and nothing is logged or counted here. Header facts and
// measurements can come from earlier knowledge, so a file may reach its plan without having been
// opened at all.
ProcessingRun::FileWork ProcessingRun::prepareFile (int index, juce::AudioFormatManager& workerFormats)
{
    const auto& file = files[(size_t) index];
    const auto path = file.getFullPathName();

    // The left half stands for the whole pair, so this lookup comes before the pairMembers test
    // below, which would otherwise end its turn with nothing written.
    if (auto pair = pairByLeftFile.find (path); pair != pairByLeftFile.end())
    {
        auto work = preparePair (pair->second, workerFormats);
        // preparePair gets no list index, so the position is filled in once it returns.
        work.job.index = index;
        return work;
    }

    FileWork work;
    auto& job = work.job;
    job.file = file;
    job.index = index;

    if (pairMembers.count (path) > 0)
        return work;   // the right half is written with its pair

    // A file the preflight (or the cache) measured and that has not changed since is
    // not opened here unless it must be measured again; its header's facts come with it.
    bool knownFromCache = false;
    const KnownMeasurements* measuredBefore = knownBefore (index, knownFromCache);

    // Measurements without header facts cannot fill the entry below, so they are dropped here and
    // the file is opened as if nothing were known of it.
    if (measuredBefore != nullptr && ! measuredBefore->factsKnown)
        measuredBefore = nullptr;

    std::unique_ptr<juce::AudioFormatReader> reader;
    SourceLength length;

    // Called at two points: when nothing is known of the file, and later when the known
    // measurements do not meet the request. On failure it has already set the kind and the reason,
    // so the caller only has to return work.
    const auto open = [&]
    {
        ReaderProblem problem;
        reader = openAudioReader (workerFormats, file, problem, &length);

        if (reader == nullptr)
        {
            work.kind = FileWork::Kind::unreadable;
            work.problem = problem.reason;
        }

        return reader != nullptr;
    };

    if (measuredBefore == nullptr && ! open())
        return work;

    // An opened reader has had its length filled in by open(); without one, the declared and held
    // lengths come from the earlier measurement. From here on, a null reader implies that
    // measuredBefore is set, which the conditional expressions below rely on.
    if (reader == nullptr)
        length = { measuredBefore->declaredLengthInSamples, measuredBefore->lengthInSamples };

    const auto exactRate = reader != nullptr ? reader->sampleRate : measuredBefore->sampleRate;

    auto& entry = job.entry;
    entry.source = file;
    entry.channels = reader != nullptr ? (int) reader->numChannels : measuredBefore->channels;
    // The rounded rate is what the settings are compared with, while the exact one is kept for the
    // duration: 44099.6 Hz becomes 44100 here but still divides the frames as 44099.6.
    entry.sampleRate = (int) std::lround (exactRate);
    entry.exactSampleRate = exactRate;
    entry.bitsPerSample = reader != nullptr ? (int) reader->bitsPerSample : measuredBefore->bitsPerSample;
    // Uses the frames held, not those declared, so 96000 held frames at 48000 Hz give 2.0 seconds.
    // A rate that rounds to 0 gives 0.0 instead of a division by zero or a meaningless length.
    entry.durationSeconds = entry.sampleRate >= 1 ? (double) length.heldFrames / exactRate : 0.0;
    entry.heldFrames = length.heldFrames;
    entry.declaredFrames = length.declaredFrames;

    // Leaves before any measuring, since the later steps handle one or two channels only. A
    // channel count of 0 ends up here too.
    if (entry.channels != 1 && entry.channels != 2)
    {
        work.kind = FileWork::Kind::multiChannel;
        return work;
    }

    job.writtenDepth = effectiveBitDepth (entry.bitsPerSample, settings.targetBitDepth);
    job.needsResample = needsResampling (entry.sampleRate, settings);

    const auto request = measurementRequest (settings, MeasuringRun::processing, entry.channels, false, job.needsResample);

    // Stays empty when nothing was known or when the known figures do not answer this request; the
    // file is then measured by a pass of its own.
    auto taken = measuredBefore != nullptr ? measurementsFrom (*measuredBefore, request) : std::nullopt;

    if (! taken && reader == nullptr && ! open())
        return work;

    work.reusedMeasurements = taken.has_value();
    work.fromCache = taken.has_value() && knownFromCache;
    work.measuredHere = ! taken.has_value();
    const auto measured = taken ? *taken : measureFile (*reader, request, gate.asCheck());
    // The failure text, format name and sample type must be taken before the reset below destroys
    // the reader. That reset also ends this use of the source before stage() opens or copies it.
    const auto readProblem = reader != nullptr ? readerFailure (*reader) : juce::String();
    const auto formatName = reader != nullptr ? formatNameOf (*reader) : juce::String();
    const bool floatingPoint = reader != nullptr && reader->usesFloatingPointData;
    reader.reset();

    // Tested first because a stopped pass holds partial figures, which must be neither remembered
    // nor classified.
    if (measured.status == ReadStatus::stopped)
    {
        work.stopped = true;
        return work;
    }

    if (! taken && measured.status == ReadStatus::complete && cache != nullptr)
    {
        // Starts from what was already known, so this pass is added to earlier ones instead of
        // replacing them. Only a complete pass gets here, and only when a cache is in use.
        work.learned = measuredBefore != nullptr ? *measuredBefore : KnownMeasurements();
        work.learned->addPass (entry.channels, exactRate, entry.bitsPerSample, length.heldFrames, length.declaredFrames,
                               request, measured, formatName, floatingPoint);
    }

    if (measured.status == ReadStatus::failed)
    {
        work.kind = FileWork::Kind::unreadableAudio;
        work.problem = readProblem;
        return work;
    }

    AudioFileFacts facts { entry.channels, entry.sampleRate, entry.bitsPerSample, 0 };
    const auto found = findingsFrom (measured, settings, MeasuringRun::processing, false);
    const auto c = classify (&facts, file.getSize(), found, settings);

    if (settings.skipEmptyAndDup && c.flags.empty)
    {
        work.kind = FileWork::Kind::empty;
        return work;
    }

    work.kind = FileWork::Kind::output;
    // With duplicates skipped, this is the list index of the first file with the same bytes. If
    // indexes 2 and 5 match, both get 2: index 2 equals its own content and is staged below, index
    // 5 is only planned. With the setting off, -1 lets every file be staged.
    work.content = settings.skipEmptyAndDup ? contents.firstCopyOf (index) : -1;
    planOutput (work, c.category, measured, c.flags.clipped);

    // A later copy of an earlier file is skipped when its turn comes (unless the
    // earlier one failed), so it is not written ahead.
    if (work.content < 0 || work.content == index)
        stage (work, workerFormats);

    return work;
}

// Decides between copy and streamed write, and sets the destination, log texts and counter for one
// category. Each category returns on its own, so the code at the end serves as the ordinary stereo
// case. Must run before stage(), which calls plan.destination.
void ProcessingRun::planOutput (FileWork& work, FileCategory category, const FileMeasurements& measured, bool clipped)
{
    auto& job = work.job;
    auto& plan = work.plan;
    const auto& file = job.file;
    const auto index = job.index;
    const auto resample = job.needsResample;

    // The captures are by value because this function is stored in the plan and called again after
    // planOutput has returned. Capturing file copies the File itself, so nothing refers back to
    // the FileWork, which is returned by value and may move.
    const auto prefixed = [this, file, index] (const juce::File& root)
    {
        return applySequentialPrefix (mirroredPath (file, targetFolder, root), index, settings.prefixSequential);
    };

    const auto monoDestination = [this, prefixed]
    {
        const auto d = prefixed (layout.monoFolder);
        return settings.appendMono ? appendMonoSuffix (d) : d;
    };

    // A streamed write of the given form, at the target rate when the file's rate changes.
    const auto streamed = [&] (OutputForm form)
    {
        plan.copy = false;
        plan.write = plannedWrite (form, measured, job.entry.bitsPerSample, clipped, resample, settings);
    };

    const bool needsRewrite = needsRewriting (job.entry.bitsPerSample, clipped, settings);

    if (category == FileCategory::Mono)
    {
        plan.destination = [prefixed, this] { return prefixed (layout.monoFolder); };
        plan.kind = "Mono";

        if (resample || needsRewrite)
        {
            streamed (OutputForm::allChannels);
            // When both a rate change and a rewrite are needed, one streamed write does both and
            // is reported as a resample.
            plan.action = resample ? FileAction::resample : FileAction::rewrite;
            plan.successText = resample ? "Mono -> Resampled/Rewritten" : "Mono -> Rewritten";
            plan.streamedFailure = "Rewrite FAILED";
        }
        else
        {
            plan.copy = true;
        }

        return;
    }

    auto& entry = job.entry;

    if (category == FileCategory::OneSidedStereo)
    {
        // Side 0 is the left channel; any other value keeps the right one.
        const bool keepLeft = measured.silentSide.keptSide == 0;
        streamed (keepLeft ? OutputForm::left : OutputForm::right);
        plan.action = FileAction::convertToMono;
        plan.destination = monoDestination;
        plan.kind = "One-sided stereo";
        plan.successText = juce::String ("One-sided stereo -> Converted to mono from ") + (keepLeft ? "LEFT" : "RIGHT");
        plan.streamedFailure = "Conversion FAILED";
        plan.counter = &RunCounters::silentSideConverted;
        return;
    }

    // Mono and one-sided files have returned by now, so their entries keep the default stereo
    // figures; only the categories below get them.
    const auto& field = measured.stereoField;
    entry.correlation = field.medianCorrelation;
    entry.sideMidDb = field.medianSideMidDb;
    entry.activeChunks = field.activeChunks;
    entry.silentChunks = field.silentChunks;
    entry.totalChunks = field.totalChunks;

    if (category == FileCategory::DualMono)
    {
        streamed (OutputForm::dualMono);
        plan.action = FileAction::convertToMono;
        plan.destination = monoDestination;
        plan.kind = "Dual mono";
        plan.successText = resample ? "Dual mono -> Converted/Resampled" : "Dual mono -> Converted to mono";
        plan.streamedFailure = "Conversion FAILED";
        plan.counter = &RunCounters::dualMonoConverted;
        return;
    }

    if (category == FileCategory::PannedMono)
    {
        streamed (OutputForm::average);
        plan.action = FileAction::convertToMono;
        // Copied out because field refers to measured, which belongs to the caller and is gone by
        // the time the destination is asked for again.
        const auto panLeft = field.panLeft;
        const auto panPercent = field.panPercent;
        plan.destination = [prefixed, panLeft, panPercent, this]
        {
            return pannedMonoOutputPath (prefixed (layout.monoFolder), panLeft, panPercent);
        };
        plan.kind = "Panned mono stereo";
        // The level difference is given with one decimal, so 3.14 is logged as 3.1 dB.
        plan.successText = "Panned mono stereo -> Converted to mono, estimated pan "
                         + juce::String (panLeft ? "L" : "R") + juce::String (panPercent)
                         + ", L/R diff " + juce::String (field.panDiffDb, 1) + " dB";
        plan.streamedFailure = "Conversion FAILED";
        plan.counter = &RunCounters::pannedMonoConverted;
        return;
    }

    // Reached by every category not handled above.
    plan.destination = [prefixed, this] { return prefixed (layout.stereoFolder); };
    plan.kind = "Stereo";
    plan.stereo = true;

    if (resample || needsRewrite)
    {
        streamed (OutputForm::allChannels);
        plan.action = resample ? FileAction::resample : FileAction::rewrite;
        plan.successText = resample ? "Stereo -> Resampled/Rewritten" : "Stereo -> Rewritten";
        plan.streamedFailure = "Rewrite FAILED";
    }
    else
    {
        plan.copy = true;
    }
}

void ProcessingRun::stage (FileWork& work, juce::AudioFormatManager& workerFormats)
{
    auto& plan = work.plan;
    const auto& file = work.job.file;
    const auto stop = gate.asCheck();

    // Kept beside the function because the destination is asked for again at placing and may then
    // differ from the one staged for.
    plan.stagedDestination = plan.destination();
    // Both results are cleared because just one of them is filled below, while the stop test at
    // the end looks at both.
    work.write = {};
    work.copy = {};
    work.staged = true;

    // Folders are never made where the output folder was once it has gone.
    if (outputFolderGone())
    {
        // A lost output folder is reported as a stop, not as a failed write, so the file is not
        // treated as an error of its own.
        work.write.status = WriteStatus::stopped;
        work.stopped = true;
        return;
    }

    // Only folders inside the output folder are made, so a race with a move of the
    // target cannot make it again where it was. A folder that cannot be made fails
    // the write below with its reason.
    makeFoldersWithin (layout.outputFolder, plan.stagedDestination.getParentDirectory());

    if (work.kind == FileWork::Kind::join)
    {
        // A join takes its settings directly, as pairs never go through planOutput and their
        // plan.write is unset.
        work.write = stageJoin (workerFormats, *work.pair, plan.stagedDestination, settings.targetSampleRate,
                                settings.targetBitDepth, settings.normaliseOn, settings.normaliseTargetDb,
                                settings.detectClipped, stop);
    }
    else if (plan.copy)
    {
        work.copy = stageCopy (file, plan.stagedDestination, stop);
    }
    else
    {
        ReaderProblem problem;
        SourceMetadata metadata;

        // The source is opened afresh because the measuring pass has used up and closed its
        // reader; the metadata to carry over is asked for only here.
        if (auto reader = openAudioReader (workerFormats, file, problem, nullptr, &metadata))
        {
            work.write = stageStreamed (*reader, lowerCaseExtension (file), plan.stagedDestination, plan.write,
                                        metadata, stop);
        }
        else
        {
            // A source that can no longer be opened fails as a write result; work.kind stays
            // output, since its classification had succeeded.
            work.write.status = WriteStatus::readFailed;
            work.write.reason = problem.reason;
        }
    }

    work.stopped = work.write.status == WriteStatus::stopped || work.copy.outcome.stopped;
}

// Skips measuring and classification, since the pair already carries its header facts. Both
// work.pair and the destination refer to the caller's pair, an element of pairByLeftFile, so that
// map must stay unchanged while the work is in use.
ProcessingRun::FileWork ProcessingRun::preparePair (const LRPair& pair, juce::AudioFormatManager& workerFormats)
{
    FileWork work;
    work.kind = FileWork::Kind::join;
    work.pair = &pair;

    auto& job = work.job;
    auto& entry = job.entry;
    job.file = pair.left;
    entry.source = pair.left;
    entry.sampleRate = pair.sampleRate;         // the left file's header, read when the pair was matched
    entry.bitsPerSample = pair.bitsPerSample;

    // The longer half sets the length, and the cast keeps the fraction: 66150 frames at 44100 Hz
    // give 1.5 seconds, where whole-number division would give 1.
    entry.durationSeconds = entry.sampleRate >= 1 ? (double) pair.maxLength / entry.sampleRate : 0.0;

    work.plan.destination = [this, &pair]
    {
        return pairOutputPath (pair, targetFolder, layout.stereoFolder, settings.prefixSequential);
    };

    stage (work, workerFormats);
    return work;
}

} // namespace chanfold
