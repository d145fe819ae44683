/*
 * Remembers what passes over a file measured and answers later requests from it without decoding.
 * addPass merges a complete pass into the record, and measurementsFrom rebuilds the result a new
 * pass would give, or returns nothing when a wanted value is missing. Both ask measurementsWanted
 * which values count, so storing and replaying follow the same rules as measuring. Hashes and the
 * stamp of an equal file come in separately through addContent.
 */
#include "analysis/KnownMeasurements.h"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace chanfold
{

namespace
{
    // Puts an entry first, replacing any with the same key, and keeps at most maxKeyed.
    template <typename Entry, typename SameKey>
    void keepNewest (std::vector<Entry>& entries, Entry entry, SameKey&& sameKey)
    {
        // Removal has to come before the insertion, or the new entry would match its own key and
        // be erased too.
        entries.erase (std::remove_if (entries.begin(), entries.end(), sameKey), entries.end());
        entries.insert (entries.begin(), std::move (entry));

        // The list runs newest first, so cutting its end drops the entry stored longest ago.
        if (entries.size() > KnownMeasurements::maxKeyed)
            entries.resize (KnownMeasurements::maxKeyed);
    }

    bool sameBits (double a, double b) noexcept
    {
        // Comparing bits makes a NaN equal to an identical NaN, which == would not, and tells 0.0
        // from -0.0.
        return std::memcmp (&a, &b, sizeof (double)) == 0;
    }

    bool sameSide (const SilentSideResult& a, const SilentSideResult& b) noexcept
    {
        return a.silentSideFound == b.silentSideFound && a.keptSide == b.keptSide
            && sameBits (a.leftPeakDb, b.leftPeakDb) && sameBits (a.rightPeakDb, b.rightPeakDb)
            && sameBits (a.leftRmsDb, b.leftRmsDb) && sameBits (a.rightRmsDb, b.rightRmsDb);
    }

    // The judgement (dual mono, panned mono, pan percent) and the duration are left out, as
    // addPass stores them cleared.
    bool sameField (const KnownMeasurements::Field& a, const KnownMeasurements::Field& b) noexcept
    {
        const auto& x = a.numbers;
        const auto& y = b.numbers;
        return sameBits (a.chunkSeconds, b.chunkSeconds) && sameBits (x.medianCorrelation, y.medianCorrelation)
            && sameBits (x.medianSideMidDb, y.medianSideMidDb) && sameBits (x.panDiffDb, y.panDiffDb)
            && x.panLeft == y.panLeft && x.activeChunks == y.activeChunks && x.silentChunks == y.silentChunks
            && x.totalChunks == y.totalChunks;
    }

    bool sameResampled (const KnownMeasurements::Resampled& a, const KnownMeasurements::Resampled& b) noexcept
    {
        return a.rate == b.rate && a.channels == b.channels && a.averageKnown == b.averageKnown
            && sameBits (a.channelPeaks[0], b.channelPeaks[0]) && sameBits (a.channelPeaks[1], b.channelPeaks[1])
            && sameBits (a.averagePeak, b.averagePeak);
    }
}

juce::String formatNameOf (const juce::AudioFormatReader& reader)
{
    // Keeps the first word in lower case: "WAV file" becomes "wav". A name without a space is kept
    // whole.
    return reader.getFormatName().upToFirstOccurrenceOf (" ", false, false).toLowerCase();
}

void KnownMeasurements::addPass (int fileChannels, double rate, int bits, juce::int64 length, juce::int64 declaredLength,
                                 const MeasurementRequest& request, const FileMeasurements& measured,
                                 const juce::String& formatName, bool isFloatingPoint)
{
    // A failed or stopped pass adds nothing and leaves what was known untouched.
    if (measured.status != ReadStatus::complete)
        return;

    // Facts that differ from those known belong to another file: start again.
    if (factsKnown && (channels != fileChannels || ! sameBits (sampleRate, rate) || bitsPerSample != bits
                       || lengthInSamples != length || declaredLengthInSamples != declaredLength || format != formatName
                       || floatingPoint != isFloatingPoint))
    {
        // Copied out before the reset: the stamp and the content hashes describe the file's bytes,
        // not the decoded facts, so they outlive a change of facts.
        const auto keep = std::make_tuple (stamp, firstBlockHash, wholeHash, sameBytesAs);
        *this = {};
        std::tie (stamp, firstBlockHash, wholeHash, sameBytesAs) = keep;
    }

    factsKnown = true;
    channels = fileChannels;
    sampleRate = rate;
    bitsPerSample = bits;
    lengthInSamples = length;
    declaredLengthInSamples = declaredLength;
    format = formatName;
    floatingPoint = isFloatingPoint;

    const auto want = measurementsWanted (request, fileChannels, rate, length);

    // A pass that read fewer channels never overwrites a wider one: with peakChannels at 2, a pass
    // that read 1 is ignored. An equal count refreshes the values.
    if (want.peaks && want.channelsRead >= peakChannels)
    {
        peakChannels = want.channelsRead;
        channelPeaks[0] = measured.channelPeaks[0];
        channelPeaks[1] = want.channelsRead > 1 ? measured.channelPeaks[1] : 0.0;
    }

    if (want.average)
    {
        averagePeakKnown = true;
        averagePeak = measured.averagePeak;
    }

    if (want.silentSide)
    {
        silentSideKnown = true;
        silentSide = measured.silentSide;
    }

    if (want.stereoField)
    {
        // Only the numbers that follow from the samples and the chunk length are kept, which is
        // why chunkSeconds is the key. The values cleared here depend on the rest of the request
        // or on the file's length, and measurementsFrom fills them in again.
        Field field;
        field.chunkSeconds = request.field.chunkSeconds;
        field.numbers = measured.stereoField;
        field.numbers.isDualMono = false;
        field.numbers.isPannedMono = false;
        field.numbers.panPercent = 0;
        field.numbers.durationSeconds = 0.0;
        keepNewest (fields, field, [&] (const Field& f) { return sameBits (f.chunkSeconds, field.chunkSeconds); });
    }

    if (want.resampled)
    {
        Resampled r;
        r.rate = request.resampledRate;
        // Records what this pass covered, so that a later request for more channels or for the
        // average is refused instead of being given a 0 that was never measured.
        r.channels = want.channelsRead;
        r.averageKnown = want.average;
        r.channelPeaks[0] = measured.resampledChannelPeaks[0];
        r.channelPeaks[1] = want.channelsRead > 1 ? measured.resampledChannelPeaks[1] : 0.0;
        r.averagePeak = want.average ? measured.resampledAveragePeak : 0.0;
        keepNewest (resampled, r, [&] (const Resampled& e) { return e.rate == r.rate; });
    }
}

void KnownMeasurements::addContent (const ContentGroups& contents, int index, const FileStamp* firstCopyStamp)
{
    // Hashes are replaced only when the search has one, so a search that did not need to hash this
    // file keeps the earlier values.
    if (const auto h = contents.firstBlockHashOf (index))
        firstBlockHash = h;

    if (const auto h = contents.wholeHashOf (index))
        wholeHash = h;

    // The other file is held by its stamp rather than its list index, because an index means
    // something only within one list.
    if (firstCopyStamp != nullptr && firstCopyStamp->isKnown())
        sameBytesAs = *firstCopyStamp;
}

// The stored lists must agree in length and order too, so the same entries stored in another order
// compare unequal.
bool KnownMeasurements::operator== (const KnownMeasurements& o) const noexcept
{
    return stamp == o.stamp && factsKnown == o.factsKnown && channels == o.channels && sameBits (sampleRate, o.sampleRate)
        && bitsPerSample == o.bitsPerSample && lengthInSamples == o.lengthInSamples
        && declaredLengthInSamples == o.declaredLengthInSamples && format == o.format
        && floatingPoint == o.floatingPoint && peakChannels == o.peakChannels
        && sameBits (channelPeaks[0], o.channelPeaks[0]) && sameBits (channelPeaks[1], o.channelPeaks[1])
        && averagePeakKnown == o.averagePeakKnown && sameBits (averagePeak, o.averagePeak)
        && silentSideKnown == o.silentSideKnown && sameSide (silentSide, o.silentSide)
        && std::equal (fields.begin(), fields.end(), o.fields.begin(), o.fields.end(), sameField)
        && std::equal (resampled.begin(), resampled.end(), o.resampled.begin(), o.resampled.end(), sameResampled)
        && firstBlockHash == o.firstBlockHash && wholeHash == o.wholeHash && sameBytesAs == o.sameBytesAs;
}

std::optional<FileMeasurements> measurementsFrom (const KnownMeasurements& known, const MeasurementRequest& wanted)
{
    if (! known.factsKnown)
        return std::nullopt;

    const auto want = measurementsWanted (wanted, known.channels, known.sampleRate, known.lengthInSamples);

    // What measureFile gives, piece by piece.
    FileMeasurements m;

    if (known.sampleRate > 0)
        m.stereoField.durationSeconds = (double) known.lengthInSamples / known.sampleRate;

    // Nothing to measure is still an answer: a request for the stereo field alone on a mono file
    // gets the defaults and the duration, not nullopt.
    if (! want.any())
        return m;

    m.bothChannels = want.bothChannels;

    if (want.peaks)
    {
        // Two known channels can serve a one-channel request, but not the reverse.
        if (known.peakChannels < want.channelsRead || (want.average && ! known.averagePeakKnown))
            return std::nullopt;

        m.channelPeaks[0] = known.channelPeaks[0];
        // Known values that this request would not have measured are given as 0, to match a fresh
        // pass.
        m.channelPeaks[1] = want.channelsRead > 1 ? known.channelPeaks[1] : 0.0;
        m.averagePeak = want.average ? known.averagePeak : 0.0;
    }

    if (want.resampled)
    {
        const auto r = std::find_if (known.resampled.begin(), known.resampled.end(),
                                     [&] (const KnownMeasurements::Resampled& e) { return e.rate == wanted.resampledRate; });

        // The rate alone is not enough: an entry made from channel 0 cannot answer for both
        // channels or for the average.
        if (r == known.resampled.end() || r->channels < want.channelsRead || (want.average && ! r->averageKnown))
            return std::nullopt;

        for (int c = 0; c < want.channelsRead; ++c)
            m.resampledChannelPeaks[c] = r->channelPeaks[c];

        m.resampledAveragePeak = want.average ? r->averagePeak : 0.0;
    }

    if (want.silentSide)
    {
        if (! known.silentSideKnown)
            return std::nullopt;

        m.silentSide = known.silentSide;
    }

    if (want.stereoField)
    {
        const auto f = std::find_if (known.fields.begin(), known.fields.end(), [&] (const KnownMeasurements::Field& e)
                                     { return sameBits (e.chunkSeconds, wanted.field.chunkSeconds); });

        if (f == known.fields.end())
            return std::nullopt;

        const auto duration = m.stereoField.durationSeconds;
        m.stereoField = f->numbers;
        // The stored numbers carry no judgement, so it is made here with this request's options.
        // The same chunk length can thus be judged under other options without decoding again.
        judgeStereoField (m.stereoField, wanted.field, wanted.silentSideFound);
        // Restored last, since the copied numbers hold a duration of 0.
        m.stereoField.durationSeconds = duration;
    }

    return m;
}

} // namespace chanfold
