/*
 * Loads a whole file into memory, cuts it into chunks and decodes fields from their bodies at
 * fixed offsets. listChunks comes first; the decoders then take a Chunk that the caller picked,
 * usually through Listing::find, and do not check its id. RIFF bodies are read little-endian and
 * AIFF ones big-endian. Too short a body gives an empty or shortened result instead of an error,
 * so a test should look at Listing::ok and at the number of entries it gets.
 */
#include "ChunkListing.h"

#include <fstream>
#include <iterator>

namespace chunklisting
{
    namespace
    {
        // Starts at the last byte, which is the most significant: 10 27 (hex) gives 0x27, then
        // 0x2710, so 10000. n may be at most 4, or the top bytes are shifted out. The caller
        // checks that p has n bytes.
        uint32_t le (const uint8_t* p, int n)
        {
            uint32_t v = 0;
            for (int i = n - 1; i >= 0; --i)
                v = (v << 8) | p[i];
            return v;
        }

        uint64_t le64 (const uint8_t* p)
        {
            // The high half is widened before the shift, since shifting a 32-bit value by 32 is
            // undefined.
            return (uint64_t) le (p, 4) | ((uint64_t) le (p + 4, 4) << 32);
        }

        uint32_t be (const uint8_t* p, int n)
        {
            uint32_t v = 0;
            for (int i = 0; i < n; ++i)
                v = (v << 8) | p[i];
            return v;
        }

        std::string fourChars (const uint8_t* p)
        {
            return std::string (reinterpret_cast<const char*> (p), 4);
        }

        // Ends at the first NUL, after n bytes or at the end of the body, so a field filled to its
        // last byte needs no terminator.
        std::string fixedText (const std::vector<uint8_t>& b, size_t from, size_t n)
        {
            std::string s;
            for (size_t i = from; i < from + n && i < b.size() && b[i] != 0; ++i)
                s += (char) b[i];
            return s;
        }
    }

    std::vector<std::string> Listing::ids() const
    {
        std::vector<std::string> out;
        for (const auto& c : chunks)
            out.push_back (c.id == "LIST" ? "LIST/" + c.listType : c.id);
        return out;
    }

    // Gives the first match in file order, and an empty listType matches any list. The pointer
    // goes into chunks, so it lasts only while the Listing lives and its chunks are not changed.
    const Chunk* Listing::find (const std::string& id, const std::string& listType) const
    {
        for (const auto& c : chunks)
            if (c.id == id && (listType.empty() || c.listType == listType))
                return &c;
        return nullptr;
    }

    int Listing::count (const std::string& id) const
    {
        int n = 0;
        for (const auto& c : chunks)
            n += c.id == id ? 1 : 0;
        return n;
    }

