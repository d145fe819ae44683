#pragma once

#include <CLI/CLI.hpp>

#include <string>

// The options a program declares with CLI11, written out as JSON for the build's
// generators (the manual pages and the shell completion), so they describe exactly
// what the parser accepts. A program answers a first argument of
// optionTableArgument with its table instead of running; the flag is left out of
// its help on purpose, as it serves the build, not the user.
namespace optiontable
{
    inline constexpr const char* optionTableArgument = "--option-table";

    bool isRequested (int argc, const char* const* argv);

    // The table of `app` and its subcommands. Options that stand for a run setting
    // carry the setting's keys in the settings file.
    std::string toJson (const CLI::App& app, const std::string& version);

    // Writes the table to stdout; returns the exit status.
    int write (const CLI::App& app, const std::string& version);
}
