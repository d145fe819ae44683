/*
 * Checks the hash taken over a file's bytes and the grouping of files by that hash. The first
 * tests write files to a temporary folder and compare contentFingerprint with known values, a hash
 * worked out in the test, or each other. The later ones pass fingerprints and names to
 * DuplicateGroups in list order. The two halves meet in one rule: a file that cannot be read gives
 * empty text, and empty text never forms a group, so unreadable files are not reported as copies
 * of one another.
 */
#include "TestAudio.h"

#include "analysis/DuplicateGroups.h"
#include "analysis/Fingerprint.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace chanfold;

using namespace testaudio;

TEST (Fingerprint, KnownFnv1aVectors)
{
    TempFolder t;
    const struct { const char* bytes; const char* hash; } cases[] = {
        { "", "cbf29ce484222325" },
        { "a", "af63dc4c8601ec8c" },
        { "foobar", "85944171f73967e8" },
    };

    for (const auto& c : cases)
    {
        // The length is given by strlen, so the closing zero of the literal is not hashed. Every
        // turn reuses one file name, so the hash must follow the current content.
        const auto file = writeBytes (t.file ("bytes.bin"), juce::MemoryBlock (c.bytes, std::strlen (c.bytes)));
        EXPECT_EQ (contentFingerprint (file), c.hash) << "\"" << c.bytes << "\"";
    }
}

TEST (Fingerprint, HexTextIsPaddedPerHalf)
{
    // The upper half is 1 and the lower half 2. Without padding each to eight digits, the text
    // would shrink to "12" and no longer tell where the halves meet.
    EXPECT_EQ (formatFingerprint (0x0000000100000002ULL), "0000000100000002");
    EXPECT_EQ (formatFingerprint (0), "0000000000000000");
    EXPECT_EQ (formatFingerprint (0xffffffffffffffffULL), "ffffffffffffffff");
}

TEST (Fingerprint, LongFilesHashEveryByteAcrossPieces)
{
    // 200,003 bytes span several 64 KiB pieces; the hash must equal one pass over all.
    TempFolder t;
    testbytes::Bytes bytes;
    // The length is no multiple of 65536: three full pieces make 196608 bytes and leave a short
    // last piece of 3395.
    bytes.random (200003, 5);
    const auto file = writeBytes (t.file ("long.bin"), bytes.block());

    // The reference hash, one byte at a time: xor first, then multiply, with unsigned overflow
    // wrapping at 64 bits. The hex text drops leading zeros, hence the padding to 16.
    juce::uint64 h = 0xcbf29ce484222325ULL;
    for (auto b : bytes.raw())
        h = (h ^ b) * 0x100000001b3ULL;

    EXPECT_EQ (contentFingerprint (file), juce::String::toHexString ((juce::int64) h).paddedLeft ('0', 16));

    // Changing the very last byte changes the hash.
    auto changed = bytes;
    // Xor with 1 flips one bit, so the new byte differs whatever the old one was.
    changed.putByteAt (changed.size() - 1, (juce::uint8) (bytes.raw().back() ^ 1));
    EXPECT_NE (contentFingerprint (writeBytes (t.file ("long2.bin"), changed.block())), contentFingerprint (file));
}

TEST (Fingerprint, SameAudioWithDifferentMetadataDiffers)
{
    TempFolder t;
    const auto s = sine (4410, 440.0, 0.5);

    juce::StringPairArray first, second;
    first.set (juce::WavAudioFormat::bwavDescription, "take one");
    second.set (juce::WavAudioFormat::bwavDescription, "take two");

    const auto a = writeAudio (t.file ("a.wav"), { s }, 44100.0, 16, first);
    const auto b = writeAudio (t.file ("b.wav"), { s }, 44100.0, 16, second);
    const auto c = writeAudio (t.file ("c.wav"), { s }, 44100.0, 16, first);

    // Must hold before the rest means anything: the samples are equal, so the differing hashes of
    // a and b can only come from the description stored beside them. File c repeats the
    // description of a and matches it.
    ASSERT_EQ (readAll (a), readAll (b));
    EXPECT_NE (contentFingerprint (a), contentFingerprint (b));
    EXPECT_EQ (contentFingerprint (a), contentFingerprint (c));
    EXPECT_EQ (contentFingerprint (a).length(), 16);
}

