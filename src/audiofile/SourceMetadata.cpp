#include "audiofile/SourceMetadata.h"

#include "audiofile/IxmlEditing.h"

#include <cmath>

namespace chanfold
{

namespace
{
    enum class Fate
    {
        verbatim,       // passed on byte for byte
        adjusted,       // passed on, edited to the output
        rebuilt,        // the writer makes its own
        dropped         // stale or padding
    };

    bool isOneOf (juce::uint32 id, std::initializer_list<const char*> ids)
    {
        for (auto* candidate : ids)
            if (id == chunkId (candidate))
                return true;

        return false;
    }

    Fate fateOf (HeaderKind kind, juce::uint32 id, juce::uint32 listType)
    {
        if (kind == HeaderKind::wav ? isOneOf (id, { "fmt ", "data", "ds64" }) : isOneOf (id, { "COMM", "SSND", "FVER" }))
            return Fate::rebuilt;

        // Measured from the old samples, or only there to take up room.
        if (isOneOf (id, { "PEAK", "levl", "fact", "JUNK", "junk", "FLLR", "PAD ", "pad " }))
            return Fate::dropped;

        if (isOneOf (id, { "bext", "iXML", "cue ", "smpl", "cart", "MARK", "COMT", "chna", "CHAN" })
            || (id == chunkId ("LIST") && listType == chunkId ("adtl")))
            return Fate::adjusted;

        return Fate::verbatim;
    }

    juce::String describe (juce::uint32 id, juce::uint32 listType)
    {
        return "the " + chunkName (id).trimEnd() + (listType != 0 ? "/" + chunkName (listType).trimEnd() : juce::String()) + " chunk";
    }

    //==============================================================================
    // Little- and big-endian fields of a chunk body; every access is bounded.
    struct Body
    {
        juce::MemoryBlock& block;

        size_t size() const noexcept { return block.getSize(); }
        juce::uint8* at (size_t pos) const noexcept { return static_cast<juce::uint8*> (block.getData()) + pos; }

        bool fits (size_t pos, size_t n) const noexcept { return pos <= size() && n <= size() - pos; }

        juce::uint32 le32 (size_t pos) const { return juce::ByteOrder::littleEndianInt (at (pos)); }
        juce::uint32 be32 (size_t pos) const { return juce::ByteOrder::bigEndianInt (at (pos)); }
        juce::uint16 be16 (size_t pos) const { return juce::ByteOrder::bigEndianShort (at (pos)); }

        void putLe32 (size_t pos, juce::uint32 v) const { writeLe (pos, v, 4); }
        void putLe16 (size_t pos, juce::uint32 v) const { writeLe (pos, v, 2); }
        void putBe32 (size_t pos, juce::uint32 v) const
        {
            for (int i = 0; i < 4; ++i)
                at (pos)[i] = (juce::uint8) (v >> (24 - 8 * i));
        }

        void writeLe (size_t pos, juce::uint64 v, int bytes) const
        {
            for (int i = 0; i < bytes; ++i)
                at (pos)[i] = (juce::uint8) (v >> (8 * i));
        }
    };

    // The rate change every position goes through.
    struct Rescale
    {
        double fromRate = 0.0, toRate = 0.0;
        juce::int64 outputFrames = 0;

        bool changes() const noexcept { return fromRate > 0.0 && toRate > 0.0 && fromRate != toRate; }

        juce::uint32 position (juce::uint32 p) const noexcept
        {
            return (juce::uint32) juce::jmin ((juce::int64) 0xffffffff, scaledPosition (p, fromRate, toRate, outputFrames));
        }
    };

    // cue: a count, then 24-byte points: id, position, chunk id, chunk start,
    // block start, sample offset.
    juce::String adjustCue (Body b, const Rescale& r)
    {
        if (b.size() < 4)
            return "is too short for its point count";

        const auto count = (juce::uint64) b.le32 (0);

        if (count > (b.size() - 4) / 24)
            return "declares " + juce::String ((juce::int64) count) + " cue points but holds "
                 + juce::String ((juce::int64) ((b.size() - 4) / 24));

        for (size_t i = 0; i < (size_t) count; ++i)
        {
            const auto point = 4 + i * 24;
            b.putLe32 (point + 4, r.position (b.le32 (point + 4)));
            b.putLe32 (point + 20, r.position (b.le32 (point + 20)));
        }

        return {};
    }

