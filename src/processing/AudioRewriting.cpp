#include "processing/AudioRewriting.h"

#include "audiofile/AudioOutputFile.h"
#include "processing/RewriteSupport.h"
#include "audiofile/RegularFileInput.h"
#include "audiofile/SafeOutputFile.h"
#include "analysis/LevelChecks.h"
#include "analysis/SampleBlocks.h"
#include "model/RunSettings.h"
#include "preflight/FolderDiscovery.h"
#include "audiofile/AudioReading.h"

#include <new>
#include <vector>

namespace chanfold
{

using namespace rewriting;

namespace
{
    // Streamed blocks hold at most this many samples over all channels read (64 MiB
    // of floats); the block length otherwise follows rate x chunkSeconds. How a file
    // is cut into blocks never changes what is written.
    constexpr juce::int64 largestBlockSamples = (juce::int64) 1 << 24;

    int streamingBlockFrames (double sampleRate, double chunkSeconds, int channelsRead)
    {
        const auto limit = juce::jmax ((juce::int64) 1, largestBlockSamples / juce::jmax (1, channelsRead));
        return (int) juce::jmin (framesForSeconds (sampleRate, chunkSeconds), limit);
    }

    // Which channel(s) a streamed pass writes.
    enum class StreamForm
    {
        allChannels,
        left,
        right,
        average
    };

    StreamForm formFor (MonoSource source)
    {
        switch (source)
        {
            case MonoSource::left:    return StreamForm::left;
            case MonoSource::right:   return StreamForm::right;
            case MonoSource::average: break;
        }

        return StreamForm::average;
    }

    // Forms the mono channel of one block: a pointer into `in`, or into `scratch`
    // for the average. Fewer than two channels always give channel 0.
    float* formMonoBlock (juce::AudioBuffer<float>& in, int channelsRead, StreamForm form,
                          juce::AudioBuffer<float>& scratch, int numFrames)
    {
        if (channelsRead < 2 || form == StreamForm::left || form == StreamForm::allChannels)
            return in.getWritePointer (0);

        if (form == StreamForm::right)
            return in.getWritePointer (1);

        auto* out = scratch.getWritePointer (0);
        const auto* l = in.getReadPointer (0);
        const auto* r = in.getReadPointer (1);

        for (int i = 0; i < numFrames; ++i)
            out[i] = (l[i] + r[i]) * 0.5f;

        return out;
    }

    // Why a read of the source stopped at a frame before its end.
    juce::String partWayReadFailure (const juce::AudioFormatReader& reader, juce::int64 frame, juce::int64 length)
    {
        const auto detail = readerFailure (reader);
        return "reading failed at frame " + juce::String (frame) + " of " + juce::String (length)
             + (detail.isNotEmpty() ? ": " + detail : juce::String());
    }

    // The writing pass of the streamed operations: the reader from frame 0 to its
    // end, block by block, formed, scaled and written.
    WriteOutcome streamToFile (juce::AudioFormatReader& reader, const juce::String& formatExtension,
                               const juce::File& destination, StreamForm form, double gain, int bitsPerSample,
                               double chunkSeconds, StopLatch& stop)
    {
        const int rate = juce::roundToInt (reader.sampleRate);
        const int sourceChannels = (int) reader.numChannels;
        const bool allChannels = form == StreamForm::allChannels;
        const int channelsRead = allChannels ? sourceChannels
                               : form == StreamForm::left ? 1
                               : juce::jmin (2, sourceChannels);
        const int outChannels = allChannels ? sourceChannels : 1;
        const int blockFrames = streamingBlockFrames (reader.sampleRate, chunkSeconds, channelsRead);
        const bool scale = std::abs (gain - 1.0) > gainTolerance;

        juce::AudioBuffer<float> in, scratch;

        try
        {
            in.setSize (channelsRead, blockFrames);
            scratch.setSize (form == StreamForm::average ? 1 : 0, blockFrames);
        }
        catch (const std::bad_alloc&)
        {
            return { WriteStatus::readFailed, {},
                     "not enough memory for a block of " + juce::String (blockFrames) + " frames" };
        }

        const auto length = reader.lengthInSamples;
        AudioOutputFile out (destination, formatExtension, rate, outChannels, bitsPerSample, reader.metadataValues, length);

        if (! out.isOpen())
            return out.failure();

        for (juce::int64 start = 0; start < length;)
        {
            if (stop())
                return { WriteStatus::stopped, {}, {} };

            const auto n = (int) juce::jmin ((juce::int64) blockFrames, length - start);

            if (! reader.read (in.getArrayOfWritePointers(), channelsRead, start, n) || readerFailure (reader).isNotEmpty())
                return { WriteStatus::readFailed, {}, partWayReadFailure (reader, start, length) };

            float* mono = nullptr;
            float* const* channels = in.getArrayOfWritePointers();

            if (! allChannels)
            {
                mono = formMonoBlock (in, channelsRead, form, scratch, n);
                channels = &mono;
            }

            if (scale)
                applyGain (channels, outChannels, n, gain);

            if (! out.write (channels, outChannels, n))
                return out.failure();

            start += n;
        }

        return out.complete();
    }

