#include "TestAudio.h"

#include "preflight/FolderDiscovery.h"
#include "audiofile/AudioReading.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>

using namespace chanfold;

namespace testaudio
{
    TempFolder::TempFolder()
    {
        // A random name: ctest runs test processes side by side, and a name that is merely
        // free at this moment can be picked by two processes at once.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("chanfold-test-" + juce::Uuid().toString());
        folder.createDirectory();
    }

    TempFolder::~TempFolder()
    {
        folder.deleteRecursively (false);
    }

    juce::File TempFolder::file (const juce::String& relativePath) const
    {
        auto f = folder.getChildFile (relativePath);
        f.getParentDirectory().createDirectory();
        return f;
    }

    juce::File writeAudio (const juce::File& file, const Channels& channels, double sampleRate,
                           int bitsPerSample, const juce::StringPairArray& metadata)
    {
        file.getParentDirectory().createDirectory();
        file.deleteFile();

        std::unique_ptr<juce::AudioFormat> format;
        if (file.hasFileExtension ("aif;aiff"))
            format = std::make_unique<juce::AiffAudioFormat>();
        else
            format = std::make_unique<juce::WavAudioFormat>();

        auto stream = std::make_unique<juce::FileOutputStream> (file);
        if (! stream->openedOk())
            return {};

        std::unique_ptr<juce::AudioFormatWriter> writer (
            format->createWriterFor (stream.get(), sampleRate, (unsigned int) channels.size(), bitsPerSample, metadata, 0));

        if (writer == nullptr)
            return {};

        stream.release();

        const auto frames = channels.empty() ? 0 : (int) channels[0].size();
        std::vector<const float*> pointers;
        for (auto& c : channels)
            pointers.push_back (c.data());

        if (frames > 0)
            writer->writeFromFloatArrays (pointers.data(), (int) pointers.size(), frames);

        writer.reset();
        return file;
    }

