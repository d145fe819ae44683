/*
 * Turns an open reader into a staged output in one forward pass. plannedWrite settles gain, depth,
 * block length and rate; stageStreamed then runs streamToFile, where each block is read, checked,
 * formed into its output channels, resampled if asked, scaled and written. Only the call to end at
 * the bottom marks the output written and hands over the file. Each earlier return leaves
 * staged.file null, so a partial output cannot be finished or placed.
 */
#include "processing/StreamedWriting.h"

#include "processing/RewriteSupport.h"
#include "audiofile/AudioReading.h"
#include "audiofile/GuardedStream.h"
#include "analysis/SampleBlocks.h"
#include "analysis/StreamingResampler.h"

#include <new>
#include <optional>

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
        // For two channels the limit is 1048576 / 2 = 524288 frames: 3 s at 48000 Hz (144000
        // frames) fits, 3 s at 192000 Hz (576000) is cut to the limit. The inner jmax prevents a
        // division by zero, and the limit keeps the result within an int.
        const auto limit = juce::jmax ((juce::int64) 1, largestBlockSamples / juce::jmax (1, channelsRead));
        return (int) juce::jmin (framesForSeconds (sampleRate, chunkSeconds), limit);
    }

    // Forms the mono channel of one block: a pointer into `in`, or into `scratch`
    // for the average. Fewer than two channels always give channel 0.
    float* formMonoBlock (juce::AudioBuffer<float>& in, int channelsRead, OutputForm form,
                          juce::AudioBuffer<float>& scratch, int numFrames)
    {
        // These forms need no arithmetic, so the input block itself is handed on. Later scaling
        // may overwrite it, which does no harm because the next read refills it.
        if (channelsRead < 2 || form == OutputForm::left || form == OutputForm::dualMono
            || form == OutputForm::allChannels)
            return in.getWritePointer (0);

        if (form == OutputForm::right)
            return in.getWritePointer (1);

        // Halving the sum keeps the average within the range of its inputs: 0.8 and 0.4 give 0.6,
        // and two samples at 1.0 give 1.0 instead of 2.0.
        auto* out = scratch.getWritePointer (0);
        const auto* l = in.getReadPointer (0);
        const auto* r = in.getReadPointer (1);

        for (int i = 0; i < numFrames; ++i)
            out[i] = (l[i] + r[i]) * 0.5f;

        return out;
    }

    bool readerUsable (const juce::AudioFormatReader& reader)
    {
        // The rate is tested after rounding because the output is opened with the rounded value;
        // 0.4 Hz would become 0.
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
        const bool allChannels = form == OutputForm::allChannels;
        // Left and dual mono take channel 0 alone, so a second channel is not read for them. Right
        // and average ask for two, but a one-channel source gives one, and formMonoBlock then
        // falls back to channel 0.
        const int channelsRead = allChannels ? sourceChannels
                               : form == OutputForm::left || form == OutputForm::dualMono ? 1
                               : juce::jmin (2, sourceChannels);
        const int outChannels = allChannels ? sourceChannels : 1;
        // A planned rate equal to the source's counts as no resampling: 48000 to 48000 is written
        // straight through, 44100 to 48000 is not.
        const bool resample = write.outputRate > 0 && write.outputRate != rate;
        const int blockFrames = streamingBlockFrames (reader.sampleRate, write.chunkSeconds, channelsRead);
        const bool scale = std::abs (write.gain - 1.0) > gainTolerance;

        // Only resampling refuses an empty source. Without it, a length of 0 skips the loop below
        // and goes straight to end.
        if (resample && length < 1)
        {
            staged.status = WriteStatus::readFailed;
            staged.reason = "the source holds no audio to resample";
            return staged;
        }

        juce::AudioBuffer<float> in, scratch;
        std::optional<ChannelResamplers> resamplers;

        // The buffers and resamplers are made before the output is opened, so running out of
        // memory here leaves no temporary file. The resamplers are sized by outChannels, not
        // channelsRead, because they receive the channels already formed.
        try
        {
            in.setSize (channelsRead, blockFrames);
            scratch.setSize (form == OutputForm::average ? 1 : 0, blockFrames);

            if (resample)
                resamplers.emplace (outChannels, (double) rate, (double) write.outputRate, length);
        }
        catch (const std::bad_alloc&)
        {
            staged.status = WriteStatus::readFailed;
            staged.reason = "not enough memory for a block of " + juce::String (blockFrames) + " frames";
            return staged;
        }

        const auto outputRate = resample ? write.outputRate : rate;
        // Resampling changes the frame count, so the metadata and the file are both given the
        // resampler's length in place of the source's.
        const auto expectedFrames = resample ? resamplers->outputLength() : length;
        auto out = std::make_unique<AudioOutputFile> (destination, formatExtension, outputRate, outChannels,
                                                      write.bitsPerSample,
                                                      carriedMetadata (metadata, outputRate, outChannels, write.bitsPerSample,
                                                                       channelFoldOf (form, sourceChannels), scale ? write.gain : 1.0,
                                                                       expectedFrames),
                                                      expectedFrames);

        // The status is not set here or after a failed write below, because a new StagedWrite
        // already starts as writeFailed.
        if (! out->isOpen())
        {
            staged.reason = out->failure().reason;
            return staged;
        }

        guardReads (reader);   // readers from openAudioReader are guarded already

        // Both the direct path and the resamplers write through this, so the gain is applied once,
        // in place, to the samples that go into the file. A false result ends the pass.
        const auto writeOut = [&] (float* const* channels, int n)
        {
            if (scale)
                applyGain (channels, outChannels, n, write.gain);

            return out->write (channels, outChannels, n);
        };

        // A stop is looked for once per block, so a request waits for at most the block in hand.
        for (juce::int64 start = 0; start < length;)
        {
            if (stop())
            {
                staged.status = WriteStatus::stopped;
                return staged;
            }

            // The last block takes what is left: 300000 frames in blocks of 144000 are read as
            // 144000, 144000 and 12000.
            const auto n = (int) juce::jmin ((juce::int64) blockFrames, length - start);

            // A read that returns true is not trusted alone: the reader's recorded failure is
            // checked too, before any of the block is written.
            if (! reader.read (in.getArrayOfWritePointers(), channelsRead, start, n) || readerFailure (reader).isNotEmpty())
            {
                staged.status = WriteStatus::readFailed;
                staged.reason = partWayReadFailure (reader, start, length);
                return staged;
            }

            // Declared outside the if because channels may point at this variable, which then
            // serves as a one-entry channel list until the block is written.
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

        // The resamplers can still pass frames to writeOut here, so this has to succeed before the
        // file is handed over.
        if (resample && ! resamplers->finish (writeOut))
        {
            staged.reason = out->failure().reason;
            return staged;
        }

        // The stop is asked for once more, so a request that came during the last block drops the
        // output instead of keeping it.
        staged.end (std::move (out), stop());
        return staged;
    }
}

//==============================================================================
StreamedWrite plannedWrite (OutputForm form, const FileMeasurements& measured, int sourceBits, bool clipped,
                            bool resampled, const RunSettings& settings)
{
    StreamedWrite write;
    write.form = form;
    // The peak is chosen for the form being written, since a mono average can peak lower than its
    // channels. A clipped source adds the factor 10^(-0.0005), about 0.99885.
    write.gain = levelGain (settings.normaliseOn, settings.normaliseTargetDb,
                            normalisationPeak (measured, form, resampled), clipped ? clipSafetyGain : 1.0);
    write.bitsPerSample = effectiveBitDepth (sourceBits, settings.targetBitDepth);
    write.chunkSeconds = settings.chunkSeconds;
    // 0 tells streamToFile to keep the source's own rate.
    write.outputRate = resampled ? settings.targetSampleRate : 0;
    return write;
}

StagedWrite stageStreamed (juce::AudioFormatReader& reader, const juce::String& formatExtension,
                           const juce::File& destination, const StreamedWrite& write,
                           const SourceMetadata& metadata, const StopCheck& shouldStop)
{
    StopLatch stop (shouldStop);
    return streamToFile (reader, formatExtension, destination, write, metadata, stop);
}

} // namespace chanfold
