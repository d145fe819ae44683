// The window's runs without a window: every transition of the run controller,
// driven synchronously. The workers are stand-ins that run nothing; the tests
// post what a worker would report through the very callbacks the controller
// gave it, then deliver.

#include "runs/RunController.h"
#include "runs/SavedLog.h"

#include "model/SettingsStore.h"
#include "TestAudio.h"

#include <gtest/gtest.h>

#include <optional>

using namespace chanfold;
using testaudio::TempFolder;

namespace
{
    constexpr double everything = 1.0e300; // a delivery deadline that never passes

    // Workers that run nothing: each start is recorded with the callbacks it got.
    struct StandInWorkers
    {
        int preflightsStarted = 0;
        RunSettings preflightSettings;
        juce::File preflightFolder;
        FolderScanThread::Callbacks preflight;

        int processingsStarted = 0;
        RunSettings processingSettings;
        std::vector<juce::File> processingFiles;
        std::shared_ptr<const MeasuredFiles> processingMeasurements;
        ProcessingRun::Callbacks processing;

        RunController::Workers make()
        {
            RunController::Workers w;

            w.preflight = [this] (const RunSettings& settings, const juce::File& folder, FolderScanThread::Callbacks callbacks)
            {
                ++preflightsStarted;
                preflightSettings = settings;
                preflightFolder = folder;
                preflight = std::move (callbacks);
                return idleThread();
            };

            w.processing = [this] (const juce::File&, std::vector<juce::File> files, const RunSettings& settings,
                                   ProcessingRun::Callbacks callbacks, std::shared_ptr<const MeasuredFiles> measured)
            {
                ++processingsStarted;
                processingSettings = settings;
                processingFiles = std::move (files);
                processingMeasurements = std::move (measured);
                processing = std::move (callbacks);
                return idleThread();
            };

            // SAVE LOG's writer writes at once and reports through the controller.
            w.logWriter = [] (std::function<bool()> write, std::function<void (bool)> onWritten)
            {
                onWritten (write());
                return idleThread();
            };

            return w;
        }

        static std::unique_ptr<RunThread> idleThread()
        {
            return std::make_unique<RunThread> ("idle stand-in", [] (const StopCheck&) {});
        }
    };

    // What the controller told the window.
    struct Told
    {
        int viewChanges = 0;
        KindedLines terminal;               // what a terminal would show
        int folderWanted = 0;
        juce::StringArray finished, failed;
        juce::StringArray saveAnswers;
        juce::StringArray notices;

        RunController::Events events()
        {
            RunController::Events e;
            e.viewChanged = [this] { ++viewChanges; };
            e.reportChanged = [this] (int firstLine, const KindedLines& lines)
            {
                terminal.removeFrom (firstLine);
                terminal.addRange (lines, 0, lines.size());
            };
            e.logLinesAdded = [this] (const KindedLines& lines) { terminal.addRange (lines, 0, lines.size()); };
            e.terminalReplaced = [this] (const KindedLines& lines) { terminal = lines; };
            e.folderWanted = [this] { ++folderWanted; };
            e.runFinished = [this] (const juce::String& sentence) { finished.add (sentence); };
            e.runFailed = [this] (const juce::String& message) { failed.add (message); };
            e.saveAnswered = [this] (const juce::String& message) { saveAnswers.add (message); };
            e.noticeWanted = [this] (const juce::String& message) { notices.add (message); };
            return e;
        }
    };

    ReportUpdate reportUpdate (int firstLine, std::initializer_list<std::pair<LineKind, const char*>> lines)
    {
        ReportUpdate u;
        u.firstLine = firstLine;

        for (const auto& [kind, text] : lines)
            u.lines.add (kind, text);

        return u;
    }

    struct ControllerFixture : public ::testing::Test
    {
        TempFolder settingsFolder;
        TempFolder library;
        TempFolder otherLibrary;
        juce::File settingsFile = settingsFolder.file ("Orvane/Chanfold.settings");
        StandInWorkers workers;
        double nowMs = 1000.0;
        Told told;
        std::optional<RunController> controller;

        std::vector<juce::File> threeFiles { library.file ("Hat.wav"), library.file ("Kick.wav"), library.file ("Pad.aif") };

        void makeController()
        {
            controller.emplace (settingsFile, workers.make(), [this] { return nowMs; });
            controller->setEvents (told.events());
        }

        void SetUp() override { makeController(); }

        RunController& c() { return *controller; }
        const RunView& view() { return controller->view(); }

        void deliver() { controller->deliver (everything); }

        // The running preflight reports its end with these files.
        void finishPreflight (std::vector<juce::File> files)
        {
            ASSERT_TRUE (workers.preflight.onFinished != nullptr);
            workers.preflight.onFinished (std::move (files), std::make_shared<MeasuredFiles>(), std::make_shared<CollectedReport>());
            deliver();
        }

        // A preflight of the library that ended with three files.
        void readyWithFiles()
        {
            c().chooseFolder (library.path());
            finishPreflight (threeFiles);
            ASSERT_EQ (view().phase, RunPhase::ready);
        }

