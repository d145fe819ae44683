#pragma once

// One source written the way a processing run writes it, for tests that look at a
// single output: the peaks measured by a pass over the source, the write planned by
// plannedWrite, staged by stageStreamed (or stageCopy, stageJoin) and placed.

#include "processing/PairJoining.h"
#include "processing/StreamedWriting.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace chanfold
{

// The settings of a write that bear on its level, depth and blocks.
struct LevelOptions
{
    double chunkSeconds = 3.0;
    int targetBitDepth = 0;
    bool normaliseOn = false;
    double normaliseTargetDb = -3.0;
    bool clipped = false;         // the source was found clipped: clipSafetyGain applies

    double clipFactor() const noexcept { return clipped ? clipSafetyGain : 1.0; }

    // A run's settings with these values and the target rate given.
    RunSettings settings (int targetSampleRate = 0) const;
};

// What a run writes of an open reader in the given form, in the format of
// formatExtension (the source's extension), carrying the metadata given; resampled
// to targetSampleRate when it is above 0 and differs from the source's rate.
WriteOutcome writeAsRun (juce::AudioFormatReader& reader, const juce::String& formatExtension,
                         const juce::File& destination, OutputForm form, const LevelOptions& options,
                         int targetSampleRate = 0, const StopCheck& shouldStop = {},
                         const SourceMetadata& metadata = {});

// The same from a file, opened as a run opens it.
WriteOutcome writeAsRun (juce::AudioFormatManager& formats, const juce::File& source, const juce::File& destination,
                         OutputForm form, const LevelOptions& options, int targetSampleRate = 0,
                         const StopCheck& shouldStop = {});

// The normalisation peak a run takes for an output of the given form at the
// source's rate; 0 for a failed read or a stop request.
double runNormalisationPeak (juce::AudioFormatReader& reader, OutputForm form, const StopCheck& shouldStop = {});

// A byte copy, staged and placed; a file already at the destination is left alone.
CopyOutcome copyPreservingExisting (const juce::File& source, const juce::File& destination,
                                    const StopCheck& shouldStop = {});

// The join of an L/R pair, staged and placed.
WriteOutcome joinPairToStereo (juce::AudioFormatManager& formats, const LRPair& pair, const juce::File& destination,
                               int targetSampleRate, int targetBitDepth, bool normaliseOn,
                               double normaliseTargetDb, bool detectClipped, const StopCheck& shouldStop = {});

} // namespace chanfold