TEST (Fingerprint, UnreadableGivesEmptyText)
{
    TempFolder t;
    EXPECT_EQ (contentFingerprint (t.file ("absent.wav")), "");

    // A folder opens on this platform but cannot be read: no hash of zero bytes.
    t.file ("folder.wav").createDirectory();
    EXPECT_EQ (contentFingerprint (t.file ("folder.wav")), "");

    const auto locked = writeBytes (t.file ("locked.wav"), juce::MemoryBlock ("abc", 3));
    ASSERT_EQ (::chmod (locked.getFullPathName().toRawUTF8(), 0), 0);
    // The hash is taken while the file is locked, and the mode is put back before the result is
    // judged.
    const auto lockedPrint = contentFingerprint (locked);
    ::chmod (locked.getFullPathName().toRawUTF8(), 0644);

    if (::geteuid() != 0)   // permissions do not bind the superuser
    {
        EXPECT_EQ (lockedPrint, "");
    }
}

TEST (DuplicateGroups, IdenticalFilesFormOneGroupInListOrder)
{
    TempFolder t;
    const auto s = noise (1000, 0.5, 3);
    const auto a = writeAudio (t.file ("A.wav"), { s });
    ASSERT_TRUE (a.copyFileTo (t.file ("B.wav")));
    ASSERT_TRUE (a.copyFileTo (t.file ("C.wav")));
    const auto other = writeAudio (t.file ("D.wav"), { noise (1000, 0.5, 4) });

    DuplicateGroups groups;
    // The answer tells whether an earlier file had the same fingerprint, so the first of a group
    // gets false. D comes in between to show that copies need not be neighbours.
    EXPECT_FALSE (groups.add (contentFingerprint (a), "A.wav"));
    EXPECT_FALSE (groups.add (contentFingerprint (other), "D.wav"));
    EXPECT_TRUE (groups.add (contentFingerprint (t.file ("B.wav")), "B.wav"));
    EXPECT_TRUE (groups.add (contentFingerprint (t.file ("C.wav")), "C.wav"));

    EXPECT_EQ (groups.duplicateGroupCount(), 1);
    // The first file of a group is not counted as a duplicate: three equal files give two.
    EXPECT_EQ (groups.duplicateFileCount(), 2);

    const auto& names = groups.groups().at (contentFingerprint (a));
    EXPECT_EQ (names, (std::vector<juce::String> { "A.wav", "B.wav", "C.wav" }));
}

TEST (DuplicateGroups, CountsOverSeveralGroups)
{
    DuplicateGroups groups;
    // Each entry is a fingerprint and a name around a colon. Group 1 collects a, c and f, group 2
    // collects b and e, and 3 and 4 keep one name each. Those single ones are stored too, so the
    // map holds four groups while only two count as duplicates.
    for (auto* entry : { "1:a", "2:b", "1:c", "3:d", "2:e", "1:f", "4:g" })
    {
        const juce::String e (entry);
        groups.add (e.upToFirstOccurrenceOf (":", false, false), e.fromFirstOccurrenceOf (":", false, false));
    }

    EXPECT_EQ (groups.duplicateGroupCount(), 2);
    EXPECT_EQ (groups.duplicateFileCount(), 3);   // (3 - 1) + (2 - 1)
    EXPECT_EQ (groups.groups().size(), 4u);
}

TEST (DuplicateGroups, EmptyFingerprintsNeverGroup)
{
    // If empty text were stored like any other key, the second add would return true and the
    // counts would be 1 and 2.
    DuplicateGroups groups;
    EXPECT_FALSE (groups.add ({}, "x.wav"));
    EXPECT_FALSE (groups.add ({}, "y.wav"));
    EXPECT_FALSE (groups.add ({}, "z.wav"));

    EXPECT_EQ (groups.duplicateGroupCount(), 0);
    EXPECT_EQ (groups.duplicateFileCount(), 0);
    EXPECT_EQ (groups.groups().count ({}), 0u);
}