        void startProcessing()
        {
            const auto before = workers.processingsStarted;
            c().startOrStop();
            ASSERT_EQ (workers.processingsStarted, before + 1);
            ASSERT_EQ (view().phase, RunPhase::processing);
        }

        // The running processing reports its end: outputs from sources, with failures.
        void finishProcessing (int outputs, int sources, int failed = 0)
        {
            const auto output = library.path().getChildFile ("cfd");
            output.createDirectory();
            const auto log = output.getChildFile ("cfd log.txt");

            RunOutcome outcome;
            outcome.outputsWritten = outputs;
            outcome.sourceFiles = sources;
            outcome.failedFiles = failed;

            workers.processing.onRunFiles (output, log);
            workers.processing.onOutcome (outcome);
            workers.processing.onFinished (output, log, outputs, sources);
            deliver();
        }

        ControlValues changedControls (int bitDepthId)
        {
            auto values = c().getControlValues();
            values.bitDepthId = bitDepthId;
            return values;
        }
    };

    const juce::String filesReady ("Files ready\nClick on START to start the process");
    const juce::String preflightStoppedStatus ("Preflight stopped. Click START to run preflight again.");
}

TEST_F (ControllerFixture, StartsIdleAndStartWithoutAFolderAsksForOne)
{
    EXPECT_EQ (view().phase, RunPhase::idle);
    EXPECT_EQ (view().status, "Set target folder to begin.");
    EXPECT_EQ (view().buttonLabel, "START");
    EXPECT_EQ (view().prompt, FolderPrompt::chooseFolder);
    EXPECT_TRUE (view().settingsEnabled);
    EXPECT_FALSE (view().showFolderEnabled);
    EXPECT_FALSE (view().saveLogShown);

    c().startOrStop();
    EXPECT_EQ (told.folderWanted, 1);
    EXPECT_EQ (workers.preflightsStarted, 0);
    EXPECT_EQ (view().phase, RunPhase::idle);

    // Paths that are not existing folders are ignored.
    library.file ("notes.txt").replaceWithText ("no audio here");
    c().chooseFolder (library.file ("notes.txt"));
    c().chooseFolder (library.file ("missing"));
    EXPECT_EQ (workers.preflightsStarted, 0);
    EXPECT_EQ (view().status, "Set target folder to begin.");
    EXPECT_EQ (told.viewChanges, 0);
}

TEST_F (ControllerFixture, SettingsComeFromTheirFileAndEveryChangeIsSavedAtOnce)
{
    controller.reset();

    {
        juce::PropertiesFile file (settingsFile, settingsFileOptions());
        file.setValue ("bitDepthId", 3);
        file.setValue ("sampleRateId", 9);
        ASSERT_TRUE (file.save());
    }

    const auto before = settingsFile.loadFileAsString();
    makeController();

    EXPECT_EQ (c().getControlValues().bitDepthId, 3);
    EXPECT_EQ (c().getControlValues().sampleRateId, 6) << "clamped to the last item";
    EXPECT_EQ (c().captureRunSettings().targetBitDepth, 24);
    EXPECT_EQ (c().captureRunSettings().targetSampleRate, 192000);
    EXPECT_EQ (c().getSettingsVersion(), 0);
    EXPECT_EQ (settingsFile.loadFileAsString(), before) << "loading must not write the file";

    c().settingsChanged (changedControls (2));
    EXPECT_EQ (c().getSettingsVersion(), 1);
    EXPECT_TRUE (c().isPreflightStale());
    EXPECT_EQ (view().status, "Set target folder to begin.") << "no folder yet: the status stays";

    {
        juce::PropertiesFile saved (settingsFile, settingsFileOptions());
        EXPECT_EQ (saved.getIntValue ("bitDepthId"), 2);
    }

    // Closing writes every key.
    controller.reset();
    juce::PropertiesFile saved (settingsFile, settingsFileOptions());
    EXPECT_EQ (saved.getAllProperties().size(), numSettings);
}

