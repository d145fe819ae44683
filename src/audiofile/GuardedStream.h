#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace chanfold
{

// A format reader turns a read that comes back short into silence: it fills the
// rest of its block with zeros and reports success. A guarded reader reads its file
// through this stream instead, which fetches the source in large pieces (a reader
// asks for a few kilobytes at a time) and remembers any read that came back short
// before the end the source had when it was guarded, so a file that fails or
// shrinks while it is read is told apart from a quiet one.
class GuardedStream : public juce::InputStream
{
public:
    static constexpr int pieceBytes = 1 << 18;

    // Takes ownership of the source.
    explicit GuardedStream (juce::InputStream* source);

    // True once a read inside the source's original length came back short.
    bool hasFailed() const noexcept { return failed; }

    // Why the read failed: the source's own account when it keeps one (a
    // RegularFileInput), otherwise that a read came back short. Empty while all is well.
    juce::String getProblem() const;

    juce::int64 getTotalLength() override { return length; }
    bool isExhausted() override { return position >= length; }
    int read (void* destBuffer, int maxBytesToRead) override;
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override;

private:
    bool fill();

    std::unique_ptr<juce::InputStream> source;
    juce::HeapBlock<char> piece;
    juce::int64 length = 0;
    juce::int64 position = 0;
    juce::int64 pieceStart = 0;
    int pieceSize = 0;
    bool failed = false;
};

// Puts a guarded stream between the reader and its file (once; a guarded reader
// keeps its guard); the reader owns it. Null for a reader without a stream.
GuardedStream* guardReads (juce::AudioFormatReader& reader);

} // namespace chanfold
