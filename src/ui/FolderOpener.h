#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

// Opens folders in the desktop's file manager and tells when that failed. On Linux
// each request runs xdg-open as a child process that is watched until it ends and
// then reaped, so none is left behind as a zombie; a failed start, or an exit
// status other than 0, calls onFailed on the message thread with the folder.
// Elsewhere the folder is revealed by the system and nothing is reported.
class FolderOpener : private juce::Timer
{
public:
    FolderOpener() = default;
    ~FolderOpener() override;

    std::function<void (const juce::File& folder)> onFailed;

    void open (const juce::File& folder);

    // True while an opener started by this object is still running.
    bool isBusy() const noexcept { return ! running.empty(); }

    // How often running openers are looked at.
    static constexpr int pollIntervalMs = 100;

private:
    struct Running
    {
        juce::File folder;
        std::unique_ptr<juce::ChildProcess> process;
    };

    void timerCallback() override;
    void failed (const juce::File& folder);

    std::vector<Running> running;

    JUCE_DECLARE_NON_COPYABLE (FolderOpener)
};