TEST_F (ControllerFixture, AFolderRunsItsPreflightToFilesReady)
{
    c().chooseFolder (library.path());

    EXPECT_EQ (workers.preflightsStarted, 1);
    EXPECT_EQ (workers.preflightFolder, library.path());
    EXPECT_TRUE (c().isPreflightRunning());
    EXPECT_EQ (view().phase, RunPhase::preflighting);
    EXPECT_EQ (view().status, "Reading the selected folder...\n");
    EXPECT_EQ (view().buttonLabel, "STOP");
    EXPECT_EQ (view().prompt, FolderPrompt::preflightBusy);
    EXPECT_TRUE (view().settingsEnabled);

    // Progress: only the newest waiting one counts.
    workers.preflight.onProgress (1, 4);
    workers.preflight.onProgress (2, 4);
    deliver();
    EXPECT_DOUBLE_EQ (view().progress, 0.5);
    EXPECT_EQ (view().status, "Reading the selected folder\n");

    // The report's lines reach the terminal with their kinds.
    workers.preflight.onUpdate (reportUpdate (0, { { LineKind::heading, "Target folder path:" },
                                                   { LineKind::text, "/x" },
                                                   { LineKind::text, "Reading Hat.wav..." } }));
    workers.preflight.onUpdate (reportUpdate (2, { { LineKind::fileLine, "001 Hat.wav (stereo, size 1MB)" } }));
    deliver();
    EXPECT_EQ (told.terminal.texts, juce::StringArray ({ "Target folder path:", "/x", "001 Hat.wav (stereo, size 1MB)" }));
    EXPECT_EQ (told.terminal.kinds, (std::vector<LineKind> { LineKind::heading, LineKind::text, LineKind::fileLine }));

    finishPreflight (threeFiles);
    EXPECT_FALSE (c().isPreflightRunning());
    EXPECT_EQ (view().phase, RunPhase::ready);
    EXPECT_EQ (view().status, filesReady);
    EXPECT_EQ (view().buttonLabel, "START");
    EXPECT_EQ (view().prompt, FolderPrompt::readyToStart);
    EXPECT_DOUBLE_EQ (view().progress, 0.0);
    EXPECT_TRUE (view().saveLogShown);
    EXPECT_EQ (c().getPreflightFiles(), threeFiles);
    EXPECT_FALSE (c().isPreflightStale());

    // A change once the list is ready says so, and START will refresh first.
    c().settingsChanged (changedControls (3));
    EXPECT_EQ (view().status, "Settings changed. Click START to refresh preflight and process.");
    c().startOrStop();
    EXPECT_EQ (workers.preflightsStarted, 2);
    EXPECT_EQ (workers.processingsStarted, 0);
}

TEST_F (ControllerFixture, AFolderWithoutAudioLeavesStartDisabledAndSaysWhyUntilASettingChanges)
{
    struct Case
    {
        const char* name;
        NoAudioReason reason;
        const char* headline;
        const char* hint;
    };

    const Case cases[] = {
        { "empty", NoAudioReason::folderEmpty, "This folder is empty", "(drop or select another folder)" },
        { "other files", NoAudioReason::noSupportedFiles, "No WAV or AIFF files in this folder",
          "(drop or select another folder)" },
        { "audio in subfolders only", NoAudioReason::audioInSubfoldersOnly, "Its audio files are in subfolders",
          "(turn on Scan and process subfolders in the settings)" },
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        workers = {};
        told = {};
        makeController();

        c().chooseFolder (library.path());
        workers.preflight.onProgress (0, 0);
        deliver();
        EXPECT_DOUBLE_EQ (view().progress, 0.0) << "an empty list never divides by zero";
        EXPECT_TRUE (view().startEnabled) << "STOP is offered while the preflight runs";

        ASSERT_TRUE (workers.preflight.onNoAudio != nullptr);
        workers.preflight.onNoAudio (k.reason);
        finishPreflight ({});
        EXPECT_EQ (view().status, "No supported audio files found.");
        EXPECT_EQ (view().buttonLabel, "START");
        EXPECT_FALSE (view().startEnabled);
        EXPECT_EQ (view().prompt, FolderPrompt::noAudio);
        EXPECT_EQ (view().noticeHeadline, k.headline);
        EXPECT_EQ (view().noticeHint, k.hint);
        EXPECT_TRUE (view().settingsEnabled);
        EXPECT_TRUE (view().saveLogShown) << "the preflight's report can be saved";

        // START does nothing while it is disabled.
        c().startOrStop();
        EXPECT_EQ (workers.preflightsStarted, 1);
        EXPECT_EQ (workers.processingsStarted, 0);
        EXPECT_EQ (told.folderWanted, 0);

        // Another setting (subfolders scanned, say) may find files: START looks again.
        c().settingsChanged (changedControls (2));
        EXPECT_TRUE (view().startEnabled);
        EXPECT_EQ (view().status, "Settings changed. Click START to refresh preflight and process.");
        c().startOrStop();
        EXPECT_EQ (workers.preflightsStarted, 2);
        EXPECT_EQ (workers.processingsStarted, 0);
        EXPECT_FALSE (view().settingsEnabled) << "a refresh before processing locks the settings";

        // That preflight finds files: the drop zone is back to START.
        finishPreflight (threeFiles);
        EXPECT_EQ (workers.processingsStarted, 1);
        EXPECT_TRUE (view().startEnabled);
        EXPECT_NE (view().prompt, FolderPrompt::noAudio);
    }

    // Another folder is a fresh start.
    c().chooseFolder (otherLibrary.path());
    EXPECT_TRUE (view().startEnabled);
    EXPECT_EQ (view().prompt, FolderPrompt::preflightBusy);
}

