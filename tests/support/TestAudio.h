#pragma once

// Fixtures for tests: temporary folders and small generated WAV/AIFF files.

#include "preflight/PairMatching.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <map>
#include <vector>

namespace testaudio
{
    using Channels = std::vector<std::vector<float>>;

    // A fresh folder under the system temp directory, deleted with its contents.
    class TempFolder
    {
    public:
        TempFolder();
        ~TempFolder();

        TempFolder (const TempFolder&) = delete;
        TempFolder& operator= (const TempFolder&) = delete;

        const juce::File& path() const noexcept { return folder; }

        // A child path (slashes allowed), its parent folders created.
        juce::File file (const juce::String& relativePath) const;

    private:
        juce::File folder;
    };

    // Writes the channels with JUCE's own WAV or AIFF writer, chosen by extension
    // (.aif/.aiff is AIFF, anything else WAV). 32 bits means float for WAV.
    juce::File writeAudio (const juce::File& file, const Channels& channels, double sampleRate = 44100.0,
                           int bitsPerSample = 24, const juce::StringPairArray& metadata = {});

    // n frames of a sine at the given frequency and linear amplitude.
    std::vector<float> sine (int numFrames, double frequency, double amplitude, double sampleRate = 44100.0);

    // n frames of deterministic noise in [-amplitude, amplitude].
    std::vector<float> noise (int numFrames, double amplitude, unsigned seed);

    std::vector<float> scaled (std::vector<float> samples, float gain);

    // Writes raw bytes to a file.
    juce::File writeBytes (const juce::File& file, const juce::MemoryBlock& bytes);

    // A sparse 16-bit RF64 file at 44.1 kHz that declares frames × channels of
    // samples: the header, then a hole as long as the data. False when the file
    // system cannot make it.
    bool writeSparseRf64 (const juce::File& file, int channels, juce::int64 frames);

    // Reads a whole file back through JUCE (for checks); empty on failure.
    Channels readAll (const juce::File& file, double* sampleRate = nullptr, int* bits = nullptr);

    // A pair of the two files with the given joined length, as matching would accept it.
    chanfold::LRPair pairOf (const juce::File& left, const juce::File& right, juce::int64 maxLength);

    // A format manager with the formats the workers register.
    juce::AudioFormatManager& formats();

    // A small library with one of everything, some of it long enough for many blocks:
    // byte-identical copies, a same-size file one bit different at its end, an L/R
    // pair, one-sided, panned and dual-mono stereo, silence, a clip, four channels
    // and a broken file.
    void writeMixedLibrary (const TempFolder& t);

    // Whether a run-log line may differ between two runs over the same files: the
    // start and finish times and the log file's dated name.
    bool isTimedLogLine (const juce::String& line);

    // Every file a run wrote below its output folder, by relative path, its log left out.
    std::map<juce::String, juce::MemoryBlock> writtenFiles (const juce::File& outputFolder, const juce::File& logFile);
}

// Byte-level builders for hand-made WAV and AIFF headers, used where a test needs a
// header that no writer would produce.
namespace testbytes
{
    class Bytes
    {
    public:
        Bytes() = default;

        Bytes& u8 (juce::uint32 v);
        Bytes& le16 (juce::uint32 v);
        Bytes& le32 (juce::uint32 v);
        Bytes& le64 (juce::uint64 v);
        Bytes& be16 (juce::uint32 v);
        Bytes& be32 (juce::uint32 v);
        Bytes& id (const char* fourChars);             // four characters as written
        Bytes& text (const char* s);                   // the characters without a terminator
        Bytes& zeros (size_t n);
        Bytes& random (size_t n, unsigned seed);
        Bytes& append (const Bytes& other);

        // Overwrites bytes already written.
        Bytes& putLe16At (size_t pos, juce::uint32 v);
        Bytes& putLe32At (size_t pos, juce::uint32 v);
        Bytes& putBe32At (size_t pos, juce::uint32 v);
        Bytes& putByteAt (size_t pos, juce::uint8 v);

        Bytes firstBytes (size_t n) const;             // a copy cut to n bytes (or fewer)

        size_t size() const noexcept { return data.size(); }
        const std::vector<juce::uint8>& raw() const noexcept { return data; }
        juce::MemoryBlock block() const { return { data.data(), data.size() }; }

    private:
        std::vector<juce::uint8> data;
    };

    // A RIFF-style chunk: id, little-endian size (the body's size unless given), body,
    // and a pad byte after an odd body when asked.
    Bytes riffChunk (const char* id, const Bytes& body, bool pad = true);
    Bytes riffChunkWithSize (const char* id, juce::uint32 declaredSize, const Bytes& body);

    // The 16-byte body of a WAV fmt chunk. blockAlign -1 means channels × bits / 8.
    Bytes wavFmtBody (juce::uint32 formatTag, juce::uint32 channels, juce::uint32 sampleRate,
                      juce::uint32 bits, int blockAlign = -1);

    // "RIFF", size (4 + the chunks unless given), "WAVE", then the chunks.
    Bytes riffWave (const std::vector<Bytes>& chunks);
    Bytes riffWaveWithSize (juce::uint32 riffSize, const std::vector<Bytes>& chunks);

    // A plain PCM WAV of little-endian integer frames (bits 8, 16, 24 or 32) holding the
    // given sample values per frame and channel (interleaved, frames × channels values).
    Bytes pcmWav (int channels, int sampleRate, int bits, const std::vector<juce::int32>& interleaved);

    // A mono 16-bit WAV of the given frames at any declared sample rate.
    juce::MemoryBlock monoWavAt (int sampleRate, int frames = 100);

    // An IFF chunk: id, big-endian size, body, pad byte after an odd body.
    Bytes iffChunk (const char* id, const Bytes& body);
    Bytes iffChunkWithSize (const char* id, juce::uint32 declaredSize, const Bytes& body);

    // An 80-bit IEEE extended number as AIFF stores sample rates.
    Bytes extended80 (double value);

    // An 18-byte COMM body (no compression type) and its AIFC form with one.
    Bytes aiffCommBody (juce::uint32 channels, juce::uint32 frames, juce::uint32 bits, const Bytes& rate);
    Bytes aifcCommBody (juce::uint32 channels, juce::uint32 frames, juce::uint32 bits, const Bytes& rate,
                        const char* compression);

    // An SSND body: offset, block size, then the sample bytes.
    Bytes ssndBody (juce::uint32 offset, const Bytes& samples);

    // "FORM", size (4 + the chunks unless given), the form type, then the chunks.
    Bytes form (const char* type, const std::vector<Bytes>& chunks);
    Bytes formWithSize (juce::uint32 formSize, const char* type, const std::vector<Bytes>& chunks);

    // A plain AIFF of big-endian integer frames.
    Bytes pcmAiff (int channels, int sampleRate, int bits, const std::vector<juce::int32>& interleaved);

    // An AIFF-C of big-endian 32-bit float frames (compression type "fl32"), with any
    // further chunks (markers, instrument) placed before the sound data.
    Bytes float32Aifc (int channels, int sampleRate, const std::vector<float>& interleaved,
                       const std::vector<Bytes>& extraChunks = {});
}

// Readable failure messages for JUCE strings and string lists.
namespace juce
{
    inline void PrintTo (const String& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
    inline void PrintTo (const StringArray& a, std::ostream* os)
    {
        *os << "{ ";
        for (const auto& s : a)
            *os << '"' << s.toStdString() << "\" ";
        *os << "}";
    }
}
