#pragma once

// Fixtures for tests: temporary folders and small generated WAV/AIFF files.

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

namespace testaudio
{
    using Channels = std::vector<std::vector<float>>;

    // A fresh folder under the system temp directory, deleted with its contents.
    class TempFolder
    {
    public:
        TempFolder();
        ~TempFolder();

        TempFolder (const TempFolder&) = delete;
        TempFolder& operator= (const TempFolder&) = delete;

        const juce::File& path() const noexcept { return folder; }

        // A child path (slashes allowed), its parent folders created.
        juce::File file (const juce::String& relativePath) const;

    private:
        juce::File folder;
    };

    // Writes the channels with JUCE's own WAV or AIFF writer, chosen by extension
    // (.aif/.aiff is AIFF, anything else WAV). 32 bits means float for WAV.
    juce::File writeAudio (const juce::File& file, const Channels& channels, double sampleRate = 44100.0,
                           int bitsPerSample = 24, const juce::StringPairArray& metadata = {});

    // n frames of a sine at the given frequency and linear amplitude.
    std::vector<float> sine (int numFrames, double frequency, double amplitude, double sampleRate = 44100.0);

    // n frames of deterministic noise in [-amplitude, amplitude].
    std::vector<float> noise (int numFrames, double amplitude, unsigned seed);

    std::vector<float> scaled (std::vector<float> samples, float gain);

    // Writes raw bytes to a file.
    juce::File writeBytes (const juce::File& file, const juce::MemoryBlock& bytes);

    // Reads a whole file back through JUCE (for checks); empty on failure.
    Channels readAll (const juce::File& file, double* sampleRate = nullptr, int* bits = nullptr);

    // A format manager with the formats the workers register.
    juce::AudioFormatManager& formats();
}

// Readable failure messages for JUCE strings and string lists.
namespace juce
{
    inline void PrintTo (const String& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
    inline void PrintTo (const StringArray& a, std::ostream* os)
    {
        *os << "{ ";
        for (const auto& s : a)
            *os << '"' << s.toStdString() << "\" ";
        *os << "}";
    }
}