TEST (FolderChoice, TheReasonAFolderHasNothingToProcess)
{
    TempFolder empty, textOnly, nested;
    textOnly.file ("notes.txt").replaceWithText ("no audio");
    testaudio::writeAudio (nested.file ("Drums/Kick.wav"), { std::vector<float> (64, 0.25f) });

    EXPECT_EQ (reasonForNoAudio (empty.path(), false), NoAudioReason::folderEmpty);
    EXPECT_EQ (reasonForNoAudio (textOnly.path(), false), NoAudioReason::noSupportedFiles);
    EXPECT_EQ (reasonForNoAudio (nested.path(), false), NoAudioReason::audioInSubfoldersOnly);
    EXPECT_EQ (reasonForNoAudio (nested.path(), true), NoAudioReason::noSupportedFiles)
        << "subfolders scanned: they were not the reason";
}

TEST (FolderChoice, WhatADropStandsForAndWhatTheUserIsTold)
{
    TempFolder root;
    const auto drums = root.file ("Drums");
    const auto pads = root.file ("Pads");
    drums.createDirectory();
    pads.createDirectory();
    const auto kick = drums.getChildFile ("Kick.wav");
    const auto snare = drums.getChildFile ("Snare.wav");
    kick.replaceWithText ("x");
    snare.replaceWithText ("x");
    const auto gone = root.file ("gone");

    struct Case
    {
        const char* name;
        juce::StringArray paths;
        juce::File folder;
        const char* noteStart;  // empty: no note
    };

    const Case cases[] = {
        { "one folder", { drums.getFullPathName() }, drums, "" },
        { "one file", { kick.getFullPathName() }, drums, "Kick.wav is a file, so the folder it is in is used" },
        { "two files of one folder", { kick.getFullPathName(), snare.getFullPathName() }, drums,
          "2 files were dropped; Chanfold reads whole folders, so the folder they are in is used" },
        { "two folders", { drums.getFullPathName(), pads.getFullPathName() }, drums,
          "2 folders were dropped; Chanfold reads one folder at a time, so only the first is used" },
        { "a file, then a folder", { kick.getFullPathName(), pads.getFullPathName() }, drums,
          "2 items were dropped; Chanfold reads one folder at a time, so only the folder of the first, Kick.wav, is used" },
        { "a path gone during the drag, then a folder", { gone.getFullPathName(), pads.getFullPathName() }, pads, "" },
        { "nothing that exists", { gone.getFullPathName() }, juce::File(), "" },
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        const auto dropped = folderForDroppedPaths (k.paths);
        EXPECT_EQ (dropped.folder, k.folder);

        if (juce::String (k.noteStart).isEmpty())
        {
            EXPECT_TRUE (dropped.note.isEmpty()) << dropped.note;
        }
        else
        {
            EXPECT_TRUE (dropped.note.startsWith (k.noteStart)) << dropped.note;
            EXPECT_TRUE (dropped.note.endsWith (":\n" + k.folder.getFullPathName())) << "it names the folder used";
        }
    }
}

TEST_F (ControllerFixture, ADropChoosesItsFolderAndTellsTheUserWhenItIsNotTheOneFolderDropped)
{
    const auto kick = library.file ("Kick.wav");
    kick.replaceWithText ("x");

    c().dropPaths ({ library.path().getFullPathName() });
    EXPECT_EQ (workers.preflightFolder, library.path());
    EXPECT_TRUE (told.notices.isEmpty());

    c().dropPaths ({ kick.getFullPathName() });
    EXPECT_EQ (workers.preflightsStarted, 2);
    EXPECT_EQ (workers.preflightFolder, library.path());
    ASSERT_EQ (told.notices.size(), 1);
    EXPECT_TRUE (told.notices[0].contains (library.path().getFullPathName()));

    c().dropPaths ({ otherLibrary.path().getFullPathName(), library.path().getFullPathName() });
    EXPECT_EQ (workers.preflightFolder, otherLibrary.path());
    ASSERT_EQ (told.notices.size(), 2);
    EXPECT_TRUE (told.notices[1].contains ("only the first is used"));

    c().dropPaths ({ library.file ("gone").getFullPathName() });
    EXPECT_EQ (workers.preflightsStarted, 3) << "a drop of nothing that exists is ignored";
    EXPECT_EQ (told.notices.size(), 2);
}

TEST_F (ControllerFixture, ASettingChangedDuringAPreflightMakesStartRefreshThenProcess)
{
    c().chooseFolder (library.path());
    c().settingsChanged (changedControls (2));
    EXPECT_EQ (view().status, "Reading the selected folder...\n") << "the running preflight's status stays";

    finishPreflight (threeFiles);
    EXPECT_EQ (view().status, "Settings changed during preflight. Click START to refresh and process.");
    EXPECT_TRUE (c().isPreflightStale());
    EXPECT_EQ (view().prompt, FolderPrompt::readyToStart);

    // START: the preflight runs again with the settings locked, then processing
    // starts by itself with the changed settings.
    c().startOrStop();
    EXPECT_EQ (workers.preflightsStarted, 2);
    EXPECT_EQ (workers.preflightSettings.targetBitDepth, 16);
    EXPECT_FALSE (view().settingsEnabled);
    EXPECT_EQ (view().buttonLabel, "STOP");
    EXPECT_TRUE (c().willProcessAfterPreflight());

    finishPreflight (threeFiles);
    EXPECT_EQ (workers.processingsStarted, 1);
    EXPECT_EQ (workers.processingSettings.targetBitDepth, 16);
    EXPECT_EQ (workers.processingFiles, threeFiles);
    EXPECT_NE (workers.processingMeasurements, nullptr) << "the preflight's measurements go with the list";
    EXPECT_TRUE (view().settingsEnabled);
    EXPECT_EQ (view().phase, RunPhase::processing);
    EXPECT_EQ (view().status, "Processing...\n");
    EXPECT_EQ (view().prompt, FolderPrompt::processingBusy);
}

