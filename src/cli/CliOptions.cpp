#include "cli/CliOptions.h"

using namespace chanfold;

namespace
{
    CLI::Range rangeOf (const SettingRange& r)
    {
        return CLI::Range (r.minimum, r.maximum);
    }

    int itemIdFor (const ChoiceItem* items, size_t count, int value)
    {
        for (size_t i = 0; i < count; ++i)
            if (items[i].value == value)
                return items[i].itemId;

        return 1;
    }
}

void CliOptions::addTo (CLI::App& command)
{
    command.add_option ("--chunk-seconds", chunkSeconds, "Analysis chunk length in seconds")
        ->check (rangeOf (SettingRanges::chunkSeconds))->capture_default_str();
    command.add_option ("--corr-threshold", corrThreshold, "Minimum median correlation for dual/panned mono")
        ->check (rangeOf (SettingRanges::corrThreshold))->capture_default_str();
    command.add_option ("--mid-side-trigger", midSideTrigger, "Maximum median side/mid ratio for dual mono, dB")
        ->check (rangeOf (SettingRanges::midSideTrigger))->capture_default_str();
    command.add_option ("--pan-bias", panBias, "Largest L/R level difference treated as panned mono, dB (0 = off)")
        ->check (rangeOf (SettingRanges::pannedMonoMaxDiffDb))->capture_default_str();
    command.add_option ("--sample-rate", sampleRate, "Output sample rate in Hz (0 = preserve)")
        ->check (CLI::IsMember ({ 0, 44100, 48000, 88200, 96000, 192000 }))->capture_default_str();
    command.add_option ("--bit-depth", bitDepth, "Output bit depth (0 = preserve, 32 = float)")
        ->check (CLI::IsMember ({ 0, 16, 24, 32 }))->capture_default_str();
    command.add_option ("--normalise", normaliseDb, "Peak-normalise to this level in dBFS")
        ->check (rangeOf (SettingRanges::normaliseTargetDb))
        ->each ([this] (const std::string&) { normalise = true; });
    command.add_flag ("--no-detect-dup-empty", noDetectDupEmpty, "Do not look for duplicate and empty files");
    command.add_flag ("--no-detect-clipped", noDetectClipped, "Do not look for clipped files");
    command.add_flag ("--no-skip", noSkip, "Process empty files and every copy of duplicates");
    command.add_flag ("--no-subfolders", noSubfolders, "Scan the target folder only, not its subfolders");
    command.add_flag ("--append-mono", appendMono, "Append _MONO to files converted to mono");
    command.add_flag ("--prefix", prefix, "Prefix output names with a sequential number");
    command.add_flag ("--same-folder", sameFolder, "Write mono and stereo files into one folder");
    command.add_flag ("--join-pairs", joinPairs, "Join L/R mono file pairs into stereo files");
    command.add_flag ("--strip-silent-side", stripSilentSide, "Convert stereo files with one silent side to mono");
    command.add_option ("FOLDER", folder, "The target folder")->required()->check (CLI::ExistingDirectory);
}

ControlValues CliOptions::toControlValues() const
{
    ControlValues c;
    c.selectSampleRateItem (itemIdFor (sampleRateItems, std::size (sampleRateItems), sampleRate));
    c.bitDepthId = itemIdFor (bitDepthItems, std::size (bitDepthItems), bitDepth);

    c.prefixSequential = prefix;
    c.skipEmptyAndDup = ! noSkip;
    c.keepSameFolder = sameFolder;
    c.normaliseOn = normalise;
    c.normaliseTargetDb = normaliseDb;

    c.corrThreshold = corrThreshold;
    c.midSideTrigger = midSideTrigger;
    c.chunkSeconds = chunkSeconds;
    c.pannedMonoMaxDiffDb = panBias;

    c.appendMono = appendMono;
    c.detectDupEmpty = ! noDetectDupEmpty;
    c.detectClipped = ! noDetectClipped;
    c.includeSubfolders = ! noSubfolders;
    c.joinLRMonoPairs = joinPairs;
    c.stripSilentStereoSide = stripSilentSide;
    return c;
}
