// Byte-identical files found by size, first block, hash and a byte-for-byte check.

#include "TestAudio.h"
#include "TestFolders.h"
#include "analysis/ContentGroups.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <future>

using namespace chanfold;

using namespace testaudio;

namespace
{
    struct Found
    {
        ContentGroups groups;
        bool finished = false;
    };

    // Sizes are asked from the disk here, so a missing file counts as 0 bytes. An empty takesPart
    // lets every file take part. The hash can be swapped, which lets the tests force collisions or
    // count the bytes hashed.
    Found find (const std::vector<juce::File>& files, int threads, const PieceHash& hash = xxh3Piece,
                std::vector<bool> takesPart = {})
    {
        std::vector<juce::int64> sizes;
        for (const auto& f : files)
            sizes.push_back (f.getSize());

        WorkerPool pool (threads);
        Found found;
        found.finished = found.groups.find (files, sizes, takesPart, pool, {}, hash);
        return found;
    }

    // The same size and seed give the same bytes, so copies are made by repeating both. flipAt
    // changes one bit of one byte and leaves the size alone; -1 changes nothing.
    juce::File bytesFile (const TempFolder& t, const juce::String& name, size_t size, unsigned seed, int flipAt = -1)
    {
        testbytes::Bytes bytes;
        bytes.random (size, seed);

        if (flipAt >= 0)
            bytes.putByteAt ((size_t) flipAt, (juce::uint8) (bytes.raw()[(size_t) flipAt] ^ 1));

        return writeBytes (t.file (name), bytes.block());
    }
}

TEST (ContentGroups, FindsCopiesInListOrderAndNothingElse)
{
    // With one value for all input, size and the byte-for-byte check are all that can tell files
    // apart.
    const auto collidingHash = [] (const void*, size_t, juce::uint64) -> juce::uint64 { return 42; };
    // Three full blocks and 5 bytes more, so a change in the last byte lies far outside the first
    // block and in a piece that is not full.
    const size_t big = (size_t) ContentGroups::firstBlockBytes * 3 + 5;   // hashed past its first block

    for (const auto threads : { 1, 3 })
        for (const auto colliding : { false, true })
        {
            SCOPED_TRACE (juce::String (threads) + " threads" + (colliding ? ", every hash collides" : ""));
            TempFolder t;

            const std::vector<juce::File> files {
                bytesFile (t, "0 a", big, 1),
                bytesFile (t, "1 a, last byte changed", big, 1, (int) big - 1),
                bytesFile (t, "2 small", 300, 2),
                bytesFile (t, "3 a again", big, 1),
                bytesFile (t, "4 small changed", 300, 2, 0),
                bytesFile (t, "5 small again", 300, 2),
                bytesFile (t, "6 a once more", big, 1),
                t.file ("7 missing"),
            };

            const auto found = find (files, threads, colliding ? PieceHash (collidingHash) : PieceHash (xxh3Piece));
            ASSERT_TRUE (found.finished);

            // Each entry is the lowest index with the same content. Files 3 and 6 point to 0 and
            // file 5 to 2, while 1 and 4, one bit off, and the missing 7 point to themselves.
            const int expectedFirst[] = { 0, 1, 2, 0, 4, 2, 0, 7 };
            const bool expectedCopies[] = { true, false, true, true, false, true, true, false };

            for (int i = 0; i < (int) files.size(); ++i)
            {
                EXPECT_EQ (found.groups.firstCopyOf (i), expectedFirst[i]) << files[(size_t) i].getFileName();
                EXPECT_EQ (found.groups.hasCopies (i), expectedCopies[i]) << files[(size_t) i].getFileName();
            }
        }
}

TEST (ContentGroups, FilesLeftOutAreCopiesOfNothing)
{
    TempFolder t;
    const std::vector<juce::File> files { bytesFile (t, "a", 100, 1), bytesFile (t, "b", 100, 1), bytesFile (t, "c", 100, 1) };

    // The first file is left out though its bytes equal the others', so it gets -1 and the group
    // starts at index 1.
    const auto found = find (files, 2, xxh3Piece, { false, true, true });

    EXPECT_EQ (found.groups.firstCopyOf (0), -1);
    EXPECT_FALSE (found.groups.hasCopies (0));
    EXPECT_EQ (found.groups.firstCopyOf (1), 1);
    EXPECT_EQ (found.groups.firstCopyOf (2), 1);
}

TEST (ContentGroups, OnlyFilesThatShareSizeAndFirstBlockAreReadWhole)
{
    // Every piece hashed is counted: the two files of unique size are never read, and
    // the same-size pair that differs in its first block is read no further.
    TempFolder t;
    const size_t big = (size_t) ContentGroups::firstBlockBytes * 4;
    const std::vector<juce::File> files {
        bytesFile (t, "unique 1", 1000, 1), bytesFile (t, "unique 2", 2000, 1),
        bytesFile (t, "start differs 1", big, 2), bytesFile (t, "start differs 2", big, 3),
    };

    // Atomic because the hash is called from the pool's work, which need not run on this thread.
    std::atomic<size_t> hashed { 0 };
    const auto counting = [&] (const void* d, size_t n, juce::uint64 seed) { hashed += n; return xxh3Piece (d, n, seed); };
    const auto found = find (files, 1, counting);

    // The pair of equal size costs one first block each, 2 in all, where reading both files whole
    // would cost 8.
    EXPECT_EQ (hashed.load(), 2u * ContentGroups::firstBlockBytes);
    EXPECT_EQ (found.groups.firstCopyOf (3), 3);
}

TEST (ContentGroups, AFifoNamedLikeAudioIsNeverOpenedAndCopiesNothing)
{
    // A FIFO has the size of an empty file: opening it to compare would wait for a
    // writer for ever.
    TempFolder t;
    const std::vector<juce::File> files { writeBytes (t.file ("0 empty.wav"), {}), t.file ("1 pipe.wav"),
                                          writeBytes (t.file ("2 empty too.wav"), {}) };
    ASSERT_TRUE (testfolders::makeFifo (files[1]));

    // Runs on another thread because an open that blocks on a FIFO cannot be given a time limit
    // from inside.
    auto finding = std::async (std::launch::async, [&] { return find (files, 2); });

    if (finding.wait_for (std::chrono::seconds (20)) != std::future_status::ready)
    {
        // Lets every reader stuck on the FIFO go, so the test ends and fails.
        while (finding.wait_for (std::chrono::milliseconds (50)) != std::future_status::ready)
        {
            // Opening a FIFO for writing without blocking succeeds only while a reader has it open
            // or waits to. The open releases that reader and the close gives it the end of the
            // file. This repeats because another reader may get stuck next, and the future's
            // destructor would wait for it.
            const int writer = ::open (files[1].getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);

            if (writer >= 0)
                ::close (writer);
        }

        FAIL() << "the FIFO was opened";
    }

    const auto found = finding.get();
    ASSERT_TRUE (found.finished);
    // The FIFO stands alone between two empty files of the same size, and those still find each
    // other across it.
    EXPECT_EQ (found.groups.firstCopyOf (1), 1);
    EXPECT_FALSE (found.groups.hasCopies (1));
    EXPECT_EQ (found.groups.firstCopyOf (2), 0) << "empty files are copies of each other";
}
