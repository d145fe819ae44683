#pragma once

#include "audiofile/AudioHeaderCheck.h"
#include "audiofile/RegularFileInput.h"

#include <memory>

namespace chanfold
{

// A WAV or AIFF file as a reader sees it when one of its metadata chunks would trip
// the reader: a minimal header of the file's own format chunk (fmt, or COMM with
// the form's type) and one sample-data chunk, followed by the file's sample bytes
// read from where they stand. The reader then decodes the same samples and meets no
// metadata at all; the metadata is carried by the chunk layer, which leaves out the
// damaged chunk.
class SampleDataView : public juce::InputStream
{
public:
    // The header must be one that checkAudioHeader accepted for this file.
    SampleDataView (std::unique_ptr<RegularFileInput> file, const AudioHeaderCheck& header, HeaderKind kind);

    // False when the file could not be opened or its format chunk not read.
    bool isValid() const noexcept { return valid; }

    // Why a read of the file failed (the file's own account); empty while all is well.
    juce::String getProblem() const;

    juce::int64 getTotalLength() override { return (juce::int64) header.getSize() + sampleBytes; }
    bool isExhausted() override { return position >= getTotalLength(); }
    int read (void* destBuffer, int maxBytesToRead) override;
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override;

private:
    std::unique_ptr<RegularFileInput> file;
    juce::MemoryBlock header;
    juce::int64 dataStart = 0;       // in the file
    juce::int64 sampleBytes = 0;     // present in the file, at most what the header declares
    juce::int64 position = 0;
    bool valid = false;
};

} // namespace chanfold
