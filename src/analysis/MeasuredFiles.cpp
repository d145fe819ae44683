/*
 * Turns a file's size and modification time into a stamp, and decides whether an earlier pass can
 * replace a new one. Both requests are resolved through measurementsWanted with the same file
 * facts and compared part by part; a mismatch gives nullopt, a full match copies out the wanted
 * parts.
 */
#include "analysis/MeasuredFiles.h"

#include <sys/stat.h>

namespace chanfold
{

FileStamp stampOf (const juce::File& file)
{
    struct stat info;

    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return {};

    // The seconds are widened to 64 bits before the multiplication; 2 s and 5 ns give 2000000005.
    return { (juce::int64) info.st_size, (juce::int64) info.st_mtim.tv_sec * 1000000000 + info.st_mtim.tv_nsec };
}

std::optional<FileMeasurements> measurementsFrom (const MeasuredFile& earlier, const MeasurementRequest& wanted)
{
    if (! earlier.measured || earlier.results.status != ReadStatus::complete)
        return std::nullopt;

    const auto& asked = earlier.request;
    const auto want = measurementsWanted (wanted, earlier.channels, earlier.sampleRate, earlier.lengthInSamples);
    const auto had = measurementsWanted (asked, earlier.channels, earlier.sampleRate, earlier.lengthInSamples);

    // A request for averages or resampled peaks is refused here even when the earlier pass had
    // them.
    if (want.average || want.resampled)
        return std::nullopt;

    if (want.peaks && (! had.peaks || had.bothChannels != want.bothChannels || had.channelsRead != want.channelsRead))
        return std::nullopt;

    if (want.silentSide && ! had.silentSide)
        return std::nullopt;

    // The stored verdicts are copied unjudged, so the thresholds and the silent-side flag must
    // match exactly, not only the chunk length.
    if (want.stereoField
        && (! had.stereoField || asked.silentSideFound != wanted.silentSideFound
            || asked.field.chunkSeconds != wanted.field.chunkSeconds
            || asked.field.corrThreshold != wanted.field.corrThreshold
            || asked.field.midSideTrigger != wanted.field.midSideTrigger
            || asked.field.pannedMonoMaxDiffDb != wanted.field.pannedMonoMaxDiffDb))
        return std::nullopt;

    // Only what the wanted pass would fill; everything else keeps its default.
    const auto& was = earlier.results;
    FileMeasurements m;
    m.stereoField.durationSeconds = was.stereoField.durationSeconds;

    if (want.peaks)
    {
        m.bothChannels = was.bothChannels;
        m.channelPeaks[0] = was.channelPeaks[0];
        m.channelPeaks[1] = was.channelPeaks[1];
        m.averagePeak = was.averagePeak;
    }

    if (want.silentSide)
        m.silentSide = was.silentSide;

    if (want.stereoField)
        m.stereoField = was.stereoField;

    return m;
}

} // namespace chanfold
