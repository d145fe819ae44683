/*
 * Works out which one folder a drop stands for, and why a folder gave no audio. Paths that exist
 * are kept in drop order; the first decides the folder and the others only shape the note. The
 * reason for missing audio is sought with the cheap look first and the tree search last, and two
 * lookups turn it into text.
 */
#include "runs/FolderChoice.h"

#include "preflight/FolderDiscovery.h"

#include <algorithm>

namespace chanfold
{

DroppedFolder folderForDroppedPaths (const juce::StringArray& paths)
{
    juce::Array<juce::File> existing;

    for (const auto& path : paths)
    {
        const juce::File item (path);

        if (item.isDirectory() || item.existsAsFile())
            existing.add (item);
    }

    if (existing.isEmpty())
        return {};

    const auto first = existing.getFirst();
    const auto firstIsFile = ! first.isDirectory();
    const auto folder = firstIsFile ? first.getParentDirectory() : first;
    const auto where = ":\n" + folder.getFullPathName();

    if (existing.size() == 1)
        return { folder, firstIsFile ? first.getFileName() + " is a file, so the folder it is in is used" + where
                                     : juce::String() };

    // A first item that is a folder fails this test itself, so it holds only for files. /a/x.wav
    // with /a/y.wav gives a note about 2 files; with /b/y.wav instead it speaks of 2 items and of
    // the folder of x.wav.
    const bool allFilesOfThatFolder = std::all_of (existing.begin(), existing.end(), [&folder] (const juce::File& item)
    {
        return ! item.isDirectory() && item.getParentDirectory() == folder;
    });

    if (allFilesOfThatFolder)
        return { folder, juce::String (existing.size()) + " files were dropped; Chanfold reads whole folders, "
                         "so the folder they are in is used" + where };

    const bool allFolders = std::all_of (existing.begin(), existing.end(), [] (const juce::File& item) { return item.isDirectory(); });
    const auto dropped = juce::String (existing.size()) + (allFolders ? " folders" : " items") + " were dropped; "
                         "Chanfold reads one folder at a time, so only ";

    return { folder, dropped + (firstIsFile ? "the folder of the first, " + first.getFileName() + ", is used"
                                            : juce::String ("the first is used")) + where };
}

NoAudioReason reasonForNoAudio (const juce::File& folder, bool subfoldersScanned)
{
    // A default iterator is the end, so one entry of any kind, even a hidden one, shows that the
    // folder is not empty.
    if (juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories) == juce::RangedDirectoryIterator())
        return NoAudioReason::folderEmpty;

    // The tree is searched only if subfolders were left out before; the order of the two tests
    // spares the cost otherwise.
    if (! subfoldersScanned && ! findAudioFiles (folder, true).empty())
        return NoAudioReason::audioInSubfoldersOnly;

    return NoAudioReason::noSupportedFiles;
}

juce::String noAudioHeadline (NoAudioReason reason)
{
    switch (reason)
    {
        case NoAudioReason::folderEmpty:            return "This folder is empty";
        case NoAudioReason::audioInSubfoldersOnly:  return "Its audio files are in subfolders";
        case NoAudioReason::noSupportedFiles:       break;
    }

    return "No WAV or AIFF files in this folder";
}

juce::String noAudioHint (NoAudioReason reason)
{
    if (reason == NoAudioReason::audioInSubfoldersOnly)
        return "(turn on Scan and process subfolders in the settings)";

    return "(drop or select another folder)";
}

} // namespace chanfold
