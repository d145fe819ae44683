#include "cli/Terminal.h"

#include <csignal>
#include <signal.h>
#include <cstdio>
#include <unistd.h>

namespace
{
    // The first interrupting signal, or 0; set once, so whoever sees an
    // interrupt also sees which signal it was.
    std::atomic<int> firstSignal { 0 };

    // How many interrupting signals came.
    std::atomic<int> signalCount { 0 };

    extern "C" void onInterrupt (int signal)
    {
        int none = 0;
        firstSignal.compare_exchange_strong (none, signal);

        // A second signal asks the run to end without waiting for its workers (it
        // still writes the log's end and removes its temporary files): "timeout" and
        // a closing terminal send the same signal twice. Only a third ends the
        // program at once, as if it had no handler.
        if (++signalCount >= 3)
        {
            std::signal (signal, SIG_DFL);
            std::raise (signal);
        }
    }

    void handle (int signal, void (*handler) (int))
    {
        struct sigaction action {};
        action.sa_handler = handler;
        sigemptyset (&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction (signal, &action, nullptr);
    }
}

ProgressLine::ProgressLine() : enabled (isatty (STDERR_FILENO) != 0) {}

ProgressLine::~ProgressLine()
{
    clear();
}

void ProgressLine::show (const juce::String& text)
{
    if (! enabled)
        return;

    // Carriage return, then erase to the end of the line, then the new text.
    std::fprintf (stderr, "\r\x1b[K%s", text.toRawUTF8());
    std::fflush (stderr);
    shown = true;
}

void ProgressLine::clear()
{
    if (! enabled || ! shown)
        return;

    std::fputs ("\r\x1b[K", stderr);
    std::fflush (stderr);
    shown = false;
}

void writeStdout (const juce::String& text)
{
    const auto* utf8 = text.toRawUTF8();
    std::fwrite (utf8, 1, std::strlen (utf8), stdout);
    std::fflush (stdout);
}

void writeStderrLine (const juce::String& line)
{
    std::fprintf (stderr, "%s\n", line.toRawUTF8());
    std::fflush (stderr);
}

void installInterruptHandler()
{
    handle (SIGINT, onInterrupt);
    handle (SIGTERM, onInterrupt);
    handle (SIGHUP, onInterrupt);
    handle (SIGPIPE, SIG_IGN);
}

bool interruptRequested()
{
    return firstSignal.load() != 0;
}

bool urgentInterruptRequested()
{
    return signalCount.load() >= 2;
}

int interruptedExitStatus()
{
    return firstSignal.load() == SIGHUP ? 128 + SIGHUP : 130;
}
