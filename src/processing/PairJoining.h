#pragma once

#include "processing/StagedOutput.h"
#include "preflight/PairMatching.h"
#include "model/StopCheck.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace chanfold
{

// The join of an L/R pair into one stereo file, padding the shorter side with
// silence, resampled when a target rate differs, staged under a temporary name.
// Streamed in blocks: a first pass over both files finds the peaks the clip check
// and the normalisation need (only when one of them is on), the second writes.
StagedWrite stageJoin (juce::AudioFormatManager& formats, const LRPair& pair, const juce::File& destination,
                       int targetSampleRate, int targetBitDepth, bool normaliseOn, double normaliseTargetDb,
                       bool detectClipped, const StopCheck& shouldStop = {});

// The bit depth a join is written with: the target when set, else the left file's,
// else the right file's, else 24.
int joinedBitDepth (int leftBits, int rightBits, int targetBitDepth) noexcept;

} // namespace chanfold