TEST_F (ControllerFixture, ASettingChangedDuringTheRefreshCancelsTheProcessingThatWouldFollow)
{
    readyWithFiles();
    c().settingsChanged (changedControls (2));
    c().startOrStop();
    ASSERT_TRUE (c().willProcessAfterPreflight());

    c().settingsChanged (changedControls (3));
    EXPECT_FALSE (c().willProcessAfterPreflight());

    finishPreflight (threeFiles);
    EXPECT_EQ (workers.processingsStarted, 0);
    EXPECT_EQ (view().status, "Settings changed during preflight. Click START to refresh and process.");
    EXPECT_TRUE (view().settingsEnabled);
}

TEST_F (ControllerFixture, ASettingChangedDuringProcessingOnlyMakesTheListStaleForTheNextStart)
{
    readyWithFiles();
    startProcessing();

    c().settingsChanged (changedControls (4));
    EXPECT_EQ (view().status, "Processing...\n");
    EXPECT_EQ (view().phase, RunPhase::processing);
    EXPECT_TRUE (c().isPreflightStale());
    EXPECT_TRUE (view().settingsEnabled);

    finishProcessing (3, 3);
    c().startOrStop();
    EXPECT_EQ (workers.preflightsStarted, 2) << "the next START refreshes the list first";
}

TEST_F (ControllerFixture, StopInEachPhaseEndsThereAndNothingOfTheStoppedRunComesBack)
{
    enum class Phase { preflight, refreshThenProcess, processing };

    struct Case
    {
        const char* name;
        Phase phase;
        juce::String status;
        FolderPrompt prompt;
        bool listKept;
    };

    const Case cases[] = {
        { "STOP during a preflight", Phase::preflight, preflightStoppedStatus, FolderPrompt::chooseFolder, false },
        { "STOP during the refresh before processing", Phase::refreshThenProcess, preflightStoppedStatus,
          FolderPrompt::chooseFolder, false },
        { "STOP during processing", Phase::processing, "Stopped.\n" + filesReady, FolderPrompt::readyToStart, true },
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        workers = {};
        told = {};
        makeController();

        if (k.phase == Phase::preflight)
        {
            c().chooseFolder (library.path());
        }
        else
        {
            readyWithFiles();

            if (k.phase == Phase::refreshThenProcess)
                c().settingsChanged (changedControls (2));

            c().startOrStop();
        }

        ASSERT_TRUE (c().isWorking());
        auto preflight = workers.preflight;
        auto processing = workers.processing;
        const auto processingsBefore = workers.processingsStarted;

        c().startOrStop(); // STOP

        EXPECT_FALSE (c().isWorking());
        EXPECT_EQ (view().phase, RunPhase::stopped);
        EXPECT_EQ (view().status, k.status);
        EXPECT_EQ (view().buttonLabel, "START");
        EXPECT_EQ (view().prompt, k.prompt);
        EXPECT_TRUE (view().settingsEnabled);
        EXPECT_FALSE (view().showFolderEnabled);
        EXPECT_DOUBLE_EQ (view().progress, 0.0);
        EXPECT_EQ (c().getPreflightFiles().empty(), ! k.listKept);
        EXPECT_EQ (c().isPreflightStale(), ! k.listKept);
        EXPECT_FALSE (c().willProcessAfterPreflight());

        if (k.phase == Phase::preflight)
        {
            EXPECT_FALSE (view().saveLogShown) << "no preflight has finished yet";
        }

        if (! k.listKept)
        {
            EXPECT_EQ (told.terminal.texts, juce::StringArray ({ "", "", "Preflight stopped. Please select another target "
                                                                 "folder, or press START again.", "", "" }));
        }

        // What the stopped run still reports is dropped: no progress, no end.
        const auto terminalBefore = told.terminal.texts;

        if (k.phase == Phase::processing)
        {
            processing.onProgress (2, 3, "Kick.wav");
            processing.onOutcome (RunOutcome {});
            processing.onFinished (library.path(), library.file ("log.txt"), 1, 3);
            processing.onError ("late error");
        }
        else
        {
            preflight.onProgress (2, 3);
            preflight.onUpdate (reportUpdate (0, { { LineKind::text, "late report" } }));
            preflight.onFinished (threeFiles, std::make_shared<MeasuredFiles>(), std::make_shared<CollectedReport>());
        }

        deliver();
        EXPECT_EQ (view().status, k.status);
        EXPECT_DOUBLE_EQ (view().progress, 0.0);
        EXPECT_EQ (told.terminal.texts, terminalBefore);
        EXPECT_TRUE (told.finished.isEmpty());
        EXPECT_TRUE (told.failed.isEmpty());
        EXPECT_EQ (workers.processingsStarted, processingsBefore) << "no processing follows a stopped refresh";

        // START afterwards: a new preflight, or the same list processed again.
        c().startOrStop();

        if (k.listKept)
        {
            EXPECT_EQ (workers.processingsStarted, processingsBefore + 1);
        }
        else
        {
            EXPECT_TRUE (c().isPreflightRunning());
        }
    }
}

