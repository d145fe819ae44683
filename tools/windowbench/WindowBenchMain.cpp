// chanfold_window_bench [--cli PATH] [--runs N] [--screenshots DIR] FOLDER...
//
// Drives the real main component in a window on an X display (Xvfb) through
// whole runs over each FOLDER and compares them with chanfold-cli on the same
// folder. For every folder it prints:
//   - chanfold-cli preflight and process times, and the window's preflight and
//     whole-run time (folder chosen, files ready, then from a synthetic click on
//     START, made 150 ms after START is on screen, to the completion dialog; the
//     wait before the click is not counted), medians of N runs,
//     and the window's whole-run time over the command line's;
//   - the message thread's CPU time over the window's whole run;
//   - the longest stretch the message thread spent without returning to its
//     event loop (one turn of the loop: the queued messages, timers, repaints
//     and input it found), over all the window's runs;
//   - the longest delay between a synthetic mouse move onto the drop zone and
//     the drop zone reacting to it (a probe every 300 ms while runs go on);
//   - the delay between a synthetic click on STOP and the stopped state, once
//     during the preflight and once during processing, and whether anything
//     was left running or started afterwards.
// The clicks and moves are made by the X server (XTEST), so they queue and are
// handled exactly like a user's. With --screenshots, the first run of each
// folder also writes the window halfway through its preflight and after
// processing (preflight-N.png, processed-N.png for N files) into DIR; drawing
// them counts in that run's figures.
//
// Every FOLDER must be a scratch copy: its output folders (cfd, cfd_2, ...) are
// deleted before and after each run.

#include "SyntheticInput.h"

#include "cache/MeasurementCache.h"
#include "ui/MainComponent.h"
#include "ui/lookandfeel/ConfirmContent.h"
#include "ui/lookandfeel/EmbeddedDialogHost.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

namespace
{
    double nowMs()
    {
        return juce::Time::getMillisecondCounterHiRes();
    }

