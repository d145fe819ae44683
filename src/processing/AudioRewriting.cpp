/*
 * Turns a source into an output file in one of three ways: streamed block by block through a
 * reader, written from a buffer in memory, or copied byte for byte. The streamed conversions make
 * up to two passes: one measures the peak when normalising is on, the next forms, resamples,
 * scales and writes with the gain that peak gave. The copy and the streaming pass end in a staged
 * object that owns the unplaced output; its finish() must succeed before its place() settles the
 * final name. A stop latch runs through both passes, so a stop seen while measuring also ends the
 * conversion.
 */
#include "processing/AudioRewriting.h"

#include "processing/RewriteSupport.h"
#include "audiofile/AudioReading.h"
#include "audiofile/SafeOutputFile.h"
#include "audiofile/GuardedStream.h"
#include "analysis/LevelChecks.h"
#include "analysis/SampleBlocks.h"
#include "analysis/StreamingResampler.h"
#include "model/RunSettings.h"

#include <new>
#include <optional>
#include <vector>

namespace chanfold
{

using namespace rewriting;

namespace
{
    // Streamed blocks hold at most this many samples over all channels read (4 MiB of
    // floats), so memory stays small for any rate, chunk length and channel count; the
    // block length otherwise follows rate x chunkSeconds. How a file is cut into
    // blocks never changes what is written.
    constexpr juce::int64 largestBlockSamples = (juce::int64) 1 << 20;

    int streamingBlockFrames (double sampleRate, double chunkSeconds, int channelsRead)
    {
        // The limit is shared between the channels: two channels may take 524288 frames each,
        // eight only 131072. The inner jmax keeps the division defined for zero channels, the
        // outer one keeps a block at one frame or more. Since the limit never exceeds 1048576, the
        // narrowing to int cannot overflow.
        const auto limit = juce::jmax ((juce::int64) 1, largestBlockSamples / juce::jmax (1, channelsRead));
        return (int) juce::jmin (framesForSeconds (sampleRate, chunkSeconds), limit);
    }

    // Forms the mono channel of one block: a pointer into `in`, or into `scratch`
    // for the average. Fewer than two channels always give channel 0.
    float* formMonoBlock (juce::AudioBuffer<float>& in, int channelsRead, StreamForm form,
                          juce::AudioBuffer<float>& scratch, int numFrames)
    {
        // With one channel read, the right and average forms also end here, so channel 1 is never
        // touched when it does not exist. The pointer returned leads into the read buffer itself;
        // a gain applied later changes that buffer, which is harmless because the next read
        // overwrites it.
        if (channelsRead < 2 || form == StreamForm::left || form == StreamForm::allChannels)
            return in.getWritePointer (0);

        if (form == StreamForm::right)
            return in.getWritePointer (1);

        auto* out = scratch.getWritePointer (0);
        const auto* l = in.getReadPointer (0);
        const auto* r = in.getReadPointer (1);

        // Halving the sum keeps two full-scale channels in range: 1.0 and 1.0 give 1.0, while 0.5
        // and -0.5 cancel to 0.
        for (int i = 0; i < numFrames; ++i)
            out[i] = (l[i] + r[i]) * 0.5f;

        return out;
    }

    // The rate is tested after rounding because the rounded value is what the output is written
    // with; 0.4 Hz would become 0 and is refused. A length of zero passes, so callers that need
    // audio must test for it themselves.
    bool readerUsable (const juce::AudioFormatReader& reader)
    {
        return reader.numChannels >= 1 && juce::roundToInt (reader.sampleRate) > 0 && reader.lengthInSamples >= 0;
    }