TEST_F (ControllerFixture, AStoppedRunsLogStillEndsInTheTerminal)
{
    readyWithFiles();
    startProcessing();
    auto processing = workers.processing;
    processing.onLogLine ("Processed: 001 Hat.wav -> Copied", LineKind::entryHeadline);
    c().startOrStop(); // STOP

    // The stopped run writes its stop line and footer after the stop.
    processing.onLogLine ("Run stopped by the user after 1 of 3 files.", LineKind::text);
    processing.onLogLine ("Deets", LineKind::heading);
    nowMs += RunController::logLinesIntervalMs;
    deliver();

    const auto n = told.terminal.size();
    ASSERT_GE (n, 3);
    EXPECT_EQ (told.terminal.texts[n - 3], "Processed: 001 Hat.wav -> Copied");
    EXPECT_EQ (told.terminal.texts[n - 1], "Deets");
    EXPECT_EQ (told.terminal.kindOf (n - 1), LineKind::heading);
}

TEST_F (ControllerFixture, AFolderChosenDuringProcessingAbandonsThatRunLikeStop)
{
    readyWithFiles();
    startProcessing();
    auto abandoned = workers.processing;
    abandoned.onLogLine ("Processed: 001 Hat.wav -> Copied", LineKind::entryHeadline);

    c().chooseFolder (otherLibrary.path());
    EXPECT_FALSE (c().isProcessingRunning());
    EXPECT_TRUE (c().isPreflightRunning());
    EXPECT_EQ (workers.preflightFolder, otherLibrary.path());
    EXPECT_EQ (c().getTargetFolder(), otherLibrary.path());
    EXPECT_TRUE (told.terminal.isEmpty()) << "the terminal is cleared for the new report";
    EXPECT_EQ (view().status, "Reading the selected folder...\n");

    // The abandoned run's lines and end belong to the old report: dropped.
    abandoned.onLogLine ("Deets", LineKind::heading);
    abandoned.onOutcome (RunOutcome {});
    abandoned.onFinished (library.path(), library.file ("log.txt"), 3, 3);
    nowMs += RunController::logLinesIntervalMs;
    deliver();
    EXPECT_TRUE (told.terminal.isEmpty());
    EXPECT_TRUE (told.finished.isEmpty());
    EXPECT_EQ (view().phase, RunPhase::preflighting);

    finishPreflight ({ otherLibrary.file ("Snare.wav") });
    EXPECT_EQ (view().status, filesReady);
}

TEST_F (ControllerFixture, AFinishedRunShowsItsSentenceAndTheOutputFolder)
{
    struct Case { int outputs, sources, failed; const char* sentence; };

    const Case cases[] = {
        { 3, 3, 0, "3 output files completed successfully from 3 source files." },
        { 1, 1, 0, "1 output file completed successfully from 1 source file." },
        { 3, 4, 1, "3 output files completed successfully from 4 source files. 1 file failed; see the run log." },
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.sentence);
        workers = {};
        told = {};
        makeController();
        readyWithFiles();
        startProcessing();

        workers.processing.onProgress (2, 3, "Kick.wav");
        deliver();
        EXPECT_EQ (view().status, "Processing file 2 out of 3\nName: Kick.wav");
        EXPECT_NEAR (view().progress, 2.0 / 3.0, 1e-12);

        workers.processing.onLogLine ("Processed: 001 Hat.wav -> Copied", LineKind::entryHeadline);
        finishProcessing (k.outputs, k.sources, k.failed);

        EXPECT_EQ (view().phase, RunPhase::finished);
        EXPECT_EQ (view().status, k.sentence);
        EXPECT_EQ (told.finished, juce::StringArray (juce::String (k.sentence) + "\n\nOutput folder: "
                                                     + library.path().getChildFile ("cfd").getFullPathName()))
            << "the completion dialog names the output folder";
        EXPECT_EQ (view().buttonLabel, "START");
        EXPECT_TRUE (view().showFolderEnabled);
        EXPECT_DOUBLE_EQ (view().progress, 1.0);
        EXPECT_EQ (c().getLastOutputFolder(), library.path().getChildFile ("cfd"));
        EXPECT_EQ (told.terminal.texts[told.terminal.size() - 1], "Processed: 001 Hat.wav -> Copied")
            << "waiting log lines are shown before the end";

        // The drop zone keeps its busy message until the completion is acknowledged.
        EXPECT_EQ (view().prompt, FolderPrompt::processingBusy);
        c().completionAcknowledged();
        EXPECT_EQ (view().prompt, FolderPrompt::newFolder);

        // START again processes the same list.
        c().startOrStop();
        EXPECT_EQ (workers.processingsStarted, 2);
        EXPECT_FALSE (view().showFolderEnabled);
    }
}

