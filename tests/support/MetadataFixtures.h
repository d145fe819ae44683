#pragma once

// Sources that carry every kind of metadata chunk a sound library holds, built byte
// by byte: for the tests of what outputs carry.

#include "TestAudio.h"

#include <string>
#include <vector>

namespace metadatafixtures
{
    constexpr int sampleRate = 44100;
    constexpr int frames = 30000;

    // Sample positions the fixtures mark (cue points, loops, markers, timers), and
    // the time reference: one hour at 44.1 kHz.
    constexpr juce::uint32 firstPosition = 1000, secondPosition = 20000;
    constexpr juce::uint32 labelledLength = 500;
    constexpr juce::uint64 timeReference = 158760000;

    // The channels of a source: the same noise on both sides (dual mono), or two
    // different noises (stereo).
    enum class Content { dualMono, stereo };

    std::vector<juce::int32> samples24 (Content content);

    // A 24-bit WAV with bext (version 1, or 2 with loudness values), iXML, axml, _PMX,
    // cart, LIST/INFO (strings with pad bytes), LIST/adtl, id3, acid, inst, cue, smpl,
    // a chunk of the user's own ("Xusr"), the stale PEAK, levl, fact and JUNK, the
    // data, and one chunk after it ("Xend").
    juce::File richWav (const juce::File& file, Content content, int bextVersion = 1);

    // A 24-bit AIFF with MARK, COMT, INST, NAME, AUTH, "(c) ", ANNO, APPL, ID3, a chunk
    // of the user's own, the stale PEAK and FLLR, the sound data, and "Xend" after it.
    juce::File richAiff (const juce::File& file, Content content);

    // The same samples with no chunk but the format and the sample data.
    juce::File plainWav (const juce::File& file, Content content);
    juce::File plainAiff (const juce::File& file, Content content);

    // The chunks each rich fixture passes on, in order ("LIST/INFO" for lists).
    std::vector<std::string> carriedWavChunks();
    std::vector<std::string> carriedAiffChunks();

    std::string ixmlDocument();
}
