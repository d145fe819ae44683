/*
 * Writes AIFF files by letting libsndfile encode onto a JUCE stream. createSndfileAiffWriter()
 * builds the writer and calls open(), which connects the stream through callbacks and registers
 * the metadata chunks before any sample is written. write() then interleaves each block and passes
 * it on, and the destructor closes the libsndfile handle, which completes the header. The
 * callbacks and the writer share one StreamIo, and the stream changes owner only once open() has
 * succeeded.
 */
#include "audiofile/SndfileAiffWriter.h"

#include <sndfile.h>

#include <cstdio>
#include <vector>

namespace chanfold
{

namespace
{
    // libsndfile's virtual I/O onto a JUCE output stream.
    struct StreamIo
    {
        juce::OutputStream* stream = nullptr;
        // Kept here because an output stream cannot be asked for its length, which libsndfile
        // needs for ioLength and for seeks from the end.
        sf_count_t length = 0;   // the furthest byte written
    };

    sf_count_t ioLength (void* user)
    {
        return static_cast<StreamIo*> (user)->length;
    }

    // Returns the new absolute position, or -1 for a negative target or a refused seek. With 5000
    // bytes written, offset -10 from SEEK_END leads to 4990.
    sf_count_t ioSeek (sf_count_t offset, int whence, void* user)
    {
        auto& io = *static_cast<StreamIo*> (user);
        const sf_count_t base = whence == SEEK_CUR ? (sf_count_t) io.stream->getPosition()
                              : whence == SEEK_END ? io.length
                                                   : 0;
        const auto target = base + offset;

        if (target < 0 || ! io.stream->setPosition (target))
            return -1;

        return target;
    }

    sf_count_t ioRead (void*, sf_count_t, void*)
    {
        return 0;   // a file being written is never read back
    }

    // All or nothing: a failed write reports 0 bytes, which libsndfile sees as a short write.
    sf_count_t ioWrite (const void* data, sf_count_t bytes, void* user)
    {
        auto& io = *static_cast<StreamIo*> (user);

        if (bytes <= 0)
            return 0;

        if (! io.stream->write (data, (size_t) bytes))
            return 0;

        // The maximum matters when the header is rewritten: after 5000 bytes, writing 54 at the
        // start leaves the position at 54 but the length at 5000.
        io.length = juce::jmax (io.length, (sf_count_t) io.stream->getPosition());
        return bytes;
    }

    sf_count_t ioTell (void* user)
    {
        return (sf_count_t) static_cast<StreamIo*> (user)->stream->getPosition();
    }

    struct Chunk
    {
        juce::String id;
        juce::MemoryBlock body;
    };

    // The chunks JUCE's own AIFF writer makes of the metadata (markers, comments,
    // instrument), taken from a header it writes for no samples at all.
    std::vector<Chunk> juceAiffMetadataChunks (const juce::StringPairArray& metadata, int sampleRate, int numChannels)
    {
        std::vector<Chunk> chunks;

        if (metadata.size() == 0)
            return chunks;

        juce::MemoryBlock header;

        {
            // The block is complete only after this scope: destroying the writer finishes the
            // header and flushes the stream into it. Until creation has succeeded the stream still
            // belongs to this pointer, so a refusal does not leak it.
            auto memory = std::make_unique<juce::MemoryOutputStream> (header, false);
            juce::AiffAudioFormat aiff;
            std::unique_ptr<juce::AudioFormatWriter> writer (aiff.createWriterFor (memory.get(), (double) sampleRate,
                                                                                   (unsigned int) numChannels, 24,
                                                                                   metadata, 0));
            if (writer == nullptr)
                return chunks;

            // The writer owns the stream now; without this both would delete it.
            memory.release();
        }

        const auto* bytes = static_cast<const juce::uint8*> (header.getData());
        const auto size = header.getSize();

        // Starts behind the 12 bytes of FORM, size and form type. A chunk that claims more than
        // the block holds ends the walk, and those found before it are kept.
        for (size_t pos = 12; pos + 8 <= size;)
        {
            const juce::String id (reinterpret_cast<const char*> (bytes + pos), 4);
            const auto length = (size_t) juce::ByteOrder::bigEndianInt (bytes + pos + 4);

            if (pos + 8 + length > size)
                break;

            // These three describe the empty file made here, so its 24-bit depth and zero frames
            // never reach the real one.
            if (id != "COMM" && id != "SSND" && id != "FVER")
                chunks.push_back ({ id, juce::MemoryBlock (bytes + pos + 8, length) });

            // Odd bodies carry a pad byte outside their length: a 7-byte body advances by 8 + 7 +
            // 1 = 16.
            pos += 8 + length + (length & 1);
        }

        return chunks;
    }

    //==============================================================================
    class SndfileAiffWriter : public juce::AudioFormatWriter
    {
    public:
        SndfileAiffWriter (juce::OutputStream* out, int rate, int channels)
            : juce::AudioFormatWriter (out, "AIFF file", (double) rate, (unsigned int) channels, 32)
        {
            // Samples arrive as floats whatever the file holds; libsndfile converts
            // them to integers, clipping what lies beyond full scale.
            usesFloatingPointData = true;
            io.stream = out;
        }