    std::vector<float> sine (int numFrames, double frequency, double amplitude, double sampleRate)
    {
        std::vector<float> s ((size_t) numFrames);
        for (int i = 0; i < numFrames; ++i)
            s[(size_t) i] = (float) (amplitude * std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate));
        return s;
    }

    std::vector<float> noise (int numFrames, double amplitude, unsigned seed)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<double> dist (-amplitude, amplitude);
        std::vector<float> s ((size_t) numFrames);
        for (auto& v : s)
            v = (float) dist (rng);
        return s;
    }

    std::vector<float> scaled (std::vector<float> samples, float gain)
    {
        for (auto& v : samples)
            v *= gain;
        return samples;
    }

    juce::File writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
    {
        file.getParentDirectory().createDirectory();

        // replaceWithData deletes the file when given no bytes; an empty file is wanted.
        if (bytes.getSize() == 0)
        {
            file.deleteFile();
            file.create();
        }
        else
        {
            file.replaceWithData (bytes.getData(), bytes.getSize());
        }

        return file;
    }

    bool writeSparseRf64 (const juce::File& file, int channels, juce::int64 frames)
    {
        const auto dataBytes = frames * channels * 2;
        juce::MemoryOutputStream header;
        header.write ("RF64", 4);
        header.writeInt (-1);
        header.write ("WAVE", 4);
        header.write ("ds64", 4);
        header.writeInt (28);
        header.writeInt64 (72 + dataBytes);   // RIFF size
        header.writeInt64 (dataBytes);
        header.writeInt64 (frames);
        header.writeInt (0);
        header.write ("fmt ", 4);
        header.writeInt (16);
        header.writeShort (1);
        header.writeShort ((short) channels);
        header.writeInt (44100);
        header.writeInt (44100 * channels * 2);
        header.writeShort ((short) (channels * 2));
        header.writeShort (16);
        header.write ("data", 4);
        header.writeInt (-1);

        if (! writeBytes (file, header.getMemoryBlock()).existsAsFile())
            return false;

        std::error_code error;
        std::filesystem::resize_file (file.getFullPathName().toStdString(),
                                      (std::uintmax_t) ((juce::int64) header.getDataSize() + dataBytes), error);
        return ! error;
    }

    Channels readAll (const juce::File& file, double* sampleRate, int* bits)
    {
        auto reader = openAudioReader (formats(), file);
        if (reader == nullptr)
            return {};

        if (sampleRate != nullptr) *sampleRate = reader->sampleRate;
        if (bits != nullptr) *bits = (int) reader->bitsPerSample;

        const auto n = (int) reader->lengthInSamples;
        juce::AudioBuffer<float> buffer ((int) reader->numChannels, n);
        reader->read (&buffer, 0, n, 0, true, true);

        Channels out;
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            out.emplace_back (buffer.getReadPointer (c), buffer.getReadPointer (c) + n);
        return out;
    }

    LRPair pairOf (const juce::File& left, const juce::File& right, juce::int64 maxLength)
    {
        LRPair p;
        p.left = left;
        p.right = right;
        p.baseName = "pair";
        p.maxLength = maxLength;
        return p;
    }

    juce::AudioFormatManager& formats()
    {
        static juce::AudioFormatManager manager;
        static const bool registered = (registerAudioFormats (manager), true);
        juce::ignoreUnused (registered);
        return manager;
    }

    void writeMixedLibrary (const TempFolder& t)
    {
        const auto tone = sine (20000, 330.0, 0.5);
        const auto silence = std::vector<float> (20000, 0.0f);
        auto hot = sine (9000, 220.0, 0.5);
        hot[10] = 1.0f;

        writeAudio (t.file ("Drums/Kick.wav"), { sine (15000, 60.0, 0.8) }, 44100.0, 16);
        writeAudio (t.file ("Drums/Hat.wav"), { tone, tone });
        writeAudio (t.file ("Drums/Snare L.wav"), { noise (12000, 0.4, 1) });
        writeAudio (t.file ("Drums/Snare R.wav"), { noise (11900, 0.4, 2) });
        writeAudio (t.file ("Loops/A.wav"), { noise (100000, 0.5, 3), noise (100000, 0.5, 4) }, 48000.0, 24);
        writeAudio (t.file ("Loops/B.aif"), { tone, scaled (tone, 0.5f) }, 44100.0, 24);
        writeAudio (t.file ("Loops/C.wav"), { tone, silence });
        writeAudio (t.file ("Loops/D.wav"), { noise (30000, 0.3, 5) }, 96000.0, 32);
        t.file ("Loops/D.wav").copyFileTo (t.file ("Loops/D copy.wav"));
        t.file ("Loops/D.wav").copyFileTo (t.file ("Copies/D again.wav"));

        // The same size as A, one bit different at its very end.
        juce::MemoryBlock bytes;
        t.file ("Loops/A.wav").loadFileAsData (bytes);
        static_cast<char*> (bytes.getData())[bytes.getSize() - 1] ^= 1;
        writeBytes (t.file ("Loops/E.wav"), bytes);

        writeAudio (t.file ("Quiet.wav"), { silence });
        writeAudio (t.file ("Hot.wav"), { hot, hot });
        writeAudio (t.file ("Quad.wav"), { tone, tone, tone, tone });
        writeBytes (t.file ("Broken.wav"), juce::MemoryBlock ("RIFF....WAVEjunk", 16));
    }

    bool isTimedLogLine (const juce::String& line)
    {
        return line.startsWith ("Started: ") || line.startsWith ("Finished: ") || line.startsWith ("Log file: ");
    }

    std::map<juce::String, juce::MemoryBlock> writtenFiles (const juce::File& outputFolder, const juce::File& logFile)
    {
        std::map<juce::String, juce::MemoryBlock> files;

        for (const auto& f : outputFolder.findChildFiles (juce::File::findFiles, true, "*"))
            if (f != logFile)
                f.loadFileAsData (files[f.getRelativePathFrom (outputFolder)]);

        return files;
    }
}

namespace testbytes
{
    Bytes& Bytes::u8 (juce::uint32 v)   { data.push_back ((juce::uint8) v); return *this; }
    Bytes& Bytes::le16 (juce::uint32 v) { return u8 (v).u8 (v >> 8); }
    Bytes& Bytes::le32 (juce::uint32 v) { return le16 (v).le16 (v >> 16); }
    Bytes& Bytes::le64 (juce::uint64 v) { return le32 ((juce::uint32) v).le32 ((juce::uint32) (v >> 32)); }
    Bytes& Bytes::be16 (juce::uint32 v) { return u8 (v >> 8).u8 (v); }
    Bytes& Bytes::be32 (juce::uint32 v) { return be16 (v >> 16).be16 (v); }

