#include "ui/FolderOpener.h"

FolderOpener::~FolderOpener()
{
    stopTimer();
}

void FolderOpener::open (const juce::File& folder)
{
   #if JUCE_LINUX || JUCE_BSD
    auto process = std::make_unique<juce::ChildProcess>();

    // No output is wanted: the child's stdout and stderr go to /dev/null.
    if (! process->start (juce::StringArray { "xdg-open", folder.getFullPathName() }, 0))
    {
        failed (folder);
        return;
    }

    running.push_back ({ folder, std::move (process) });
    startTimer (pollIntervalMs);
   #else
    folder.revealToUser();
   #endif
}

void FolderOpener::timerCallback()
{
    std::vector<juce::File> failures;

    for (auto it = running.begin(); it != running.end();)
    {
        // isRunning() waits for the child without blocking; once it says false the
        // child has been reaped and its exit status kept.
        if (it->process->isRunning())
        {
            ++it;
            continue;
        }

        if (it->process->getExitCode() != 0)
            failures.push_back (it->folder);

        it = running.erase (it);
    }

    if (running.empty())
        stopTimer();

    for (const auto& folder : failures)
        failed (folder);
}

void FolderOpener::failed (const juce::File& folder)
{
    if (onFailed != nullptr)
        onFailed (folder);
}
