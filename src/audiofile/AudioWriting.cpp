#include "audiofile/AudioWriting.h"

namespace chanfold
{

namespace
{
    bool isAiffExtension (const juce::String& extension)
    {
        const auto e = extension.toLowerCase();
        return e == ".aif" || e == ".aiff";
    }
}

std::unique_ptr<juce::AudioFormatWriter> createOutputWriter (std::unique_ptr<juce::OutputStream>& stream,
                                                             const juce::String& formatExtension,
                                                             int sampleRate, int numChannels, int bitsPerSample,
                                                             const juce::StringPairArray& metadata)
{
    if (stream == nullptr || sampleRate <= 0 || numChannels < 1)
        return nullptr;

    std::unique_ptr<juce::AudioFormat> format;

    if (isAiffExtension (formatExtension))
        format = std::make_unique<juce::AiffAudioFormat>();
    else
        format = std::make_unique<juce::WavAudioFormat>();

    // JUCE 7 leaves the stream with the caller when it refuses the settings.
    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), (double) sampleRate,
                                                                              (unsigned int) numChannels, bitsPerSample,
                                                                              metadata, 0));
    if (writer != nullptr)
        stream.release();

    return writer;
}

} // namespace chanfold
