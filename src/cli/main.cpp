// chanfold-cli: the preflight and the processing run from a terminal.

#include "cli/CliOptions.h"
#include "cli/OptionTable.h"
#include "cli/Terminal.h"

#include "preflight/PreflightRun.h"
#include "model/DisplayText.h"
#include "model/Version.h"
#include "audiofile/SafeOutputFile.h"
#include "processing/ProcessingRun.h"
#include "reports/ProcessReport.h"
#include "reports/ReportWriter.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <thread>

#include <unistd.h>

using namespace chanfold;

namespace
{
    constexpr int exitFileErrors = 1;
    constexpr int exitUsage = 2;
    constexpr int exitNoOutputFolder = 3;

    // Report bytes to stdout, buffered; the caller flushes when the report is done.
    void writeToStdout (const char* data, size_t size)
    {
        std::fwrite (data, 1, size, stdout);
    }

    // Where the preflight's report goes and in which form. Without a sink it is not
    // written at all.
    struct ReportOutput
    {
        ReportFormat format = ReportFormat::text;
        ReportSink sink;
    };

    std::atomic<bool> preflightRunning { false };
    std::atomic<bool> preflightStopTold { false };

    // The temporary file of a report given with --output, set before the preflight
    // starts: a stop the preflight does not answer removes it on the way out.
    std::string reportTemporary;

    // Says once that the preflight was stopped; returns the exit status.
    int tellPreflightStopped()
    {
        if (! preflightStopTold.exchange (true))
            writeStderrLine ("Preflight stopped.");

        return interruptedExitStatus();
    }