    bool readerUsable (const juce::AudioFormatReader& reader)
    {
        return reader.numChannels >= 1 && juce::roundToInt (reader.sampleRate) > 0 && reader.lengthInSamples >= 0;
    }

    double derivedMonoPeakWith (juce::AudioFormatReader& reader, MonoSource monoSource, double chunkSeconds,
                                StopLatch& stop)
    {
        if (reader.numChannels < 1 || reader.lengthInSamples < 1)
            return 0.0;

        const auto form = formFor (monoSource);
        const int channelsRead = juce::jmin (2, (int) reader.numChannels);
        const int blockFrames = streamingBlockFrames (reader.sampleRate, chunkSeconds, channelsRead);
        juce::AudioBuffer<float> in, scratch;

        try
        {
            in.setSize (channelsRead, blockFrames);
            scratch.setSize (1, blockFrames);
        }
        catch (const std::bad_alloc&)
        {
            return 0.0;
        }

        double peak = 0.0;
        const auto length = reader.lengthInSamples;

        for (juce::int64 start = 0; start < length;)
        {
            if (stop())
                return 0.0;

            const auto n = (int) juce::jmin ((juce::int64) blockFrames, length - start);

            if (! reader.read (in.getArrayOfWritePointers(), channelsRead, start, n))
                return 0.0;

            peak = juce::jmax (peak, absolutePeak (formMonoBlock (in, channelsRead, form, scratch, n), n));
            start += n;
        }

        return peak;
    }