    // CPU time of the calling thread: a long turn that used little of it was
    // waiting (for the X server, or for a core on a busy machine), not working.
    double threadCpuMs()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
    }

    double median (std::vector<double> values)
    {
        if (values.empty())
            return 0.0;

        std::sort (values.begin(), values.end());
        const auto n = values.size();
        return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
    }

    juce::String listOf (const std::vector<double>& values, int decimals)
    {
        juce::StringArray parts;

        for (auto v : values)
            parts.add (juce::String (v, decimals));

        return parts.joinIntoString (" ");
    }

    // Deletes the output folders of earlier runs and waits until the deletion has
    // reached the disk: otherwise the next timed run shares the disk with the
    // write-back of a hundred thousand deleted files, and the window, which always
    // runs after the command line, is timed on a busier disk.
    void deleteOutputFolders (const juce::File& folder)
    {
        for (const auto& output : folder.findChildFiles (juce::File::findDirectories, false, "cfd*"))
            output.deleteRecursively();

        ::sync();
    }

    int countAudioFiles (const juce::File& folder)
    {
        return (int) folder.findChildFiles (juce::File::findFiles, true, "*.wav;*.wave;*.aif;*.aiff").size();
    }

    // Runs a shell command, its output thrown away; returns its wall time in seconds.
    double timeCommand (const juce::String& command)
    {
        const auto start = nowMs();
        const auto status = std::system ((command + " >/dev/null 2>&1").toRawUTF8());

        if (status != 0)
            std::fprintf (stderr, "warning: '%s' exited with %d\n", command.toRawUTF8(), status);

        return (nowMs() - start) / 1000.0;
    }

    // The window under test: the main component on the desktop at the screen's
    // top left, with settings of its own (the defaults).
    struct Window
    {
        explicit Window (const juce::File& settingsFile)
            : component (std::make_unique<MainComponent> (settingsFile))
        {
            component->setTopLeftPosition (0, 0);
            component->addToDesktop (0);
            component->setVisible (true);
        }

        ~Window()
        {
            component->removeFromDesktop();
        }

        MainComponent& operator*() { return *component; }
        MainComponent* operator->() { return component.get(); }

        juce::Point<int> centreOf (juce::Component& child)
        {
            return child.getScreenBounds().getCentre();
        }

        std::unique_ptr<MainComponent> component;
    };

    // Runs the message loop one turn at a time, timing each turn, and moves the
    // mouse onto the drop zone now and then to time how soon the window notices.
    struct Pump
    {
        Pump (Window& w, SyntheticInput& in) : window (w), input (in) {}

        // One turn of the event loop: like the application's own loop, it waits
        // (in poll, for at most a few milliseconds) until the display, a posted
        // message or a timer has something, then dispatches whatever is pending.
        void turn()
        {
            waitForEvents (5);

            const auto start = nowMs();
            const auto cpuStart = threadCpuMs();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
            const auto duration = nowMs() - start;
            const auto cpu = threadCpuMs() - cpuStart;

            if (measuring)
            {
                if (duration > longestTurnMs)
                {
                    longestTurnMs = duration;
                    cpuOfLongestTurnMs = cpu;
                }

                longestTurnCpuMs = juce::jmax (longestTurnCpuMs, cpu);
                ++turns;
                longTurns += duration > 50.0 ? 1 : 0;
                longCpuTurns += cpu > 50.0 ? 1 : 0;

                if (verbose && duration > 50.0)
                    std::printf ("    turn of %.1f ms (%.1f ms of CPU): %s, progress %.2f, %d terminal lines\n", duration, cpu,
                                 window->getStatusLabel().getText().replace ("\n", " | ").toRawUTF8(),
                                 window->getProgress(), window->getTerminal().getNumLines());
            }

            if (probing)
                probe();
        }

        static void waitForEvents (int timeoutMs)
        {
            std::vector<pollfd> fds;

            for (auto fd : juce::LinuxEventLoopInternal::getRegisteredFds())
                fds.push_back ({ fd, POLLIN, 0 });

            poll (fds.data(), (nfds_t) fds.size(), timeoutMs);
        }

        bool until (const std::function<bool()>& condition, double timeoutMs)
        {
            const auto end = nowMs() + timeoutMs;

            while (! condition())
            {
                if (nowMs() > end)
                    return false;

                turn();
            }

            return true;
        }

        void runFor (double milliseconds)
        {
            const auto end = nowMs() + milliseconds;

            while (nowMs() < end)
                turn();
        }

        // The probe: with the pointer away from the drop zone and its glow at
        // rest, move onto it and wait for the glow to start; then move away.
        void probe()
        {
            auto& zone = window->getDropZone();
            const auto now = nowMs();

            switch (probeState)
            {
                case ProbeState::resting:
                    if (now >= nextProbeMs && ! zone.isAnimating())
                    {
                        const auto target = window.centreOf (zone);
                        input.moveTo (target.x, target.y);
                        probeStartMs = now;
                        probeState = ProbeState::waitingForGlow;
                    }
                    break;

                case ProbeState::waitingForGlow:
                    if (zone.isAnimating() || zone.getHoverAmount() > 0.0f)
                    {
                        probeDelays.push_back (now - probeStartMs);

                        if (verbose && now - probeStartMs > 100.0)
                            std::printf ("    hover delay of %.1f ms: %s, progress %.2f, %d terminal lines\n", now - probeStartMs,
                                         window->getStatusLabel().getText().replace ("\n", " | ").toRawUTF8(),
                                         window->getProgress(), window->getTerminal().getNumLines());

                        input.moveTo (awayPoint().x, awayPoint().y);
                        probeState = ProbeState::resting;
                        nextProbeMs = now + 300.0;
                    }
                    break;
            }
        }

        void stopProbing()
        {
            if (probing && probeState == ProbeState::waitingForGlow)
            {
                // An unanswered probe counts with what it waited so far.
                probeDelays.push_back (nowMs() - probeStartMs);

                if (verbose)
                    std::printf ("    unanswered probe of %.1f ms at the end of a phase\n", nowMs() - probeStartMs);
            }

            probing = false;
            probeState = ProbeState::resting;
            input.moveTo (awayPoint().x, awayPoint().y);
        }

        void startProbing()
        {
            probing = true;
            nextProbeMs = nowMs() + 100.0;
        }

        // A point over the terminal panel, which reacts to nothing.
        juce::Point<int> awayPoint()
        {
            return window->getScreenPosition() + window->getTerminalPanel().getCentre();
        }

        void resetTurns()
        {
            longestTurnMs = cpuOfLongestTurnMs = longestTurnCpuMs = 0.0;
            turns = longTurns = longCpuTurns = 0;
        }

        juce::String describeTurns() const
        {
            return juce::String (longestTurnMs, 1) + " ms (" + juce::String (cpuOfLongestTurnMs, 1)
                   + " ms of CPU); most CPU in one turn " + juce::String (longestTurnCpuMs, 1) + " ms; "
                   + juce::String (longTurns) + " of " + juce::String (turns) + " turns over 50 ms, "
                   + juce::String (longCpuTurns) + " with over 50 ms of CPU";
        }

        Window& window;
        SyntheticInput& input;
        bool measuring = false;
        bool verbose = std::getenv ("CHANFOLD_BENCH_VERBOSE") != nullptr;
        double longestTurnMs = 0.0, cpuOfLongestTurnMs = 0.0, longestTurnCpuMs = 0.0;
        int turns = 0, longTurns = 0, longCpuTurns = 0;

        enum class ProbeState { resting, waitingForGlow };
        bool probing = false;
        ProbeState probeState = ProbeState::resting;
        double nextProbeMs = 0.0, probeStartMs = 0.0;
        std::vector<double> probeDelays;
    };

    // A user sees a label change before clicking it: the clicks on START come
    // this long after START is on screen (the window's time counts it too).
    constexpr double reactionMs = 150.0;
    juce::String status (MainComponent& c)
    {
        return c.getStatusLabel().getText();
    }

    bool filesReady (MainComponent& c)
    {
        return ! c.getRunController().isPreflightRunning() && status (c).startsWith ("Files ready");
    }

    // Waits until the window shows START, then as long as a user takes to react.
    void waitToSeeStart (MainComponent& c, Pump& pump)
    {
        pump.until ([&] { return c.getStartStopButton().getShownLabel() == "START"; }, 10000.0);
        pump.runFor (reactionMs);
    }

    // The folder is chosen inside a turn of the event loop, where a drop or the
    // chooser's answer would come, so whatever choosing it costs counts in the turns.
    void chooseFolder (MainComponent& c, Pump& pump, const juce::File& folder)
    {
        auto chosen = std::make_shared<bool> (false);
        juce::Component::SafePointer<MainComponent> target (&c);

        juce::MessageManager::callAsync ([target, folder, chosen]
        {
            if (target != nullptr)
                target->onFolderSelected (folder);

            *chosen = true;
        });

        pump.until ([chosen] { return *chosen; }, 10000.0);
    }

    // The window as it is drawn, as a PNG.
    void saveScreenshot (MainComponent& c, const juce::File& file)
    {
        const auto image = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
        file.deleteFile();
        juce::FileOutputStream out (file);

        if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, out))
            std::printf ("  (could not write %s)\n", file.getFullPathName().toRawUTF8());
    }

    // Answers the completion dialog as a user does, with its OK.
    void confirmDialogs (MainComponent& c)
    {
        while (auto* dialog = c.getTopDialog())
        {
            auto* host = dynamic_cast<OrvDialog::EmbeddedDialogHost*> (dialog);
            auto* confirm = host != nullptr ? dynamic_cast<OrvDialog::ConfirmContent*> (host->getContent()) : nullptr;

            if (confirm != nullptr && confirm->onConfirm != nullptr)
                confirm->onConfirm();
            else
                c.removeEmbeddedDialog (dialog);
        }
    }

    struct WindowRun
    {
        bool ok = false;
        double preflightSeconds = 0.0, totalSeconds = 0.0;
        double messageThreadCpuSeconds = 0.0;
    };

    // Folder chosen, files ready, a click on START, processing to the completion
    // dialog. Screenshots go to `screenshots` when it is set.
    WindowRun runWindow (Window& window, Pump& pump, SyntheticInput& input, const juce::File& folder,
                         const juce::File& screenshots)
    {
        WindowRun result;
        auto& c = *window;
        deleteOutputFolders (folder);
        const auto numFiles = screenshots != juce::File() ? juce::String (countAudioFiles (folder)) : juce::String();

        pump.measuring = true;
        pump.startProbing();
        const auto start = nowMs();
        const auto cpuStart = threadCpuMs();
        chooseFolder (c, pump, folder);

        if (screenshots != juce::File())
        {
            pump.until ([&] { return c.getProgress() >= 0.5 || filesReady (c); }, 3600.0 * 1000.0);
            saveScreenshot (c, screenshots.getChildFile ("preflight-" + numFiles + ".png"));
        }

        if (! pump.until ([&] { return filesReady (c); }, 3600.0 * 1000.0))
            return result;

        const auto ready = nowMs();
        result.preflightSeconds = (ready - start) / 1000.0;

        pump.stopProbing();
        waitToSeeStart (c, pump);
        const auto startButton = window.centreOf (c.getStartStopButton());
        const auto clicked = nowMs();
        input.click (startButton.x, startButton.y);

        if (! pump.until ([&] { return c.getRunController().isProcessingRunning(); }, 5000.0))
            std::printf ("  (the click on START did not start processing)\n");

        input.moveTo (pump.awayPoint().x, pump.awayPoint().y);
        pump.startProbing();

        if (! pump.until ([&] { return ! c.getRunController().isProcessingRunning() && c.getDialogCount() > 0; }, 3600.0 * 1000.0))
            return result;

        // The window's time: the simulated user's wait before clicking START
        // is not the window's.
        result.totalSeconds = (nowMs() - start - (clicked - ready)) / 1000.0;
        result.messageThreadCpuSeconds = (threadCpuMs() - cpuStart) / 1000.0;
        result.ok = true;

        pump.stopProbing();
        pump.measuring = false;
        confirmDialogs (c);
        pump.runFor (100.0);

        if (screenshots != juce::File())
            saveScreenshot (c, screenshots.getChildFile ("processed-" + numFiles + ".png"));

        deleteOutputFolders (folder);
        return result;
    }

    struct StopResult
    {
        bool clicked = false;       // the run was still going when STOP was clicked
        double delayMs = 0.0;       // click to the stopped state, or -1 when it never came
        bool quiet = true;          // nothing ran or started afterwards
    };

    void clickStop (Window& window, SyntheticInput& input)
    {
        const auto button = window.centreOf (window->getStartStopButton());
        input.click (button.x, button.y);
    }

    StopResult stopDuringPreflight (Window& window, Pump& pump, SyntheticInput& input, const juce::File& folder)
    {
        StopResult result;
        auto& c = *window;
        deleteOutputFolders (folder);

        pump.measuring = true;
        chooseFolder (c, pump, folder);
        pump.until ([&] { return c.getProgress() >= 0.3 || ! c.getRunController().isPreflightRunning(); }, 600.0 * 1000.0);

        if (! c.getRunController().isPreflightRunning())
            return result;

        result.clicked = true;
        const auto start = nowMs();
        clickStop (window, input);

        const bool stopped = pump.until ([&]
                                         {
                                             return c.getStartStopButton().getButtonText() == "START"
                                                    && status (c).startsWith ("Preflight stopped");
                                         },
                                         10000.0);
        result.delayMs = stopped ? nowMs() - start : -1.0;

        pump.runFor (1000.0);
        result.quiet = stopped && ! c.getRunController().isPreflightRunning() && ! c.getRunController().isProcessingRunning()
                       && status (c).startsWith ("Preflight stopped")
                       && folder.findChildFiles (juce::File::findDirectories, false, "cfd*").isEmpty();
        pump.measuring = false;
        return result;
    }

    StopResult stopDuringProcessing (Window& window, Pump& pump, SyntheticInput& input, const juce::File& folder)
    {
        StopResult result;
        auto& c = *window;
        deleteOutputFolders (folder);

        pump.measuring = true;
        chooseFolder (c, pump, folder);

        if (! pump.until ([&] { return filesReady (c); }, 3600.0 * 1000.0))
            return result;

        waitToSeeStart (c, pump);
        const auto startButton = window.centreOf (c.getStartStopButton());
        input.click (startButton.x, startButton.y);

        if (! pump.until ([&] { return c.getRunController().isProcessingRunning(); }, 5000.0))
            std::printf ("  (the click on START did not start processing)\n");

        pump.until ([&] { return c.getProgress() >= 0.3 || ! c.getRunController().isProcessingRunning(); }, 3600.0 * 1000.0);

        if (! c.getRunController().isProcessingRunning())
        {
            while (c.getDialogCount() > 0)
                c.removeEmbeddedDialog (c.getTopDialog());

            deleteOutputFolders (folder);
            return result;
        }

        result.clicked = true;
        const auto start = nowMs();
        clickStop (window, input);

        const bool stopped = pump.until ([&] { return status (c).startsWith ("Stopped."); }, 10000.0);
        result.delayMs = stopped ? nowMs() - start : -1.0;

        pump.runFor (1000.0);
        result.quiet = stopped && ! c.getRunController().isProcessingRunning() && c.getDialogCount() == 0
                       && folder.findChildFiles (juce::File::findFiles, true, "*.cfdtmp-*").isEmpty();
        pump.measuring = false;
        deleteOutputFolders (folder);
        return result;
    }

    juce::String describe (const StopResult& r, const char* stoppedText)
    {
        if (! r.clicked)
            return "not measured (the run ended before the click)";

        if (r.delayMs < 0.0)
            return "NOT STOPPED within 10 s";

        return juce::String (r.delayMs, 1) + " ms to \"" + stoppedText + "\""
               + (r.quiet ? ", nothing ran or started afterwards" : ", BUT something ran or started afterwards");
    }
}

