#include "TestAudio.h"

#include "preflight/FolderDiscovery.h"

#include <cmath>
#include <random>

namespace testaudio
{
    TempFolder::TempFolder()
    {
        // A random name: ctest runs test processes side by side, and a name that is merely
        // free at this moment can be picked by two processes at once.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("chanfold-test-" + juce::Uuid().toString());
        folder.createDirectory();
    }

    TempFolder::~TempFolder()
    {
        folder.deleteRecursively (false);
    }

    juce::File TempFolder::file (const juce::String& relativePath) const
    {
        auto f = folder.getChildFile (relativePath);
        f.getParentDirectory().createDirectory();
        return f;
    }

    juce::File writeAudio (const juce::File& file, const Channels& channels, double sampleRate,
                           int bitsPerSample, const juce::StringPairArray& metadata)
    {
        file.getParentDirectory().createDirectory();
        file.deleteFile();

        std::unique_ptr<juce::AudioFormat> format;
        if (file.hasFileExtension ("aif;aiff"))
            format = std::make_unique<juce::AiffAudioFormat>();
        else
            format = std::make_unique<juce::WavAudioFormat>();

        auto stream = std::make_unique<juce::FileOutputStream> (file);
        if (! stream->openedOk())
            return {};

        std::unique_ptr<juce::AudioFormatWriter> writer (
            format->createWriterFor (stream.get(), sampleRate, (unsigned int) channels.size(), bitsPerSample, metadata, 0));

        if (writer == nullptr)
            return {};

        stream.release();

        const auto frames = channels.empty() ? 0 : (int) channels[0].size();
        std::vector<const float*> pointers;
        for (auto& c : channels)
            pointers.push_back (c.data());

        if (frames > 0)
            writer->writeFromFloatArrays (pointers.data(), (int) pointers.size(), frames);

        writer.reset();
        return file;
    }

    std::vector<float> sine (int numFrames, double frequency, double amplitude, double sampleRate)
    {
        std::vector<float> s ((size_t) numFrames);
        for (int i = 0; i < numFrames; ++i)
            s[(size_t) i] = (float) (amplitude * std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate));
        return s;
    }

    std::vector<float> noise (int numFrames, double amplitude, unsigned seed)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<double> dist (-amplitude, amplitude);
        std::vector<float> s ((size_t) numFrames);
        for (auto& v : s)
            v = (float) dist (rng);
        return s;
    }

    std::vector<float> scaled (std::vector<float> samples, float gain)
    {
        for (auto& v : samples)
            v *= gain;
        return samples;
    }

    juce::File writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    }

    Channels readAll (const juce::File& file, double* sampleRate, int* bits)
    {
        auto reader = openAudioReader (formats(), file);
        if (reader == nullptr)
            return {};

        if (sampleRate != nullptr) *sampleRate = reader->sampleRate;
        if (bits != nullptr) *bits = (int) reader->bitsPerSample;

        const auto n = (int) reader->lengthInSamples;
        juce::AudioBuffer<float> buffer ((int) reader->numChannels, n);
        reader->read (&buffer, 0, n, 0, true, true);

        Channels out;
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            out.emplace_back (buffer.getReadPointer (c), buffer.getReadPointer (c) + n);
        return out;
    }

    juce::AudioFormatManager& formats()
    {
        static juce::AudioFormatManager manager;
        static const bool registered = (registerAudioFormats (manager), true);
        juce::ignoreUnused (registered);
        return manager;
    }
}