    Bytes& Bytes::id (const char* fourChars)
    {
        for (int i = 0; i < 4; ++i)
            u8 ((juce::uint8) fourChars[i]);
        return *this;
    }

    Bytes& Bytes::text (const char* s)
    {
        while (*s != 0)
            u8 ((juce::uint8) *s++);
        return *this;
    }

    Bytes& Bytes::zeros (size_t n)
    {
        data.insert (data.end(), n, 0);
        return *this;
    }

    Bytes& Bytes::random (size_t n, unsigned seed)
    {
        std::mt19937 rng (seed);
        for (size_t i = 0; i < n; ++i)
            u8 (rng() & 0xff);
        return *this;
    }

    Bytes& Bytes::append (const Bytes& other)
    {
        data.insert (data.end(), other.data.begin(), other.data.end());
        return *this;
    }

    Bytes& Bytes::putLe16At (size_t pos, juce::uint32 v)
    {
        data.at (pos) = (juce::uint8) v;
        data.at (pos + 1) = (juce::uint8) (v >> 8);
        return *this;
    }

    Bytes& Bytes::putLe32At (size_t pos, juce::uint32 v)
    {
        putLe16At (pos, v & 0xffff);
        return putLe16At (pos + 2, v >> 16);
    }

    Bytes& Bytes::putBe32At (size_t pos, juce::uint32 v)
    {
        for (int i = 0; i < 4; ++i)
            data.at (pos + (size_t) i) = (juce::uint8) (v >> (24 - 8 * i));
        return *this;
    }

    Bytes& Bytes::putByteAt (size_t pos, juce::uint8 v)
    {
        data.at (pos) = v;
        return *this;
    }

    Bytes Bytes::firstBytes (size_t n) const
    {
        Bytes b;
        b.data.assign (data.begin(), data.begin() + (std::ptrdiff_t) std::min (n, data.size()));
        return b;
    }

    Bytes riffChunkWithSize (const char* id, juce::uint32 declaredSize, const Bytes& body)
    {
        return Bytes().id (id).le32 (declaredSize).append (body);
    }

    Bytes riffChunk (const char* id, const Bytes& body, bool pad)
    {
        auto chunk = riffChunkWithSize (id, (juce::uint32) body.size(), body);
        if (pad && (body.size() & 1) != 0)
            chunk.u8 (0);
        return chunk;
    }

    Bytes wavFmtBody (juce::uint32 formatTag, juce::uint32 channels, juce::uint32 sampleRate,
                      juce::uint32 bits, int blockAlign)
    {
        const auto align = blockAlign >= 0 ? (juce::uint32) blockAlign : (channels * bits / 8) & 0xffff;
        return Bytes().le16 (formatTag).le16 (channels).le32 (sampleRate)
                      .le32 (sampleRate * align).le16 (align).le16 (bits);
    }

    Bytes riffWaveWithSize (juce::uint32 riffSize, const std::vector<Bytes>& chunks)
    {
        Bytes b;
        b.id ("RIFF").le32 (riffSize).id ("WAVE");
        for (auto& c : chunks)
            b.append (c);
        return b;
    }

    Bytes riffWave (const std::vector<Bytes>& chunks)
    {
        size_t total = 4;
        for (auto& c : chunks)
            total += c.size();
        return riffWaveWithSize ((juce::uint32) total, chunks);
    }

    Bytes pcmWav (int channels, int sampleRate, int bits, const std::vector<juce::int32>& interleaved)
    {
        Bytes samples;
        for (auto v : interleaved)
        {
            const auto u = (juce::uint32) v;
            switch (bits)
            {
                case 8:  samples.u8 (u + 128); break;
                case 16: samples.le16 (u); break;
                case 24: samples.u8 (u).le16 (u >> 8); break;
                default: samples.le32 (u); break;
            }
        }

        return riffWave ({ riffChunk ("fmt ", wavFmtBody (1, (juce::uint32) channels, (juce::uint32) sampleRate, (juce::uint32) bits)),
                           riffChunk ("data", samples) });
    }

