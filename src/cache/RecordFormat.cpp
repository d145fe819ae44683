/*
 * Turns what is known of one file into a flat run of bytes and back. Encoding writes a layout
 * byte, a byte of bits that says which parts follow, those parts in a fixed order, and last a
 * hash. Decoding checks the hash first and then reads the parts in the same order, so both
 * directions must change together. The file's own stamp goes into the hash without being stored,
 * so the caller has to supply it again to read the record.
 */
#include "cache/RecordFormat.h"

#include <xxhash.h>

#include <cstring>

namespace chanfold
{

namespace
{
    // Stored as the first byte, and decodeRecord refuses any other value. A change to the order or
    // width of what is written needs a new number here, or older records would still pass their
    // hash and be read wrongly.
    constexpr juce::uint8 recordLayout = 1;

    // What a record holds besides the facts, one bit each.
    enum Holds : juce::uint8
    {
        // These values are in stored records, so a bit must keep its meaning while recordLayout
        // stays the same. Facts, an average peak and a whole hash give 1 + 2 + 16 = 19.
        facts = 1,
        averagePeak = 2,
        silentSide = 4,
        firstBlockHash = 8,
        wholeHash = 16,
        sameBytes = 32
    };

    // Five fields of 8 bytes each. putStamp writes without a bound, so this must grow with any
    // field added there.
    constexpr size_t stampBytes = 40;

    // A stamp's fields as little-endian 64-bit numbers: size, times, device, inode.
    void putStamp (const FileStamp& s, juce::uint8* out)
    {
        const juce::int64 fields[] { s.size, s.modifiedNs, s.changedNs, s.device, s.inode };

        for (const auto v : fields)
            for (int i = 0; i < 8; ++i)
                *out++ = (juce::uint8) ((juce::uint64) v >> (8 * i));
    }

    class Writer
    {
    public:
        void u8 (juce::uint8 v) { bytes.append (&v, 1); }
        void i32 (juce::int32 v) { u64 ((juce::uint64) (juce::uint32) v, 4); }
        void i64 (juce::int64 v) { u64 ((juce::uint64) v, 8); }
        void f64 (double v)
        {
            juce::uint64 bits;
            std::memcpy (&bits, &v, sizeof bits);
            u64 (bits, 8);
        }
        void u64 (juce::uint64 v, int numBytes = 8)
        {
            juce::uint8 b[8];
            for (int i = 0; i < numBytes; ++i)
                b[i] = (juce::uint8) (v >> (8 * i));
            bytes.append (b, (size_t) numBytes);
        }

        // Up to 255 bytes of UTF-8.
        void text (const juce::String& t)
        {
            // The length has to fit the one byte written ahead of the text, so a text of 300 bytes
            // is stored as its first 255.
            const auto size = (juce::uint8) juce::jmin ((size_t) 255, t.getNumBytesAsUTF8());
            u8 (size);
            bytes.append (t.toRawUTF8(), size);
        }

        void stamp (const FileStamp& s)
        {
            juce::uint8 b[stampBytes];
            putStamp (s, b);
            bytes.append (b, stampBytes);
        }

        juce::MemoryBlock bytes;
    };

    // Reads what Writer wrote, from memory it does not own. Once a read would pass the end, good
    // stays false and later numbers come back as zero. decodeRecord can therefore read many fields
    // in a row and ask ok() once at the end; a count lost this way is zero, so its loop does not
    // run.
    class Reader
    {
    public:
        Reader (const juce::uint8* data, size_t size) : p (data), end (data + size) {}

        bool ok() const noexcept { return good; }
        bool atEnd() const noexcept { return p == end; }

        juce::uint8 u8() { return (juce::uint8) u64 (1); }
        juce::int32 i32() { return (juce::int32) (juce::uint32) u64 (4); }
        juce::int64 i64() { return (juce::int64) u64 (8); }
        double f64()
        {
            const auto bits = u64 (8);
            double v;
            std::memcpy (&v, &bits, sizeof v);
            return v;
        }
        juce::uint64 u64 (int numBytes = 8)
        {
            if (! good || end - p < numBytes)
            {
                good = false;
                return 0;
            }

            juce::uint64 v = 0;
            for (int i = 0; i < numBytes; ++i)
                v |= (juce::uint64) p[i] << (8 * i);

            p += numBytes;
            return v;
        }

        juce::String text()
        {
            const auto size = u8();

            if (! good || end - p < size)
            {
                good = false;
                return {};
            }

            const auto t = juce::String::fromUTF8 (reinterpret_cast<const char*> (p), size);
            p += size;
            return t;
        }

