/*
 * Composes a small WAV or AIFF header in memory, then presents it and the file's sample bytes as
 * one continuous stream. Positions below the header's size are answered from memory; later ones
 * are translated to the file by taking off that size and adding dataStart. The constructor does
 * all the composing and sets valid last, so every early return leaves an empty view of length
 * zero.
 */
#include "audiofile/SampleDataView.h"

#include <cstring>

namespace chanfold
{

namespace
{
    void putLe32 (juce::MemoryOutputStream& out, juce::uint32 v) { out.writeInt ((int) v); }
    void putBe32 (juce::MemoryOutputStream& out, juce::uint32 v) { out.writeIntBigEndian ((int) v); }
    void putId (juce::MemoryOutputStream& out, const char* id) { out.write (id, 4); }
}

SampleDataView::SampleDataView (std::unique_ptr<RegularFileInput> input, const AudioHeaderCheck& check, HeaderKind kind)
    : file (std::move (input)), dataStart (check.dataStart)
{
    if (file == nullptr || ! file->openedOk() || check.formatBodySize <= 0)
        return;

    juce::MemoryBlock format ((size_t) check.formatBodySize);

    if (! file->setPosition (check.formatBodyPosition)
        || file->read (format.getData(), (int) format.getSize()) != (int) format.getSize())
        return;

    // The header announces the declared size even when fewer bytes are there: 1000 frames of 6
    // bytes declare 6000, but with 4500 bytes left after dataStart sampleBytes is 4500. A start
    // beyond the file's end gives 0.
    const auto declaredBytes = check.declaredFrames * check.bytesPerFrame;
    sampleBytes = check.dataStart > 0 ? juce::jlimit ((juce::int64) 0, declaredBytes, file->getTotalLength() - dataStart)
                                      : 0;

    juce::MemoryOutputStream out (header, false);

    if (kind == HeaderKind::wav)
    {
        const auto formatBytes = (juce::uint32) format.getSize();
        const bool large = declaredBytes > (juce::int64) 0xfffffff0;
        // Counts what follows the size field: a 16-byte format chunk and 6000 data bytes give 4 +
        // 8 + 16 + 8 + 6000 = 6036.
        const auto riffBytes = (juce::int64) 4 + (large ? 36 : 0) + 8 + formatBytes + (formatBytes & 1) + 8 + declaredBytes;

        putId (out, large ? "RF64" : "RIFF");
        putLe32 (out, large ? 0xffffffffu : (juce::uint32) riffBytes);
        putId (out, "WAVE");

        if (large)
        {
            putId (out, "ds64");
            putLe32 (out, 28);
            out.writeInt64 (riffBytes);
            out.writeInt64 (declaredBytes);
            out.writeInt64 (check.declaredFrames);
            putLe32 (out, 0);
        }

        putId (out, "fmt ");
        putLe32 (out, formatBytes);
        out.write (format.getData(), format.getSize());

        // Chunks start at even offsets; the pad byte is counted in the RIFF size but not in the
        // chunk's own.
        if ((formatBytes & 1) != 0)
            out.writeByte (0);

        putId (out, "data");
        putLe32 (out, large ? 0xffffffffu : (juce::uint32) declaredBytes);
    }
    else
    {
        // The frame count is the one the reader would have taken from the file.
        auto* comm = static_cast<juce::uint8*> (format.getData());
        const auto frames = (juce::uint32) check.declaredFrames;
        // Big-endian, after the two-byte channel count: 1000 frames become 00 00 03 e8.
        comm[2] = (juce::uint8) (frames >> 24);
        comm[3] = (juce::uint8) (frames >> 16);
        comm[4] = (juce::uint8) (frames >> 8);
        comm[5] = (juce::uint8) frames;

        const bool aifc = check.formType == chunkId ("AIFC");
        const auto commBytes = (juce::uint32) format.getSize();
        const auto formBytes = 4 + (aifc ? 12 : 0) + 8 + commBytes + (commBytes & 1) + 8 + 8 + declaredBytes;

        putId (out, "FORM");
        putBe32 (out, (juce::uint32) formBytes);
        putId (out, aifc ? "AIFC" : "AIFF");

        if (aifc)
        {
            putId (out, "FVER");
            putBe32 (out, 4);
            putBe32 (out, 0xa2805140);
        }

        putId (out, "COMM");
        putBe32 (out, commBytes);
        out.write (format.getData(), format.getSize());

        if ((commBytes & 1) != 0)
            out.writeByte (0);

        putId (out, "SSND");
        // The size includes the two zero fields that follow, offset and block size; the samples
        // start right behind them.
        putBe32 (out, (juce::uint32) (8 + declaredBytes));
        putBe32 (out, 0);
        putBe32 (out, 0);
    }

    // Trims the block to the bytes written. Spare capacity would count as header and shift every
    // file position.
    out.flush();
    valid = true;
}

juce::String SampleDataView::getProblem() const
{
    return file != nullptr ? file->getProblem() : juce::String();
}

// One call may cross the seam: with a 44-byte header, position 40 and 100 bytes asked, 4 come from
// memory and up to 96 from dataStart on. The position advances only by what was delivered.
int SampleDataView::read (void* destBuffer, int maxBytesToRead)
{
    auto* dest = static_cast<char*> (destBuffer);
    const auto headerBytes = (juce::int64) header.getSize();
    int done = 0;

    if (position < headerBytes && maxBytesToRead > 0)
    {
        const auto n = (int) juce::jmin ((juce::int64) maxBytesToRead, headerBytes - position);
        std::memcpy (dest, static_cast<const char*> (header.getData()) + position, (size_t) n);
        done += n;
        position += n;
    }

    const auto wanted = (int) juce::jmin ((juce::int64) (maxBytesToRead - done), getTotalLength() - position);

    if (wanted > 0)
    {
        if (! file->setPosition (dataStart + position - headerBytes))
            return done;

        const auto got = file->read (dest + done, wanted);

        if (got > 0)
        {
            done += got;
            position += got;
        }
    }

    return done;
}

// An out-of-range target is clamped, not refused, which keeps the position within the bounds
// read() relies on.
bool SampleDataView::setPosition (juce::int64 newPosition)
{
    position = juce::jlimit ((juce::int64) 0, getTotalLength(), newPosition);
    return true;
}

} // namespace chanfold
