/*
 * Puts a run's steps together for a single file: settings, a measuring pass if the level needs
 * one, a planned write, then staging and placing. The overload taking a source file opens it and
 * hands reader and metadata to the one that does the work. Copies and joins are staged and placed
 * in one call as well. Failures and stops come back as an outcome.
 */
#include "RunWrites.h"

#include "audiofile/AudioReading.h"
#include "analysis/MeasurementRules.h"
#include "model/FileFacts.h"
#include "model/FileNames.h"

namespace chanfold
{

namespace
{
    // Remembers the first stop a check gives, so the measuring pass and the write
    // see one request the same way.
    struct StopSeen
    {
        // Only a reference, so the caller's check must outlive this object.
        const StopCheck& check;
        bool seen = false;

        StopCheck asCheck()
        {
            // Once seen is true the check is not asked again, so one that says stop a single time
            // still holds for the later write. The closure keeps `this`: the StopSeen must outlive
            // its checks and stay where it is.
            return [this] { return seen = seen || stopRequested (check); };
        }
    };

    // The pass a processing run with these settings makes over the source.
    FileMeasurements measureAsRun (juce::AudioFormatReader& reader, const RunSettings& settings, bool resampled,
                                   const StopCheck& shouldStop)
    {
        const auto request = measurementRequest (settings, MeasuringRun::processing, (int) reader.numChannels, false,
                                                 resampled);
        return measureFile (reader, request, shouldStop);
    }
}

RunSettings LevelOptions::settings (int targetSampleRate) const
{
    RunSettings s;
    s.chunkSeconds = chunkSeconds;
    s.targetBitDepth = targetBitDepth;
    s.targetSampleRate = targetSampleRate;
    s.normaliseOn = normaliseOn;
    s.normaliseTargetDb = normaliseTargetDb;
    return s;
}

WriteOutcome writeAsRun (juce::AudioFormatReader& reader, const juce::String& formatExtension,
                         const juce::File& destination, OutputForm form, const LevelOptions& options,
                         int targetSampleRate, const StopCheck& shouldStop, const SourceMetadata& metadata)
{
    StopSeen stop { shouldStop };
    const auto settings = options.settings (targetSampleRate);
    const bool resampled = needsResampling (juce::roundToInt (reader.sampleRate), settings);
    FileMeasurements measured;

    // Without normalisation, or with no channels or samples, the pass is skipped and plannedWrite
    // gets default measurements.
    if (options.normaliseOn && reader.numChannels >= 1 && reader.lengthInSamples >= 1)
    {
        measured = measureAsRun (reader, settings, resampled, stop.asCheck());

        // Returns before anything is staged, so the destination is not touched.
        if (measured.status == ReadStatus::stopped)
            return { WriteStatus::stopped, {}, {} };

        if (measured.status == ReadStatus::failed)
        {
            // The reader's own reason is added after a colon only if it has one.
            const auto detail = readerFailure (reader);
            return { WriteStatus::readFailed, {}, "reading failed" + (detail.isNotEmpty() ? ": " + detail : juce::String()) };
        }
    }

    const auto write = plannedWrite (form, measured, (int) reader.bitsPerSample, options.clipped, resampled, settings);
    // Made from the same StopSeen as the measuring pass, so a stop noticed there carries over.
    return stageStreamed (reader, formatExtension, destination, write, metadata, stop.asCheck()).place();
}

WriteOutcome writeAsRun (juce::AudioFormatManager& formats, const juce::File& source, const juce::File& destination,
                         OutputForm form, const LevelOptions& options, int targetSampleRate, const StopCheck& shouldStop)
{
    ReaderProblem problem;
    SourceMetadata metadata;
    auto reader = openAudioReader (formats, source, problem, nullptr, &metadata);

    if (reader == nullptr)
        return { WriteStatus::readFailed, {}, problem.reason };

    // The extension comes from the source, not from the destination.
    return writeAsRun (*reader, lowerCaseExtension (source), destination, form, options, targetSampleRate,
                       shouldStop, metadata);
}

// Measures with default settings apart from normalisation, and as if not resampled. A stopped or
// failed pass also gives 0.0, so the caller cannot tell it from a peak of zero.
double runNormalisationPeak (juce::AudioFormatReader& reader, OutputForm form, const StopCheck& shouldStop)
{
    LevelOptions normalised;
    normalised.normaliseOn = true;
    const auto measured = measureAsRun (reader, normalised.settings(), false, shouldStop);
    return measured.status == ReadStatus::complete ? normalisationPeak (measured, form, false) : 0.0;
}

CopyOutcome copyPreservingExisting (const juce::File& source, const juce::File& destination, const StopCheck& shouldStop)
{
    return stageCopy (source, destination, shouldStop).place();
}

WriteOutcome joinPairToStereo (juce::AudioFormatManager& formats, const LRPair& pair, const juce::File& destination,
                               int targetSampleRate, int targetBitDepth, bool normaliseOn,
                               double normaliseTargetDb, bool detectClipped, const StopCheck& shouldStop)
{
    return stageJoin (formats, pair, destination, targetSampleRate, targetBitDepth, normaliseOn, normaliseTargetDb,
                      detectClipped, shouldStop).place();
}

} // namespace chanfold
