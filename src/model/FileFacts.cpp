/*
 * Judges a file from its header facts, its size and what a measuring pass found, and holds the
 * small predicates and formatters that go with that. Classification fills one category and a set
 * of independent flags, leaving early for files where later findings do not apply. The predicates
 * come in two sets: the change predictions feed the flags, while the resampling and rewriting
 * tests read the run settings directly and can answer differently for the same file.
 */
#include "model/FileFacts.h"

#include "model/FileNames.h"
#include "model/Levels.h"
#include "model/RunSettings.h"

namespace chanfold
{

juce::String channelClassName (int channels)
{
    if (channels == 1) return "mono";
    if (channels == 2) return "stereo";
    return "multi";
}

juce::String displayName (const juce::File& file, const juce::File& targetFolder, bool includeSubfolders)
{
    if (! includeSubfolders)
        return file.getFileName();

    return pathBelow (file, targetFolder);
}

juce::String formatFileNumber (int number)
{
    return juce::String (number).paddedLeft ('0', 3);
}

bool needsSampleRateChange (int fileSampleRate, int targetSampleRate) noexcept
{
    return targetSampleRate > 0 && fileSampleRate > 0 && fileSampleRate != targetSampleRate;
}

bool needsBitDepthChange (int fileBits, int targetBitDepth) noexcept
{
    // Compares with the effective depth, not the raw target, so a file already at the depth it
    // would be written with is not flagged.
    return targetBitDepth != 0 && fileBits > 0 && fileBits != effectiveBitDepth (fileBits, targetBitDepth);
}

bool needsResampling (int fileSampleRate, const RunSettings& settings) noexcept
{
    // Unlike the prediction above, an unknown file rate counts as different: rate 0 with target
    // 48000 is true here and false there.
    return settings.targetSampleRate >= 1 && settings.targetSampleRate != fileSampleRate;
}

bool needsRewriting (int fileBits, bool clipped, const RunSettings& settings) noexcept
{
    const auto target = settings.targetBitDepth;
    // Only 16, 24 and 32 count as target depths; any other value, 0 included, leaves the depth
    // alone.
    const bool depthChanges = (target == 16 || target == 24 || target == 32) && target != fileBits;
    return depthChanges || settings.normaliseOn || clipped;
}

Classification classify (const AudioFileFacts* facts, juce::int64 sizeBytes, const FileFindings& findings,
                         const RunSettings& settings)
{
    Classification c;

    // The defaults stand: Unreadable, with no flag set, not even large.
    if (facts == nullptr)
        return c;

    if (facts->channels != 1 && facts->channels != 2)
    {
        c.category = FileCategory::MultiChannel;
        return c;
    }

    auto& flags = c.flags;
    flags.large = isLargeFile (sizeBytes);
    flags.sampleRateChange = needsSampleRateChange (facts->sampleRate, settings.targetSampleRate);
    flags.bitDepthChange = needsBitDepthChange (facts->bitsPerSample, settings.targetBitDepth);

    // Returns before the peak and duplicate flags, because pair members are never measured.
    if (findings.pairMember)
    {
        c.category = FileCategory::PairMember;
        return c;
    }

    // Without peakMeasured the default peak of 0.0 would pass for a real measurement of silence.
    flags.empty = settings.detectDupEmpty && findings.peakMeasured && Levels::isEmptyPeak (findings.peak);
    flags.clipped = settings.detectClipped && findings.peakMeasured && Levels::isClippedPeak (findings.peak);
    flags.duplicate = settings.detectDupEmpty && findings.repeatsEarlierFile;

    // The order decides when several findings hold. With stripSilentStereoSide off, a silent side
    // is ignored and the file falls through to the tests below. Flags do not alter the category:
    // an empty mono file is still Mono.
    if (facts->channels == 1)
        c.category = FileCategory::Mono;
    else if (settings.stripSilentStereoSide && findings.silentSideFound)
        c.category = FileCategory::OneSidedStereo;
    else if (findings.dualMono)
        c.category = FileCategory::DualMono;
    else if (findings.pannedMono)
        c.category = FileCategory::PannedMono;
    else
        c.category = FileCategory::Stereo;

    return c;
}

} // namespace chanfold
