#pragma once

#include "model/SettingsStore.h"

#include <CLI/CLI.hpp>

// The run options shared by the preflight and process commands, made from the
// settings table: a plain number for every number and choice, a flag for every
// toggle, listed in the order RunSettings declares its members.
class CliOptions
{
public:
    std::string folder;

    // Declares the options and the FOLDER argument on a (sub)command. The options
    // write into this object, which must stay where it is until parsing is done.
    void addTo (CLI::App& command);

    // The run snapshot the parsed options stand for, by the same snapshot rules
    // the window's snapshot obeys.
    chanfold::RunSettings runSettings() const;

private:
    chanfold::RunSettings settings;
};
