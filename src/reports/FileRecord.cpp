/*
 * Turns file records into the figures a report shows. ReportSummary starts from the settings and
 * is fed one record at a time through add, while the other functions convert single values. A
 * value that does not exist comes back as nullopt, so that a report can leave it out instead of
 * showing 0.
 */
#include "reports/FileRecord.h"

#include "model/Levels.h"

namespace chanfold
{

std::optional<double> RecordedHeader::durationSeconds() const
{
    if (exactSampleRate <= 0.0)
        return std::nullopt;

    // Uses the header's exact rate, not the rounded one: 441000 frames at 44100 Hz give 10 s.
    return (double) frames / exactSampleRate;
}

ReportSummary ReportSummary::forSettings (const RunSettings& settings)
{
    ReportSummary summary;
    summary.emptyAndDuplicatesLookedFor = settings.detectDupEmpty;
    summary.clippedLookedFor = settings.detectClipped;
    return summary;
}

// Call it once per record, as nothing detects a repeat. Unreadable and multichannel files return
// early, so readable is always multiChannel plus monoOrStereo, and the flag counts cover mono and
// stereo files only.
void ReportSummary::add (const FileRecord& record)
{
    ++filesReported;

    // A pair is joined whatever became of its halves' reads.
    if (record.pair.has_value() && record.pair->isLeft)
        ++pairs;

    if (! record.readable)
    {
        ++unreadable;
        return;
    }

    ++readable;

    switch (record.category)
    {
        case FileCategory::MultiChannel:    ++multiChannel; return;
        case FileCategory::PairMember:      ++pairMembers; break;
        case FileCategory::Mono:            ++mono; break;
        case FileCategory::OneSidedStereo:  ++oneSidedStereo; break;
        case FileCategory::DualMono:        ++dualMono; break;
        case FileCategory::PannedMono:      ++pannedMono; break;
        case FileCategory::Stereo:          ++stereo; break;
        case FileCategory::Unreadable:      break;
    }

    ++monoOrStereo;
    // A check that was not made adds nothing, just like one that found nothing.
    empty += record.empty.value_or (false) ? 1 : 0;
    clipped += record.clipped.value_or (false) ? 1 : 0;
    large += record.large ? 1 : 0;
    sampleRateChange += record.sampleRateChange ? 1 : 0;
    bitDepthChange += record.bitDepthChange ? 1 : 0;

    if (record.duplicate.value_or (false))
    {
        ++duplicateFiles;

        // insert reports true only for a number not met before. If files 7 and 9 both repeat file
        // 4, duplicateFiles becomes 2 and duplicateGroups 1.
        if (groupsSeen.insert (record.duplicateOf).second)
            ++duplicateGroups;
    }
}

const char* fileCategoryName (FileCategory category) noexcept
{
    switch (category)
    {
        case FileCategory::Unreadable:      return "unreadable";
        case FileCategory::MultiChannel:    return "multiChannel";
        case FileCategory::PairMember:      return "pairMember";
        case FileCategory::Mono:            return "mono";
        case FileCategory::OneSidedStereo:  return "oneSidedStereo";
        case FileCategory::DualMono:        return "dualMono";
        case FileCategory::PannedMono:      return "pannedMono";
        case FileCategory::Stereo:          return "stereo";
    }

    return "unreadable";
}

std::optional<double> reportedDb (double linear)
{
    // Written as a negation so that NaN, for which every comparison is false, is turned away along
    // with 0 and negative levels.
    if (! (linear > 0.0))
        return std::nullopt;

    return Levels::gainToDb (linear);
}

std::optional<double> reportedLevelDb (double db)
{
    if (db <= Levels::notMeasuredDb)
        return std::nullopt;

    return db;
}

} // namespace chanfold
