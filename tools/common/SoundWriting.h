#pragma once

// What the sound-library writers share: deterministic noise, whole sounds in
// memory, their level and their files.

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace toolsound
{
    using Channel = std::vector<float>;

    struct Sound
    {
        double sampleRate = 44100.0;
        std::vector<Channel> channels;
    };

    // xorshift32: the same numbers on every platform and standard library.
    class Random
    {
    public:
        explicit Random (std::uint32_t seed) : state (seed != 0 ? seed : 0x9e3779b9u) {}

        std::uint32_t next() noexcept
        {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            return state;
        }

        // Uniform in [-1, 1).
        float bipolar() noexcept { return (float) ((double) next() / 2147483648.0 - 1.0); }

        // Uniform in [lo, hi).
        double between (double lo, double hi) noexcept { return lo + (hi - lo) * (double) next() / 4294967296.0; }

        int below (int n) noexcept { return (int) (next() % (std::uint32_t) n); }

    private:
        std::uint32_t state;
    };

    // Scales all channels together so the loudest sample sits at the given level.
    inline void scaleToPeak (std::vector<Channel>& channels, double peakDb)
    {
        float peak = 0.0f;

        for (const auto& c : channels)
            for (auto v : c)
                peak = std::max (peak, std::abs (v));

        if (peak <= 0.0f)
            return;

        const auto gain = (float) (std::pow (10.0, peakDb / 20.0) / peak);

        for (auto& c : channels)
            for (auto& v : c)
                v *= gain;
    }

    inline std::unique_ptr<juce::AudioFormat> formatFor (const juce::File& file)
    {
        if (file.hasFileExtension ("aif;aiff"))
            return std::make_unique<juce::AiffAudioFormat>();

        return std::make_unique<juce::WavAudioFormat>();
    }

    // A writer on a new file (WAV or AIFF by its extension), or null.
    inline std::unique_ptr<juce::AudioFormatWriter> openWriter (const juce::File& file, double rate, int channels, int bits)
    {
        if (! file.getParentDirectory().createDirectory())
            return nullptr;

        file.deleteFile();
        auto format = formatFor (file);
        auto stream = std::make_unique<juce::FileOutputStream> (file);

        if (! stream->openedOk())
            return nullptr;

        std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), rate, (unsigned int) channels,
                                                                                 bits, {}, 0));
        if (writer != nullptr)
            stream.release();   // the writer owns it now

        return writer;
    }

    inline bool writeSound (const juce::File& file, const Sound& sound, int bits)
    {
        auto writer = openWriter (file, sound.sampleRate, (int) sound.channels.size(), bits);

        if (writer == nullptr)
            return false;

        std::vector<const float*> pointers;

        for (const auto& c : sound.channels)
            pointers.push_back (c.data());

        return writer->writeFromFloatArrays (pointers.data(), (int) pointers.size(), (int) sound.channels.front().size());
    }
}
