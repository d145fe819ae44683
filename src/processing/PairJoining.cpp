// The join of an L/R mono pair into one stereo file, streamed in blocks.

#include "processing/PairJoining.h"

#include "processing/RewriteSupport.h"
#include "processing/StreamedWriting.h"
#include "audiofile/AudioReading.h"
#include "audiofile/GuardedStream.h"
#include "analysis/LevelChecks.h"
#include "model/RunSettings.h"

#include <new>
#include <optional>
#include <vector>

namespace chanfold
{

using namespace rewriting;

namespace
{
    // 65536 frames, about 1.5 seconds at 44.1 kHz. A stop is asked for once per block, so this
    // also sets how soon a join answers one.
    constexpr int joinBlockFrames = 1 << 16;

    // Both files of a pair read side by side as one stereo stream of the pair's
    // length: each side to its own end (or the pair's, if sooner), silence after.
    class PairStream
    {
    public:
        // Keeps references only, so both readers must outlive the stream. Allocating the block may
        // throw std::bad_alloc, which stageJoin catches.
        PairStream (juce::AudioFormatReader& l, juce::AudioFormatReader& r, juce::int64 pairLength)
            : left (l), right (r), length (pairLength),
              guards { guardReads (l), guardReads (r) }
        {
            block.setSize (2, joinBlockFrames);
        }

        juce::int64 getLength() const noexcept { return length; }

        // Fills the block with frames start ... start + n; false when a read failed
        // (failure() then says which side and why).
        bool read (juce::int64 start, int n)
        {
            juce::AudioFormatReader* sides[] = { &left, &right };

            for (int c = 0; c < 2; ++c)
            {
                auto& side = *sides[c];
                // Frames this side can still give from start on, zero once it has ended. With a
                // side of 100000 frames in a pair of 150000, the block at 65536 takes 34464 frames
                // from the file and 31072 of silence; the block at 131072 is all silence, as
                // 100000 - 131072 is raised to 0.
                const auto available = juce::jmax ((juce::int64) 0, juce::jmin (side.lengthInSamples, length) - start);
                const auto fromFile = (int) juce::jmin ((juce::int64) n, available);
                float* destination[] = { block.getWritePointer (c) };

                // The guard is asked even when the reader reports success, so a failure noted in
                // the stream beneath it also ends the read. A side that has ended is not read at
                // all.
                if (fromFile > 0)
                    if (! side.read (destination, 1, start, fromFile)
                        || (guards[c] != nullptr && guards[c]->hasFailed()))
                    {
                        problem = juce::String (c == 0 ? "left" : "right") + " file: "
                                + partWayReadFailure (side, start, side.lengthInSamples);
                        return false;
                    }

                // The block is used again for each read, so the rest must be cleared or it would
                // repeat the samples of the block before.
                if (fromFile < n)
                    block.clear (c, fromFile, n - fromFile);
            }

            return true;
        }

        // The samples may be changed in place: the next read fills both channels afresh.
        float* const* channels() noexcept { return block.getArrayOfWritePointers(); }

        const juce::String& failure() const noexcept { return problem; }

    private:
        juce::AudioFormatReader& left;
        juce::AudioFormatReader& right;
        juce::int64 length;
        GuardedStream* guards[2];
        juce::AudioBuffer<float> block;
        juce::String problem;
    };

    // The peaks of the first pass: both sides as read, and both after resampling.
    struct PairPeaks
    {
        ReadStatus status = ReadStatus::complete;
        double asRead = 0.0;
        double resampled = 0.0;
    };

