#pragma once

#include "audiofile/SourceMetadata.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace chanfold
{

// Writes a source's metadata chunks into an output around what a format writer
// (JUCE's, or libsndfile's) makes of it. The writer writes through writerStream()
// as if to a file of its own: its header (everything before its samples) is held
// here, its samples go straight to the file. Once the writer is gone, finish()
// writes the writer's final header with the chunks in front of its sample-data
// chunk, the chunks that followed the samples in the source after them, and sets
// the file's size field. Memory stays small: large chunks are copied from the
// source piece by piece.
class ChunkSplicer
{
public:
    ChunkSplicer (std::unique_ptr<juce::OutputStream> file, OutputMetadata metadata);
    ~ChunkSplicer();

    ChunkSplicer (const ChunkSplicer&) = delete;
    ChunkSplicer& operator= (const ChunkSplicer&) = delete;

    // The stream to hand the writer; it may own it, and must be gone before finish().
    std::unique_ptr<juce::OutputStream> writerStream();

    // Once the writer is made (it has written its header): writes that header with
    // the chunks in place. False when the header holds no sample-data chunk, or the
    // file refused the bytes.
    bool startSamples();

    // After the writer is gone. False with a reason when anything failed.
    bool finish();

    // Why the splice failed; empty while all is well.
    const juce::String& getProblem() const noexcept { return problem; }

private:
    class WriterStream;

    bool writeAt (juce::int64 virtualPosition, const void* data, size_t numBytes);
    bool writeToFile (juce::int64 filePosition, const void* data, size_t numBytes);
    bool writeChunks (bool afterAudio);
    bool fail (const juce::String& why);

    std::unique_ptr<juce::OutputStream> file;
    OutputMetadata metadata;
    juce::MemoryBlock header;             // the writer's header as it last wrote it
    juce::int64 position = 0;             // the writer's position
    juce::int64 furthest = 0;             // the writer's furthest byte
    juce::int64 headerBytes = -1;         // where the writer's samples begin; -1 until started
    juce::int64 audioChunkAt = 0;         // the writer's sample-data chunk header, in its header
    juce::int64 chunksBefore = 0;         // bytes of the chunks in front of it
    juce::String problem;
};

} // namespace chanfold
