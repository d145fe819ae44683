#pragma once

// Runs the chanfold-cli executable as a user would, for the command-line tests.

#include "TestAudio.h"

#include <cstdlib>

#include <sys/wait.h>

struct CliResult
{
    int exitCode = -1;
    juce::String out, err;
};

// Arguments are passed through the shell quoted, stdout and stderr to files. A
// prefix (a command that runs the CLI, such as setpriv with its options) goes in
// front, unquoted.
inline CliResult runCli (const juce::StringArray& args, const juce::String& prefix = {})
{
    testaudio::TempFolder streams;
    const auto outFile = streams.file ("out.txt");
    const auto errFile = streams.file ("err.txt");

    juce::String command = prefix.isEmpty() ? juce::String() : prefix + " ";
    command << juce::String (CHANFOLD_CLI_PATH).quoted ('\'');
    for (const auto& a : args)
        command << " '" << a.replace ("'", "'\\''") << "'";
    command << " >" << outFile.getFullPathName().quoted ('\'') << " 2>" << errFile.getFullPathName().quoted ('\'')
            << " </dev/null";

    const auto status = std::system (command.toRawUTF8());

    CliResult r;
    r.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    r.out = outFile.loadFileAsString();
    r.err = errFile.loadFileAsString();
    return r;
}
