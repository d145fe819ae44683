#include "cli/Terminal.h"

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace
{
    std::atomic<bool> interrupted { false };

    extern "C" void onInterrupt (int signal)
    {
        if (interrupted.exchange (true))
        {
            std::signal (signal, SIG_DFL);
            std::raise (signal);
        }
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
    std::signal (SIGINT, onInterrupt);
    std::signal (SIGTERM, onInterrupt);
}

bool interruptRequested()
{
    return interrupted.load();
}
