#pragma once

#include <juce_core/juce_core.h>

namespace chanfold
{

// Where the window's run stands.
enum class RunPhase
{
    idle,           // no folder chosen yet
    preflighting,   // a preflight runs (and, after START with a stale list, processing follows)
    ready,          // a preflight finished: with files, without, or with settings changed meanwhile
    processing,
    finished,       // processing finished; the completion sentence is shown
    stopped,        // STOP during a preflight or processing
    failed          // processing could not make its output folder
};

// What the folder drop zone invites the user to do.
enum class FolderPrompt
{
    chooseFolder,   // drop or choose a folder to start
    preflightBusy,
    readyToStart,   // the preflight is done: START
    processingBusy,
    newFolder,      // the run's completion was acknowledged: a new folder next
    noAudio         // the preflight found nothing to process: the view's notice says why
};

// Everything the window shows of a run, as one value: the window draws it and
// keeps nothing of its own.
struct RunView
{
    RunPhase phase = RunPhase::idle;
    juce::String status { "Set target folder to begin." };
    double progress = 0.0;                   // 0 to 1
    juce::String buttonLabel { "START" };    // START or STOP
    bool startEnabled = true;                // START (or STOP) can be pressed
    bool settingsEnabled = true;             // the setting controls take changes
    bool showFolderEnabled = false;          // SHOW FOLDER has an output folder to show
    bool saveLogShown = false;               // SAVE LOG is offered (from the first preflight's end on)
    FolderPrompt prompt = FolderPrompt::chooseFolder;
    juce::String noticeHeadline, noticeHint;  // the drop zone's two lines with the noAudio prompt

    bool operator== (const RunView& other) const noexcept
    {
        return phase == other.phase && status == other.status && progress == other.progress
            && buttonLabel == other.buttonLabel && startEnabled == other.startEnabled
            && settingsEnabled == other.settingsEnabled && showFolderEnabled == other.showFolderEnabled
            && saveLogShown == other.saveLogShown && prompt == other.prompt
            && noticeHeadline == other.noticeHeadline && noticeHint == other.noticeHint;
    }

    bool operator!= (const RunView& other) const noexcept { return ! operator== (other); }
};

} // namespace chanfold