TEST_F (ControllerFixture, AnOutputFolderThatCannotBeMadeEndsInFailedAndKeepsTheList)
{
    readyWithFiles();
    startProcessing();

    const juce::String reason ("Could not create the output folder /lib/cfd (permission denied).");
    workers.processing.onError (reason);
    deliver();

    EXPECT_FALSE (c().isProcessingRunning());
    EXPECT_EQ (view().phase, RunPhase::failed);
    EXPECT_EQ (view().status, reason);
    EXPECT_EQ (told.failed, juce::StringArray (reason));
    EXPECT_EQ (view().buttonLabel, "START");
    EXPECT_FALSE (view().showFolderEnabled);
    EXPECT_EQ (view().prompt, FolderPrompt::readyToStart) << "nothing runs any more";
    EXPECT_TRUE (c().getLastOutputFolder() == juce::File());
    EXPECT_EQ (c().getPreflightFiles(), threeFiles);

    // START retries with the same list.
    c().startOrStop();
    EXPECT_EQ (workers.processingsStarted, 2);
    EXPECT_EQ (workers.processingFiles, threeFiles);
}

TEST_F (ControllerFixture, AfterStopOrAFailureShowFolderOpensThePartialOutput)
{
    const auto output = library.path().getChildFile ("cfd");
    const auto log = output.getChildFile ("cfd log.txt");

    struct Case
    {
        const char* name;
        bool outputMade;        // the run made its output folder
        bool namedAfterStop;    // its message arrives only after STOP
        bool failed;            // the run ends in an error instead of STOP
        bool shown;
    };

    const Case cases[] = {
        { "stopped after its output folder was made", true, false, false, true },
        { "stopped, the folder's message arriving after STOP", true, true, false, true },
        { "stopped before any output folder", false, false, false, false },
        { "failed after its output folder was made", true, false, true, true },
        { "failed before any output folder", false, false, true, false },
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        workers = {};
        told = {};
        output.deleteRecursively();
        makeController();
        readyWithFiles();
        startProcessing();
        auto processing = workers.processing;

        if (k.outputMade)
            output.createDirectory();

        if (k.outputMade && ! k.namedAfterStop)
        {
            processing.onRunFiles (output, log);
            deliver();
        }

        EXPECT_FALSE (view().showFolderEnabled) << "not while the run is going";

        if (k.failed)
        {
            processing.onError ("Could not write the output (disk full).");
            deliver();
            EXPECT_EQ (view().phase, RunPhase::failed);
        }
        else
        {
            c().startOrStop(); // STOP

            if (k.namedAfterStop)
            {
                EXPECT_FALSE (view().showFolderEnabled);
                processing.onRunFiles (output, log);
                deliver();
            }

            EXPECT_EQ (view().phase, RunPhase::stopped);
        }

        EXPECT_EQ (view().showFolderEnabled, k.shown);
        EXPECT_EQ (c().getLastOutputFolder() == output, k.shown);

        // A new folder forgets it; so does the next run until it makes its own.
        c().chooseFolder (otherLibrary.path());
        EXPECT_FALSE (view().showFolderEnabled);
        EXPECT_EQ (c().getLastOutputFolder(), juce::File());
    }

    // A message of a run abandoned for another folder never reaches SHOW FOLDER.
    workers = {};
    makeController();
    readyWithFiles();
    startProcessing();
    auto abandoned = workers.processing;
    c().chooseFolder (otherLibrary.path());
    output.createDirectory();
    abandoned.onRunFiles (output, log);
    deliver();
    EXPECT_FALSE (view().showFolderEnabled);
    EXPECT_EQ (c().getLastOutputFolder(), juce::File());
}

TEST (CompletionText, NamesTheOutputFolderWhenThereIsOne)
{
    TempFolder output;
    EXPECT_EQ (RunController::completionDialogText ("3 output files completed successfully from 3 source files.", output.path()),
               "3 output files completed successfully from 3 source files.\n\nOutput folder: " + output.path().getFullPathName());
    EXPECT_EQ (RunController::completionDialogText ("Done.", output.path().getChildFile ("missing")), "Done.");
}

