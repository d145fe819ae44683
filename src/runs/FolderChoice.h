#pragma once

#include <juce_core/juce_core.h>

namespace chanfold
{

// The folder that paths dropped on the window stand for, and what to tell the
// user about it when it is not simply the one folder dropped.
struct DroppedFolder
{
    juce::File folder;      // none when no path is an existing folder or file
    juce::String note;      // empty when one folder was dropped
};

// The first path that is an existing folder, or the folder of the first that is an
// existing file. A file says which folder is used; several paths say that only
// the first is used, unless they are files of that one folder. Paths that do not
// exist (deleted during the drag) are passed over.
DroppedFolder folderForDroppedPaths (const juce::StringArray& paths);

// Why a preflight found no audio file to process.
enum class NoAudioReason
{
    folderEmpty,            // nothing at all in the folder
    audioInSubfoldersOnly,  // supported files lie in subfolders, which are not scanned
    noSupportedFiles        // files, but none that is WAV or AIFF
};

// Looks at the folder (on a worker thread: it may list a whole tree).
NoAudioReason reasonForNoAudio (const juce::File& folder, bool subfoldersScanned);

// The drop zone's two lines for the reason.
juce::String noAudioHeadline (NoAudioReason reason);
juce::String noAudioHint (NoAudioReason reason);

} // namespace chanfold
