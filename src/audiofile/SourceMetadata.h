#pragma once

// The metadata of a source file as chunks, and what an output written from it
// carries. The format writers only write the format and the samples; everything
// else a source holds (bext, iXML, markers, loops, tags, a user's own chunks) is
// read here once, from the chunk list of the header check, and written around the
// samples by the output file (ChunkSplicer), each chunk by the rule that fits it:
//
//   carried byte for byte   what does not depend on the rate, the channels or the
//                           samples: LIST/INFO, axml, _PMX, id3, acid, inst, AIFF
//                           COMT, NAME, AUTH, "(c) ", ANNO, APPL, INST, and every
//                           chunk this program does not know;
//   adjusted                sample positions scaled by a rate change (cue, ltxt,
//                           smpl, cart timers, AIFF MARK, bext TimeReference), bext
//                           with a coding history row, iXML edited to the new shape;
//   rebuilt by the writer   fmt, data, ds64, COMM, SSND, FVER;
//   dropped                 what the old samples measured and the new ones would
//                           contradict (PEAK, levl, fact), padding (JUNK, FLLR,
//                           PAD), and per-channel maps when the channels change.

#include "audiofile/AudioHeaderCheck.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace chanfold
{

// One chunk a source may pass on.
struct SourceChunk
{
    juce::uint32 id = 0;
    juce::uint32 listType = 0;       // a LIST chunk's list type, else 0
    juce::int64 position = 0;        // of the body in the source
    juce::int64 size = 0;            // body bytes
    bool afterAudio = false;         // the chunk follows the sample data
    bool inMemory = false;           // the body is below; otherwise it is read from the source when written
    juce::MemoryBlock body;
};

struct SourceMetadata
{
    HeaderKind kind = HeaderKind::wav;
    juce::File file;                 // where bodies that are not in memory are read from
    double sampleRate = 0.0;
    int numChannels = 0;
    int bitsPerSample = 0;
    std::vector<SourceChunk> chunks; // the chunks an output may carry, in file order

    // What could not be passed on and why: "the iXML chunk runs past the end of the
    // file". Each is said in the run log.
    juce::StringArray leftOut;
};

// Chunks that are adjusted are held in memory up to this size; a larger one is left
// out with a reason. Chunks passed on byte for byte are held in memory up to
// largestChunkInMemory and otherwise streamed from the source when written. All
// that is held of one source stays below largestMetadataInMemory: beyond it,
// chunks passed on byte for byte are streamed and chunks to adjust are left out.
inline constexpr juce::int64 largestAdjustedChunk = 16 * 1024 * 1024;
inline constexpr juce::int64 largestChunkInMemory = 1024 * 1024;
inline constexpr juce::int64 largestMetadataInMemory = 64 * 1024 * 1024;

// Reads the chunks an output may carry from a stream over the file whose header
// was checked. False when the stream failed; what could be read is kept.
bool readSourceMetadata (juce::InputStream& stream, const juce::File& file, const AudioHeaderCheck& header,
                         HeaderKind kind, SourceMetadata& out);

// How an output's channels come from its source's.
enum class ChannelFold
{
    none,       // every channel as it is
    left,       // channel 0 alone
    right,      // channel 1 alone
    average,    // channels 0 and 1 mixed to one
    join        // a second file's channel added (an L/R pair)
};

// The output a source's metadata is carried into.
struct OutputShape
{
    int sampleRate = 0;
    int numChannels = 0;
    int bitsPerSample = 0;
    ChannelFold fold = ChannelFold::none;
    bool levelChanged = false;       // a gain other than 1 was applied
    juce::int64 frames = 0;          // the output's length; scaled positions stay inside it
    juce::String software;           // "Chanfold 1.0.5", for the bext coding history
    juce::String whatWasDone;        // "dual mono, left channel kept", for the coding history
};

// One chunk as an output writes it: the body in memory, or bytes of the source.
struct OutputChunk
{
    juce::uint32 id = 0;
    bool afterAudio = false;
    juce::MemoryBlock body;
    juce::File streamFrom;           // set when the body is read from here instead
    juce::int64 streamPosition = 0;
    juce::int64 size = 0;

    bool isStreamed() const noexcept { return streamFrom != juce::File(); }
    juce::int64 bodySize() const noexcept { return isStreamed() ? size : (juce::int64) body.getSize(); }

    // In a file: the eight-byte header, the body and a pad byte after an odd body.
    juce::int64 fileBytes() const noexcept { return 8 + bodySize() + (bodySize() & 1); }
};

struct OutputMetadata
{
    HeaderKind kind = HeaderKind::wav;
    std::vector<OutputChunk> chunks; // in the source's order
    juce::StringArray leftOut;       // what the output could not carry, and why

    bool isEmpty() const noexcept { return chunks.empty(); }

    // The bytes the chunks take in a file, headers and pad bytes included.
    juce::int64 byteCount() const noexcept;
};

// What an output of the given shape carries of its source's metadata.
OutputMetadata metadataForOutput (const SourceMetadata& source, const OutputShape& shape);

// A sample position scaled from one rate to another, rounded to the nearest frame
// and kept inside an output of the given length.
juce::int64 scaledPosition (juce::int64 position, double fromRate, double toRate, juce::int64 outputFrames) noexcept;

} // namespace chanfold
