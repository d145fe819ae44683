// chanfold-cli: the preflight and the processing run from a terminal.

#include "cli/CliOptions.h"
#include "cli/Terminal.h"

#include "preflight/PreflightRun.h"
#include "model/Version.h"
#include "processing/ProcessingRun.h"

#include <optional>

using namespace chanfold;

namespace
{
    constexpr int exitFileErrors = 1;
    constexpr int exitUsage = 2;
    constexpr int exitNoOutputFolder = 3;
    constexpr int exitInterrupted = 130;

    // Runs the preflight. Returns the sorted file list, or nothing when interrupted;
    // the report goes to stdout once complete.
    std::optional<std::vector<juce::File>> runPreflight (const RunSettings& settings, const juce::File& folder)
    {
        ProgressLine progress;
        juce::String finalText;
        std::optional<std::vector<juce::File>> files;

        PreflightRun preflight (settings, folder,
            [&] (int current, int total, const juce::File& file)
            {
                progress.show ("Reading " + juce::String (current) + "/" + juce::String (total) + " " + file.getFileName());
            },
            [&] (std::vector<juce::File> sorted) { files = std::move (sorted); },
            [&] (const juce::String& text) { finalText = text; },
            [] { return interruptRequested(); });

        const bool finished = preflight.run();
        progress.clear();

        if (! finished)
            return std::nullopt;

        writeStdout (finalText);
        return files;
    }

    // Runs the processing over the preflight's list: every log line to stdout as
    // it is written, the completion message to stderr. Returns the exit status.
    int runProcessing (const RunSettings& settings, const juce::File& folder, std::vector<juce::File> files)
    {
        ProgressLine progress;
        ProcessingRun::Callbacks callbacks;

        callbacks.onLogLine = [&] (const juce::String& line)
        {
            progress.clear();
            writeStdout (line + "\n");
        };
        callbacks.onProgress = [&] (int number, int total, const juce::String&)
        {
            progress.show ("Processing file " + juce::String (number) + " out of " + juce::String (total));
        };
        callbacks.onError = [] (const juce::String& message) { writeStderrLine (message); };

        ProcessingRun processing (folder, std::move (files), settings, std::move (callbacks),
                                  [] { return interruptRequested(); });
        const auto result = processing.run();
        progress.clear();

        if (! result.foldersCreated)
            return exitNoOutputFolder;

        writeStderrLine (completionMessage (result.outcome));
        writeStderrLine ("Output folder: " + result.outputFolder.getFullPathName());

        if (result.outcome.logProblem.isNotEmpty())
            writeStderrLine ("Run log (incomplete): " + result.logFile.getFullPathName());

        if (result.stopped)
            return exitInterrupted;

        return result.outcome.anythingWentWrong() ? exitFileErrors : 0;
    }
}

int main (int argc, char** argv)
{
    CLI::App app ("Chanfold: finds stereo files that are really mono, empty, clipped or duplicate files "
                  "and L/R mono pairs in a sound library, and writes a converted copy of it.",
                  "chanfold-cli");
    app.set_version_flag ("--version", versionString());
    app.require_subcommand (1);

    CliOptions preflightOptions;
    auto* preflightCommand = app.add_subcommand ("preflight", "Print the preflight report of FOLDER");
    preflightOptions.addTo (*preflightCommand);

    CliOptions processOptions;
    auto* processCommand = app.add_subcommand ("process", "Run the preflight of FOLDER, then write its converted "
                                                          "copy into a new output folder inside it");
    processOptions.addTo (*processCommand);

    try
    {
        app.parse (argc, argv);
    }
    catch (const CLI::CallForHelp& e)
    {
        return app.exit (e);
    }
    catch (const CLI::CallForAllHelp& e)
    {
        return app.exit (e);
    }
    catch (const CLI::CallForVersion& e)
    {
        return app.exit (e);
    }
    catch (const CLI::ParseError& e)
    {
        writeStderrLine ("chanfold-cli: " + juce::String (e.what()) + " (see --help)");
        return exitUsage;
    }

    installInterruptHandler();

    if (preflightCommand->parsed())
    {
        const auto settings = captureRunSettings (preflightOptions.toControlValues());
        const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (preflightOptions.folder);

        if (! runPreflight (settings, folder))
        {
            writeStderrLine ("Preflight stopped.");
            return exitInterrupted;
        }
    }

    if (processCommand->parsed())
    {
        const auto settings = captureRunSettings (processOptions.toControlValues());
        const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (processOptions.folder);
        auto files = runPreflight (settings, folder);

        if (! files)
        {
            writeStderrLine ("Preflight stopped.");
            return exitInterrupted;
        }

        if (files->empty())
        {
            writeStderrLine ("Nothing to process.");
            return 0;
        }

        return runProcessing (settings, folder, std::move (*files));
    }

    return 0;
}
