#pragma once

#include "analysis/FileStamp.h"
#include "model/KindedLines.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <string>
#include <vector>

namespace chanfold
{

// True for names ending in .wav, .wave, .aif or .aiff, in any letter case.
bool isSupportedAudioFile (const juce::File& file);

// A folder or file of the library that discovery met but cannot hand on: a folder
// it could not list, or a supported file whose path is not valid UTF-8 (such a path
// has no faithful text form, so no later step could open it).
struct DiscoveryProblem
{
    juce::String name;       // the path relative to the target, "/"-separated, escaped for display
    bool isFolder = false;
    juce::String reason;     // "permission denied", "the name is not valid UTF-8"
    std::string rawName;     // the same path as the bytes the file system holds
};

struct DiscoveredFiles
{
    std::vector<juce::File> files;              // unsorted
    std::vector<FileStamp> stamps;              // by file, when asked for
    std::vector<DiscoveryProblem> problems;     // sorted by name
};

// The supported files in the target folder, and in its subfolders when asked
// (folders whose names begin with "cfd" are earlier outputs and are skipped), with
// every folder and name that could not be taken. Files that are not regular files
// (FIFOs, sockets, devices, links that lead nowhere) are listed like any other:
// opening them is refused without blocking, with the reason. Folder links are
// followed only while they stay inside the target and lead to a folder not yet
// visited, so a link cycle ends the descent. With stampFiles, every file is stamped
// as it is listed (an unknown stamp when it cannot be looked at).
DiscoveredFiles discoverAudioFiles (const juce::File& targetFolder, bool includeSubfolders, bool stampFiles = false);

// The files of discoverAudioFiles alone. Unsorted.
std::vector<juce::File> findAudioFiles (const juce::File& targetFolder, bool includeSubfolders);

// Orders the list by path relative to the target, comparing upper-cased code points;
// paths that differ only in letter case are ordered by their bytes.
void sortFileList (std::vector<juce::File>& files, const juce::File& targetFolder);

// Sorts discovered files as sortFileList does, their stamps with them.
void sortDiscoveredFiles (DiscoveredFiles& found, const juce::File& targetFolder);

// Bytes as megabytes with one decimal, ".0" dropped: 1572864 -> "1.5MB", 0 -> "0MB".
juce::String formatSizeMB (juce::int64 sizeBytes);

// "Sub/locked (unreadable folder: permission denied)", "bad\xFF.wav (unreadable: the
// name is not valid UTF-8)".
juce::String notReadLine (const DiscoveryProblem& problem);

// The preflight's lines naming every folder and file that could not be read, then
// an empty line; nothing when there are none.
void appendNotReadSection (KindedLines& lines, const std::vector<DiscoveryProblem>& problems);

} // namespace chanfold