int main (int argc, char** argv)
{
    juce::String cli = "build/src/cli/chanfold-cli";
    int runs = 3;
    juce::File screenshots;
    juce::Array<juce::File> folders;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);

        if (arg == "--cli" && i + 1 < argc)
            cli = argv[++i];
        else if (arg == "--runs" && i + 1 < argc)
            runs = juce::jmax (1, juce::String (argv[++i]).getIntValue());
        else if (arg == "--screenshots" && i + 1 < argc)
        {
            screenshots = juce::File::getCurrentWorkingDirectory().getChildFile (argv[++i]);
            screenshots.createDirectory();
        }
        else
            folders.add (juce::File::getCurrentWorkingDirectory().getChildFile (arg));
    }

    if (folders.isEmpty())
    {
        std::fprintf (stderr, "usage: chanfold_window_bench [--cli PATH] [--runs N] [--screenshots DIR] FOLDER...\n");
        return 2;
    }

    const auto cliFile = juce::File::getCurrentWorkingDirectory().getChildFile (cli);

    if (! cliFile.existsAsFile())
    {
        std::fprintf (stderr, "chanfold-cli not found at %s\n", cliFile.getFullPathName().toRawUTF8());
        return 2;
    }

    // Under Xvfb there is no window manager; without an application instance
    // JUCE would leave X errors to Xlib's default handler, which exits.
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
    juce::ScopedJuceInitialiser_GUI gui;

    SyntheticInput input;

    if (! input.isAvailable())
    {
        std::fprintf (stderr, "needs an X display with the XTEST extension (Xvfb has it)\n");
        return 2;
    }

    const auto settingsFolder = juce::File::createTempFile ("chanfold-window-bench");
    settingsFolder.createDirectory();

    // The window and the command line keep their measurement cache in a folder of the
    // benchmark's own, emptied before every timed run: each run reads every file.
    ::setenv ("XDG_CACHE_HOME", settingsFolder.getChildFile ("cache").getFullPathName().toRawUTF8(), 1);
    const auto forgetMeasurements = [] { chanfold::defaultCacheFolder().deleteRecursively(); };

    int failures = 0;

    {
        Window window (settingsFolder.getChildFile ("Chanfold.settings"));
        Pump pump (window, input);
        input.moveTo (pump.awayPoint().x, pump.awayPoint().y);

        // The start-up splash first.
        pump.until ([&] { return ! window->getStartupSplash().isVisible() && ! window->getStartupCurtain().isVisible(); },
                    30000.0);
        pump.runFor (300.0);

        for (const auto& folder : folders)
        {
            const auto quoted = folder.getFullPathName().quoted();
            std::printf ("%s (%d audio files)\n", folder.getFullPathName().toRawUTF8(), countAudioFiles (folder));
            std::fflush (stdout);

            std::vector<double> cliPreflight, cliProcess, windowPreflight, windowTotal, messageThreadShare;
            pump.resetTurns();
            pump.probeDelays.clear();

            for (int run = 0; run < runs; ++run)
            {
                deleteOutputFolders (folder);
                forgetMeasurements();
                cliPreflight.push_back (timeCommand (cliFile.getFullPathName().quoted() + " preflight " + quoted));
                forgetMeasurements();
                cliProcess.push_back (timeCommand (cliFile.getFullPathName().quoted() + " process " + quoted));
                deleteOutputFolders (folder);
                forgetMeasurements();

                const auto w = runWindow (window, pump, input, folder, run == 0 ? screenshots : juce::File());

                if (! w.ok)
                {
                    std::printf ("  window run %d did not finish\n", run + 1);
                    ++failures;
                    break;
                }

                windowPreflight.push_back (w.preflightSeconds);
                windowTotal.push_back (w.totalSeconds);
                messageThreadShare.push_back (100.0 * w.messageThreadCpuSeconds / juce::jmax (0.001, w.totalSeconds));
            }

            const auto cliMedian = median (cliProcess);
            const auto windowMedian = median (windowTotal);

            std::printf ("  chanfold-cli preflight  %8.2f s   (%s)\n", median (cliPreflight), listOf (cliPreflight, 2).toRawUTF8());
            std::printf ("  window preflight        %8.2f s   (%s)\n", median (windowPreflight), listOf (windowPreflight, 2).toRawUTF8());
            std::printf ("  chanfold-cli process    %8.2f s   (%s)\n", cliMedian, listOf (cliProcess, 2).toRawUTF8());
            std::printf ("  window, whole run       %8.2f s   (%s)\n", windowMedian, listOf (windowTotal, 2).toRawUTF8());
            // Each window run follows its command-line run, so their ratio is the
            // fairer one on a machine whose load changes.
            std::vector<double> ratios;

            for (size_t i = 0; i < windowTotal.size() && i < cliProcess.size(); ++i)
                ratios.push_back (windowTotal[i] / juce::jmax (0.001, cliProcess[i]));

            std::printf ("  window / command line   %8.2f   (of the medians; median of each run's ratio %.2f: %s)\n",
                         cliMedian > 0.0 ? windowMedian / cliMedian : 0.0, median (ratios), listOf (ratios, 2).toRawUTF8());
            std::printf ("  message thread's CPU    %8.1f %% of the window's run   (%s)\n", median (messageThreadShare),
                         listOf (messageThreadShare, 1).toRawUTF8());
            std::printf ("  longest busy stretch    %s\n", pump.describeTurns().toRawUTF8());
            std::printf ("  longest hover delay     %8.1f ms   (%d probes, median %.1f ms, %d over 100 ms)\n",
                         pump.probeDelays.empty() ? 0.0 : *std::max_element (pump.probeDelays.begin(), pump.probeDelays.end()),
                         (int) pump.probeDelays.size(), median (pump.probeDelays),
                         (int) std::count_if (pump.probeDelays.begin(), pump.probeDelays.end(),
                                              [] (double delay) { return delay > 100.0; }));
            std::fflush (stdout);

            pump.resetTurns();
            const auto preflightStop = stopDuringPreflight (window, pump, input, folder);
            std::printf ("  STOP during preflight:  %s\n", describe (preflightStop, "Preflight stopped").toRawUTF8());
            std::fflush (stdout);

            const auto processingStop = stopDuringProcessing (window, pump, input, folder);
            std::printf ("  STOP during processing: %s\n", describe (processingStop, "Stopped.").toRawUTF8());
            std::printf ("  around the stops: longest busy stretch %s\n", pump.describeTurns().toRawUTF8());
            std::fflush (stdout);

            failures += (preflightStop.clicked && (preflightStop.delayMs < 0.0 || ! preflightStop.quiet)) ? 1 : 0;
            failures += (processingStop.clicked && (processingStop.delayMs < 0.0 || ! processingStop.quiet)) ? 1 : 0;
            deleteOutputFolders (folder);
        }
    }

    settingsFolder.deleteRecursively();
    return failures == 0 ? 0 : 1;
}