    juce::MemoryBlock monoWavAt (int sampleRate, int frames)
    {
        return pcmWav (1, sampleRate, 16, std::vector<juce::int32> ((size_t) frames, 1000)).block();
    }

    Bytes iffChunkWithSize (const char* id, juce::uint32 declaredSize, const Bytes& body)
    {
        return Bytes().id (id).be32 (declaredSize).append (body);
    }

    Bytes iffChunk (const char* id, const Bytes& body)
    {
        auto chunk = iffChunkWithSize (id, (juce::uint32) body.size(), body);
        if ((body.size() & 1) != 0)
            chunk.u8 (0);
        return chunk;
    }

    Bytes extended80 (double value)
    {
        Bytes b;

        if (value <= 0.0)
            return b.zeros (10);

        int exponent = 0;
        const auto fraction = std::frexp (value, &exponent);   // value = fraction × 2^exponent, fraction in [0.5, 1)
        const auto mantissa = (juce::uint64) std::ldexp (fraction, 64);

        b.be16 ((juce::uint32) (16383 + exponent - 1));
        b.be32 ((juce::uint32) (mantissa >> 32)).be32 ((juce::uint32) mantissa);
        return b;
    }

    Bytes aiffCommBody (juce::uint32 channels, juce::uint32 frames, juce::uint32 bits, const Bytes& rate)
    {
        return Bytes().be16 (channels).be32 (frames).be16 (bits).append (rate);
    }

    Bytes aifcCommBody (juce::uint32 channels, juce::uint32 frames, juce::uint32 bits, const Bytes& rate,
                        const char* compression)
    {
        return aiffCommBody (channels, frames, bits, rate).id (compression).u8 (0).u8 (0);
    }

    Bytes ssndBody (juce::uint32 offset, const Bytes& samples)
    {
        return Bytes().be32 (offset).be32 (0).append (samples);
    }

    Bytes formWithSize (juce::uint32 formSize, const char* type, const std::vector<Bytes>& chunks)
    {
        Bytes b;
        b.id ("FORM").be32 (formSize).id (type);
        for (auto& c : chunks)
            b.append (c);
        return b;
    }

    Bytes form (const char* type, const std::vector<Bytes>& chunks)
    {
        size_t total = 4;
        for (auto& c : chunks)
            total += c.size();
        return formWithSize ((juce::uint32) total, type, chunks);
    }

    Bytes pcmAiff (int channels, int sampleRate, int bits, const std::vector<juce::int32>& interleaved)
    {
        Bytes samples;
        for (auto v : interleaved)
        {
            const auto u = (juce::uint32) v;
            switch (bits)
            {
                case 8:  samples.u8 (u); break;
                case 16: samples.be16 (u); break;
                case 24: samples.u8 (u >> 16).be16 (u); break;
                default: samples.be32 (u); break;
            }
        }

        const auto frames = (juce::uint32) (interleaved.size() / (size_t) channels);
        return form ("AIFF", { iffChunk ("COMM", aiffCommBody ((juce::uint32) channels, frames, (juce::uint32) bits,
                                                               extended80 (sampleRate))),
                               iffChunk ("SSND", ssndBody (0, samples)) });
    }

    Bytes float32Aifc (int channels, int sampleRate, const std::vector<float>& interleaved,
                       const std::vector<Bytes>& extraChunks)
    {
        Bytes samples;
        for (auto v : interleaved)
        {
            juce::uint32 bits;
            std::memcpy (&bits, &v, 4);
            samples.be32 (bits);
        }

        const auto frames = (juce::uint32) (interleaved.size() / (size_t) channels);
        std::vector<Bytes> chunks { iffChunk ("FVER", Bytes().be32 (0xa2805140)),
                                    iffChunk ("COMM", aifcCommBody ((juce::uint32) channels, frames, 32,
                                                                    extended80 (sampleRate), "fl32")) };
        chunks.insert (chunks.end(), extraChunks.begin(), extraChunks.end());
        chunks.push_back (iffChunk ("SSND", ssndBody (0, samples)));
        return form ("AIFC", chunks);
    }
}
