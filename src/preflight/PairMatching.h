#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

namespace chanfold
{

// What a file name says about being one side of an L/R pair.
struct SideSuffixMatch
{
    bool matched = false;
    bool isLeft = false;
    bool isBare = false;        // a bare L or R with no separator before it
    juce::String baseName;      // the name without extension and suffix, trimmed
};

// Files that may form one pair: same folder, base name and extension.
struct PairCandidate
{
    juce::File left, right;
    int leftIndex = 0;
    bool ambiguous = false;
    bool leftBare = false;
    bool rightBare = false;
    juce::String baseName;
};

// An accepted pair, checked to be joinable.
struct LRPair
{
    juce::File left, right;
    juce::String baseName;
    int leftIndex = 0;              // 0-based position of the left file in the sorted list
    int sampleRate = 0;
    int bitsPerSample = 0;          // the left file's
    juce::int64 maxLength = 0;
    juce::int64 lengthDiff = 0;
    bool lengthsDiffer = false;
};

struct LRPairPlan
{
    std::vector<LRPair> pairs;      // by leftIndex ascending
};

// Reads the side suffix of a file name: " L", " R", "_L", "_R", "-L", "-R", ".L",
// ".R", then a bare "L" or "R", in any letter case.
SideSuffixMatch parseSideSuffix (const juce::File& file);

// The name of the stereo file a pair is joined into: the base name, "_ST" and the
// left file's extension as written ("Kick L.wav" + "Kick R.wav" -> "Kick_ST.wav").
juce::String joinedFileName (const LRPair& pair);

// Groups the sorted list by folder, base name and extension, and accepts each
// group that has exactly one left and one right mono file of the same rate whose
// lengths differ by at most 10 ms.
LRPairPlan matchLRPairs (juce::AudioFormatManager& formats, const std::vector<juce::File>& sortedFiles);

} // namespace chanfold
