#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

namespace chanfold
{

// True for names ending in .wav, .wave, .aif or .aiff, in any letter case.
bool isSupportedAudioFile (const juce::File& file);

// The supported files in the target folder, and in its subfolders when asked
// (folders whose names begin with "cfd" are earlier outputs and are skipped).
// Unsorted. Folder links are followed only while they stay inside the target
// and lead to a folder not yet visited, so a link cycle ends the descent.
std::vector<juce::File> findAudioFiles (const juce::File& targetFolder, bool includeSubfolders);

// Orders the list by path relative to the target, comparing upper-cased code points.
void sortFileList (std::vector<juce::File>& files, const juce::File& targetFolder);

// Bytes as megabytes with one decimal, ".0" dropped: 1572864 -> "1.5MB", 0 -> "0MB".
juce::String formatSizeMB (juce::int64 sizeBytes);

} // namespace chanfold
