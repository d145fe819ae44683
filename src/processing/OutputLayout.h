#pragma once

#include "preflight/PairMatching.h"

#include <juce_core/juce_core.h>

namespace chanfold
{

// Where one run writes: a new folder inside the target and the roots of its mono
// and stereo outputs (both the output folder itself when they share it).
struct OutputLayout
{
    juce::File outputFolder;
    juce::File monoFolder;
    juce::File stereoFolder;
};

struct OutputFolderResult
{
    bool ok = false;
    juce::File folder;
    juce::String error;
};

struct SubfoldersResult
{
    bool ok = false;
    OutputLayout layout;
    juce::String error;
};

// "Could not create the output folder /music/Kit/cfd (permission denied)."
juce::String outputFolderError (const juce::File& folder, const juce::String& reason);

// Creates "cfd" in the target, or "cfd_2", "cfd_3", ... when that name is taken.
// Anything at all at a name takes it: a file, a folder, a link (also one that leads
// nowhere). The error names the folder and says why it could not be made.
OutputFolderResult createOutputFolder (const juce::File& targetFolder);

// Creates "Mono Files" and "Stereo Files" in the output folder, unless both kinds
// share the output folder itself. The error names the folder that could not be made.
SubfoldersResult createSubfolders (const juce::File& outputFolder, bool keepSameFolder);

// Makes the folders from `outputFolder` down to `folder` that are missing, one
// level at a time. The output folder itself and what is above it are never made:
// an output folder moved away while a run writes is not made again where it was.
// Returns why a folder could not be made; empty when all are there.
juce::String makeFoldersWithin (const juce::File& outputFolder, const juce::File& folder);

// Whether an output folder is still at its path: not moved, renamed or deleted
// since the object was made (the same folder, not one made again under its name).
class OutputFolderIdentity
{
public:
    OutputFolderIdentity() = default;
    explicit OutputFolderIdentity (const juce::File& folder);

    bool stillThere() const;

private:
    juce::File folder;
    juce::uint64 device = 0, inode = 0;
    bool known = false;
};

// The source's path relative to the target, placed under root.
juce::File mirroredPath (const juce::File& source, const juce::File& targetFolder, const juce::File& root);

// "kick.wav" -> "001 kick.wav" for list index 0, when prefixing is on.
juce::File applySequentialPrefix (const juce::File& destination, int listIndex, bool prefixSequential);

// "001 vox.wav" -> "001 vox_MONO.wav".
juce::File appendMonoSuffix (const juce::File& destination);

// "vox.wav" -> "vox_MONO_panL30.wav"; pannedMonoOutputPath makes it unique.
juce::File pannedMonoName (const juce::File& destination, bool panLeft, int panPercent);
juce::File pannedMonoOutputPath (const juce::File& destination, bool panLeft, int panPercent);

// The joined file of a pair: base name + "_ST" + the left file's extension in the
// left file's mirrored folder under the stereo root, prefixed; pairOutputPath makes
// it unique.
juce::File pairOutputName (const LRPair& pair, const juce::File& targetFolder,
                           const juce::File& stereoFolder, bool prefixSequential);
juce::File pairOutputPath (const LRPair& pair, const juce::File& targetFolder,
                           const juce::File& stereoFolder, bool prefixSequential);

// The destination itself when no file is there, else the first free "name_N.ext"
// for N = 2 ... 99999 (the destination itself when all are taken).
juce::File uniqueOutputPath (const juce::File& destination);

} // namespace chanfold
