#pragma once

#include "analysis/FileMeasurement.h"
#include "model/FileFacts.h"
#include "model/RunSettings.h"

namespace chanfold
{

// What a run measures of a file, and what it finds in the measurements: the one
// place both runs take them from. Whether known measurements can stand in for a
// pass is measurementsFrom's to say.

// The run a file is measured for. The preflight measures what its report judges;
// a processing run measures what its decisions judge and what its writes are
// normalised by.
enum class MeasuringRun
{
    preflight,
    processing
};

// Whether the run takes the peak its empty and clipped checks judge: the preflight
// when it detects empty and duplicate files or clipping, processing when it skips
// empty and duplicate files or detects clipping. Never for half of an L/R pair.
bool checksLevels (const RunSettings& settings, MeasuringRun run, bool pairMember) noexcept;

// The one pass a run makes over a file of this many channels; resampled says the
// run writes it at the target rate (a processing run then normalises it by its
// resampled peaks).
MeasurementRequest measurementRequest (const RunSettings& settings, MeasuringRun run, int channels,
                                       bool pairMember, bool resampled);

// The findings classify judges a file by, from what the run's pass measured (or
// what the cache knew in its place); repeatsEarlierFile comes from the duplicate
// search.
FileFindings findingsFrom (const FileMeasurements& measured, const RunSettings& settings, MeasuringRun run,
                           bool pairMember, bool repeatsEarlierFile = false);

} // namespace chanfold
