/*
 * Converts a source with all its samples in memory. convertWholeFile reads the file with
 * readWhole, forms the output channels, resamples them with resampleWith, scales them by one gain
 * and hands them to writeBufferFile. Reading and resampling share one StopLatch, whose state is
 * passed on to the writing, so a stop request ends whichever stage is running. A failed stage
 * leaves its reason in a string that ends up in the WriteOutcome. Each stage moves or empties the
 * buffer of the stage before it, which keeps the memory in use down.
 */
#include "WholeFileReference.h"

#include "processing/RewriteSupport.h"
#include "model/FileNames.h"
#include "analysis/LevelChecks.h"
#include "model/RunSettings.h"
#include "audiofile/AudioReading.h"
#include "audiofile/SafeOutputFile.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace chanfold
{

using namespace rewriting;

namespace
{
    // The largest count an int can hold, 2147483647, because juce::AudioBuffer counts its samples
    // in int. The conversions from 64-bit or floating-point lengths to int below are done after a
    // check against it.
    constexpr juce::int64 longestWholeFile = std::numeric_limits<int>::max();
    // Samples added behind each channel before resampling, so that the interpolator may read a
    // little past the last real sample.
    constexpr int guardSamples = 8;
    constexpr int framesPerPiece = 1 << 16;   // reads and resampling steps between stop checks

    // Whole-file work is refused when its buffers would take more than three quarters
    // of the physical memory: beyond that the machine would swap or the allocation
    // would be killed rather than fail.
    bool fitsInMemory (double bytes)
    {
        const auto megabytes = juce::SystemStats::getMemorySizeInMegabytes();

        if (megabytes <= 0)
            return true;   // unknown: a failed allocation still ends the file cleanly

        // Worked out in double, so large sizes do not overflow: 8192 megabytes allow 8192 x
        // 1048576 x 0.75 = 6442450944 bytes.
        return bytes <= (double) megabytes * 1048576.0 * 0.75;
    }

    // Bytes the whole-file work on a source of these facts needs at once.
    using MemoryEstimate = std::function<double (int numChannels, juce::int64 frames, double sampleRate)>;

    // The estimate for readWholeFile. Two channels of 48000 frames need 2 x 2 x 48000 x 4 = 768000
    // bytes. The sample rate plays no part here; the parameter is there to fit MemoryEstimate.
    double sourceAndOneCopy (int numChannels, juce::int64 frames, double)
    {
        return 2.0 * numChannels * (double) frames * sizeof (float);
    }

    // A stop is kept apart from a failure because readOutcome gives the two a different
    // WriteStatus, and a stop carries no reason.
    enum class ReadResult
    {
        ok,
        failed,
        stopped
    };

    // Why a whole-file read failed is kept in `why`.
    ReadResult readWhole (juce::AudioFormatManager& formats, const juce::File& source, WholeFile& out,
                          const MemoryEstimate& bytesNeeded, StopLatch& stop, juce::String& why)
    {
        ReaderProblem problem;
        // The chunks are handed to the opening call; the rate, depth, channel count and metadata
        // values of `out` are set after the last sample has been read.
        auto reader = openAudioReader (formats, source, problem, nullptr, &out.chunks);

        if (reader == nullptr)
        {
            why = problem.reason;
            return ReadResult::failed;
        }

        const auto length = reader->lengthInSamples;
        const int channels = (int) reader->numChannels;

        if (length < 1 || channels < 1)
        {
            why = "the file holds no audio frames";
            return ReadResult::failed;
        }

        // Must come before the conversion to int below: 2147483647 frames pass, 2147483648 are
        // refused.
        if (length > longestWholeFile)
        {
            why = "the file is too long to convert whole (" + juce::String (length) + " frames)";
            return ReadResult::failed;
        }

        // The caller supplies the estimate because a plain read and a full conversion need
        // different amounts. It is checked before the buffer is allocated, so a refused file costs
        // no sample reads.
        if (const auto needed = bytesNeeded (channels, length, reader->sampleRate); ! fitsInMemory (needed))
        {
            why = "the conversion needs about " + formatByteCount ((juce::int64) needed)
                + " of memory, more than three quarters of this machine's";
            return ReadResult::failed;
        }

        const int frames = (int) length;

        try
        {
            // Every sample is written by the reads below, so the buffer is not
            // cleared first: that would touch the whole allocation once more
            // before the first stop check.
            out.buffer.setSize (channels, frames);

            std::vector<float*> destinations ((size_t) channels);

            // A file of 150000 frames is read in pieces starting at 0, 65536 and 131072, the last
            // one 18928 frames long.
            for (int start = 0; start < frames; start += framesPerPiece)
            {
                if (stop())
                    return ReadResult::stopped;

                // The reader writes from the start of each pointer it is given, so the pointers
                // are set anew to this piece's place in the buffer.
                for (int c = 0; c < channels; ++c)
                    destinations[(size_t) c] = out.buffer.getWritePointer (c, start);

                // A true result from read() is not enough: the reader is also asked for a recorded
                // failure after each piece. After a failure or a stop the buffer is partly
                // unwritten, so `out` may be used after ReadResult::ok alone.
                if (! reader->read (destinations.data(), channels, start, juce::jmin (framesPerPiece, frames - start))
                    || readerFailure (*reader).isNotEmpty())
                {
                    why = partWayReadFailure (*reader, start, frames);
                    return ReadResult::failed;
                }
            }
        }
        catch (const std::bad_alloc&)
        {
            // The list of pointers is allocated after the buffer, so the buffer may already be at
            // full size here; it is given back.
            out.buffer = juce::AudioBuffer<float>();
            why = "not enough memory to hold the file";
            return ReadResult::failed;
        }

        // Rounded to a whole number, so 44099.6 becomes 44100. convertWholeFile compares and
        // resamples with this value, while the memory estimate was given the unrounded rate.
        out.sampleRate = juce::roundToInt (reader->sampleRate);
        out.bitsPerSample = (int) reader->bitsPerSample;
        out.numChannels = channels;
        out.metadata = reader->metadataValues;
        return ReadResult::ok;
    }

    // resampleBuffer with a latch the caller shares; a buffer without channels on
    // a stop or a failure (the reason, when asked for, in why).
    juce::AudioBuffer<float> resampleWith (const juce::AudioBuffer<float>& buffer, double sourceRate,
                                           double targetRate, StopLatch& stop, juce::String* why = nullptr)
    {
        const int channels = buffer.getNumChannels();
        const int inLength = buffer.getNumSamples();

        try
        {
            // An empty input has to leave here, since the padding below repeats its last sample.
            // The copy is made inside the try block, so a failed allocation is reported like the
            // others.
            if (sourceRate == targetRate || sourceRate <= 0.0 || targetRate <= 0.0 || inLength < 1 || channels < 1)
                return juce::AudioBuffer<float> (buffer);

            // 1000 frames from 44100 to 48000 Hz give 1088.4, rounded to 1088. The value stays a
            // double until it is known to fit, because converting an out-of-range double to int is
            // undefined.
            const auto wanted = std::round (targetRate / sourceRate * (double) inLength);

            if (wanted > (double) longestWholeFile)
            {
                if (why != nullptr)
                    *why = "the resampled file would be too long (" + juce::String ((juce::int64) wanted) + " frames)";
                return {};
            }

            // One frame taken from 48000 to 8000 Hz rounds to 0 frames; it still gives one.
            const int outLength = juce::jmax (1, (int) wanted);
            // Input samples per output sample, the inverse of the length ratio: 96000 to 48000 Hz
            // gives 2.0.
            const double speed = sourceRate / targetRate;
            const int available = inLength + guardSamples;

            // Neither buffer is cleared: each channel's padded copy is written in
            // full before it is read, and the interpolator writes every output sample.
            juce::AudioBuffer<float> out (channels, outLength);
            std::unique_ptr<float[]> padded (new float[(size_t) available]);

            for (int c = 0; c < channels; ++c)
            {
                const auto* in = buffer.getReadPointer (c);
                std::copy (in, in + inLength, padded.get());
                // Repeating the last sample holds the signal's level to the end; zeros would pull
                // the final output samples towards silence.
                std::fill (padded.get() + inLength, padded.get() + available, in[inLength - 1]);

                // The interpolator remembers recent input and its position between two samples.
                // Each channel therefore starts with a fresh one, or the end of one channel would
                // run into the next, and it lives outside the loop so that pieces join without a
                // seam.
                juce::LagrangeInterpolator interpolator;
                interpolator.reset();

                int produced = 0, consumed = 0;

                while (produced < outLength)
                {
                    // A half-finished result is dropped. The empty buffer looks the same as a
                    // failure, so convertWholeFile asks the latch which of the two it was.
                    if (stop())
                        return {};

                    const int n = juce::jmin (framesPerPiece, outLength - produced);

                    // The output length keeps the reads within the input and its guard
                    // samples; the bound only makes sure nothing beyond the padded copy
                    // is ever read.
                    if (consumed >= available)
                    {
                        // `out` was not cleared when it was made, so the rest of the channel would
                        // otherwise hold undefined values.
                        out.clear (c, produced, outLength - produced);
                        break;
                    }

                    // The input position moves by the count that process() returns. From 44100 to
                    // 48000 Hz a full piece needs 60211.2 input samples on average, so a fixed
                    // step would drift. The final 0 asks for no wrapping back to earlier input.
                    consumed += interpolator.process (speed, padded.get() + consumed, out.getWritePointer (c, produced),
                                                      n, available - consumed, 0);
                    produced += n;
                }
            }

            return out;
        }
        catch (const std::bad_alloc&)
        {
            if (why != nullptr)
                *why = "not enough memory to resample";
            return {};
        }
    }

    // A gain of exactly 1.0 changes nothing, so the pass over the samples is left out.
    void scale (juce::AudioBuffer<float>& buffer, double gain)
    {
        if (gain != 1.0)
            applyGain (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples(), gain);
    }

    // For failed and stopped results: ReadResult::ok must be handled before, as it would come out
    // as readFailed.
    WriteOutcome readOutcome (ReadResult result, const juce::String& why)
    {
        if (result == ReadResult::stopped)
            return { WriteStatus::stopped, {}, {} };

        return { WriteStatus::readFailed, {}, why };
    }
}

//==============================================================================
juce::AudioBuffer<float> extractChannel (const juce::AudioBuffer<float>& buffer, int channel)
{
    const int n = buffer.getNumSamples();
    juce::AudioBuffer<float> out (1, n);

    // Without channels there is no valid index to clamp to, so the result is silence of the same
    // length.
    if (buffer.getNumChannels() < 1)
    {
        out.clear();
        return out;
    }

    // The clamp lets OutputForm::right work on a mono source: channel 1 becomes channel 0.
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

    // Samples of 0.5 and 0.25 give 0.375. Channels after the second do not enter the average.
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

    // Peaks of 0.5 and 0.8 give 0.8. Channels after the second do not count.
    if (twoChannels && buffer.getNumChannels() > 1)
        peak = juce::jmax (peak, absolutePeak (buffer.getReadPointer (1), n));

    return peak;
}

//==============================================================================
WriteOutcome writeBufferFile (const juce::File& destination, const juce::String& formatExtension,
                              const juce::AudioBuffer<float>& buffer, int sampleRate, int bitsPerSample,
                              const OutputMetadata& metadata, const StopCheck& shouldStop)
{
    StopLatch stop (shouldStop);
    const int numChannels = buffer.getNumChannels();

    // Checked before the output object is made, so a buffer without channels opens nothing at the
    // destination.
    if (numChannels < 1)
        return { WriteStatus::writeFailed, {}, "there are no channels to write" };

    AudioOutputFile out (destination, formatExtension, sampleRate, numChannels, bitsPerSample, metadata,
                         buffer.getNumSamples());

    if (! out.isOpen())
        return out.failure();

    // Written in pieces only so that a stop request is seen between them.
    constexpr int piece = 1 << 16;
    const int total = buffer.getNumSamples();

    // A buffer with channels but no frames skips the loop and goes straight to complete().
    for (int start = 0; start < total; start += piece)
    {
        // After a stop or a failed write the function returns without calling complete().
        if (stop())
            return { WriteStatus::stopped, {}, {} };

        // write() takes its frames from the start of each pointer, so the list is rebuilt with
        // this piece's offset.
        std::vector<const float*> channels;

        for (int c = 0; c < numChannels; ++c)
            channels.push_back (buffer.getReadPointer (c, start));

        if (! out.write (channels.data(), numChannels, juce::jmin (piece, total - start)))
            return out.failure();
    }

    return out.complete();
}

//==============================================================================
bool readWholeFile (juce::AudioFormatManager& formats, const juce::File& source, WholeFile& out,
                    const StopCheck& shouldStop)
{
    StopLatch stop (shouldStop);
    juce::String why;
    // The reason is dropped: a stop and a failure both come back as false.
    return readWhole (formats, source, out, sourceAndOneCopy, stop, why) == ReadResult::ok;
}

juce::AudioBuffer<float> resampleBuffer (const juce::AudioBuffer<float>& buffer, double sourceRate, double targetRate,
                                         const StopCheck& shouldStop)
{
    StopLatch stop (shouldStop);
    return resampleWith (buffer, sourceRate, targetRate, stop);
}

//==============================================================================
WriteOutcome convertWholeFile (juce::AudioFormatManager& formats, const juce::File& source,
                               const juce::File& destination, OutputForm form, int targetSampleRate,
                               const LevelOptions& options, const StopCheck& shouldStop)
{
    // One latch serves the whole conversion, so a stop seen while resampling can still be told
    // from a failure afterwards.
    StopLatch stop (shouldStop);
    const bool keepsAllChannels = form == OutputForm::allChannels;

    // The source, the formed mono copy, one padded channel and the resampled result.
    const MemoryEstimate estimate = [&] (int channels, juce::int64 frames, double rate)
    {
        const auto n = (double) frames;
        const auto ratio = targetSampleRate > 0 && rate > 0.0 ? targetSampleRate / rate : 1.0;
        const auto outChannels = keepsAllChannels ? channels : 1;
        // The forms that move the source buffer need no second copy, so it counts as 0.
        const auto formed = keepsAllChannels || (form == OutputForm::left && channels == 1) ? 0.0 : n;

        // Averaging 480000 stereo frames from 48000 to 44100 Hz counts 960000 + 480000 + 480008 +
        // 441001 = 2361009 floats, or 9444036 bytes. The 1.0 leaves room for a length that is
        // rounded up.
        return (channels * n + formed + n + guardSamples + outChannels * (n * ratio + 1.0)) * sizeof (float);
    };

    WholeFile whole;
    juce::String why;
    const auto read = readWhole (formats, source, whole, estimate, stop, why);

    if (read != ReadResult::ok)
        return readOutcome (read, why);

    const int outputRate = targetSampleRate > 0 ? targetSampleRate : whole.sampleRate;
    double peakBeforeResampling = 0.0;
    juce::AudioBuffer<float> formed;

    try
    {
        switch (form)
        {
            case OutputForm::left:
                formed = whole.numChannels == 1 ? std::move (whole.buffer) : extractChannel (whole.buffer, 0);
                break;

            case OutputForm::right:       formed = extractChannel (whole.buffer, 1); break;

            case OutputForm::dualMono:
                // The peak covers both channels and has to be taken before channel 1 is dropped.
                // With peaks of 0.5 on the left and 0.9 on the right, the gain is worked out from
                // 0.9 although the left is written.
                peakBeforeResampling = bufferPeak (whole.buffer, true);
                formed = extractChannel (whole.buffer, 0);
                break;

            case OutputForm::average:     formed = averageToMono (whole.buffer); break;
            case OutputForm::allChannels: formed = std::move (whole.buffer); break;
        }
    }
    catch (const std::bad_alloc&)
    {
        return { WriteStatus::readFailed, {}, "not enough memory to form the output channels" };
    }

    // The source samples are released before the resampler allocates its result. whole.numChannels
    // keeps the source's count, which the metadata needs below.
    whole.buffer = juce::AudioBuffer<float>();

    // At equal rates the buffer is moved, where resampleWith would make a copy.
    auto output = outputRate == whole.sampleRate ? std::move (formed)
                                                 : resampleWith (formed, whole.sampleRate, outputRate, stop, &why);
    formed = juce::AudioBuffer<float>();

    // Must be asked before the empty-buffer check: a stopped resampling also returns no channels
    // and would be reported as a failure without a reason.
    if (stop.hasFired())
        return { WriteStatus::stopped, {}, {} };

    if (output.getNumChannels() < 1)
        return { WriteStatus::readFailed, {}, why };

    // Apart from dual mono, the peak is measured after resampling, because interpolation can
    // change it.
    const auto peak = form == OutputForm::dualMono ? peakBeforeResampling : bufferPeak (output, keepsAllChannels);
    // Normalising and the clip factor go into a single gain used for every channel, so the samples
    // are scaled once and the balance between channels stays.
    const auto gain = levelGain (options.normaliseOn, options.normaliseTargetDb, peak, options.clipFactor());
    scale (output, gain);

    const auto bits = effectiveBitDepth (whole.bitsPerSample, options.targetBitDepth);
    // The metadata is given the output's rate, channels, depth and length, so it can be built only
    // once the output is final.
    const auto metadata = carriedMetadata (whole.chunks, outputRate, output.getNumChannels(), bits,
                                           channelFoldOf (form, whole.numChannels), gain,
                                           output.getNumSamples());

    return writeBufferFile (destination, lowerCaseExtension (source), output, outputRate, bits, metadata, stop.asCheck());
}

} // namespace chanfold
