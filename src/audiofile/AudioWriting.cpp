/*
 * Checks the settings of an output, then has libsndfile write 32-bit AIFF and JUCE write the rest.
 * Each refusal returns null and passes its reason through tell, which drops it when the caller
 * gave no string. The same extension test picks both the format named in the messages and the
 * writer, so the two agree.
 */
#include "audiofile/AudioWriting.h"

#include "audiofile/SndfileAiffWriter.h"

namespace chanfold
{

namespace
{
    bool isAiffExtension (const juce::String& extension)
    {
        const auto e = extension.toLowerCase();
        return e == ".aif" || e == ".aiff";
    }

    void tell (juce::String* whyRefused, const juce::String& why)
    {
        if (whyRefused != nullptr)
            *whyRefused = why;
    }
}

juce::String outputFormatName (const juce::String& formatExtension)
{
    return isAiffExtension (formatExtension) ? "AIFF" : "WAV";
}

std::unique_ptr<juce::AudioFormatWriter> createOutputWriter (std::unique_ptr<juce::OutputStream>& stream,
                                                             const juce::String& formatExtension,
                                                             int sampleRate, int numChannels, int bitsPerSample,
                                                             const juce::StringPairArray& metadata,
                                                             juce::String* whyRefused,
                                                             ThirtyTwoBitSamples thirtyTwoBits)
{
    const auto formatName = outputFormatName (formatExtension);

    if (stream == nullptr)
    {
        tell (whyRefused, "no output stream to write to");
        return nullptr;
    }

    if (sampleRate <= 0)
    {
        tell (whyRefused, formatName + " cannot be written at a sample rate of " + juce::String (sampleRate) + " Hz");
        return nullptr;
    }

    if (numChannels < 1)
    {
        tell (whyRefused, formatName + " cannot be written with " + juce::String (numChannels) + " channels");
        return nullptr;
    }

    const bool integer32 = bitsPerSample == 32 && thirtyTwoBits == ThirtyTwoBitSamples::integer;

    // Has to come before the integer32 refusal, which is then left with WAV alone. Integer samples
    // at 32 bits give an AIFF writer for ".aif" and a refusal for ".wav"; at 24 bits integer32 is
    // false and both go on to JUCE.
    if (isAiffExtension (formatExtension) && bitsPerSample == 32)
    {
        juce::String why;
        auto writer = createSndfileAiffWriter (stream, sampleRate, numChannels, ! integer32, metadata, why);
        // Runs after a success too, so the null return, not the text, marks a refusal.
        tell (whyRefused, why);
        return writer;
    }

    if (integer32)
    {
        tell (whyRefused, "WAV is written at 32 bits as float only");
        return nullptr;
    }

    std::unique_ptr<juce::AudioFormat> format;

    if (isAiffExtension (formatExtension))
        format = std::make_unique<juce::AiffAudioFormat>();
    else
        format = std::make_unique<juce::WavAudioFormat>();

    // JUCE 7 leaves the stream with the caller when it refuses the settings.
    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), (double) sampleRate,
                                                                              (unsigned int) numChannels, bitsPerSample,
                                                                              metadata, 0));
    // A created writer deletes the stream itself, so keeping it here as well would delete it
    // twice.
    if (writer != nullptr)
        stream.release();
    else
        tell (whyRefused, formatName + " cannot be written at " + juce::String (bitsPerSample) + " bits");

    return writer;
}

} // namespace chanfold
