/*
 * Places metadata chunks around the header and samples of a format writer that knows nothing of
 * them. The writer works through a WriterStream in positions of its own; writeAt keeps the bytes
 * below headerBytes in memory and sends the rest to the file, moved up by chunksBefore.
 * startSamples belongs between the writer's header and its first sample, and finish after the
 * writer has gone and made its last header changes. The first failure stays in problem and makes
 * finish return false.
 */
#include "audiofile/ChunkSplicer.h"

#include "audiofile/RegularFileInput.h"

namespace chanfold
{

namespace
{
    constexpr int copyPieceBytes = 1 << 20;

    juce::uint32 readLe32 (const juce::MemoryBlock& b, size_t pos)
    {
        return juce::ByteOrder::littleEndianInt (static_cast<const char*> (b.getData()) + pos);
    }

    juce::uint32 readBe32 (const juce::MemoryBlock& b, size_t pos)
    {
        return juce::ByteOrder::bigEndianInt (static_cast<const char*> (b.getData()) + pos);
    }

    // Stores the lowest byte first: 0x1234 in 4 bytes becomes 34 12 00 00. The block is not grown,
    // so pos + bytes must lie within it.
    void putLe (juce::MemoryBlock& b, size_t pos, juce::uint64 v, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            static_cast<juce::uint8*> (b.getData())[pos + (size_t) i] = (juce::uint8) (v >> (8 * i));
    }

    void putBe32 (juce::MemoryBlock& b, size_t pos, juce::uint32 v)
    {
        for (int i = 0; i < 4; ++i)
            static_cast<juce::uint8*> (b.getData())[pos + (size_t) i] = (juce::uint8) (v >> (24 - 8 * i));
    }
}

//==============================================================================
class ChunkSplicer::WriterStream : public juce::OutputStream
{
public:
    explicit WriterStream (ChunkSplicer& s) : splicer (s) {}

    // Not passed on to the file; the header held in memory goes out only in startSamples and
    // finish.
    void flush() override {}

    // Moves only the writer's own position. The file is sought later, in writeToFile, so a writer
    // may return to its header without disturbing the file.
    bool setPosition (juce::int64 newPosition) override
    {
        if (newPosition < 0)
            return false;

        splicer.position = newPosition;
        return true;
    }

    juce::int64 getPosition() override { return splicer.position; }