    double levelGain (const LevelOptions& options, double peak)
    {
        return rewriting::levelGain (options.normaliseOn, options.normaliseTargetDb, peak, options.clipFactor);
    }
}

//==============================================================================
//==============================================================================
CopyOutcome copyPreservingExisting (const juce::File& source, const juce::File& destination,
                                    const StopCheck& shouldStop)
{
    CopyOutcome outcome;
    StopLatch stop (shouldStop);

    destination.getParentDirectory().createDirectory();

    if (destination.existsAsFile())
    {
        outcome.alreadyExisted = true;
        return outcome;
    }

    RegularFileInput in (source);

    if (! in.openedOk())
    {
        outcome.reason = "the source could not be opened: " + in.getProblem();
        return outcome;
    }

    outcome.reason = freeSpaceProblem (destination, in.getTotalLength());

    if (outcome.reason.isNotEmpty())
        return outcome;

    SafeOutputFile out (destination);
    auto stream = out.createStream();

    if (stream == nullptr)
    {
        outcome.reason = out.getProblem();
        return outcome;
    }

    constexpr int pieceBytes = 1 << 20;
    std::vector<char> piece;

    try
    {
        piece.resize ((size_t) pieceBytes);
    }
    catch (const std::bad_alloc&)
    {
        outcome.reason = "not enough memory for the copy";
        return outcome;
    }

    const auto total = in.getTotalLength();
    juce::int64 copied = 0;

    while (copied < total)
    {
        if (stop())
        {
            outcome.stopped = true;
            return outcome;
        }

        const auto wanted = (int) juce::jmin ((juce::int64) pieceBytes, total - copied);
        const auto got = in.read (piece.data(), wanted);

        if (got <= 0 || in.hasReadFailed())
        {
            outcome.reason = "reading failed at byte " + juce::String (copied) + " of " + juce::String (total) + ": "
                           + (in.hasReadFailed() ? in.getProblem() : juce::String ("the file ended early"));
            return outcome;
        }

        if (! stream->write (piece.data(), (size_t) got))
        {
            outcome.reason = out.getProblem();
            return outcome;
        }

        copied += got;
    }

    stream.reset();

    if (! out.finish())
    {
        outcome.reason = out.getProblem();
        return outcome;
    }

    const auto placement = out.place (SafeOutputFile::Naming::exactName);

    if (placement.status == SafeOutputFile::PlaceStatus::placed)
        outcome.copied = true;
    else if (placement.status == SafeOutputFile::PlaceStatus::destinationTaken && destination.existsAsFile())
        outcome.alreadyExisted = true;
    else if (placement.status == SafeOutputFile::PlaceStatus::destinationTaken)
        outcome.reason = "something that is not a file is at " + destination.getFullPathName();
    else
        outcome.reason = out.getProblem();

    if (outcome.succeeded())
        outcome.reason = {};

    return outcome;
}

//==============================================================================
juce::AudioBuffer<float> extractChannel (const juce::AudioBuffer<float>& buffer, int channel)
{
    const int n = buffer.getNumSamples();
    juce::AudioBuffer<float> out (1, n);

    if (buffer.getNumChannels() < 1)
    {
        out.clear();
        return out;
    }

    out.copyFrom (0, 0, buffer, juce::jlimit (0, buffer.getNumChannels() - 1, channel), 0, n);
    return out;
}

juce::AudioBuffer<float> averageToMono (const juce::AudioBuffer<float>& buffer)
{
    const int n = buffer.getNumSamples();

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
                              const juce::StringPairArray& metadata, const StopCheck& shouldStop)
{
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
WriteOutcome rewriteStreamedFrom (juce::AudioFormatReader& reader, const juce::String& formatExtension,
                                  const juce::File& destination, bool toMono, const LevelOptions& options,
                                  bool twoChannelPeak, const StopCheck& shouldStop)
{
    StopLatch stop (shouldStop);

    if (! readerUsable (reader))
        return { WriteStatus::readFailed, {}, "the source has no channels or no sample rate" };

    const auto bits = effectiveBitDepth ((int) reader.bitsPerSample, options.targetBitDepth);
    double peak = 0.0;

    if (options.normaliseOn)
    {
        peak = measurePeak (reader, twoChannelPeak ? 2 : 1, stop.asCheck());

        if (stop.hasFired())
            return { WriteStatus::stopped, {}, {} };
    }

    return streamToFile (reader, formatExtension, destination, toMono ? StreamForm::left : StreamForm::allChannels,
                         levelGain (options, peak), bits, options.chunkSeconds, stop);
}

WriteOutcome rewriteStreamed (juce::AudioFormatManager& formats, const juce::File& source,
                              const juce::File& destination, bool toMono, const LevelOptions& options,
                              bool twoChannelPeak, const StopCheck& shouldStop)
{
    ReaderProblem problem;
    auto reader = openAudioReader (formats, source, problem);

    if (reader == nullptr)
        return { WriteStatus::readFailed, {}, problem.reason };

    return rewriteStreamedFrom (*reader, source.getFileExtension().toLowerCase(), destination, toMono, options,
                                twoChannelPeak, shouldStop);
}

WriteOutcome convertToMonoStreamed (juce::AudioFormatManager& formats, const juce::File& source,
                                    const juce::File& destination, MonoSource monoSource,
                                    const LevelOptions& options, const StopCheck& shouldStop)
{
    StopLatch stop (shouldStop);
    ReaderProblem problem;
    auto reader = openAudioReader (formats, source, problem);

    if (reader == nullptr)
        return { WriteStatus::readFailed, {}, problem.reason };

    if (! readerUsable (*reader))
        return { WriteStatus::readFailed, {}, "the source has no channels or no sample rate" };

    const auto bits = effectiveBitDepth ((int) reader->bitsPerSample, options.targetBitDepth);
    double peak = 0.0;

    if (options.normaliseOn)
    {
        peak = derivedMonoPeakWith (*reader, monoSource, options.chunkSeconds, stop);

        if (stop.hasFired())
            return { WriteStatus::stopped, {}, {} };
    }

    return streamToFile (*reader, source.getFileExtension().toLowerCase(), destination, formFor (monoSource),
                         levelGain (options, peak), bits, options.chunkSeconds, stop);
}

double derivedMonoPeak (juce::AudioFormatReader& reader, MonoSource monoSource, double chunkSeconds,
                        const StopCheck& shouldStop)
{
    StopLatch stop (shouldStop);
    return derivedMonoPeakWith (reader, monoSource, chunkSeconds, stop);
}

} // namespace chanfold