    // The writing pass of the streamed operations: the reader from frame 0 to its
    // end, block by block, formed, resampled when asked, scaled and written under a
    // temporary name with the source's metadata.
    StagedWrite streamToFile (juce::AudioFormatReader& reader, const juce::String& formatExtension,
                              const juce::File& destination, const StreamedWrite& write,
                              const SourceMetadata& metadata, StopLatch& stop)
    {
        StagedWrite staged;

        if (! readerUsable (reader))
        {
            staged.status = WriteStatus::readFailed;
            staged.reason = "the source has no channels or no sample rate";
            return staged;
        }

        const int rate = juce::roundToInt (reader.sampleRate);
        const auto length = reader.lengthInSamples;
        const int sourceChannels = (int) reader.numChannels;
        const auto form = write.form;
        const bool allChannels = form == StreamForm::allChannels;
        // Only what the form needs is read: a six-channel source gives six channels for
        // allChannels, one for left and two for right or average. The right form needs two because
        // the channels are read from 0 upwards. A one-channel source gives one in every case.
        const int channelsRead = allChannels ? sourceChannels
                               : form == StreamForm::left ? 1
                               : juce::jmin (2, sourceChannels);
        const int outChannels = allChannels ? sourceChannels : 1;
        // An output rate of 0 means "keep the source's rate". The comparison uses the rounded
        // rate, so a source at 44100.2 Hz with a target of 44100 is not resampled.
        const bool resample = write.outputRate > 0 && write.outputRate != rate;
        const int blockFrames = streamingBlockFrames (reader.sampleRate, write.chunkSeconds, channelsRead);
        // A gain this close to 1 leaves the samples untouched, and the metadata below is then told
        // 1.0 rather than the tiny difference.
        const bool scale = std::abs (write.gain - 1.0) > gainTolerance;

        // An empty source is refused only when it would be resampled; at its own rate it passes
        // through and gives an output without frames.
        if (resample && length < 1)
        {
            staged.status = WriteStatus::readFailed;
            staged.reason = "the source holds no audio to resample";
            return staged;
        }

        juce::AudioBuffer<float> in, scratch;
        std::optional<ChannelResamplers> resamplers;

        try
        {
            in.setSize (channelsRead, blockFrames);
            // Only the average needs a channel of its own; the other forms point into the read
            // buffer, so they get no scratch memory.
            scratch.setSize (form == StreamForm::average ? 1 : 0, blockFrames);

            // There is one resampler per output channel, not per channel read: folding to mono
            // comes first, so an averaged stereo source is resampled once.
            if (resample)
                resamplers.emplace (outChannels, (double) rate, (double) write.outputRate, length);
        }
        catch (const std::bad_alloc&)
        {
            // This comes before the output is opened, so running out of memory here leaves no
            // partly written file behind.
            staged.status = WriteStatus::readFailed;
            staged.reason = "not enough memory for a block of " + juce::String (blockFrames) + " frames";
            return staged;
        }

        const auto outputRate = resample ? write.outputRate : rate;
        // The frame count must be known before the output is opened, because both the carried
        // metadata and the output itself are given it. Resampling changes the count, so it then
        // comes from the resamplers.
        const auto expectedFrames = resample ? resamplers->outputLength() : length;
        auto out = std::make_unique<AudioOutputFile> (destination, formatExtension, outputRate, outChannels,
                                                      write.bitsPerSample,
                                                      carriedMetadata (metadata, outputRate, outChannels, write.bitsPerSample,
                                                                       channelFoldOf (form, sourceChannels), scale ? write.gain : 1.0,
                                                                       expectedFrames),
                                                      expectedFrames);

        if (! out->isOpen())
        {
            // Only the reason is filled in here and at the write failures below; the status keeps
            // the value a new StagedWrite starts with.
            staged.reason = out->failure().reason;
            return staged;
        }

        guardReads (reader);   // readers from openAudioReader are guarded already

        // Both paths write through this one function, so the gain is applied after any resampling,
        // in place on the channels about to be written. A peak used for normalising a resampled
        // output therefore has to be measured at the output rate.
        const auto writeOut = [&] (float* const* channels, int n)
        {
            if (scale)
                applyGain (channels, outChannels, n, write.gain);

            return out->write (channels, outChannels, n);
        };

        for (juce::int64 start = 0; start < length;)
        {
            // Returning here, as at each failure below, destroys the output without finishing it,
            // and the staged result holds no file to place.
            if (stop())
            {
                staged.status = WriteStatus::stopped;
                return staged;
            }

            // The last block is cut to what is left: 1200000 frames in blocks of 524288 are read
            // as 524288, 524288 and 151424. The difference is taken in 64 bits and narrowed only
            // once it is no larger than a block.
            const auto n = (int) juce::jmin ((juce::int64) blockFrames, length - start);

            // A read that returns true still counts as failed when the guarded reader has noted a
            // problem, so both have to be asked before the block is used.
            if (! reader.read (in.getArrayOfWritePointers(), channelsRead, start, n) || readerFailure (reader).isNotEmpty())
            {
                staged.status = WriteStatus::readFailed;
                staged.reason = partWayReadFailure (reader, start, length);
                return staged;
            }

            // The writer takes a list of channel pointers, and the address of this variable serves
            // as a list of one. It is declared outside the branch because that list must stay
            // valid until the block is written.
            float* mono = nullptr;
            float* const* channels = in.getArrayOfWritePointers();

            if (! allChannels)
            {
                mono = formMonoBlock (in, channelsRead, form, scratch, n);
                channels = &mono;
            }

            if (resample ? ! resamplers->push (channels, n, writeOut) : ! writeOut (channels, n))
            {
                staged.reason = out->failure().reason;
                return staged;
            }

            start += n;
        }

        // The resamplers can still owe frames after the last block, so they are finished with the
        // same writer before the output is handed over. Without this step the end of the audio
        // could be missing.
        if (resample && ! resamplers->finish (writeOut))
        {
            staged.reason = out->failure().reason;
            return staged;
        }

        // The stop is asked once more because one may arrive during the last block, and because an
        // empty source never enters the loop.
        staged.end (std::move (out), stop());
        return staged;
    }

