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

// Ctrl+C (and SIGTERM) set this flag instead of killing the process, so a run can
// end cleanly; a second Ctrl+C ends the process at once.
void installInterruptHandler();
bool interruptRequested();
