// chanfold-cli: the preflight and the processing run from a terminal.

#include "cli/CliOptions.h"
#include "cli/OptionTable.h"
#include "cli/Terminal.h"

#include "preflight/PreflightRun.h"
#include "model/DisplayText.h"
#include "model/Version.h"
#include "processing/ProcessingRun.h"
#include "audiofile/SafeOutputFile.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

using namespace chanfold;

namespace
{
    constexpr int exitFileErrors = 1;
    constexpr int exitUsage = 2;
    constexpr int exitNoOutputFolder = 3;

    std::atomic<bool> preflightRunning { false };
    std::atomic<bool> preflightStopTold { false };

    // Says once that the preflight was stopped; returns the exit status.
    int tellPreflightStopped()
    {
        if (! preflightStopTold.exchange (true))
            writeStderrLine ("Preflight stopped.");

        return interruptedExitStatus();
    }

    // The preflight writes nothing, so a stop it does not answer within a second (a
    // read that does not return), or a second signal, ends the process from here.
    void watchPreflightStops()
    {
        std::thread ([]
        {
            double stopSeenAt = -1.0;

            for (;;)
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (50));

                if (! preflightRunning.load() || ! interruptRequested())
                    continue;

                const auto now = juce::Time::getMillisecondCounterHiRes();

                if (stopSeenAt < 0.0)
                    stopSeenAt = now;

                if (urgentInterruptRequested() || now - stopSeenAt >= 1000.0)
                    std::_Exit (tellPreflightStopped());
            }
        }).detach();
    }

    // Runs the preflight. Returns the sorted file list, or nothing when interrupted;
    // the report goes to stdout once complete. notRead counts the folders and files
    // the scan could not read (the report names them).
    std::optional<std::vector<juce::File>> runPreflight (const RunSettings& settings, const juce::File& folder, int jobs,
                                                         int& notRead,
                                                         std::shared_ptr<const MeasuredFiles>* measured = nullptr)
    {
        ProgressLine progress;
        std::optional<std::vector<juce::File>> files;

        PreflightRun preflight (settings, folder,
            [&] (int current, int total, const juce::File& file)
            {
                progress.show ("Reading " + juce::String (current) + "/" + juce::String (total) + " "
                               + escapeControlCharacters (file.getFileName()));
            },
            [&] (std::vector<juce::File> sorted) { files = std::move (sorted); },
            {}, // only the final report is printed: no live text is built
            [] { return interruptRequested(); });

        preflight.setThreadCount (jobs);
        preflightRunning = true;
        const bool finished = preflight.run();
        preflightRunning = false;
        progress.clear();
        notRead = (int) preflight.getNotRead().size();

        if (measured != nullptr)
            *measured = preflight.measurements();

        if (! finished)
            return std::nullopt;

        writeStdout (preflight.reportText());
        return files;
    }

    void reportNotRead (int notRead)
    {
        if (notRead > 0)
            writeStderrLine (juce::String (notRead) + (notRead == 1 ? " folder or file" : " folders or files")
                             + " could not be read; the report names them.");
    }

    // Runs the processing over the preflight's list: every log line to stdout as
    // it is written, the completion message to stderr. Returns the exit status.
    int runProcessing (const RunSettings& settings, const juce::File& folder, std::vector<juce::File> files,
                       std::shared_ptr<const MeasuredFiles> measured, int jobs)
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

        const auto tellEnd = [] (const ProcessingRun::Result& result)
        {
            writeStderrLine (completionMessage (result.outcome));
            writeStderrLine ("Output folder: " + result.outputFolder.getFullPathName());

            if (result.outcome.logProblem.isNotEmpty())
                writeStderrLine ("Run log (incomplete): " + result.logFile.getFullPathName());

            if (result.stopped)
                return interruptedExitStatus();

            return result.outcome.anythingWentWrong() ? exitFileErrors : 0;
        };

        // A stop the workers did not answer (a write that does not return): the log
        // is complete and the temporary files are gone, so the process ends here
        // without waiting for them.
        callbacks.onWorkersAbandoned = [&] (const ProcessingRun::Result& result)
        {
            progress.clear();
            const auto status = tellEnd (result);
            removeLiveTemporaryFiles (true);
            std::_Exit (status);
        };

        ProcessingRun processing (folder, std::move (files), settings, std::move (callbacks),
                                  [] { return interruptRequested(); });
        processing.setUrgentStopCheck ([] { return urgentInterruptRequested(); });
        processing.setThreadCount (jobs);
        processing.reuseMeasurements (std::move (measured));
        const auto result = processing.run();
        progress.clear();

        if (! result.foldersCreated)
            return exitNoOutputFolder;

        return tellEnd (result);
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

    // How many threads read the files: not a setting of the run, so not among the options above.
    int jobs = 0;
    for (auto* command : { preflightCommand, processCommand })
        command->add_option ("--jobs", jobs, "worker threads that read the files, 0 is one per core [0]")
               ->check (CLI::Range (0, 256));

    // The build reads the options from here for the manual page and the shell completion.
    if (optiontable::isRequested (argc, argv))
        return optiontable::write (app, versionString());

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
    watchPreflightStops();

    if (preflightCommand->parsed())
    {
        const auto settings = preflightOptions.runSettings();
        const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (preflightOptions.folder);
        int notRead = 0;

        if (! runPreflight (settings, folder, jobs, notRead))
            return tellPreflightStopped();

        reportNotRead (notRead);
        return notRead > 0 ? exitFileErrors : 0;
    }

    if (processCommand->parsed())
    {
        const auto settings = processOptions.runSettings();
        const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (processOptions.folder);
        int notRead = 0;
        std::shared_ptr<const MeasuredFiles> measured;
        auto files = runPreflight (settings, folder, jobs, notRead, &measured);

        if (! files)
            return tellPreflightStopped();

        if (files->empty())
        {
            writeStderrLine ("Nothing to process.");
            reportNotRead (notRead);
            return notRead > 0 ? exitFileErrors : 0;
        }

        return runProcessing (settings, folder, std::move (*files), std::move (measured), jobs);
    }

    return 0;
}