    // One pass over an open reader for the peaks a streamed output is normalised by.
    FileMeasurements measurePeaks (juce::AudioFormatReader& reader, bool twoChannels, bool average,
                                   int resampledRate, StopLatch& stop)
    {
        MeasurementRequest request;
        request.peaks = true;
        request.channels = twoChannels ? 2 : 1;
        request.averagePeak = average;
        request.resampledRate = resampledRate;
        // The caller's own latch is passed on, so a stop seen while measuring is still known to
        // the caller afterwards.
        return measureFile (reader, request, stop.asCheck());
    }

    // Meant for passes that did not complete. A stop is kept apart from a failure and carries no
    // reason; otherwise the reader's own detail is added after a colon when it has one.
    WriteOutcome failedPass (ReadStatus status, const juce::AudioFormatReader& reader)
    {
        if (status == ReadStatus::stopped)
            return { WriteStatus::stopped, {}, {} };

        const auto detail = readerFailure (reader);
        return { WriteStatus::readFailed, {}, "reading failed" + (detail.isNotEmpty() ? ": " + detail : juce::String()) };
    }

    double levelGain (const LevelOptions& options, double peak)
    {
        // The namespace must be spelled out: this overload hides the one in rewriting, so an
        // unqualified call would not find it.
        return rewriting::levelGain (options.normaliseOn, options.normaliseTargetDb, peak, options.clipFactor);
    }
}

//==============================================================================
//==============================================================================
StagedCopy stageCopy (const juce::File& source, const juce::File& destination, const StopCheck& shouldStop)
{
    StagedCopy staged;
    staged.destination = destination;
    auto& outcome = staged.outcome;
    StopLatch stop (shouldStop);

    // A file already at the destination is an outcome, not an error: nothing is copied and no
    // reason is given.
    if (destination.existsAsFile())
    {
        outcome.alreadyExisted = true;
        return staged;
    }

    // An empty text means there is room. The check comes before the output object is made, so a
    // full disk is reported before anything is written.
    outcome.reason = freeSpaceProblem (destination, source.getSize());

    if (outcome.reason.isNotEmpty())
        return staged;

    auto out = std::make_unique<SafeOutputFile> (destination);

    switch (out->copyFrom (source, [&] { return stop(); }))
    {
        case SafeOutputFile::CopyResult::copied:  break;
        case SafeOutputFile::CopyResult::stopped: outcome.stopped = true; return staged;
        case SafeOutputFile::CopyResult::failed:  outcome.reason = out->getProblem(); return staged;
    }

    // At this point "copied" means that the bytes are in the staged file, not that they stand at
    // the destination; finish() can still take it back and place() makes a new outcome.
    outcome.copied = true;
    staged.file = std::move (out);
    return staged;
}

bool StagedCopy::finish()
{
    // Work is done only on the first call, and the flag is set before the attempt, so a failed
    // finish is never tried again. Later calls just repeat the stored result. A failure also drops
    // the file, which leaves place() with only the reason to return.
    if (! finished && outcome.copied && file != nullptr)
    {
        finished = true;

        if (! file->finish())
        {
            outcome.copied = false;
            outcome.reason = file->getProblem();
            file.reset();
        }
    }

    return outcome.copied;
}

// Finishes first if the caller has not. If that gives false, the stored outcome already says
// whether the file existed, the copy was stopped or something failed. The file is released at the
// end, so this is for one call per staged copy.
CopyOutcome StagedCopy::place()
{
    if (! finish())
        return outcome;

    CopyOutcome placedOutcome;
    const auto placement = file->place (SafeOutputFile::Naming::exactName);

    // The destination was free when the copy was staged but may have been taken since. A file
    // there now counts as already existing, just as in stageCopy, while something else, such as a
    // folder, makes the copy fail.
    if (placement.status == SafeOutputFile::PlaceStatus::placed)
        placedOutcome.copied = true;
    else if (placement.status == SafeOutputFile::PlaceStatus::destinationTaken && destination.existsAsFile())
        placedOutcome.alreadyExisted = true;
    else if (placement.status == SafeOutputFile::PlaceStatus::destinationTaken)
        placedOutcome.reason = "something that is not a file is at " + destination.getFullPathName();
    else
        placedOutcome.reason = file->getProblem();

    file.reset();
    return placedOutcome;
}

// Takes ownership in both cases; after a stop the output is not kept, so it is destroyed when this
// returns and there is nothing to place.
void StagedWrite::end (std::unique_ptr<AudioOutputFile> output, bool stopped)
{
    status = stopped ? WriteStatus::stopped : WriteStatus::written;
    file = stopped ? nullptr : std::move (output);
}

bool StagedWrite::finish()
{
    if (! finished && status == WriteStatus::written && file != nullptr)
    {
        finished = true;

        if (! file->finish())
        {
            status = WriteStatus::writeFailed;
            reason = file->failure().reason;
            file.reset();
        }
    }

    // The file is tested as well as the status, so this gives false once place() has released it.
    return status == WriteStatus::written && file != nullptr;
}

WriteOutcome StagedWrite::place()
{
    // A status of written without a file cannot be passed on as success, so it becomes
    // writeFailed; a stop or an earlier failure keeps its own status and reason.
    if (! finish())
        return { status == WriteStatus::written ? WriteStatus::writeFailed : status, {}, reason };

    const auto outcome = file->place();
    file.reset();
    return outcome;
}

CopyOutcome copyPreservingExisting (const juce::File& source, const juce::File& destination,
                                    const StopCheck& shouldStop)
{
    // Staging and placing in one go, for callers with nothing to do in between.
    return stageCopy (source, destination, shouldStop).place();
}

//==============================================================================
juce::AudioBuffer<float> extractChannel (const juce::AudioBuffer<float>& buffer, int channel)
{
    const int n = buffer.getNumSamples();
    juce::AudioBuffer<float> out (1, n);

    // A buffer without channels gives silence of the same length. The clear is needed because a
    // new AudioBuffer does not set its samples to zero.
    if (buffer.getNumChannels() < 1)
    {
        out.clear();
        return out;
    }

    // The channel is clamped to those present: asking a stereo buffer for channel 5 gives channel
    // 1, and -1 gives channel 0.
    out.copyFrom (0, 0, buffer, juce::jlimit (0, buffer.getNumChannels() - 1, channel), 0, n);
    return out;
}

juce::AudioBuffer<float> averageToMono (const juce::AudioBuffer<float>& buffer)
{
    const int n = buffer.getNumSamples();

    // Mono input is passed on as channel 0, the same fallback the streamed form uses. With more
    // than two channels only the first two are averaged.
    if (buffer.getNumChannels() < 2 || n < 1)
        return extractChannel (buffer, 0);

    juce::AudioBuffer<float> out (1, n);
    auto* dest = out.getWritePointer (0);
    const auto* l = buffer.getReadPointer (0);
    const auto* r = buffer.getReadPointer (1);

    for (int i = 0; i < n; ++i)
        dest[i] = (l[i] + r[i]) * 0.5f;

    return out;
}

// Gives the largest absolute sample, so -0.8 on the left and 0.5 on the right give 0.8 with
// twoChannels and also without it. An empty buffer gives 0.0, and channels beyond the second are
// never looked at.
double bufferPeak (const juce::AudioBuffer<float>& buffer, bool twoChannels)
{
    const int n = buffer.getNumSamples();

    if (buffer.getNumChannels() < 1 || n < 1)
        return 0.0;

    auto peak = absolutePeak (buffer.getReadPointer (0), n);

    if (twoChannels && buffer.getNumChannels() > 1)
        peak = juce::jmax (peak, absolutePeak (buffer.getReadPointer (1), n));

    return peak;
}

//==============================================================================
WriteOutcome writeBufferFile (const juce::File& destination, const juce::String& formatExtension,
                              const juce::AudioBuffer<float>& buffer, int sampleRate, int bitsPerSample,
                              const OutputMetadata& metadata, const StopCheck& shouldStop)
{
    // Writes the samples as they are: any gain or fold must already be in the buffer. Unlike the
    // streamed pass it completes the output itself and returns the final outcome. Leaving early
    // skips complete().
    StopLatch stop (shouldStop);
    const int numChannels = buffer.getNumChannels();

    if (numChannels < 1)
        return { WriteStatus::writeFailed, {}, "there are no channels to write" };

    AudioOutputFile out (destination, formatExtension, sampleRate, numChannels, bitsPerSample, metadata,
                         buffer.getNumSamples());

    if (! out.isOpen())
        return out.failure();

    // Written in pieces only so that a stop request is seen between them.
    constexpr int piece = 1 << 16;
    const int total = buffer.getNumSamples();

    // A buffer of 150000 samples goes out as 65536, 65536 and 18928. The pointers are built anew
    // for each piece because they must lead to its first sample.
    for (int start = 0; start < total; start += piece)
    {
        if (stop())
            return { WriteStatus::stopped, {}, {} };

        std::vector<const float*> channels;

        for (int c = 0; c < numChannels; ++c)
            channels.push_back (buffer.getReadPointer (c, start));

        if (! out.write (channels.data(), numChannels, juce::jmin (piece, total - start)))
            return out.failure();
    }

    return out.complete();
}

//==============================================================================
StreamForm streamFormOf (MonoSource source) noexcept
{
    switch (source)
    {
        case MonoSource::left:    return StreamForm::left;
        case MonoSource::right:   return StreamForm::right;
        case MonoSource::average: break;
    }

    return StreamForm::average;
}

StreamForm streamFormOf (WholeFileKind kind) noexcept
{
    // One channel is enough for mono and dual mono, so both take the left and read nothing else.
    // Only panned mono needs the average, and stereo keeps every channel of the source.
    switch (kind)
    {
        case WholeFileKind::mono:
        case WholeFileKind::keepLeft:
        case WholeFileKind::dualMono:   return StreamForm::left;
        case WholeFileKind::keepRight:  return StreamForm::right;
        case WholeFileKind::pannedMono: return StreamForm::average;
        case WholeFileKind::stereo:     break;
    }

    return StreamForm::allChannels;
}

ChannelFold channelFoldOf (StreamForm form, int sourceChannels) noexcept
{
    // A source with one channel has nothing to fold, whatever form is asked for, so its metadata
    // is not told of a fold.
    if (sourceChannels < 2)
        return ChannelFold::none;

    switch (form)
    {
        case StreamForm::left:        return ChannelFold::left;
        case StreamForm::right:       return ChannelFold::right;
        case StreamForm::average:     return ChannelFold::average;
        case StreamForm::allChannels: break;
    }

    return ChannelFold::none;
}

double normalisationPeak (const FileMeasurements& m, WholeFileKind kind, bool resampled) noexcept
{
    const auto* p = resampled ? m.resampledChannelPeaks : m.channelPeaks;

    switch (kind)
    {
        case WholeFileKind::mono:
        case WholeFileKind::keepLeft:   return p[0];
        case WholeFileKind::keepRight:  return p[1];
        case WholeFileKind::dualMono:   return juce::jmax (m.channelPeaks[0], m.channelPeaks[1]);
        // The average is a signal of its own: 0.8 on the left against silence on the right
        // averages to 0.4, so neither channel's peak would give its level.
        case WholeFileKind::pannedMono: return resampled ? m.resampledAveragePeak : m.averagePeak;
        case WholeFileKind::stereo:     break;
    }

    // Stereo takes the louder of its two channels, so one gain serves both and their balance is
    // kept.
    return juce::jmax (p[0], p[1]);
}

int joinedBitDepth (int leftBits, int rightBits, int targetBitDepth) noexcept
{
    // The left half decides when its depth is known: 24 and 16 give 24, while 0 and 16 give 16.
    // The target depth is then applied to that choice.
    return effectiveBitDepth (leftBits > 0 ? leftBits : rightBits, targetBitDepth);
}

StagedWrite stageStreamed (juce::AudioFormatReader& reader, const juce::String& formatExtension,
                           const juce::File& destination, const StreamedWrite& write,
                           const SourceMetadata& metadata, const StopCheck& shouldStop)
{
    // Nothing is measured here: gain, depth and rate are taken from the request as they stand. The
    // result is not yet placed, so the caller decides when the destination appears.
    StopLatch stop (shouldStop);
    return streamToFile (reader, formatExtension, destination, write, metadata, stop);
}

//==============================================================================
WriteOutcome rewriteStreamedFrom (juce::AudioFormatReader& reader, const juce::String& formatExtension,
                                  const juce::File& destination, bool toMono, const LevelOptions& options,
                                  bool twoChannelPeak, const StopCheck& shouldStop, const SourceMetadata& metadata)
{
    StopLatch stop (shouldStop);

    if (! readerUsable (reader))
        return { WriteStatus::readFailed, {}, "the source has no channels or no sample rate" };

    double peak = 0.0;

    // Without normalising, the source is read only once, and the peak stays 0.0 beside a switch
    // that is off.
    if (options.normaliseOn)
    {
        const auto measured = measurePeaks (reader, twoChannelPeak, false, 0, stop);

        if (measured.status != ReadStatus::complete)
            return failedPass (measured.status, reader);

        peak = measured.peak();
    }

    StreamedWrite write;
    write.form = toMono ? StreamForm::left : StreamForm::allChannels;
    write.gain = levelGain (options, peak);
    write.bitsPerSample = effectiveBitDepth ((int) reader.bitsPerSample, options.targetBitDepth);
    write.chunkSeconds = options.chunkSeconds;

    return streamToFile (reader, formatExtension, destination, write, metadata, stop).place();
}

WriteOutcome rewriteStreamed (juce::AudioFormatManager& formats, const juce::File& source,
                              const juce::File& destination, bool toMono, const LevelOptions& options,
                              bool twoChannelPeak, const StopCheck& shouldStop)
{
    ReaderProblem problem;
    SourceMetadata metadata;
    // The metadata is collected while opening, so that the writing pass can carry it into the
    // output. The output format follows the source's extension, not the destination's.
    auto reader = openAudioReader (formats, source, problem, nullptr, &metadata);

    if (reader == nullptr)
        return { WriteStatus::readFailed, {}, problem.reason };

    return rewriteStreamedFrom (*reader, lowerCaseExtension (source), destination, toMono, options,
                                twoChannelPeak, shouldStop, metadata);
}

WriteOutcome convertToMonoStreamed (juce::AudioFormatManager& formats, const juce::File& source,
                                    const juce::File& destination, MonoSource monoSource,
                                    const LevelOptions& options, const StopCheck& shouldStop)
{
    StopLatch stop (shouldStop);
    ReaderProblem problem;
    SourceMetadata metadata;
    auto reader = openAudioReader (formats, source, problem, nullptr, &metadata);

    if (reader == nullptr)
        return { WriteStatus::readFailed, {}, problem.reason };

    if (! readerUsable (*reader))
        return { WriteStatus::readFailed, {}, "the source has no channels or no sample rate" };

    double peak = 0.0;

    if (options.normaliseOn)
    {
        peak = derivedMonoPeak (*reader, monoSource, options.chunkSeconds, stop.asCheck());

        // The peak comes back as a bare number, and a stopped measurement gives 0.0 just as
        // silence does. Only the latch can tell the two apart, so it must be asked before the gain
        // is worked out.
        if (stop.hasFired())
            return { WriteStatus::stopped, {}, {} };
    }

    StreamedWrite write;
    write.form = streamFormOf (monoSource);
    write.gain = levelGain (options, peak);
    write.bitsPerSample = effectiveBitDepth ((int) reader->bitsPerSample, options.targetBitDepth);
    write.chunkSeconds = options.chunkSeconds;

    return streamToFile (*reader, lowerCaseExtension (source), destination, write, metadata, stop).place();
}

double derivedMonoPeak (juce::AudioFormatReader& reader, MonoSource monoSource, double /*chunkSeconds*/,
                        const StopCheck& shouldStop)
{
    if (reader.numChannels < 1 || reader.lengthInSamples < 1)
        return 0.0;

    StopLatch stop (shouldStop);
    const bool twoChannels = reader.numChannels >= 2;
    // The average is measured only when it will be returned. A one-channel reader gives its
    // channel 0 for every source, which matches what the writing pass would form from it.
    const auto measured = measurePeaks (reader, twoChannels, twoChannels && monoSource == MonoSource::average, 0, stop);

    if (measured.status != ReadStatus::complete)
        return 0.0;

    if (! twoChannels || monoSource == MonoSource::left)
        return measured.channelPeaks[0];

    return monoSource == MonoSource::right ? measured.channelPeaks[1] : measured.averagePeak;
}

WriteOutcome convertResampledStreamed (juce::AudioFormatManager& formats, const juce::File& source,
                                       const juce::File& destination, WholeFileKind kind, int targetSampleRate,
                                       const LevelOptions& options, const StopCheck& shouldStop)
{
    StopLatch stop (shouldStop);
    ReaderProblem problem;
    SourceMetadata metadata;
    auto reader = openAudioReader (formats, source, problem, nullptr, &metadata);

    if (reader == nullptr)
        return { WriteStatus::readFailed, {}, problem.reason };

    // Stricter than the other conversions: an empty source is refused even when its rate would
    // stay the same.
    if (! readerUsable (*reader) || reader->lengthInSamples < 1)
        return { WriteStatus::readFailed, {}, "the source holds no audio to convert" };

    // This must stay the same test as in streamToFile; otherwise the peak would be measured at one
    // rate and the gain applied at another.
    const bool resampled = targetSampleRate > 0 && targetSampleRate != juce::roundToInt (reader->sampleRate);
    double peak = 0.0;

    if (options.normaliseOn)
    {
        const auto measured = measurePeaks (*reader, reader->numChannels >= 2, kind == WholeFileKind::pannedMono,
                                            resampled ? targetSampleRate : 0, stop);

        if (measured.status != ReadStatus::complete)
            return failedPass (measured.status, *reader);

        peak = normalisationPeak (measured, kind, resampled);
    }

    StreamedWrite write;
    write.form = streamFormOf (kind);
    write.gain = levelGain (options, peak);
    write.bitsPerSample = effectiveBitDepth ((int) reader->bitsPerSample, options.targetBitDepth);
    write.chunkSeconds = options.chunkSeconds;
    // Passed on even when it is 0 or equals the source's rate, since the writing pass then leaves
    // out the resampling by itself.
    write.outputRate = targetSampleRate;

    return streamToFile (*reader, lowerCaseExtension (source), destination, write, metadata, stop).place();
}

} // namespace chanfold