    // smpl: nine fields, the third the sample period in nanoseconds, the eighth the
    // loop count; then 24-byte loops: id, type, start, end, fraction, play count.
    juce::String adjustSmpl (Body b, const Rescale& r)
    {
        if (b.size() < 36)
            return "is too short for its fields";

        const auto loops = (juce::uint64) b.le32 (28);
        const auto samplerBytes = (juce::uint64) b.le32 (32);

        if (loops > (b.size() - 36) / 24 || loops * 24 + samplerBytes > b.size() - 36)
            return "declares " + juce::String ((juce::int64) loops) + " loops that it does not hold";

        b.putLe32 (8, (juce::uint32) std::llround (1.0e9 / r.toRate));

        for (size_t i = 0; i < (size_t) loops; ++i)
        {
            const auto loop = 36 + i * 24;
            b.putLe32 (loop + 8, r.position (b.le32 (loop + 8)));
            b.putLe32 (loop + 12, r.position (b.le32 (loop + 12)));
        }

        return {};
    }

    // A label list: "adtl", then labl, note and ltxt sub-chunks; an ltxt holds a cue
    // id and a length in samples.
    juce::String adjustLabels (Body b, const Rescale& r)
    {
        for (size_t pos = 4; pos < b.size();)
        {
            if (! b.fits (pos, 8))
                return "holds a damaged label list";

            const auto id = b.le32 (pos);
            const auto length = (size_t) b.le32 (pos + 4);

            if (! b.fits (pos + 8, length))
                return "holds a damaged label list";

            if (id == chunkId ("ltxt") && length >= 8)
                b.putLe32 (pos + 12, r.position (b.le32 (pos + 12)));

            pos += 8 + length + (length & 1);
        }

        return {};
    }

    // cart: eight post timers from byte 684, each a four-character usage and a value
    // in samples; a timer without a usage is unused.
    void adjustCart (Body b, const Rescale& r)
    {
        constexpr size_t timers = 684;

        if (! b.fits (timers, 64))
            return;

        for (size_t i = 0; i < 8; ++i)
        {
            const auto timer = timers + i * 8;

            if (b.le32 (timer) != 0)
                b.putLe32 (timer + 4, r.position (b.le32 (timer + 4)));
        }
    }

    // AIFF MARK: a count, then markers: id, position, and a name as a pascal string
    // padded to an even length. Linear in the chunk's size.
    juce::String adjustMarkers (Body b, const Rescale& r, bool rescale)
    {
        if (b.size() < 2)
            return "is too short for its marker count";

        const auto count = (size_t) b.be16 (0);
        size_t pos = 2;

        for (size_t i = 0; i < count; ++i)
        {
            if (! b.fits (pos, 7))
                return "declares " + juce::String ((int) count) + " markers but holds " + juce::String ((int) i);

            const auto nameBytes = (size_t) b.at (pos + 6)[0];
            const auto entry = 6 + 1 + nameBytes + ((nameBytes + 1) & 1);

            if (! b.fits (pos, entry))
                return "declares " + juce::String ((int) count) + " markers but holds " + juce::String ((int) i);

            if (rescale)
                b.putBe32 (pos + 2, r.position (b.be32 (pos + 2)));

            pos += entry;
        }

        return {};
    }

    // AIFF COMT: a count, then comments: time stamp, marker id, a text length and the
    // text, padded to an even length.
    juce::String checkComments (Body b)
    {
        if (b.size() < 2)
            return "is too short for its comment count";

        const auto count = (size_t) b.be16 (0);
        size_t pos = 2;

        for (size_t i = 0; i < count; ++i)
        {
            if (! b.fits (pos, 8))
                return "declares " + juce::String ((int) count) + " comments but holds " + juce::String ((int) i);

            const auto textBytes = (size_t) b.be16 (pos + 6);
            const auto entry = 8 + textBytes + (textBytes & 1);

            if (! b.fits (pos, entry))
                return "declares " + juce::String ((int) count) + " comments but holds " + juce::String ((int) i);

            pos += entry;
        }

        return {};
    }

