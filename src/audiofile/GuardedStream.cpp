/*
 * Serves reads from one cached piece of the source and notes when the source delivers less than
 * its length promised. guardReads() slips the stream in under a reader; read() copies out of the
 * piece and calls fill() when the position lies outside it. Seeks only move the position, so after
 * construction the source is moved and read in fill() alone. The failed flag, once set, stays set.
 */
#include "audiofile/GuardedStream.h"

#include "audiofile/RegularFileInput.h"
#include "audiofile/SampleDataView.h"

#include <cstring>

namespace chanfold
{

GuardedStream::GuardedStream (juce::InputStream* s)
    : source (s)
{
    // A negative length from the source is taken as empty.
    length = juce::jmax ((juce::int64) 0, source->getTotalLength());
    position = source->getPosition();
    pieceStart = position;
}

bool GuardedStream::fill()
{
    if (piece == nullptr)
        piece.allocate ((size_t) pieceBytes, false);   // not cleared: filled by reads

    // The old piece is dropped first, so a failed seek cannot leave its bytes to be served for the
    // new position.
    pieceStart = position;
    pieceSize = 0;

    // Read in order from 0, a source of 600000 bytes comes as 262144, 262144 and 75712.
    const auto wanted = (int) juce::jmin ((juce::int64) pieceBytes, length - position);

    if (wanted <= 0)
        return false;

    if (! source->setPosition (position))
    {
        failed = true;
        return false;
    }

    while (pieceSize < wanted)
    {
        const auto got = source->read (piece.get() + pieceSize, wanted - pieceSize);

        if (got <= 0)
        {
            failed = true;
            break;
        }

        pieceSize += got;
    }

    // Bytes that arrived before a failure are still handed out.
    return pieceSize > 0;
}

int GuardedStream::read (void* destBuffer, int maxBytesToRead)
{
    auto* dest = static_cast<char*> (destBuffer);
    int done = 0;

    while (done < maxBytesToRead && position < length)
    {
        if (position < pieceStart || position >= pieceStart + pieceSize)
            if (! fill())
                break;

        const auto offset = (int) (position - pieceStart);
        const auto n = juce::jmin (maxBytesToRead - done, pieceSize - offset);
        std::memcpy (dest + done, piece.get() + offset, (size_t) n);
        done += n;
        position += n;
    }

    return done;
}

juce::String GuardedStream::getProblem() const
{
    if (! failed)
        return {};

    if (auto* file = dynamic_cast<const RegularFileInput*> (source.get()))
        if (file->getProblem().isNotEmpty())
            return file->getProblem();

    if (auto* view = dynamic_cast<const SampleDataView*> (source.get()))
        if (view->getProblem().isNotEmpty())
            return view->getProblem();

    return "a read of the file came back short";
}

bool GuardedStream::setPosition (juce::int64 newPosition)
{
    position = juce::jlimit ((juce::int64) 0, length, newPosition);
    return true;
}

GuardedStream* guardReads (juce::AudioFormatReader& reader)
{
    if (reader.input == nullptr)
        return nullptr;

    if (auto* already = dynamic_cast<GuardedStream*> (reader.input))
        return already;

    // The guard takes over the old stream and the reader the guard, so each is deleted once.
    auto* guarded = new GuardedStream (reader.input);
    reader.input = guarded;
    return guarded;
}

} // namespace chanfold
