#pragma once

// An audio file being written through a format writer onto a SafeOutputFile: the
// writer finalises the file when it goes, the source's metadata chunks are written
// around what it made, then the file is checked and placed on the destination or
// the next free name. Abandoned, it leaves nothing behind.

#include "audiofile/AudioWriting.h"
#include "audiofile/ChunkSplicer.h"
#include "audiofile/SafeOutputFile.h"
#include "audiofile/SourceMetadata.h"

namespace chanfold
{

class AudioOutputFile
{
public:
    // expectedFrames, when known, lets a file that cannot fit on its file system be
    // refused before anything is written.
    AudioOutputFile (const juce::File& destination, const juce::String& formatExtension, int sampleRate,
                     int numChannels, int bitsPerSample, const OutputMetadata& metadata,
                     juce::int64 expectedFrames = -1)
        : room (expectedFrames < 0 ? juce::String()
                                   : freeSpaceProblem (destination, expectedBytes (expectedFrames, numChannels,
                                                                                   bitsPerSample, metadata))),
          file (room.isEmpty() ? destination : juce::File()),
          metadataLeftOut (metadata.leftOut)
    {
        if (room.isNotEmpty())
            return;

        auto stream = file.createStream();

        if (stream == nullptr)
            return;

        if (! metadata.isEmpty())
        {
            splicer = std::make_unique<ChunkSplicer> (std::move (stream), metadata);
            stream = splicer->writerStream();
        }

        // The writers write the format and the samples; the metadata is the splicer's.
        writer = createOutputWriter (stream, formatExtension, sampleRate, numChannels, bitsPerSample, {}, &refusal);

        if (writer != nullptr && splicer != nullptr && ! splicer->startSamples())
            writer.reset();
    }

    // False when there is no room, the temporary file could not be made or the
    // format refused the settings.
    bool isOpen() const noexcept { return writer != nullptr; }

    bool write (const float* const* channels, int numChannels, int numFrames)
    {
        return writer != nullptr && writer->writeFromFloatArrays (channels, numChannels, numFrames);
    }

    // Finalises, checks and places the file.
    WriteOutcome complete()
    {
        if (! finish())
            return failure();

        return place();
    }

    // The two steps of complete(), for a run that writes files on several threads and
    // places them in order: finalises the file and checks it (false after any
    // failure), then places it on the destination or the next free name.
    bool finish()
    {
        if (writer == nullptr)
            return false;

        writer.reset();

        if (splicer != nullptr && ! splicer->finish())
            return false;

        splicer.reset();
        return file.finish();
    }

    WriteOutcome place()
    {
        const auto placement = file.place (SafeOutputFile::Naming::nextFreeName);

        if (placement.status != SafeOutputFile::PlaceStatus::placed)
            return failure();

        return { WriteStatus::written, placement.file, {}, metadataLeftOut };
    }

    // A write failure with the first reason known: no room, a refused format, or
    // what the file itself ran into.
    WriteOutcome failure() const
    {
        auto why = room.isNotEmpty()            ? room
                 : file.getProblem().isNotEmpty() ? file.getProblem()
                 : refusal.isNotEmpty()          ? refusal
                 : splicer != nullptr && splicer->getProblem().isNotEmpty() ? splicer->getProblem()
                                                 : juce::String ("the writer reported a failure");
        return { WriteStatus::writeFailed, {}, why };
    }

    // The bytes an output of this many frames takes: the samples, plus room for the
    // header and the metadata chunks.
    static juce::int64 expectedBytes (juce::int64 frames, int numChannels, int bitsPerSample,
                                      const OutputMetadata& metadata)
    {
        return frames * numChannels * juce::jmax (1, bitsPerSample / 8) + 65536 + metadata.byteCount();
    }

private:
    juce::String room;       // why the file cannot fit, when it cannot
    juce::String refusal;    // why the format refused the settings, when it did
    SafeOutputFile file;
    juce::StringArray metadataLeftOut;
    std::unique_ptr<ChunkSplicer> splicer;             // writes onto the file's stream
    std::unique_ptr<juce::AudioFormatWriter> writer;   // declared last: gone before the splicer and the file
};

} // namespace chanfold