    // The preflight places nothing, so a stop it does not answer within a second (a
    // read that does not return), or a second signal, ends the process from here,
    // leaving no temporary report file behind.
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
                {
                    if (! reportTemporary.empty())
                        ::unlink (reportTemporary.c_str());

                    std::_Exit (tellPreflightStopped());
                }
            }
        }).detach();
    }

    // How the runs use the measurement cache, and whether they say how they came by
    // their measurements.
    struct CacheChoice
    {
        std::optional<CacheOptions> options;    // nothing: no cache
        bool verbose = false;
    };

    // The cache's warnings on stderr: the run went on without what it could not do.
    void reportCache (const CacheReport& report)
    {
        for (const auto& warning : report.warnings)
            writeStderrLine (warningText (warning, report.cacheFile));
    }

    // Runs the preflight. Returns the sorted file list, or nothing when interrupted.
    // The text report is written once complete; the other forms are written file by
    // file as the report reaches each one, so a long report costs no memory for its
    // records. notRead receives the folders and files the scan could not read (the
    // report names them).
    std::optional<std::vector<juce::File>> runPreflight (const RunSettings& settings, const juce::File& folder, int jobs,
                                                         const CacheChoice& cache, const ReportOutput& output,
                                                         std::vector<DiscoveryProblem>& notRead,
                                                         std::shared_ptr<const MeasuredFiles>* measured = nullptr)
    {
        ProgressLine progress;
        std::optional<std::vector<juce::File>> files;
        int total = 0;

        PreflightRun preflight (settings, folder,
            [&] (int current, int count, const juce::File& file)
            {
                total = count;

                if (! progress.isEnabled())
                    return;

                progress.show ("Reading " + juce::String (current) + "/" + juce::String (count) + " "
                               + escapeControlCharacters (file.getFileName()));
            },
            [&] (std::vector<juce::File> sorted) { files = std::move (sorted); },
            {}, // only the final report is printed: no live text is built
            [] { return interruptRequested(); });

        preflight.setThreadCount (jobs);
        preflight.setTextReport (output.sink != nullptr && output.format == ReportFormat::text);
        preflight.setKeepMeasurements (measured != nullptr);

        if (cache.options)
            preflight.useMeasurementCache (*cache.options);

        const auto writer = output.sink != nullptr ? makeReportWriter (output.format, output.sink) : nullptr;
        auto summary = ReportSummary::forSettings (settings);

        if (writer != nullptr)
        {
            // The header goes out at once; the records follow as the buffer fills.
            writer->begin ({ folder, settings });
            std::fflush (stdout);
            preflight.setRecordCallback ([&] (const FileRecord& record)
            {
                summary.add (record);
                writer->file (record);
            });
        }

        preflightRunning = true;
        const bool finished = preflight.run();
        preflightRunning = false;
        progress.clear();
        notRead = preflight.getNotRead();

        if (measured != nullptr)
            *measured = preflight.measurements();

        if (writer != nullptr)
        {
            summary.stopped = ! finished;
            summary.filesFound = files.has_value() ? (int) files->size() : total;
            summary.notRead = (int) notRead.size();
            writer->end (notRead, summary);
        }
        else if (finished && output.sink != nullptr)
        {
            const auto text = preflight.reportText().toStdString();
            output.sink (text.data(), text.size());
        }

        const auto& used = preflight.cacheReport();
        reportCache (used);

        if (cache.verbose && files)
            writeStderrLine ("Preflight: " + juce::String (files->size()) + " files; "
                             + (cache.options ? juce::String (used.filesFromCache) + " taken from the measurement cache, "
                                                    + juce::String (used.filesRead) + " read."
                                              : juce::String ("the measurement cache was not used.")));

        if (! finished)
            return std::nullopt;

        return files;
    }

    // Says how many folders and files could not be read; the exit status follows from it.
    int reportNotRead (const std::vector<DiscoveryProblem>& notRead)
    {
        const auto count = (int) notRead.size();

        if (count > 0)
            writeStderrLine (juce::String (count) + (count == 1 ? " folder or file" : " folders or files")
                             + " could not be read; the report names them.");

        return count > 0 ? exitFileErrors : 0;
    }

    // Runs the processing over the preflight's list: every log line to stdout as
    // it is written (or, given a JSON Lines writer, a line per file instead), the
    // completion message to stderr. Returns the exit status.
    int runProcessing (const RunSettings& settings, const juce::File& folder, std::vector<juce::File> files,
                       std::shared_ptr<const MeasuredFiles> measured, int jobs, const CacheChoice& cache,
                       ProcessLinesWriter* lines)
    {
        ProgressLine progress;
        ProcessingRun::Callbacks callbacks;

        if (lines == nullptr)
        {
            callbacks.onLogLine = [&] (const juce::String& line, LineKind)
            {
                progress.clear();
                writeStdout (line + "\n");
            };
        }
        else
        {
            callbacks.onFile = [lines] (const ProcessedFile& file) { lines->file (file); };
        }

        callbacks.onProgress = [&] (int number, int total, const juce::String&)
        {
            if (progress.isEnabled())
                progress.show ("Processing file " + juce::String (number) + " out of " + juce::String (total));
        };
        callbacks.onError = [lines] (const juce::String& message)
        {
            writeStderrLine (message);

            if (lines != nullptr)
                lines->error (message);
        };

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

        if (cache.options)
            processing.useMeasurementCache (*cache.options);

        const auto result = processing.run();
        progress.clear();
        reportCache (result.cache);

        if (cache.verbose && result.foldersCreated)
            writeStderrLine ("Processing: " + juce::String (result.cache.filesRead) + " files read for their measurements, "
                             + juce::String (result.measurementsReused - result.cache.filesFromCache)
                             + " taken from the preflight, " + juce::String (result.cache.filesFromCache)
                             + " from the measurement cache.");

        if (lines != nullptr && result.foldersCreated)
            lines->end (result);

        std::fflush (stdout);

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

    // How many threads read the files, and the measurement cache: not settings of the
    // run, so not among the options above.
    int jobs = 0;
    bool noCache = false, verbose = false;
    std::string cacheDir;

    for (auto* command : { preflightCommand, processCommand })
    {
        command->add_option ("--jobs", jobs, "worker threads that read the files, 0 is one per core [0]")
               ->check (CLI::Range (0, 256));
        auto* noCacheFlag = command->add_flag ("--no-cache", noCache,
                                               "measure every file; do not use or update the measurement cache");
        command->add_option ("--cache-dir", cacheDir, "keep the measurement cache in DIR "
                                                      "[$XDG_CACHE_HOME/chanfold, else ~/.cache/chanfold]")
               ->type_name ("DIR")
               ->excludes (noCacheFlag);
        command->add_flag ("--verbose", verbose, "say on stderr how many files were read and how many "
                                                 "were taken from the measurement cache");
    }

    // The form of what is printed, and where the preflight's report goes.
    const std::map<std::string, ReportFormat> formats { { "text", ReportFormat::text }, { "json", ReportFormat::json },
                                                       { "jsonl", ReportFormat::jsonLines }, { "csv", ReportFormat::csv } };
    std::string preflightFormat = "text";
    preflightCommand->add_option ("--format", preflightFormat,
                                  "report form: text (the report as the window shows it), json (one document), "
                                  "jsonl (a line per file) or csv (a row per file) [text]")
        ->check (CLI::IsMember ({ "text", "json", "jsonl", "csv" }));

    std::string outputPath;
    preflightCommand->add_option ("--output", outputPath, "write the report to this file instead of stdout");

    std::string processFormat = "text";
    processCommand->add_option ("--format", processFormat,
                                "text (the report and the run log's lines) or jsonl (a line per file, then the "
                                "outcome; the report and the log lines are not printed) [text]")
        ->check (CLI::IsMember ({ "text", "jsonl" }));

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

    CacheChoice cache;
    cache.verbose = verbose;

    if (! noCache)
    {
        cache.options.emplace();

        if (! cacheDir.empty())
            cache.options->folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (cacheDir));
    }
    watchPreflightStops();

    if (preflightCommand->parsed())
    {
        const auto settings = preflightOptions.runSettings();
        const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (preflightOptions.folder);
        std::vector<DiscoveryProblem> notRead;

        // A report file is put in place only once complete: a stopped or failed
        // report leaves whatever was at its name before.
        std::unique_ptr<ReportFile> reportFile;
        ReportOutput output { formats.at (preflightFormat), writeToStdout };
        const auto destination = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (outputPath));

        if (! outputPath.empty())
        {
            reportFile = std::make_unique<ReportFile> (destination);

            if (! reportFile->isOpen())
            {
                writeStderrLine ("Could not write the report to " + destination.getFullPathName() + ": "
                                 + reportFile->problem());
                return exitFileErrors;
            }

            output.sink = reportFile->sink();
            reportTemporary = reportFile->temporaryFile().getFullPathName().toStdString();
        }

        const auto finished = runPreflight (settings, folder, jobs, cache, output, notRead).has_value();
        std::fflush (stdout);

        if (! finished)
            return tellPreflightStopped();

        if (reportFile != nullptr && ! reportFile->commit())
        {
            writeStderrLine ("Could not write the report to " + destination.getFullPathName() + ": " + reportFile->problem());
            return exitFileErrors;
        }

        return reportNotRead (notRead);
    }

    if (processCommand->parsed())
    {
        const auto settings = processOptions.runSettings();
        const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (processOptions.folder);
        std::vector<DiscoveryProblem> notRead;
        std::shared_ptr<const MeasuredFiles> measured;

        // With JSON Lines the preflight's text report is not printed.
        const bool asLines = processFormat == "jsonl";
        const ReportOutput report { ReportFormat::text, asLines ? ReportSink() : ReportSink (writeToStdout) };
        auto files = runPreflight (settings, folder, jobs, cache, report, notRead, &measured);

        if (! files)
        {
            std::fflush (stdout);
            return tellPreflightStopped();
        }

        std::unique_ptr<ProcessLinesWriter> lines;

        if (asLines)
        {
            lines = std::make_unique<ProcessLinesWriter> (writeToStdout);
            lines->begin ({ folder, settings }, notRead);
        }

        if (files->empty())
        {
            if (lines != nullptr)
                lines->end ({});

            std::fflush (stdout);
            writeStderrLine ("Nothing to process.");
            return reportNotRead (notRead);
        }

        return runProcessing (settings, folder, std::move (*files), std::move (measured), jobs, cache, lines.get());
    }

    return 0;
}
