/*
 * Turns a path into a JUCE reader by taking the file through a chain of checks, each of which
 * records its own ReaderProblem and moves on to the next format when it fails. One GuardedStream
 * serves the header walk, the metadata read and then the reader, unless the header asks for a
 * sample view, which replaces it with a second opening of the file. The reader ends up owning its
 * stream, which is how readerFailure can later ask the reader's input what went wrong.
 */
#include "audiofile/AudioReading.h"

#include "audiofile/AudioHeaderCheck.h"
#include "audiofile/GuardedStream.h"
#include "audiofile/RegularFileInput.h"
#include "audiofile/SampleDataView.h"
#include "model/FileNames.h"

#include <cmath>
#include <new>

namespace chanfold
{

void registerAudioFormats (juce::AudioFormatManager& formats)
{
    formats.registerBasicFormats();
}

std::unique_ptr<juce::AudioFormatReader> openAudioReader (juce::AudioFormatManager& formats, const juce::File& file)
{
    ReaderProblem problem;
    return openAudioReader (formats, file, problem);
}

// When several formats match, problem describes the last one tried. length is written only on the
// path that returns a reader, while metadata is handed out for filling before the reader exists,
// so neither means anything after a null return.
std::unique_ptr<juce::AudioFormatReader> openAudioReader (juce::AudioFormatManager& formats, const juce::File& file,
                                                          ReaderProblem& problem, SourceLength* length,
                                                          SourceMetadata* metadata)
{
    auto ext = lowerCaseExtension (file);
    if (ext == ".wave")
        ext = ".wav";

    // Stands when no format claims the extension; each format that does replaces it with its own
    // outcome.
    problem = { true, "no reader for files ending in \"" + ext + "\"" };

    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        auto* format = formats.getKnownFormat (i);

        if (! format->getFileExtensions().contains (ext, true))
            continue;

        auto opened = std::make_unique<RegularFileInput> (file);

        if (! opened->openedOk())
        {
            problem = { false, opened->getProblem() };
            continue;
        }

        // Read in large pieces: the header walk and the reader's own parsing ask for a
        // few bytes at a time. The reader keeps the guard, so a read that fails later
        // can be told from silence.
        auto stream = std::make_unique<GuardedStream> (opened.release());

        // Judged by the format's extension list, not the file's, so ".aif" files count as AIFF
        // too; a format without ".aiff" is walked as WAV.
        const auto kind = format->getFileExtensions().contains (".aiff", true) ? HeaderKind::aiff : HeaderKind::wav;
        const auto header = checkAudioHeader (*stream, stream->getTotalLength(), kind);

        // Asked before header.ok, since a failed read can look like a damaged header and would
        // then be reported as corrupt content.
        if (stream->hasFailed())
        {
            problem = { false, "reading the header failed: " + stream->getProblem() };
            continue;
        }

        if (! header.ok)
        {
            problem = { true, header.problem };
            continue;
        }

        if (header.sampleRate < lowestPlausibleSampleRate || header.sampleRate > highestPlausibleSampleRate)
        {
            problem = { false, "implausible sample rate of "
                                   + juce::String ((juce::int64) std::llround (header.sampleRate)) + " Hz" };
            continue;
        }

        // The metadata is read while the header's stream is at hand.
        if (metadata != nullptr && ! readSourceMetadata (*stream, file, header, kind, *metadata))
        {
            problem = { false, "reading the metadata failed: " + stream->getProblem() };
            continue;
        }

        // A metadata chunk the reader would mishandle is kept out of its sight.
        if (header.readerNeedsSampleView)
        {
            auto view = std::make_unique<SampleDataView> (std::make_unique<RegularFileInput> (file), header, kind);

            if (! view->isValid())
            {
                problem = { false, "the file cannot be read again: " + view->getProblem() };
                continue;
            }

            stream = std::make_unique<GuardedStream> (view.release());
        }

        // The header walk and the metadata read both move the stream, and JUCE's readers parse
        // from where it stands.
        if (! stream->setPosition (0))
        {
            problem = { false, "the file cannot be read from its start" };
            continue;
        }

        std::unique_ptr<juce::AudioFormatReader> reader;

        try
        {
            // The stream is given up either way: the reader owns it, or JUCE deletes it on refusal
            // because of the true.
            reader.reset (format->createReaderFor (stream.release(), true));
        }
        catch (const std::bad_alloc&)
        {
            reader.reset();
        }

        if (reader == nullptr)
        {
            problem = { true, "the " + format->getFormatName().upToFirstOccurrenceOf (" ", false, false)
                              + " reader refused the file" };
            continue;
        }

        // The reader must agree with the checked header before it is trusted.
        if ((int) reader->numChannels != header.numChannels
            || (int) reader->bitsPerSample != header.bitsPerSample
            || reader->sampleRate != header.sampleRate
            || reader->lengthInSamples < 0)
        {
            problem = { true, "the reader and the header disagree" };
            continue;
        }

        // A read that failed during parsing may still have left values that match the header.
        if (const auto failure = readerFailure (*reader); failure.isNotEmpty())
        {
            problem = { false, failure };
            continue;
        }

        // Taken before the next statement cuts lengthInSamples: with 48000 frames declared and
        // 30000 present, length gets 48000 and 30000 while the reader reports 30000.
        if (length != nullptr)
            *length = { reader->lengthInSamples, juce::jmin (reader->lengthInSamples, header.availableFrames) };

        reader->lengthInSamples = juce::jmin (reader->lengthInSamples, header.availableFrames);
        problem = {};
        return reader;
    }

    return nullptr;
}

juce::String readerFailure (const juce::AudioFormatReader& reader)
{
    // A reader whose input is not a GuardedStream gives an empty answer as well, which then says
    // nothing about its reads.
    if (auto* stream = dynamic_cast<const GuardedStream*> (reader.input))
        return stream->getProblem();

    return {};
}

} // namespace chanfold
