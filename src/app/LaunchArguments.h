#pragma once

#include <juce_core/juce_core.h>

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <vector>

// What the window opens with: a folder to choose at once (none when nothing is to
// be opened) and what the window has to say about its arguments (empty when
// nothing).
struct LaunchRequest
{
    juce::File folder;
    juce::String message;
};

// Turns the window's arguments into a launch request. Each is made absolute
// against `workingDirectory` before anything else: the native folder chooser
// changes the working directory later. One existing folder is opened; a file
// opens the folder it is in, and says so; anything else opens nothing and says
// why. The window takes one folder, so a second argument is refused.
LaunchRequest launchRequestFor (const std::vector<std::string>& arguments, const juce::File& workingDirectory);

// The window's command line: an optional FOLDER, --help and --version.
class LaunchArguments
{
public:
    LaunchArguments();

    // Parses the command line. Returns the exit status when the program has done
    // all it was asked (help, version, the option table), else nothing.
    std::optional<int> parse (int argc, const char* const* argv);

    // Every argument given besides the options above: the folder first, then the rest.
    const std::vector<std::string>& arguments() const noexcept { return given; }

private:
    CLI::App commandLine;
    std::string folder;
    std::vector<std::string> given;
};