        FileStamp stamp()
        {
            FileStamp s;
            s.size = i64();
            s.modifiedNs = i64();
            s.changedNs = i64();
            s.device = i64();
            s.inode = i64();
            return s;
        }

    private:
        const juce::uint8* p;
        const juce::uint8* end;
        bool good = true;
    };

    // The hash of the stamp's bytes followed by the body's; a record of usual size is
    // put together on the stack, since every record read is checked.
    juce::uint64 checkOf (const FileStamp& stamp, const void* body, size_t size)
    {
        constexpr size_t onStack = 1024;

        // Both ways hash the same bytes in the same order, so the result does not depend on which
        // is taken. A body of exactly 1024 bytes still fits the array of 1064.
        if (size <= onStack)
        {
            juce::uint8 all[stampBytes + onStack];
            putStamp (stamp, all);
            std::memcpy (all + stampBytes, body, size);
            return (juce::uint64) XXH3_64bits (all, stampBytes + size);
        }

        Writer checked;
        checked.stamp (stamp);
        checked.bytes.append (body, size);
        return (juce::uint64) XXH3_64bits (checked.bytes.getData(), checked.bytes.getSize());
    }

    // The format names records hold are shared rather than made anew for each record.
    juce::String sharedFormatName (juce::String name)
    {
        // A juce::String copy shares its counted text, so returning one of these lets the text
        // just read be freed.
        static const juce::String wav ("wav"), aiff ("aiff");

        if (name == wav)
            return wav;

        if (name == aiff)
            return aiff;

        return name;
    }

    // Writes 37 bytes: three doubles, one byte and three 32-bit counts. readNumbers must take them
    // in the same order, as nothing in the record names a field.
    void writeNumbers (Writer& w, const StereoFieldResult& f)
    {
        w.f64 (f.medianCorrelation);
        w.f64 (f.medianSideMidDb);
        w.f64 (f.panDiffDb);
        w.u8 (f.panLeft ? 1 : 0);
        w.i32 (f.activeChunks);
        w.i32 (f.silentChunks);
        w.i32 (f.totalChunks);
    }

