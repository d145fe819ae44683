#pragma once

// Small pieces shared by the rewriting operations (not part of their interface).

#include "analysis/StreamingResampler.h"
#include "audiofile/AudioReading.h"
#include "audiofile/SourceMetadata.h"
#include "model/StopCheck.h"
#include "model/Version.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <vector>

namespace chanfold
{

namespace rewriting
{
    // Why a read of the source stopped at a frame before its end.
    inline juce::String partWayReadFailure (const juce::AudioFormatReader& reader, juce::int64 frame, juce::int64 length)
    {
        const auto detail = readerFailure (reader);
        return "reading failed at frame " + juce::String (frame) + " of " + juce::String (length)
             + (detail.isNotEmpty() ? ": " + detail : juce::String());
    }

    // At or below this peak normalisation leaves the level alone.
    inline constexpr double peakFloor = 1e-12;

    // Streamed operations skip a gain this close to 1.
    inline constexpr double gainTolerance = 1e-12;

    // 10^(targetDb / 20) / peak, or 1 for a peak at or below the floor.
    inline double normalisationGain (double peak, double targetDb) noexcept
    {
        return peak > peakFloor ? std::pow (10.0, targetDb / 20.0) / peak : 1.0;
    }

    // The gain of one written file: the clip factor (never below 0), times the
    // normalisation gain of the given peak when normalisation is on.
    inline double levelGain (bool normaliseOn, double normaliseTargetDb, double peak, double clipFactor) noexcept
    {
        auto gain = clipFactor > 0.0 ? clipFactor : 0.0;

        if (normaliseOn)
            gain *= normalisationGain (peak, normaliseTargetDb);

        return gain;
    }

    // What an output carries of its source's metadata, its bext coding history row
    // saying what this program made of the source.
    inline OutputMetadata carriedMetadata (const SourceMetadata& source, int outputRate, int outputChannels,
                                           int bitsPerSample, ChannelFold fold, double gain, juce::int64 frames)
    {
        const bool scaled = std::abs (gain - 1.0) > gainTolerance;

        OutputShape shape;
        shape.sampleRate = outputRate;
        shape.numChannels = outputChannels;
        shape.bitsPerSample = bitsPerSample;
        shape.fold = fold;
        shape.levelChanged = scaled;
        shape.frames = frames;
        shape.software = juce::String ("Chanfold ") + versionString();

        juce::StringArray done;

        switch (fold)
        {
            case ChannelFold::left:    done.add ("left channel kept"); break;
            case ChannelFold::right:   done.add ("right channel kept"); break;
            case ChannelFold::average: done.add ("left and right mixed to mono"); break;
            case ChannelFold::join:    done.add ("joined with the right file of its L/R pair"); break;
            case ChannelFold::none:    break;
        }

        if (outputRate != juce::roundToInt (source.sampleRate))
            done.add ("resampled from " + juce::String (juce::roundToInt (source.sampleRate)) + " Hz");

        if (bitsPerSample != source.bitsPerSample)
            done.add ("converted from " + juce::String (source.bitsPerSample) + " bits");

        if (scaled)
            done.add ("gain " + juce::String (20.0 * std::log10 (gain), 2) + " dB");

        shape.whatWasDone = done.joinIntoString ("; ");
        return metadataForOutput (source, shape);
    }

    // Remembers the first "stop" a check gives, so one request is seen the same way
    // by every step of an operation, however often the check is asked.
    class StopLatch
    {
    public:
        explicit StopLatch (const StopCheck& check) : shouldStop (check) {}

        bool operator()()
        {
            if (! fired && stopRequested (shouldStop))
                fired = true;

            return fired;
        }

        bool hasFired() const noexcept { return fired; }

        // A check that asks this latch; valid while the latch lives.
        StopCheck asCheck() { return [this] { return (*this)(); }; }

    private:
        const StopCheck& shouldStop;
        bool fired = false;
    };

    // Multiplies numFrames samples from each channel pointer by gain, in double.
    inline void applyGain (float* const* channels, int numChannels, int numFrames, double gain) noexcept
    {
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numFrames; ++i)
                channels[c][i] = (float) ((double) channels[c][i] * gain);
    }

    // Largest absolute value of n samples.
    inline double absolutePeak (const float* samples, int n) noexcept
    {
        if (n <= 0)
            return 0.0;

        const auto range = juce::FloatVectorOperations::findMinAndMax (samples, n);
        return (double) juce::jmax (range.getEnd(), -range.getStart());
    }

    // Resamples the channels of a streamed output in step. Input is fed in slices and
    // each slice's output of every channel is handed on together, so what is held at
    // once stays small whatever the ratio of the rates.
    class ChannelResamplers
    {
    public:
        static constexpr int sliceFrames = 8192;

        ChannelResamplers (int numChannels, double sourceRate, double targetRate, juce::int64 length)
        {
            resamplers.reserve ((size_t) numChannels);
            outputs.resize ((size_t) numChannels);

            for (int c = 0; c < numChannels; ++c)
                resamplers.emplace_back (sourceRate, targetRate, length);
        }

        // The frames each channel's output will hold.
        juce::int64 outputLength() const noexcept { return resamplers.empty() ? 0 : resamplers.front().outputLength(); }

        // Feeds n frames of every channel; write (float* const* channels, int n) gets the
        // output and returns false to give up, which push then returns.
        template <typename Write>
        bool push (float* const* channels, int n, Write&& write)
        {
            for (int start = 0; start < n; start += sliceFrames)
            {
                const auto k = juce::jmin (sliceFrames, n - start);

                for (size_t c = 0; c < resamplers.size(); ++c)
                    resamplers[c].push (channels[c] + start, k, Collector { outputs[c] });

                if (! handOn (write))
                    return false;
            }

            return true;
        }

        // After the last input: the rest of the output.
        template <typename Write>
        bool finish (Write&& write)
        {
            for (size_t c = 0; c < resamplers.size(); ++c)
                resamplers[c].finish (Collector { outputs[c] });

            return handOn (write);
        }

    private:
        struct Collector
        {
            std::vector<float>& output;
            void operator() (const float* samples, int n) const { output.insert (output.end(), samples, samples + n); }
        };

        // Every channel gathers the same number of samples.
        template <typename Write>
        bool handOn (Write& write)
        {
            const auto n = outputs.empty() ? 0 : (int) outputs.front().size();
            pointers.clear();

            for (auto& o : outputs)
                pointers.push_back (o.data());

            const bool ok = n == 0 || write (pointers.data(), n);

            for (auto& o : outputs)
                o.clear();

            return ok;
        }

        std::vector<StreamingResampler> resamplers;
        std::vector<std::vector<float>> outputs;
        std::vector<float*> pointers;
    };
}

} // namespace chanfold