TEST_F (ControllerFixture, LogLinesReachTheTerminalInBatchesAndBeforeAnythingElseChangesIt)
{
    readyWithFiles();
    startProcessing();
    const auto reportLines = told.terminal.size();

    workers.processing.onLogLine ("Processed: 001 Hat.wav -> Copied", LineKind::entryHeadline);
    workers.processing.onLogLine ("Path: /lib/Hat.wav", LineKind::entryPath);
    nowMs += RunController::logLinesIntervalMs / 2;
    deliver();
    EXPECT_EQ (told.terminal.size(), reportLines) << "held until the interval has passed";

    nowMs += RunController::logLinesIntervalMs;
    deliver();
    ASSERT_EQ (told.terminal.size(), reportLines + 2);
    EXPECT_EQ (told.terminal.kindOf (reportLines + 1), LineKind::entryPath);

    // Lines that wait are shown before the terminal is read (SAVE LOG).
    workers.processing.onLogLine ("Decision: Copied", LineKind::text);
    deliver();
    EXPECT_EQ (told.terminal.size(), reportLines + 2);
    c().showPendingLogLines();
    EXPECT_EQ (told.terminal.texts[reportLines + 2], "Decision: Copied");
}

TEST_F (ControllerFixture, SavingTheLogOrTheReportWritesItAndSaysWhetherItWorked)
{
    const auto target = settingsFolder.file ("run.txt");
    c().saveLog (target, { "Target folder path:", "/x", "" });
    EXPECT_TRUE (told.saveAnswers.isEmpty()) << "said when delivered, like every worker's report";
    deliver();
    EXPECT_EQ (told.saveAnswers, juce::StringArray ("Log saved"));
    EXPECT_EQ (target.loadFileAsString(), "Target folder path:\r\n/x\r\n\r\n");

    c().saveLog (settingsFolder.path().getChildFile ("missing/run.txt"), { "line" });
    deliver();
    EXPECT_EQ (told.saveAnswers, juce::StringArray ({ "Log saved", "Could not save log" }));

    // The report needs a finished preflight's records, and goes with the next preflight.
    const auto report = settingsFolder.file ("report.json");
    c().saveReport (report, ReportFormat::json);
    deliver();
    EXPECT_EQ (told.saveAnswers.size(), 2);
    EXPECT_FALSE (report.exists());

    readyWithFiles();
    ASSERT_NE (c().getPreflightReport(), nullptr);
    c().saveReport (report, ReportFormat::json);
    deliver();
    EXPECT_EQ (told.saveAnswers[2], "Report saved");
    EXPECT_TRUE (report.existsAsFile());

    c().saveReport (settingsFolder.path().getChildFile ("missing/report.csv"), ReportFormat::csv);
    deliver();
    EXPECT_EQ (told.saveAnswers[3], "Could not save report");

    c().chooseFolder (library.path());
    EXPECT_EQ (c().getPreflightReport(), nullptr) << "it no longer matches the report the terminal shows";
}

TEST (SavedLog, WritesCrLfThroughATemporaryFileAndAddsTxt)
{
    TempFolder folder;
    const auto target = folder.file ("log.txt");
    target.replaceWithText ("old contents that are longer than the new ones");

    // Each line ends in LF before the line ends become CR LF: a CR at the end of
    // a line goes, a lone CR inside one stays, an LF inside one becomes CR LF.
    struct Case { std::vector<juce::String> lines; };
    const Case cases[] = {
        { { "a", "b\r", juce::CharPointer_UTF8 ("c\r\xc3\xa9") } },
        { { "x\r\ny", "\r", "\n", "\r\r", "", "\n\r\n", "end" } },
        { {} },
    };

    for (const auto& k : cases)
    {
        ASSERT_TRUE (writeLogText (target, k.lines));

        juce::String joined;

        for (const auto& line : k.lines)
            joined << line << "\n";

        juce::MemoryBlock bytes;
        target.loadFileAsData (bytes);
        EXPECT_EQ (bytes.toString(), joined.replace ("\r\n", "\n").replace ("\n", "\r\n"));
    }

    ASSERT_TRUE (writeLogText (target, { "a", "b\r", juce::CharPointer_UTF8 ("c\r\xc3\xa9") }));
    juce::MemoryBlock bytes;
    target.loadFileAsData (bytes);
    EXPECT_EQ (bytes.toString(), juce::String (juce::CharPointer_UTF8 ("a\r\nb\r\nc\r\xc3\xa9\r\n")));

    EXPECT_EQ (folder.path().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1)
        << "no temporary file is left behind";
    EXPECT_EQ (folder.path().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);

    EXPECT_FALSE (writeLogText (folder.path().getChildFile ("missing/log.txt"), { "text" }));

    struct Choice { const char* chosen; const char* written; };

    for (const auto& k : { Choice { "run", "run.txt" }, Choice { "run.log", "run.log" }, Choice { "run.txt", "run.txt" } })
        EXPECT_EQ (logFileForChoice (folder.file (k.chosen)), folder.file (k.written));

    EXPECT_EQ (defaultLogName (juce::Time (2024, 4, 3, 14, 7, 9, 0, true)), "Chanfold log 2024-05-03 14.07.09.txt");
}
