#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

// True for names ending in .wav, .wave, .aif or .aiff, in any letter case.
bool isSupportedAudioFile (const juce::File& file);

// The supported files in the target folder, and in its subfolders when asked
// (folders whose names begin with "cfd" are earlier outputs and are skipped).
// Unsorted. Folder links are followed only while they stay inside the target
// and lead to a folder not yet visited, so a link cycle ends the descent.
std::vector<juce::File> findAudioFiles (const juce::File& targetFolder, bool includeSubfolders);

// Orders the list by path relative to the target, comparing upper-cased code points.
void sortFileList (std::vector<juce::File>& files, const juce::File& targetFolder);

// Registers the formats every worker reads with: WAV, then AIFF.
void registerAudioFormats (juce::AudioFormatManager& formats);

// The one way a file is opened for reading. The header is checked before a reader
// sees it and what the reader reports is checked after; a file either format would
// mishandle yields no reader. A length beyond what the file holds is cut to the
// frames present. ".wave" files are read as WAV.
std::unique_ptr<juce::AudioFormatReader> openAudioReader (juce::AudioFormatManager& formats, const juce::File& file);

// Bytes as megabytes with one decimal, ".0" dropped: 1572864 -> "1.5MB", 0 -> "0MB".
juce::String formatSizeMB (juce::int64 sizeBytes);
