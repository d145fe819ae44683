#pragma once

#include "processing/OutputForm.h"
#include "processing/StagedOutput.h"
#include "audiofile/SourceMetadata.h"
#include "analysis/FileMeasurement.h"
#include "model/RunSettings.h"
#include "model/StopCheck.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace chanfold
{

// -0.01 dB: applied to every written sample of a source found clipped.
inline const double clipSafetyGain = std::pow (10.0, -0.01 / 20.0);

// One streamed output: read block by block in memory that does not grow with the
// file, formed, resampled when asked, scaled and written.
struct StreamedWrite
{
    OutputForm form = OutputForm::allChannels;
    double gain = 1.0;              // skipped when within 1e-12 of 1 (it changes no sample)
    int bitsPerSample = 24;
    double chunkSeconds = 3.0;      // block length
    int outputRate = 0;             // above 0 and not the source's rate: resampled to it
};

// The streamed write of a source with sourceBits bits in the given form, as a run
// with these settings makes it: its gain from the measured peaks (see
// normalisationPeak) and the clip factor when clipped, its depth, its block length
// and, when resampled, the target rate.
StreamedWrite plannedWrite (OutputForm form, const FileMeasurements& measured, int sourceBits, bool clipped,
                            bool resampled, const RunSettings& settings);

// A streamed output of an open reader, in the format of formatExtension, carrying
// the source's metadata, staged under a temporary name. A resampled output needs a
// source of at least one frame.
StagedWrite stageStreamed (juce::AudioFormatReader& reader, const juce::String& formatExtension,
                           const juce::File& destination, const StreamedWrite& write,
                           const SourceMetadata& metadata, const StopCheck& shouldStop = {});

} // namespace chanfold