    // Reads the whole pair once without writing. On a stop or a failed read the peaks found so far
    // are left out of the result, and the caller must look at the status first.
    PairPeaks measurePair (PairStream& pair, int sourceRate, int outputRate, bool resample, StopLatch& stop)
    {
        PairPeaks peaks;
        float peak = 0.0f;
        std::optional<ChannelResamplers> resamplers;
        double resampledPeak = 0.0;

        if (resample)
            resamplers.emplace (2, (double) sourceRate, (double) outputRate, pair.getLength());

        // Receives the resampled blocks, whatever their size, and returns true so that the
        // resamplers carry on.
        const auto takeResampled = [&] (float* const* channels, int n)
        {
            for (int c = 0; c < 2; ++c)
                resampledPeak = juce::jmax (resampledPeak, absolutePeak (channels[c], n));

            return true;
        };

        for (juce::int64 start = 0; start < pair.getLength(); start += joinBlockFrames)
        {
            if (stop())
            {
                peaks.status = ReadStatus::stopped;
                return peaks;
            }

            // The last block may be short: 150000 frames are read as 65536, 65536 and 18928.
            const auto n = (int) juce::jmin ((juce::int64) joinBlockFrames, pair.getLength() - start);

            if (! pair.read (start, n))
            {
                peaks.status = ReadStatus::failed;
                return peaks;
            }

            // Measured before the block is pushed on, so this peak is that of the samples as they
            // came from the files.
            for (int c = 0; c < 2; ++c)
                peak = juce::jmax (peak, (float) absolutePeak (pair.channels()[c], n));

            if (resamplers)
                resamplers->push (pair.channels(), n, takeResampled);
        }

        // The resamplers hand over their last frames only here, and the peak may lie in them.
        if (resamplers)
            resamplers->finish (takeResampled);

        peaks.asRead = (double) peak;
        // Without resampling both peaks are the same, so the caller can use this one for the gain
        // in either case.
        peaks.resampled = resample ? resampledPeak : peaks.asRead;
        return peaks;
    }
}

StagedWrite stageJoin (juce::AudioFormatManager& formats, const LRPair& pair, const juce::File& destination,
                       int targetSampleRate, int targetBitDepth, bool normaliseOn, double normaliseTargetDb,
                       bool detectClipped, const StopCheck& shouldStop)
{
    StopLatch stop (shouldStop);
    StagedWrite staged;
    // Set ahead of the checks, so that each refusal before the output is made counts as a failure
    // to read.
    staged.status = WriteStatus::readFailed;

    ReaderProblem leftProblem, rightProblem;
    SourceMetadata metadata;   // the left file's
    // The length facts and the metadata are taken from the left file alone; the right file adds
    // only its samples and, if need be, its bit depth.
    auto left = openAudioReader (formats, pair.left, leftProblem, &staged.length, &metadata);
    auto right = openAudioReader (formats, pair.right, rightProblem);

    // Moves staged out, so a caller must return the result at once and not touch staged again.
    const auto refuse = [&] (const juce::String& why)
    {
        staged.reason = why;
        return std::move (staged);
    };

    if (left == nullptr)
        return refuse ("left file: " + leftProblem.reason);

    if (right == nullptr)
        return refuse ("right file: " + rightProblem.reason);

    if (left->numChannels != 1 || right->numChannels != 1)
        return refuse ("the files of a pair must both be mono (they have " + juce::String (left->numChannels)
                       + " and " + juce::String (right->numChannels) + " channels)");

    if (left->lengthInSamples < 1 || right->lengthInSamples < 1 || pair.maxLength < 1)
        return refuse ("the pair holds no audio frames");

    // Rates are compared as whole hertz, so 44100.0 and 44099.8 match.
    const int rate = juce::roundToInt (left->sampleRate);

    if (rate <= 0 || rate != juce::roundToInt (right->sampleRate))
        return refuse ("the files of the pair have different sample rates (" + juce::String (rate) + " Hz and "
                       + juce::String (juce::roundToInt (right->sampleRate)) + " Hz)");

    // A target rate of 0 or less keeps the source rate. With sources at 48000 Hz, a target of
    // 48000 does not resample either, while 44100 does.
    const bool resample = targetSampleRate > 0 && targetSampleRate != rate;
    const int outputRate = targetSampleRate > 0 ? targetSampleRate : rate;
    std::optional<PairStream> stream;

    try
    {
        stream.emplace (*left, *right, pair.maxLength);
    }
    catch (const std::bad_alloc&)
    {
        return refuse ("not enough memory to join the pair");
    }

    // The first pass, when a level depends on the whole pair.
    PairPeaks peaks;

    if (detectClipped || normaliseOn)
    {
        // The clip check looks at the samples as read, so the first pass resamples only when
        // normalising needs the peak after the rate change.
        peaks = measurePair (*stream, rate, outputRate, resample && normaliseOn, stop);

        if (peaks.status != ReadStatus::complete)
        {
            staged.status = peaks.status == ReadStatus::stopped ? WriteStatus::stopped : WriteStatus::readFailed;
            staged.reason = stream->failure();
            return staged;
        }
    }

    const bool clipped = detectClipped && peaks.asRead > clipLevelGain();
    // Normalising goes by the resampled peak because a rate change can raise or lower the peak.
    // The clip safety gain comes in only when the source peak was above the clip level.
    const auto gain = levelGain (normaliseOn, normaliseTargetDb, peaks.resampled, clipped ? clipSafetyGain : 1.0);
    // A gain this close to 1 is not applied, so the samples pass unscaled, and the metadata is
    // then given exactly 1.0.
    const bool scale = std::abs (gain - 1.0) > gainTolerance;

    std::optional<ChannelResamplers> resamplers;

    // A new set for the second pass: the one in measurePair has been run to its end and is gone.
    if (resample)
        resamplers.emplace (2, (double) rate, (double) outputRate, pair.maxLength);

    const auto bits = joinedBitDepth ((int) left->bitsPerSample, (int) right->bitsPerSample, targetBitDepth);
    // The resampled length is needed before any audio is written, because the output file and its
    // metadata are both given it on creation.
    const auto frames = resamplers ? resamplers->outputLength() : pair.maxLength;
    auto out = std::make_unique<AudioOutputFile> (destination, lowerCaseExtension (pair.left), outputRate, 2, bits,
                                                  carriedMetadata (metadata, outputRate, 2, bits, ChannelFold::join,
                                                                   scale ? gain : 1.0, frames),
                                                  frames);
    // From here a refusal is a failure to write, unless the status is set back for a read that
    // fails.
    staged.status = WriteStatus::writeFailed;

    if (! out->isOpen())
        return refuse (out->failure().reason);

    const auto writeOut = [&] (float* const* channels, int n)
    {
        if (scale)
            applyGain (channels, 2, n, gain);

        // An empty block from the resamplers counts as written. False makes push or finish fail,
        // and the reason is then taken from the output file.
        return n == 0 || out->write (channels, 2, n);
    };

    for (juce::int64 start = 0; start < pair.maxLength; start += joinBlockFrames)
    {
        if (stop())
        {
            staged.status = WriteStatus::stopped;
            return staged;
        }

        const auto n = (int) juce::jmin ((juce::int64) joinBlockFrames, pair.maxLength - start);

        if (! stream->read (start, n))
        {
            staged.status = WriteStatus::readFailed;
            return refuse (stream->failure());
        }

        if (resamplers ? ! resamplers->push (stream->channels(), n, writeOut) : ! writeOut (stream->channels(), n))
            return refuse (out->failure().reason);
    }

    // Writes the tail still held in the resamplers; without this step the file would end short of
    // the length it was created with.
    if (resamplers && ! resamplers->finish (writeOut))
        return refuse (out->failure().reason);

    // Hands the open file over to the result together with a last answer on stopping.
    staged.end (std::move (out), stop());
    return staged;
}

int joinedBitDepth (int leftBits, int rightBits, int targetBitDepth) noexcept
{
    // With no target, 16 and 24 bits give 16, while an unknown left depth (0) and 24 give 24.
    return effectiveBitDepth (leftBits > 0 ? leftBits : rightBits, targetBitDepth);
}

} // namespace chanfold
