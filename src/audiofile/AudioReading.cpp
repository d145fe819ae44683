#include "audiofile/AudioReading.h"

#include "audiofile/AudioHeaderCheck.h"
#include "audiofile/GuardedStream.h"

namespace chanfold
{

void registerAudioFormats (juce::AudioFormatManager& formats)
{
    formats.registerBasicFormats();
}

std::unique_ptr<juce::AudioFormatReader> openAudioReader (juce::AudioFormatManager& formats, const juce::File& file)
{
    auto ext = lowerCaseExtension (file);
    if (ext == ".wave")
        ext = ".wav";

    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        auto* format = formats.getKnownFormat (i);

        if (! format->getFileExtensions().contains (ext, true))
            continue;

        auto opened = std::make_unique<juce::FileInputStream> (file);
        if (! opened->openedOk())
            continue;

        // Read in large pieces: the header walk and the reader's own parsing ask for a
        // few bytes at a time. The reader keeps the guard, so a read that fails later
        // can be told from silence.
        auto stream = std::make_unique<GuardedStream> (opened.release());

        const auto kind = format->getFileExtensions().contains (".aiff", true) ? HeaderKind::aiff : HeaderKind::wav;
        const auto header = checkAudioHeader (*stream, stream->getTotalLength(), kind);

        if (! header.ok || ! stream->setPosition (0))
            continue;

        std::unique_ptr<juce::AudioFormatReader> reader;

        try
        {
            reader.reset (format->createReaderFor (stream.release(), true));
        }
        catch (const std::bad_alloc&)
        {
            reader.reset();
        }

        if (reader == nullptr)
            continue;

        // The reader must agree with the checked header before it is trusted.
        if ((int) reader->numChannels != header.numChannels
            || (int) reader->bitsPerSample != header.bitsPerSample
            || reader->sampleRate != header.sampleRate
            || reader->lengthInSamples < 0)
            continue;

        reader->lengthInSamples = juce::jmin (reader->lengthInSamples, header.availableFrames);
        return reader;
    }

    return nullptr;
}

} // namespace chanfold
