#pragma once

#include "audiofile/AudioChunks.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace chanfold
{

// JUCE's WAV and AIFF readers trust what a header says: a sign-extended channel
// count, a frame larger than their read buffer, a zero-byte frame or a metadata
// chunk that runs past the end of the file make them divide by zero, loop for ever
// or allocate gigabytes. Before a header reaches them it is walked here, chunk by
// chunk in the order the readers walk it, and rejected when it holds anything the
// readers would mishandle.
struct AudioHeaderCheck
{
    bool ok = false;
    juce::String problem;            // why the header was rejected

    int numChannels = 0;
    int bitsPerSample = 0;
    bool floatingPoint = false;
    double sampleRate = 0.0;
    juce::int64 dataStart = 0;       // byte offset of the first frame
    juce::int64 bytesPerFrame = 0;
    juce::int64 declaredFrames = 0;  // the frame count the reader will report
    juce::int64 availableFrames = 0; // frames that the file really holds from dataStart on

    // Every chunk of the file in file order, including those the reader never reaches,
    // up to largestChunkCount; chunksCut tells that the file holds more.
    std::vector<HeaderChunk> chunks;
    bool chunksCut = false;

    // True when a metadata chunk would trip the reader: it must be shown the format
    // and the sample data alone (see SampleDataView).
    bool readerNeedsSampleView = false;

    bool rf64 = false;                    // a WAV file with a ds64 chunk
    juce::uint32 formType = 0;            // AIFF or AIFC (an AIFF file's form type)
    juce::int64 formatBodyPosition = 0;   // the fmt or COMM chunk's body
    juce::int64 formatBodySize = 0;
};

enum class HeaderKind { wav, aiff };

// Walks the header of a stream of totalBytes bytes. The stream's position is left
// wherever the walk ended; callers rewind before handing it on.
AudioHeaderCheck checkAudioHeader (juce::InputStream& stream, juce::int64 totalBytes, HeaderKind kind);

// The largest frame JUCE's readers can decode: they read through a fixed buffer of
// this many bytes and make no progress when one frame does not fit.
inline constexpr int largestReadableFrameBytes = 480 * 3 * 4;

// The chunk list keeps at most this many chunks.
inline constexpr size_t largestChunkCount = 65536;

// Metadata chunks that the readers load whole into memory are refused above this size.
inline constexpr juce::int64 largestMetadataChunkBytes = 64 * 1024 * 1024;

} // namespace chanfold
