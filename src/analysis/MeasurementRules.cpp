/*
 * Translates run settings into one measuring request, and the numbers of a pass into findings.
 * checksLevels serves both steps, so a peak is marked as measured under the same condition that
 * asks for it.
 */
#include "analysis/MeasurementRules.h"

namespace chanfold
{

bool checksLevels (const RunSettings& settings, MeasuringRun run, bool pairMember) noexcept
{
    const bool emptyChecked = run == MeasuringRun::preflight ? settings.detectDupEmpty : settings.skipEmptyAndDup;
    return ! pairMember && (emptyChecked || settings.detectClipped);
}

MeasurementRequest measurementRequest (const RunSettings& settings, MeasuringRun run, int channels,
                                       bool pairMember, bool resampled)
{
    const bool normalised = run == MeasuringRun::processing && settings.normaliseOn;

    MeasurementRequest request;
    // Normalising needs peaks even where the level checks are off, as for a pair member.
    request.peaks = checksLevels (settings, run, pairMember) || normalised;
    request.channels = channels;
    request.averagePeak = normalised;
    request.silentSide = settings.stripSilentStereoSide;
    request.stereoField = true;
    request.field = { settings.chunkSeconds, settings.corrThreshold, settings.midSideTrigger, settings.pannedMonoMaxDiffDb };
    // The rate stays 0 unless the output is both normalised and resampled.
    request.resampledRate = normalised && resampled ? settings.targetSampleRate : 0;
    return request;
}

FileFindings findingsFrom (const FileMeasurements& measured, const RunSettings& settings, MeasuringRun run,
                           bool pairMember, bool repeatsEarlierFile)
{
    FileFindings found;
    found.pairMember = pairMember;
    // A peak taken only for normalising is still copied below, but is not marked as measured.
    found.peakMeasured = checksLevels (settings, run, pairMember);
    found.peak = measured.peak();
    found.repeatsEarlierFile = repeatsEarlierFile;
    found.silentSideFound = measured.silentSide.silentSideFound;
    found.dualMono = measured.stereoField.isDualMono;
    found.pannedMono = measured.stereoField.isPannedMono;
    return found;
}

} // namespace chanfold
