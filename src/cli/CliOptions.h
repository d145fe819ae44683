#pragma once

#include "model/SettingsStore.h"

#include <CLI/CLI.hpp>

// The run options shared by the preflight and process commands, one per setting.
struct CliOptions
{
    double chunkSeconds = SettingRanges::chunkSeconds.defaultValue;
    double corrThreshold = SettingRanges::corrThreshold.defaultValue;
    double midSideTrigger = SettingRanges::midSideTrigger.defaultValue;
    double panBias = SettingRanges::pannedMonoMaxDiffDb.defaultValue;
    int sampleRate = 0;
    int bitDepth = 0;
    double normaliseDb = SettingRanges::normaliseTargetDb.defaultValue;
    bool normalise = false;        // set when --normalise was given
    bool noDetectDupEmpty = false;
    bool noDetectClipped = false;
    bool noSkip = false;
    bool noSubfolders = false;
    bool appendMono = false;
    bool prefix = false;
    bool sameFolder = false;
    bool joinPairs = false;
    bool stripSilentSide = false;
    std::string folder;

    // Declares the options and the FOLDER argument on a (sub)command.
    void addTo (CLI::App& command);

    // The control values these options stand for; the run snapshot follows from
    // them by the same rules the window applies.
    ControlValues toControlValues() const;
};