        // Closing still writes through the callbacks, so it has to happen here, before the base
        // class destructor deletes the stream.
        ~SndfileAiffWriter() override
        {
            if (file != nullptr)
                sf_close (file);
        }

        // False with a reason when libsndfile refuses; the stream then stays with
        // the caller.
        bool open (bool floatSamples, const juce::StringPairArray& metadata, juce::String& whyRefused)
        {
            SF_VIRTUAL_IO callbacks { ioLength, ioSeek, ioRead, ioWrite, ioTell };
            SF_INFO info {};
            info.samplerate = (int) sampleRate;
            info.channels = (int) numChannels;
            info.format = SF_FORMAT_AIFF | (floatSamples ? SF_FORMAT_FLOAT : SF_FORMAT_PCM_32);

            // libsndfile copies the callback table, so that may be local, but it keeps the pointer
            // to io: the writer must stay at one address while the file is open.
            file = sf_open_virtual (&callbacks, SFM_WRITE, &info, &io);

            if (file == nullptr)
            {
                whyRefused = "the AIFF writer refused " + juce::String (floatSamples ? "32-bit float" : "32-bit integer")
                           + " samples: " + juce::String (sf_error_number (sf_error (nullptr)));
                // The base class deletes whatever output points to; clearing it leaves the stream
                // to the caller.
                output = nullptr;
                return false;
            }

            // Both settings must be in place before the first samples. libsndfile adds a peak
            // chunk to float files unless told not to.
            sf_command (file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
            sf_command (file, SFC_SET_CLIPPING, nullptr, SF_TRUE);

            chunks = juceAiffMetadataChunks (metadata, (int) sampleRate, (int) numChannels);

            for (auto& chunk : chunks)
            {
                if (chunk.body.isEmpty())
                    continue;

                SF_CHUNK_INFO chunkInfo {};
                chunk.id.copyToUTF8 (chunkInfo.id, sizeof (chunkInfo.id));
                chunkInfo.id_size = 4;
                chunkInfo.datalen = (unsigned int) chunk.body.getSize();
                chunkInfo.data = chunk.body.getData();

                // A chunk left out would lose the source's markers or loops unsaid.
                if (const auto error = sf_set_chunk (file, &chunkInfo); error != SF_ERR_NO_ERROR)
                {
                    whyRefused = "the AIFF writer refused the " + chunk.id + " chunk: "
                               + juce::String (sf_error_number (error));
                    // Closed while the stream is still there to be written to. The handle is then
                    // cleared so the destructor does not close it again.
                    sf_close (file);
                    file = nullptr;
                    output = nullptr;
                    return false;
                }
            }

            return true;
        }

        // A failure is permanent: after one short write, later calls return false without reaching
        // libsndfile. An empty block counts as success.
        bool write (const int** samples, int numSamples) override
        {
            if (file == nullptr || failed)
                return false;

            if (numSamples <= 0)
                return true;

            const auto channels = (size_t) numChannels;
            interleaved.resize ((size_t) numSamples * channels);

            for (size_t c = 0; c < channels; ++c)
            {
                // JUCE's signature says int, but usesFloatingPointData means the pointers lead to
                // floats. With two channels, frame 3 of channel 1 goes to index 3 * 2 + 1 = 7.
                const auto* source = reinterpret_cast<const float*> (samples[c]);

                for (size_t i = 0; i < (size_t) numSamples; ++i)
                    interleaved[i * channels + c] = source[i];
            }

            // This call counts frames, not single values, hence the comparison with numSamples.
            if (sf_writef_float (file, interleaved.data(), numSamples) != numSamples)
                failed = true;

            return ! failed;
        }

    private:
        StreamIo io;
        SNDFILE* file = nullptr;
        std::vector<Chunk> chunks;   // kept until the header is written at the end
        std::vector<float> interleaved;
        bool failed = false;
    };
}

// On success the caller's pointer is left null and the writer owns the stream. On refusal the
// caller keeps the stream, though bytes may already have been written to it. A null stream returns
// null without setting whyRefused.
std::unique_ptr<juce::AudioFormatWriter> createSndfileAiffWriter (std::unique_ptr<juce::OutputStream>& stream,
                                                                  int sampleRate, int numChannels, bool floatSamples,
                                                                  const juce::StringPairArray& metadata,
                                                                  juce::String& whyRefused)
{
    if (stream == nullptr)
        return nullptr;

    auto writer = std::make_unique<SndfileAiffWriter> (stream.get(), sampleRate, numChannels);

    if (! writer->open (floatSamples, metadata, whyRefused))
        return nullptr;

    // Only now, since until open() succeeds a refusal must leave the stream where it was.
    stream.release();
    return writer;
}

} // namespace chanfold
