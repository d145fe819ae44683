#pragma once

// An audio file being written through a format writer onto a SafeOutputFile: the
// writer finalises the file when it goes, then the file is checked and placed on
// the destination or the next free name. Abandoned, it leaves nothing behind.

#include "audiofile/AudioWriting.h"
#include "audiofile/SafeOutputFile.h"

namespace chanfold
{

class AudioOutputFile
{
public:
    AudioOutputFile (const juce::File& destination, const juce::String& formatExtension, int sampleRate,
                     int numChannels, int bitsPerSample, const juce::StringPairArray& metadata)
        : file (destination)
    {
        auto stream = file.createStream();

        if (stream != nullptr)
            writer = createOutputWriter (stream, formatExtension, sampleRate, numChannels, bitsPerSample, metadata);
    }

    // False when the temporary file could not be made or the format refused the settings.
    bool isOpen() const noexcept { return writer != nullptr; }

    bool write (const float* const* channels, int numChannels, int numFrames)
    {
        return writer != nullptr && writer->writeFromFloatArrays (channels, numChannels, numFrames);
    }

    // Finalises, checks and places the file.
    WriteOutcome complete()
    {
        if (! finish())
            return { WriteStatus::writeFailed, {} };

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
        return file.finish();
    }

    WriteOutcome place()
    {
        const auto placement = file.place (SafeOutputFile::Naming::nextFreeName);

        if (placement.status != SafeOutputFile::PlaceStatus::placed)
            return { WriteStatus::writeFailed, {} };

        return { WriteStatus::written, placement.file };
    }

private:
    SafeOutputFile file;
    std::unique_ptr<juce::AudioFormatWriter> writer;   // declared last: gone before the file
};

} // namespace chanfold