    // Each early return leaves ok false but keeps what was read up to there. A file that cannot be
    // opened reads as zero bytes and ends the same way. The declared size is recorded, not
    // compared with the file size, so that check is left to the caller.
    Listing listChunks (const juce::File& file)
    {
        Listing l;
        std::ifstream in (file.getFullPathName().toStdString(), std::ios::binary);
        const std::vector<uint8_t> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
        l.fileSize = bytes.size();

        if (bytes.size() < 12)
            return l;

        l.form = fourChars (bytes.data());
        l.type = fourChars (bytes.data() + 8);
        const bool riff = l.form == "RIFF" || l.form == "RF64";

        if (! riff && l.form != "FORM")
            return l;

        l.declaredSize = riff ? le (bytes.data() + 4, 4) : be (bytes.data() + 4, 4);

        uint64_t dataSize64 = 0;

        // Fewer than 8 bytes left over cannot hold a chunk header; they end the loop and ok still
        // becomes true.
        for (uint64_t pos = 12; pos + 8 <= bytes.size();)
        {
            Chunk c;
            c.id = fourChars (bytes.data() + pos);
            c.offset = pos;
            uint64_t size = riff ? le (bytes.data() + pos + 4, 4) : be (bytes.data() + pos + 4, 4);

            // An RF64 file keeps its 64-bit sizes here: the form's size in the first 8 bytes of
            // the body, the data chunk's in the next 8, hence pos + 8 and pos + 16.
            if (c.id == "ds64" && pos + 8 + 28 <= bytes.size())
            {
                l.declaredSize = le64 (bytes.data() + pos + 8);
                dataSize64 = le64 (bytes.data() + pos + 16);
            }

            // All ones in the 32-bit field means that the size stands in ds64. That chunk must
            // therefore come before data; without it the size taken is 0.
            if (c.id == "data" && l.form == "RF64" && size == 0xffffffffu)
                size = dataSize64;

            if (pos + 8 + size > bytes.size())
                return l;   // a chunk that runs past the end: not a well-formed file

            c.body.assign (bytes.begin() + (long) (pos + 8), bytes.begin() + (long) (pos + 8 + size));

            if (c.id == "LIST" && size >= 4)
                c.listType = fourChars (c.body.data());

            l.chunks.push_back (std::move (c));
            // The size field leaves out the pad byte after an odd body: a 13-byte body moves pos
            // by 8 + 13 + 1 = 22.
            pos += 8 + size + (size & 1);
        }

        l.ok = true;
        return l;
    }

    std::vector<CuePoint> cuePoints (const Chunk& cue)
    {
        std::vector<CuePoint> points;
        const auto& b = cue.body;
        const auto n = b.size() >= 4 ? le (b.data(), 4) : 0;

        // The count in the chunk is not relied on alone: a record is read only if all its 24 bytes
        // are there. Two points need 4 + 2 * 24 = 52 bytes.
        for (uint32_t i = 0; i < n && 4 + (i + 1) * 24 <= b.size(); ++i)
        {
            const auto* p = b.data() + 4 + i * 24;
            points.push_back ({ le (p, 4), le (p + 4, 4), le (p + 20, 4) });
        }

        return points;
    }

    SamplerLoops samplerLoops (const Chunk& smpl)
    {
        SamplerLoops s;
        const auto& b = smpl.body;

        if (b.size() < 36)
            return s;

        s.period = le (b.data() + 8, 4);
        const auto n = le (b.data() + 28, 4);

        // Loops follow a 36-byte header whose count stands at byte 28. Start and end are the third
        // and fourth of a loop's six 32-bit fields.
        for (uint32_t i = 0; i < n && 36 + (i + 1) * 24 <= b.size(); ++i)
        {
            const auto* p = b.data() + 36 + i * 24;
            s.loops.push_back ({ le (p + 8, 4), le (p + 12, 4) });
        }

        return s;
    }

    // wellFormed is set on every path, so its value on entry doesn't matter. Markers read before a
    // fault are still returned.
    std::vector<Marker> markers (const Chunk& mark, bool& wellFormed)
    {
        std::vector<Marker> out;
        const auto& b = mark.body;
        wellFormed = b.size() >= 2;

        if (! wellFormed)
            return out;

        const auto n = be (b.data(), 2);
        size_t pos = 2;

        for (uint32_t i = 0; i < n; ++i)
        {
            if (pos + 7 > b.size())
            {
                wellFormed = false;
                break;
            }

            Marker m;
            m.id = (uint16_t) be (b.data() + pos, 2);
            m.position = be (b.data() + pos + 2, 4);
            const size_t length = b[pos + 6];

            if (pos + 7 + length > b.size())
            {
                wellFormed = false;
                break;
            }

            m.name.assign (reinterpret_cast<const char*> (b.data() + pos + 7), length);

            // A NUL in the name spoils the verdict but not the walk, since the count byte still
            // says where the next marker starts.
            if (m.name.find ('\0') != std::string::npos)
                wellFormed = false;

            out.push_back (m);
            // The pad depends on the count byte plus the name. "Impact" takes 7 + 6 + 1 = 14
            // bytes, the last a pad because 1 + 6 is odd; a 5-letter name takes 12 and none.
            pos += 7 + length + ((length + 1) & 1);
        }

        // Catches bytes left after the last marker and also a missing final pad, which puts pos
        // one past the end.
        if (pos != b.size())
            wellFormed = false;

        return out;
    }