    bool write (const void* data, size_t numBytes) override
    {
        return splicer.writeAt (splicer.position, data, numBytes);
    }

private:
    // Held by reference, so the writer that owns this stream must be destroyed before the splicer.
    ChunkSplicer& splicer;
};

//==============================================================================
ChunkSplicer::ChunkSplicer (std::unique_ptr<juce::OutputStream> f, OutputMetadata m)
    : file (std::move (f)), metadata (std::move (m))
{
}

ChunkSplicer::~ChunkSplicer() = default;

std::unique_ptr<juce::OutputStream> ChunkSplicer::writerStream()
{
    return std::make_unique<WriterStream> (*this);
}

// Keeps the first reason, since later failures tend to follow from it, and returns false so that
// callers can return its result directly.
bool ChunkSplicer::fail (const juce::String& why)
{
    if (problem.isEmpty())
        problem = why;

    return false;
}

// Seeks only when the file stands elsewhere, so samples written in sequence go out without a seek
// each time.
bool ChunkSplicer::writeToFile (juce::int64 filePosition, const void* data, size_t numBytes)
{
    if ((file->getPosition() != filePosition && ! file->setPosition (filePosition)) || ! file->write (data, numBytes))
        return fail ("writing the metadata chunks failed");

    return true;
}

// While headerBytes is negative everything stays in memory. Afterwards a write may straddle the
// border: with headerBytes 44 and chunksBefore 100, 10 bytes at 40 put 4 into the header and the
// other 6 into the file at 144.
bool ChunkSplicer::writeAt (juce::int64 at, const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const char*> (data);
    const auto end = at + (juce::int64) numBytes;
    const auto inHeader = headerBytes < 0 ? end : juce::jmin (end, headerBytes);

    // The header part is kept in memory: written out with the chunks, at the start
    // and again at the end.
    if (at < inHeader)
    {
        // copyFrom clips to the block's size, so the block has to grow first; the true zeroes any
        // gap the writer skipped.
        if ((juce::int64) header.getSize() < inHeader)
            header.ensureSize ((size_t) inHeader, true);

        header.copyFrom (bytes, (size_t) at, (size_t) (inHeader - at));
    }

    position = end;
    furthest = juce::jmax (furthest, end);

    if (headerBytes < 0 || end <= headerBytes)
        return true;

    const auto from = juce::jmax (at, headerBytes);
    return writeToFile (from + chunksBefore, bytes + (from - at), (size_t) (end - from));
}

bool ChunkSplicer::startSamples()
{
    const bool wav = metadata.kind == HeaderKind::wav;
    const auto audioId = chunkId (wav ? "data" : "SSND");
    // The writer's samples begin where it stands now; a longer header it wrote
    // before (libsndfile writes one, then a shorter one) leaves bytes beyond that.
    const auto size = position;

    // The first 12 bytes hold the form's id, its size and its type; chunks start after them.
    if (size < 12 || size > (juce::int64) header.getSize())
        return fail ("the writer's header is not where its samples begin");

    header.setSize ((size_t) size);

    // The writer's own chunks, up to its sample data.
    juce::int64 pos = 12;

    for (;;)
    {
        if (pos + 8 > size)
            return fail ("the writer's header holds no sample data chunk");

        if (readLe32 (header, (size_t) pos) == audioId)
            break;

        // Ids compare in little-endian form for both formats, but lengths follow the format's own
        // byte order. An odd body is followed by a pad byte that its length leaves out. A 16-byte
        // chunk at 12 leads to 12 + 8 + 16 = 36.
        const auto length = (juce::int64) (wav ? readLe32 (header, (size_t) pos + 4) : readBe32 (header, (size_t) pos + 4));
        pos += 8 + length + (length & 1);
    }

    audioChunkAt = pos;
    headerBytes = size;

    // Must be complete before any sample is written, as it fixes where the samples land. It also
    // has to equal the bytes writeChunks (false) writes, or the audio chunk would not join up with
    // them.
    for (const auto& c : metadata.chunks)
        if (! c.afterAudio)
            chunksBefore += c.fileBytes();

    // The header is split at the audio chunk: with audioChunkAt 36, headerBytes 44 and
    // chunksBefore 100, bytes 0 to 35 come first, then the metadata, then the last 8 header bytes
    // at 136, so samples start at 144.
    return writeToFile (0, header.getData(), (size_t) audioChunkAt)
        && writeChunks (false)
        && writeToFile (audioChunkAt + chunksBefore, static_cast<const char*> (header.getData()) + audioChunkAt,
                        (size_t) (headerBytes - audioChunkAt));
}

// Writes at the file's current position, so the caller must have left it where the first chunk
// belongs.
bool ChunkSplicer::writeChunks (bool afterAudio)
{
    const bool wav = metadata.kind == HeaderKind::wav;

    for (const auto& c : metadata.chunks)
    {
        if (c.afterAudio != afterAudio)
            continue;

        const bool streamed = c.isStreamed();
        const auto size = c.bodySize();

        // The chunk's size field has four bytes.
        if (size > 0xffffffffLL)
            return fail ("the " + chunkName (c.id) + " chunk is too large for the format");

        juce::MemoryBlock chunkHeader (8);
        putLe (chunkHeader, 0, c.id, 4);

        if (wav)
            putLe (chunkHeader, 4, (juce::uint64) size, 4);
        else
            putBe32 (chunkHeader, 4, (juce::uint32) size);

        if (! file->write (chunkHeader.getData(), 8))
            return fail ("writing the metadata chunks failed");

        if (streamed)
        {
            RegularFileInput source (c.streamFrom);
            juce::HeapBlock<char> piece ((size_t) copyPieceBytes);

            if (! source.openedOk() || ! source.setPosition (c.streamPosition))
                return fail ("the " + chunkName (c.id) + " chunk could not be read from the source: " + source.getProblem());

            for (juce::int64 copied = 0; copied < size;)
            {
                const auto wanted = (int) juce::jmin ((juce::int64) copyPieceBytes, size - copied);

                // The size is already in the chunk header, so a short read has to fail rather than
                // leave a body smaller than declared.
                if (source.read (piece.get(), wanted) != wanted)
                    return fail ("the " + chunkName (c.id) + " chunk could not be read from the source"
                                 + (source.getProblem().isNotEmpty() ? ": " + source.getProblem() : juce::String()));

                if (! file->write (piece.get(), (size_t) wanted))
                    return fail ("writing the metadata chunks failed");

                copied += wanted;
            }
        }
        else if (size > 0 && ! file->write (c.body.getData(), c.body.getSize()))
        {
            return fail ("writing the metadata chunks failed");
        }

        // The pad byte is not counted in the size field: a 5-byte body declares 5 and takes 8 + 5
        // + 1 = 14 bytes.
        if ((size & 1) != 0 && ! file->writeByte (0))
            return fail ("writing the metadata chunks failed");
    }

    return true;
}

bool ChunkSplicer::finish()
{
    if (problem.isNotEmpty())
        return false;

    // headerBytes stays negative until startSamples has found the audio chunk, so finishing
    // without it fails here.
    if (headerBytes < 0 || (juce::int64) header.getSize() != headerBytes)
        return fail ("the writer's header changed its size");

    // The samples end where the writer's last byte went; chunks that followed them
    // in the source follow them here, on an even byte.
    auto end = juce::jmax (furthest, headerBytes) + chunksBefore;

    if (! file->setPosition (end))
        return fail ("writing the metadata chunks failed");

    // With furthest at 1045 and chunksBefore 100 the samples end at 1145, so one zero byte moves
    // the next chunk to 1146.
    if ((end & 1) != 0)
    {
        if (! file->writeByte (0))
            return fail ("writing the metadata chunks failed");

        ++end;
    }

    if (! writeChunks (true))
        return false;

    // The form's size leaves out its own id and size field, 8 bytes: a file of 1146 bytes declares
    // 1138. The audio chunk's size stays as the writer set it.
    const auto total = file->getPosition();
    const auto formBytes = total - 8;
    const auto form = readLe32 (header, 0);

    if (form == chunkId ("RIFF"))
    {
        if (formBytes > 0xffffffffLL)
            return fail ("the file would pass the 4 GB limit of a WAV file with its metadata");

        putLe (header, 4, (juce::uint64) formBytes, 4);
    }
    else if (form == chunkId ("RF64"))
    {
        // The RIFF size lives in the ds64 chunk, the first after "WAVE".
        if (readLe32 (header, 12) != chunkId ("ds64") || headerBytes < 28)
            return fail ("the writer's RF64 header has no ds64 chunk");

        // The ds64 chunk starts at 12 and its body at 20, where the 64-bit RIFF size takes 8
        // bytes; hence the 28 header bytes required above.
        putLe (header, 20, (juce::uint64) formBytes, 8);
    }
    else
    {
        if (formBytes > 0xffffffffLL)
            return fail ("the file would pass the 4 GB limit of an AIFF file with its metadata");

        putBe32 (header, 4, (juce::uint32) formBytes);
    }

    // Replaces the header written by startSamples, which predates the final sizes. The two parts
    // go around the metadata chunks already in place, and the last seek leaves the stream at the
    // file's end instead of just after the header.
    return writeToFile (0, header.getData(), (size_t) audioChunkAt)
        && writeToFile (audioChunkAt + chunksBefore, static_cast<const char*> (header.getData()) + audioChunkAt,
                        (size_t) (headerBytes - audioChunkAt))
        && file->setPosition (total);
}

} // namespace chanfold