    //==============================================================================
    // bext: fixed fields up to byte 602, then the coding history.
    constexpr size_t bextTimeReference = 338;
    constexpr size_t bextVersion = 346;
    constexpr size_t bextLoudness = 412;          // five 16-bit values in version 2
    constexpr size_t bextHistory = 602;

    juce::String historyRow (const OutputShape& shape)
    {
        auto text = shape.software;

        if (shape.whatWasDone.isNotEmpty())
            text << "; " << shape.whatWasDone;

        // Commas separate a row's fields.
        return "A=PCM,F=" + juce::String (shape.sampleRate) + ",W=" + juce::String (shape.bitsPerSample)
             + ",M=" + (shape.numChannels == 1 ? "mono" : shape.numChannels == 2 ? "stereo" : "multitrack")
             + ",T=" + text.replaceCharacter (',', ';').removeCharacters ("\r\n") + "\r\n";
    }

    void adjustBext (juce::MemoryBlock& block, const Rescale& r, bool samplesChanged, const OutputShape& shape)
    {
        Body b { block };

        if (b.size() < bextHistory)
            return;   // too short for its own fields: passed on as it is

        if (r.changes())
        {
            const auto reference = (juce::uint64) b.le32 (bextTimeReference) | ((juce::uint64) b.le32 (bextTimeReference + 4) << 32);
            const auto moved = (juce::uint64) std::llround ((double) reference * r.toRate / r.fromRate);
            b.writeLe (bextTimeReference, moved, 8);
        }

        // Loudness measured on the old samples; 0x7fff marks a value not given.
        if (samplesChanged && juce::ByteOrder::littleEndianShort (b.at (bextVersion)) >= 2)
            for (size_t i = 0; i < 5; ++i)
                b.putLe16 (bextLoudness + 2 * i, 0x7fff);

        // The history keeps its text; padding after it goes, and one row follows.
        auto historyEnd = b.size();

        while (historyEnd > bextHistory && b.at (historyEnd - 1)[0] == 0)
            --historyEnd;

        block.setSize (historyEnd);

        if (historyEnd > bextHistory && ! (historyEnd >= bextHistory + 2 && b.at (historyEnd - 2)[0] == '\r' && b.at (historyEnd - 1)[0] == '\n'))
            block.append ("\r\n", 2);

        const auto row = historyRow (shape);
        block.append (row.toRawUTF8(), row.getNumBytesAsUTF8());
    }
}

//==============================================================================
juce::int64 scaledPosition (juce::int64 position, double fromRate, double toRate, juce::int64 outputFrames) noexcept
{
    if (fromRate <= 0.0 || toRate <= 0.0)
        return position;

    const auto scaled = (juce::int64) std::llround ((double) position * toRate / fromRate);
    return juce::jlimit ((juce::int64) 0, juce::jmax ((juce::int64) 0, outputFrames), scaled);
}

juce::int64 OutputMetadata::byteCount() const noexcept
{
    juce::int64 total = 0;

    for (const auto& c : chunks)
        total += c.fileBytes();

    return total;
}

bool readSourceMetadata (juce::InputStream& stream, const juce::File& file, const AudioHeaderCheck& header,
                         HeaderKind kind, SourceMetadata& out)
{
    out = {};
    out.kind = kind;
    out.file = file;
    out.sampleRate = header.sampleRate;
    out.numChannels = header.numChannels;
    out.bitsPerSample = header.bitsPerSample;

    juce::int64 held = 0;   // bytes of bodies in memory

    for (const auto& chunk : header.chunks)
    {
        const auto fate = fateOf (kind, chunk.id, chunk.listType);

        if (fate == Fate::rebuilt || fate == Fate::dropped)
            continue;

        const auto name = describe (chunk.id, chunk.listType);

        if (chunk.problem.isNotEmpty())
        {
            out.leftOut.add (name + " " + chunk.problem);
            continue;
        }

        SourceChunk carried;
        carried.id = chunk.id;
        carried.listType = chunk.listType;
        carried.position = chunk.bodyPosition;
        carried.size = chunk.size;
        carried.afterAudio = chunk.afterAudio;

        const auto limit = juce::jmin (fate == Fate::adjusted ? largestAdjustedChunk : largestChunkInMemory,
                                       largestMetadataInMemory - held);

        if (chunk.size > limit)
        {
            if (fate == Fate::adjusted)
            {
                out.leftOut.add (name + (chunk.size > largestAdjustedChunk
                                             ? " is too large to carry (" + juce::String (chunk.size) + " bytes)"
                                             : juce::String (" does not fit in the memory kept for one file's metadata")));
                continue;
            }

            out.chunks.push_back (std::move (carried));   // streamed from the source when written
            continue;
        }

        carried.inMemory = true;
        carried.body.setSize ((size_t) chunk.size);
        held += chunk.size;

        if (chunk.size > 0 && (! stream.setPosition (chunk.bodyPosition)
                               || stream.read (carried.body.getData(), (int) chunk.size) != (int) chunk.size))
        {
            out.leftOut.add (name + " could not be read");
            return false;
        }

        out.chunks.push_back (std::move (carried));
    }

    if (header.chunksCut)
        out.leftOut.add ("the chunks after the first " + juce::String ((int) largestChunkCount) + " (the file holds more)");

    return true;
}

OutputMetadata metadataForOutput (const SourceMetadata& source, const OutputShape& shape)
{
    OutputMetadata out;
    out.kind = source.kind;
    out.leftOut = source.leftOut;

    const Rescale rescale { source.sampleRate, (double) shape.sampleRate, shape.frames };
    const bool channelsChanged = shape.numChannels != source.numChannels;
    const bool samplesChanged = shape.levelChanged || channelsChanged || rescale.changes();

    for (const auto& chunk : source.chunks)
    {
        const auto name = describe (chunk.id, chunk.listType);
        OutputChunk written;
        written.id = chunk.id;
        written.afterAudio = chunk.afterAudio;

        if (! chunk.inMemory)
        {
            written.streamFrom = source.file;
            written.streamPosition = chunk.position;
            written.size = chunk.size;
            out.chunks.push_back (std::move (written));
            continue;
        }

        written.body = chunk.body;
        Body body { written.body };
        juce::String damage;

        if (isOneOf (chunk.id, { "chna", "CHAN" }))
        {
            if (channelsChanged)
                continue;   // a map of channels the output no longer has
        }
        else if (chunk.id == chunkId ("bext"))
        {
            adjustBext (written.body, rescale, samplesChanged, shape);
        }
        else if (chunk.id == chunkId ("iXML"))
        {
            const std::string text (static_cast<const char*> (chunk.body.getData()), chunk.body.getSize());
            const auto edited = editIxml (text, source.sampleRate, source.numChannels, shape);
            written.body = juce::MemoryBlock (edited.data(), edited.size());
        }
        else if (chunk.id == chunkId ("MARK"))
        {
            damage = adjustMarkers (body, rescale, rescale.changes());
        }
        else if (chunk.id == chunkId ("COMT"))
        {
            damage = checkComments (body);
        }
        else if (rescale.changes())
        {
            if (chunk.id == chunkId ("cue "))
                damage = adjustCue (body, rescale);
            else if (chunk.id == chunkId ("smpl"))
                damage = adjustSmpl (body, rescale);
            else if (chunk.id == chunkId ("LIST") && chunk.listType == chunkId ("adtl"))
                damage = adjustLabels (body, rescale);
            else if (chunk.id == chunkId ("cart"))
                adjustCart (body, rescale);
        }

        if (damage.isNotEmpty())
        {
            out.leftOut.add (name + " " + damage);
            continue;
        }

        out.chunks.push_back (std::move (written));
    }

    return out;
}

} // namespace chanfold