    StereoFieldResult readNumbers (Reader& r)
    {
        StereoFieldResult f;
        f.medianCorrelation = r.f64();
        f.medianSideMidDb = r.f64();
        f.panDiffDb = r.f64();
        f.panLeft = r.u8() != 0;
        f.activeChunks = r.i32();
        f.silentChunks = r.i32();
        f.totalChunks = r.i32();
        return f;
    }
}

juce::MemoryBlock encodeRecord (const KnownMeasurements& k)
{
    Writer w;
    w.u8 (recordLayout);

    juce::uint8 holds = 0;
    // The bits must agree with the parts written below. The average peak and the silent side are
    // written only inside the facts, so a caller that sets either without factsKnown gets a record
    // decodeRecord refuses.
    holds |= k.factsKnown ? facts : 0;
    holds |= k.averagePeakKnown ? averagePeak : 0;
    holds |= k.silentSideKnown ? silentSide : 0;
    holds |= k.firstBlockHash ? firstBlockHash : 0;
    holds |= k.wholeHash ? wholeHash : 0;
    holds |= k.sameBytesAs ? sameBytes : 0;
    w.u8 (holds);

    if (k.factsKnown)
    {
        w.i32 (k.channels);
        w.f64 (k.sampleRate);
        w.i32 (k.bitsPerSample);
        w.i64 (k.lengthInSamples);
        w.i64 (k.declaredLengthInSamples);
        w.text (k.format);
        w.u8 (k.floatingPoint ? 1 : 0);

        w.u8 ((juce::uint8) k.peakChannels);
        for (int c = 0; c < k.peakChannels; ++c)
            w.f64 (k.channelPeaks[c]);

        if (k.averagePeakKnown)
            w.f64 (k.averagePeak);

        if (k.silentSideKnown)
        {
            w.u8 (k.silentSide.silentSideFound ? 1 : 0);
            w.i32 (k.silentSide.keptSide);
            w.f64 (k.silentSide.leftPeakDb);
            w.f64 (k.silentSide.rightPeakDb);
            w.f64 (k.silentSide.leftRmsDb);
            w.f64 (k.silentSide.rightRmsDb);
        }

        // Written even when zero, since the reader expects a count here. With more than
        // KnownMeasurements::maxKeyed entries, in this list or the next, decodeRecord refuses the
        // whole record.
        w.u8 ((juce::uint8) k.fields.size());
        for (const auto& f : k.fields)
        {
            w.f64 (f.chunkSeconds);
            writeNumbers (w, f.numbers);
        }

        w.u8 ((juce::uint8) k.resampled.size());
        for (const auto& r : k.resampled)
        {
            w.i32 (r.rate);
            w.u8 ((juce::uint8) r.channels);
            for (int c = 0; c < r.channels; ++c)
                w.f64 (r.channelPeaks[c]);
            w.u8 (r.averageKnown ? 1 : 0);
            if (r.averageKnown)
                w.f64 (r.averagePeak);
        }
    }

    if (k.firstBlockHash)
        w.u64 (*k.firstBlockHash);

    if (k.wholeHash)
        w.u64 (*k.wholeHash);

    if (k.sameBytesAs)
        w.stamp (*k.sameBytesAs);

    // The hash is worked out before u64 appends it, so it covers everything in the record but
    // itself.
    w.u64 (checkOf (k.stamp, w.bytes.getData(), w.bytes.getSize()));
    return std::move (w.bytes);
}

std::optional<KnownMeasurements> decodeRecord (const void* data, size_t size, const FileStamp& stamp)
{
    // The smallest record is the layout byte, the holds byte and the 8-byte hash. Refusing less
    // also keeps size - 8 from wrapping around.
    if (data == nullptr || size < 10)
        return std::nullopt;

    const auto* bytes = static_cast<const juce::uint8*> (data);
    const auto bodySize = size - 8;
    Reader check (bytes + bodySize, 8);

    // Comes before any field is parsed. A file whose stamp has changed fails here just as a
    // damaged record does.
    if (check.u64() != checkOf (stamp, bytes, bodySize))
        return std::nullopt;

    Reader r (bytes, bodySize);

    if (r.u8() != recordLayout)
        return std::nullopt;

    KnownMeasurements k;
    k.stamp = stamp;
    const auto holds = r.u8();

    if ((holds & facts) != 0)
    {
        k.factsKnown = true;
        k.channels = r.i32();
        k.sampleRate = r.f64();
        k.bitsPerSample = r.i32();
        k.lengthInSamples = r.i64();
        k.declaredLengthInSamples = r.i64();
        k.format = sharedFormatName (r.text());
        k.floatingPoint = r.u8() != 0;

        k.peakChannels = r.u8();
        if (k.peakChannels > 2)
            return std::nullopt;
        for (int c = 0; c < k.peakChannels; ++c)
            k.channelPeaks[c] = r.f64();

        if ((holds & averagePeak) != 0)
        {
            k.averagePeakKnown = true;
            k.averagePeak = r.f64();
        }

        if ((holds & silentSide) != 0)
        {
            k.silentSideKnown = true;
            k.silentSide.silentSideFound = r.u8() != 0;
            k.silentSide.keptSide = r.i32();
            k.silentSide.leftPeakDb = r.f64();
            k.silentSide.rightPeakDb = r.f64();
            k.silentSide.leftRmsDb = r.f64();
            k.silentSide.rightRmsDb = r.f64();
        }

        const auto numFields = r.u8();
        // A read that failed gives 0 and passes this test; the ok() at the end catches it.
        if (numFields > KnownMeasurements::maxKeyed)
            return std::nullopt;
        for (int i = 0; i < numFields; ++i)
        {
            KnownMeasurements::Field f;
            f.chunkSeconds = r.f64();
            f.numbers = readNumbers (r);
            k.fields.push_back (f);
        }

        const auto numResampled = r.u8();
        if (numResampled > KnownMeasurements::maxKeyed)
            return std::nullopt;
        for (int i = 0; i < numResampled; ++i)
        {
            KnownMeasurements::Resampled e;
            e.rate = r.i32();
            e.channels = r.u8();
            if (e.channels > 2)
                return std::nullopt;
            for (int c = 0; c < e.channels; ++c)
                e.channelPeaks[c] = r.f64();
            e.averageKnown = r.u8() != 0;
            if (e.averageKnown)
                e.averagePeak = r.f64();
            k.resampled.push_back (e);
        }
    }
    else if ((holds & (averagePeak | silentSide)) != 0)
    {
        // These two parts live inside the facts, so a holds byte of 2, 4 or 6 names values that
        // have no place in the record.
        return std::nullopt;
    }

    if ((holds & firstBlockHash) != 0)
        k.firstBlockHash = r.u64();

    if ((holds & wholeHash) != 0)
        k.wholeHash = r.u64();

    if ((holds & sameBytes) != 0)
        k.sameBytesAs = r.stamp();

    // Catches a failed read anywhere above, and bytes that no part claimed. A record of facts
    // only, with the format "wav", two peaks and both lists empty, has a body of 58 bytes, and r
    // must stop exactly there.
    if (! r.ok() || ! r.atEnd())
        return std::nullopt;

    return k;
}

} // namespace chanfold
