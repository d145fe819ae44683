#pragma once

#include "model/KindedLines.h"
#include "model/RunSettings.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace chanfold
{

// What the preflight found over one folder: a list of display lines per finding
// and the counters the summary is built from.
struct PreflightFindings
{
    std::vector<juce::String> multiChannel, pairs, oneSided, dualMono, panned;
    std::vector<juce::String> sampleRateChange, bitDepthChange, empty, clipped, large;

    int monoOrStereo = 0;      // readable files of one or two channels, pair members included
    int duplicateGroups = 0;
    int duplicateFiles = 0;    // copies that would be skipped
};

// Appends the summary body (everything after "Preflight summary:" and its blank
// line) to the report lines.
void appendSummaryBody (KindedLines& lines, const PreflightFindings& findings, const RunSettings& settings);

// "Output settings: 48000 Hz, 24-bit, normalised to -3.0 dBFS peak."
juce::String outputSettingsSentence (const RunSettings& settings);

// The closing sentence about duplicates, empty and clipped files.
juce::String findingsSentence (const PreflightFindings& findings, const RunSettings& settings);

} // namespace chanfold
