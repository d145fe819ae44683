#pragma once

#include "model/RunSettings.h"

#include <juce_core/juce_core.h>

namespace chanfold
{

// What one file turned out to be. Exactly one applies.
enum class FileCategory
{
    Unreadable,      // no reader could be created ("corrupt")
    MultiChannel,    // neither 1 nor 2 channels; never converted
    PairMember,      // half of an accepted L/R pair
    Mono,
    OneSidedStereo,  // one side silent, the other kept
    DualMono,        // both channels carry the same signal
    PannedMono,      // one signal at two levels
    Stereo
};

// Findings that can accompany a readable mono or stereo file.
struct FileFlags
{
    bool empty = false;
    bool clipped = false;
    bool duplicate = false;
    bool large = false;
    bool sampleRateChange = false;
    bool bitDepthChange = false;
};

// Header facts of one readable file, as its reader reports them.
struct AudioFileFacts
{
    int channels = 0;
    int sampleRate = 0;          // rounded; 0 or less when the header gives none
    int bitsPerSample = 0;       // 0 or less when the header gives none
    juce::int64 lengthInSamples = 0;
};

// What one pass over a readable file found, and where the file stands in its run.
struct FileFindings
{
    bool pairMember = false;          // half of an accepted L/R pair (never measured)
    bool peakMeasured = false;
    double peak = 0.0;                // linear, over the first one or two channels
    bool repeatsEarlierFile = false;  // holds the bytes of an earlier file of the run
    bool silentSideFound = false;
    bool dualMono = false;
    bool pannedMono = false;
};

// The category of a file and the findings that go with it.
struct Classification
{
    FileCategory category = FileCategory::Unreadable;
    FileFlags flags;
};

// The rules both runs judge a file by. facts are null for a file no reader could
// read. The empty and duplicate flags need detectDupEmpty, the clipped flag
// detectClipped; pair members get only the large, rate and depth flags; a stereo
// file is one-sided (with stripSilentStereoSide) before it is dual mono, and dual
// mono before panned mono. Processing skips on the empty and duplicate flags only
// with skipEmptyAndDup, and chooses its conversions by its own rules.
Classification classify (const AudioFileFacts* facts, juce::int64 sizeBytes, const FileFindings& findings,
                         const RunSettings& settings);

// Files of this size or more get the large-file warning (512 MiB).
inline constexpr juce::int64 largeFileBytes = 536870912;

inline bool isLargeFile (juce::int64 sizeBytes) noexcept { return sizeBytes >= largeFileBytes; }

// "mono", "stereo" or "multi".
juce::String channelClassName (int channels);

// The file's path relative to the target with forward slashes (in place of the
// platform's separator) when subfolders are scanned, otherwise its name alone.
juce::String displayName (const juce::File& file, const juce::File& targetFolder, bool includeSubfolders);

// 1-based list numbers are printed with at least three digits (7 -> "007").
juce::String formatFileNumber (int number);

// A rate change is predicted when a target rate is set, the file states a rate and they differ.
bool needsSampleRateChange (int fileSampleRate, int targetSampleRate) noexcept;

// A depth change is predicted when a target depth is set, the file states a depth and
// it differs from the depth the file would be written with.
bool needsBitDepthChange (int fileBits, int targetBitDepth) noexcept;

// Processing writes a file at the target rate when one is set and the file's
// (rounded) rate differs from it.
bool needsResampling (int fileSampleRate, const RunSettings& settings) noexcept;

// Processing writes a file anew at its own rate, rather than copy it, when a target
// depth differs from the file's, when normalising, or when the file is clipped.
bool needsRewriting (int fileBits, bool clipped, const RunSettings& settings) noexcept;

} // namespace chanfold
