/*
 * Finds mono files that are the two halves of one stereo sound, first by name and then by header.
 * matchLRPairs passes each file through parseSideSuffix, gathers the matches under a groupKey, and
 * opens only the groups that hold one clear left and one clear right, to compare rate and length.
 * The order of the caller's list matters: it supplies the leftIndex by which the plan is sorted at
 * the end.
 */
#include "preflight/PairMatching.h"

#include "preflight/FolderDiscovery.h"
#include "audiofile/AudioReading.h"
#include "model/FileNames.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace chanfold
{

namespace
{
    struct SideSuffix
    {
        const char* text;
        bool isLeft;
        bool isBare;
    };

    // Tried from first to last, so the bare letters must stay at the end: "Kick_L" also ends in
    // "L", and a bare match taken first would leave the base name "Kick_" instead of "Kick".
    constexpr SideSuffix sideSuffixes[] = {
        { " L", true, false }, { " R", false, false }, { "_L", true, false }, { "_R", false, false },
        { "-L", true, false }, { "-R", false, false }, { ".L", true, false }, { ".R", false, false },
        { "L", true, true },   { "R", false, true },
    };

    // Lower-cased so that "Kick L.wav" and "kick r.WAV" meet in one group. The folder is part of
    // the key, which keeps equal names in different subfolders apart.
    juce::String groupKey (const juce::File& file, const juce::String& baseName)
    {
        return file.getParentDirectory().getFullPathName().toLowerCase() + "\n"
             + baseName.toLowerCase() + "\n" + lowerCaseExtension (file);
    }

    struct MonoFacts
    {
        int sampleRate = 0;
        int bitsPerSample = 0;
        juce::int64 length = 0;
    };

    // Fills facts only when it returns true; a file that cannot be opened or is not mono gives
    // false and leaves them at zero.
    bool readMonoFacts (juce::AudioFormatManager& formats, const juce::File& file, MonoFacts& facts)
    {
        auto reader = openAudioReader (formats, file);

        if (reader == nullptr || reader->numChannels != 1)
            return false;

        facts.sampleRate = (int) std::lround (reader->sampleRate);
        facts.bitsPerSample = (int) reader->bitsPerSample;
        facts.length = reader->lengthInSamples;
        return true;
    }
}

SideSuffixMatch parseSideSuffix (const juce::File& file)
{
    const auto name = nameWithoutExtension (file).trim();

    for (const auto& suffix : sideSuffixes)
    {
        const juce::String text (suffix.text);

        if (name.length() > text.length() && name.endsWithIgnoreCase (text))
        {
            auto rest = name.dropLastCharacters (text.length()).trim();

            if (rest.isNotEmpty())
                return { true, suffix.isLeft, suffix.isBare, rest };
        }
    }

    return {};
}

juce::String joinedFileName (const LRPair& pair)
{
    return pair.baseName + "_ST" + extensionOf (pair.left);
}

LRPairPlan matchLRPairs (juce::AudioFormatManager& formats, const std::vector<juce::File>& sortedFiles)
{
    std::map<juce::String, PairCandidate> candidates;

    for (int i = 0; i < (int) sortedFiles.size(); ++i)
    {
        const auto& file = sortedFiles[(size_t) i];
        const auto match = parseSideSuffix (file);

        if (! match.matched)
            continue;

        auto& candidate = candidates[groupKey (file, match.baseName)];
        candidate.baseName = match.baseName;

        if (match.isLeft)
        {
            // A default-made File does not exist on disk, which marks the slot as free. "Kick
            // L.wav" and "Kick_L.wav" share a key, so the second of them makes the group
            // ambiguous.
            if (! candidate.left.existsAsFile())
            {
                candidate.left = file;
                candidate.leftIndex = i;
                candidate.leftBare = match.isBare;
            }
            else
            {
                candidate.ambiguous = true;
            }
        }
        else
        {
            if (! candidate.right.existsAsFile())
            {
                candidate.right = file;
                candidate.rightBare = match.isBare;
            }
            else
            {
                candidate.ambiguous = true;
            }
        }
    }

    LRPairPlan plan;

    for (const auto& [key, candidate] : candidates)
    {
        if (! candidate.left.existsAsFile() || ! candidate.right.existsAsFile())
            continue;

        // Separators may differ ("Kick_L" with "Kick-R"), but a bare letter pairs only with a bare
        // letter.
        if (candidate.ambiguous || candidate.leftBare != candidate.rightBare)
            continue;

        MonoFacts left, right;

        if (! readMonoFacts (formats, candidate.left, left) || ! readMonoFacts (formats, candidate.right, right))
            continue;

        if (left.sampleRate <= 0 || left.sampleRate != right.sampleRate)
            continue;

        // One hundredth of a second in samples: at 48000 Hz a difference of 480 passes and 481
        // does not.
        const auto tolerance = (juce::int64) std::lround (left.sampleRate * 0.01);
        const auto lengthDiff = std::abs (left.length - right.length);

        if (left.length <= 0 || right.length <= 0 || lengthDiff > tolerance)
            continue;

        LRPair pair;
        pair.left = candidate.left;
        pair.right = candidate.right;
        pair.baseName = candidate.baseName;
        pair.leftIndex = candidate.leftIndex;
        pair.sampleRate = left.sampleRate;
        pair.bitsPerSample = left.bitsPerSample;
        pair.maxLength = std::max (left.length, right.length);
        pair.lengthDiff = lengthDiff;
        pair.lengthsDiffer = lengthDiff > 0;
        plan.pairs.push_back (pair);
    }

    // The map yields groups in key order, so list order is restored here.
    std::sort (plan.pairs.begin(), plan.pairs.end(),
               [] (const LRPair& a, const LRPair& b) { return a.leftIndex < b.leftIndex; });

    return plan;
}

} // namespace chanfold