    Bext bext (const Chunk& chunk)
    {
        Bext x;
        const auto& b = chunk.body;

        // 602 is the length of the fixed part; the coding history is whatever follows it, possibly
        // nothing.
        if (b.size() < 602)
            return x;

        x.description = fixedText (b, 0, 256);
        x.originator = fixedText (b, 256, 32);
        x.timeReference = le64 (b.data() + 338);
        x.version = (uint16_t) le (b.data() + 346, 2);

        // The cast to int16_t brings the sign back: 0xf704 is read as 63236 and becomes -2300.
        for (int i = 0; i < 5; ++i)
            x.loudness[i] = (int16_t) le (b.data() + 412 + 2 * i, 2);

        x.codingHistory = fixedText (b, 602, b.size() - 602);
        return x;
    }

    std::vector<std::pair<std::string, std::vector<uint8_t>>> listEntries (const Chunk& list)
    {
        std::vector<std::pair<std::string, std::vector<uint8_t>>> out;
        const auto& b = list.body;

        // Starts at 4 to step over the list type. An entry that runs past the end stops the walk
        // without a sign to the caller, who gets the entries before it.
        for (size_t pos = 4; pos + 8 <= b.size();)
        {
            const auto size = le (b.data() + pos + 4, 4);

            if (pos + 8 + size > b.size())
                break;

            out.push_back ({ fourChars (b.data() + pos), std::vector<uint8_t> (b.begin() + (long) (pos + 8),
                                                                               b.begin() + (long) (pos + 8 + size)) });
            pos += 8 + size + (size & 1);
        }

        return out;
    }

    std::vector<uint32_t> labelledTextLengths (const Chunk& adtl)
    {
        std::vector<uint32_t> lengths;

        for (const auto& [id, body] : listEntries (adtl))
            if (id == "ltxt" && body.size() >= 8)
                lengths.push_back (le (body.data() + 4, 4));

        return lengths;
    }

    std::vector<std::pair<std::string, uint32_t>> cartTimers (const Chunk& cart)
    {
        std::vector<std::pair<std::string, uint32_t>> timers;
        const auto& b = cart.body;

        // The eight timer slots start at byte 684. A slot with a zero usage is skipped, not taken
        // as the end, so later ones are still found.
        for (size_t i = 0; i < 8 && 684 + (i + 1) * 8 <= b.size(); ++i)
        {
            const auto* p = b.data() + 684 + i * 8;

            if (le (p, 4) != 0)
                timers.push_back ({ fourChars (p), le (p + 4, 4) });
        }

        return timers;
    }

    std::string text (const Chunk& chunk)
    {
        return std::string (chunk.body.begin(), chunk.body.end());
    }

    // `after` only moves the starting point to the first such tag; the match may lie beyond that
    // element's end. Tags with attributes are not matched, and an element with no text looks the
    // same as an absent one.
    std::string element (const std::string& xml, const std::string& name, const std::string& after)
    {
        size_t from = 0;

        if (! after.empty())
        {
            from = xml.find ("<" + after + ">");
            if (from == std::string::npos)
                return {};
        }

        const auto open = xml.find ("<" + name + ">", from);
        if (open == std::string::npos)
            return {};

        // The 2 stands for the angle brackets around the name.
        const auto start = open + name.size() + 2;
        const auto close = xml.find ("</" + name + ">", start);
        return close == std::string::npos ? std::string() : xml.substr (start, close - start);
    }

    // Unlike element(), this also accepts an opening tag with attributes, but not the form
    // <name/>.
    bool hasElement (const std::string& xml, const std::string& name)
    {
        return xml.find ("<" + name + ">") != std::string::npos || xml.find ("<" + name + " ") != std::string::npos;
    }
}
