#pragma once

#include <juce_core/juce_core.h>

namespace chanfold
{

// A chunk identifier as its four bytes stand in the file, read as a little-endian
// number: the same value for a RIFF and an IFF file.
constexpr juce::uint32 chunkId (const char* s) noexcept
{
    return (juce::uint32) (juce::uint8) s[0] | ((juce::uint32) (juce::uint8) s[1] << 8)
         | ((juce::uint32) (juce::uint8) s[2] << 16) | ((juce::uint32) (juce::uint8) s[3] << 24);
}

// "iXML", "LIST", "(c) ": the four characters of an identifier, bytes outside
// printable ASCII shown as "?".
juce::String chunkName (juce::uint32 id);

// One chunk of a WAV or AIFF file as the header walk met it.
struct HeaderChunk
{
    juce::uint32 id = 0;
    juce::uint32 listType = 0;      // a LIST chunk's list type ("INFO", "adtl"); 0 for others
    juce::int64 bodyPosition = 0;   // the first byte after the chunk's eight-byte header
    juce::int64 size = 0;           // the body's size as declared
    bool afterAudio = false;        // the chunk follows the sample data

    // Why the chunk cannot be taken as it stands ("runs past the end of the file");
    // empty when its bytes are all there.
    juce::String problem;
};

} // namespace chanfold
