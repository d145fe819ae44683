#pragma once

// A chunk lister of the tests' own, written from the file formats' descriptions and
// sharing nothing with the program's chunk code: what a written WAV or AIFF file
// holds, chunk by chunk, and the fields of the metadata chunks the tests look at.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

namespace chunklisting
{
    struct Chunk
    {
        std::string id;                 // four characters
        std::string listType;           // a LIST chunk's type, else empty
        uint64_t offset = 0;            // of the chunk header in the file
        std::vector<uint8_t> body;
    };

    struct Listing
    {
        bool ok = false;
        std::string form;               // "RIFF", "RF64" or "FORM"
        std::string type;               // "WAVE", "AIFF" or "AIFC"
        uint64_t declaredSize = 0;      // the form's size field (ds64's for RF64)
        uint64_t fileSize = 0;
        std::vector<Chunk> chunks;      // in file order

        std::vector<std::string> ids() const;
        const Chunk* find (const std::string& id, const std::string& listType = {}) const;
        int count (const std::string& id) const;
    };

    Listing listChunks (const juce::File& file);

    // cue: (id, position, sample offset) per point.
    struct CuePoint { uint32_t id, position, sampleOffset; };
    std::vector<CuePoint> cuePoints (const Chunk& cue);

    // smpl: the sample period and (start, end) per loop.
    struct SamplerLoops { uint32_t period = 0; std::vector<std::pair<uint32_t, uint32_t>> loops; };
    SamplerLoops samplerLoops (const Chunk& smpl);

    // AIFF MARK: (id, position, name) per marker, and whether every name is a
    // well-formed pascal string (its count byte gives its length, the entry is
    // padded to an even size, and no NUL stands inside the name).
    struct Marker { uint16_t id; uint32_t position; std::string name; };
    std::vector<Marker> markers (const Chunk& mark, bool& pascalStringsWellFormed);

    // bext fields.
    struct Bext
    {
        std::string description, originator;
        uint64_t timeReference = 0;
        uint16_t version = 0;
        int16_t loudness[5] {};
        std::string codingHistory;
    };
    Bext bext (const Chunk& chunk);

    // LIST sub-chunks: (id, body).
    std::vector<std::pair<std::string, std::vector<uint8_t>>> listEntries (const Chunk& list);

    // The ltxt sample lengths of an adtl list.
    std::vector<uint32_t> labelledTextLengths (const Chunk& adtl);

    // cart post timers (usage, value) that are in use.
    std::vector<std::pair<std::string, uint32_t>> cartTimers (const Chunk& cart);

    std::string text (const Chunk& chunk);   // the body as bytes of text

    // The text between <name> and </name>, searched after `after` when given; empty
    // when absent.
    std::string element (const std::string& xml, const std::string& name, const std::string& after = {});
    bool hasElement (const std::string& xml, const std::string& name);
}
