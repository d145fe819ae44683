#pragma once

#include "model/SettingsStore.h"

#include <CLI/CLI.hpp>

// The run options shared by the preflight and process commands, one per setting.
struct CliOptions
{
    double chunkSeconds = chanfold::SettingRanges::chunkSeconds.defaultValue;
    double corrThreshold = chanfold::SettingRanges::corrThreshold.defaultValue;
    double midSideTrigger = chanfold::SettingRanges::midSideTrigger.defaultValue;
    double panBias = chanfold::SettingRanges::pannedMonoMaxDiffDb.defaultValue;
    int sampleRate = 0;
    int bitDepth = 0;
    double normaliseDb = chanfold::SettingRanges::normaliseTargetDb.defaultValue;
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
    chanfold::ControlValues toControlValues() const;
};
