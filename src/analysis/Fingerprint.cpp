#include "analysis/Fingerprint.h"

#include "audiofile/RegularFileInput.h"

#include <vector>

namespace chanfold
{

juce::uint64 fnv1a64 (const void* data, size_t numBytes, juce::uint64 hash) noexcept
{
    constexpr juce::uint64 prime = 0x100000001b3ULL;
    auto* bytes = static_cast<const juce::uint8*> (data);

    for (size_t i = 0; i < numBytes; ++i)
        hash = (hash ^ bytes[i]) * prime;

    return hash;
}

juce::String formatFingerprint (juce::uint64 hash)
{
    return juce::String::toHexString ((juce::uint32) (hash >> 32)).paddedLeft ('0', 8)
         + juce::String::toHexString ((juce::uint32) hash).paddedLeft ('0', 8);
}

juce::String contentFingerprint (const juce::File& file, const StopCheck& shouldStop)
{
    RegularFileInput stream (file);   // never blocks, regular files only

    if (! stream.openedOk())
        return {};

    constexpr int pieceBytes = 65536;
    std::vector<char> piece ((size_t) pieceBytes);
    juce::uint64 hash = 0xcbf29ce484222325ULL;

    for (;;)
    {
        if (stopRequested (shouldStop))
            return {};

        const auto got = stream.read (piece.data(), pieceBytes);

        if (got <= 0)
            break;

        hash = fnv1a64 (piece.data(), (size_t) got, hash);
    }

    // A read that failed ends the loop like the end of the file does; the bytes
    // hashed so far are not the file's, and two such files must not look alike.
    if (stream.hasReadFailed())
        return {};

    return formatFingerprint (hash);
}

} // namespace chanfold
