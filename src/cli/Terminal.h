#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

// Output of the command line: the report on stdout, a progress line on stderr that
// is redrawn in place, and only when stderr is a terminal.
class ProgressLine
{
public:
    ProgressLine();
    ~ProgressLine();

    // Whether the line is drawn at all: a caller can skip making its text when not.
    bool isEnabled() const noexcept { return enabled; }

    void show (const juce::String& text);
    void clear();

private:
    bool enabled = false;
    bool shown = false;
};

// Writes text to stdout as UTF-8, exactly as given.
void writeStdout (const juce::String& text);

// Writes one line to stderr.
void writeStderrLine (const juce::String& line);

// Ctrl+C, SIGTERM and SIGHUP (a closed terminal, a dropped ssh connection) set this
// flag instead of killing the process, so a run can end cleanly; a second signal
// makes the stop urgent (the run ends without waiting for its workers, still
// cleaning up), a third ends the process at once. A closed pipe on stdout or stderr
// no longer kills the process either (SIGPIPE is ignored): its writes just go nowhere.
void installInterruptHandler();
bool interruptRequested();
bool urgentInterruptRequested();

// The exit status of a run ended by a signal: 129 for SIGHUP, 130 for Ctrl+C and SIGTERM.
int interruptedExitStatus();
