#include "analysis/ContentGroups.h"

#include "audiofile/RegularFileInput.h"

#include <xxhash.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <tuple>

namespace chanfold
{

juce::uint64 xxh3Piece (const void* data, size_t numBytes, juce::uint64 seed) noexcept
{
    return (juce::uint64) XXH3_64bits_withSeed (data, numBytes, (XXH64_hash_t) seed);
}

namespace
{
    // Reads the first expectedBytes of a file in pieces; false when it could not be
    // opened, a read failed, the byte count is not the one expected or a stop was
    // asked for. Only a regular file is opened, and never in a way that blocks (a
    // FIFO named like audio has the size of an empty file).
    template <typename Visit>
    bool readPieces (const juce::File& file, juce::int64 expectedBytes, std::vector<char>& piece,
                     const StopCheck& shouldStop, Visit&& visit)
    {
        RegularFileInput in (file);

        if (! in.openedOk() || piece.empty())
            return false;

        juce::int64 done = 0;

        while (done < expectedBytes)
        {
            if (stopRequested (shouldStop))
                return false;

            const auto wanted = (int) juce::jmin ((juce::int64) piece.size(), expectedBytes - done);
            const auto got = in.read (piece.data(), wanted);

            if (got != wanted)
                return false;

            visit (piece.data(), (size_t) got);
            done += got;
        }

        return ! in.hasReadFailed();
    }

    std::optional<juce::uint64> hashOf (const juce::File& file, juce::int64 bytes, std::vector<char>& piece,
                                        const PieceHash& hash, const StopCheck& shouldStop)
    {
        juce::uint64 h = (juce::uint64) bytes;

        if (! readPieces (file, bytes, piece, shouldStop, [&] (const char* data, size_t n) { h = hash (data, n, h); }))
            return std::nullopt;

        return h;
    }

    // Compares two files of the given size byte for byte; a failed read is a difference.
    bool sameBytes (const juce::File& a, const juce::File& b, juce::int64 bytes,
                    std::vector<char>& pieceA, std::vector<char>& pieceB, const StopCheck& shouldStop)
    {
        RegularFileInput inA (a), inB (b);

        if (! inA.openedOk() || ! inB.openedOk() || pieceA.empty() || pieceA.size() != pieceB.size())
            return false;

        for (juce::int64 done = 0; done < bytes;)
        {
            if (stopRequested (shouldStop))
                return false;

            const auto wanted = (int) juce::jmin ((juce::int64) pieceA.size(), bytes - done);

            if (inA.read (pieceA.data(), wanted) != wanted || inB.read (pieceB.data(), wanted) != wanted
                || std::memcmp (pieceA.data(), pieceB.data(), (size_t) wanted) != 0)
                return false;

            done += wanted;
        }

        return ! inA.hasReadFailed() && ! inB.hasReadFailed();
    }

    // Members of each key that has two or more, in list order.
    template <typename Key>
    std::vector<std::vector<int>> sharedKeys (const std::map<Key, std::vector<int>>& byKey)
    {
        std::vector<std::vector<int>> classes;

        for (const auto& entry : byKey)
            if (entry.second.size() > 1)
                classes.push_back (entry.second);

        return classes;
    }
}

bool ContentGroups::find (const std::vector<juce::File>& files, const std::vector<juce::int64>& sizes,
                          const std::vector<bool>& takesPart, WorkerPool& pool, const StopCheck& shouldStop,
                          const PieceHash& hash, const KnownContent* known)
{
    const auto knownHash = [known] (const std::vector<std::optional<juce::uint64>> KnownContent::* hashes, int i)
    {
        return known != nullptr && i < (int) (known->*hashes).size() ? (known->*hashes)[(size_t) i] : std::nullopt;
    };

    const auto count = (int) files.size();
    firstCopy.assign ((size_t) count, -1);
    copied.assign ((size_t) count, 0);
    bytesRead.assign ((size_t) count, 0);

    std::map<juce::int64, std::vector<int>> bySize;

    for (int i = 0; i < count; ++i)
    {
        if (takesPart.empty() || takesPart[(size_t) i])
        {
            firstCopy[(size_t) i] = i;

            if (sizes[(size_t) i] >= 0)
                bySize[sizes[(size_t) i]].push_back (i);
        }
    }

    // Same size: hash the first block (the whole file when it is that short).
    std::vector<int> sameSize;

    for (const auto& members : sharedKeys (bySize))
        sameSize.insert (sameSize.end(), members.begin(), members.end());

    firstHash.assign ((size_t) count, std::nullopt);
    // One read buffer per worker (two for the comparisons), made when first needed.
    std::vector<std::vector<char>> pieces ((size_t) pool.size()), otherPieces ((size_t) pool.size());
    const auto buffer = [] (std::vector<char>& piece) -> std::vector<char>&
    {
        piece.resize ((size_t) pieceBytes);
        return piece;
    };

    pool.forEach ((int) sameSize.size(), [&] (int k, int worker)
    {
        const auto i = sameSize[(size_t) k];
        const auto bytes = juce::jmin ((juce::int64) firstBlockBytes, sizes[(size_t) i]);

        if (const auto h = knownHash (&KnownContent::firstBlockHash, i))
        {
            firstHash[(size_t) i] = h;
        }
        else
        {
            bytesRead[(size_t) i] = 1;
            firstHash[(size_t) i] = hashOf (files[(size_t) i], bytes, buffer (pieces[(size_t) worker]), hash, shouldStop);
        }
    });

    if (stopRequested (shouldStop))
        return false;

    // Same size and first block: hash the whole file unless the block was all of it.
    std::map<std::pair<juce::int64, juce::uint64>, std::vector<int>> byFirstBlock;

    for (const auto i : sameSize)
        if (firstHash[(size_t) i])
            byFirstBlock[{ sizes[(size_t) i], *firstHash[(size_t) i] }].push_back (i);

    std::vector<int> sameStart;

    for (const auto& members : sharedKeys (byFirstBlock))
        sameStart.insert (sameStart.end(), members.begin(), members.end());

    wholeHash.assign ((size_t) count, std::nullopt);

    pool.forEach ((int) sameStart.size(), [&] (int k, int worker)
    {
        const auto i = sameStart[(size_t) k];
        const auto bytes = sizes[(size_t) i];

        if (bytes <= firstBlockBytes)
            wholeHash[(size_t) i] = firstHash[(size_t) i];
        else if (const auto h = knownHash (&KnownContent::wholeHash, i))
        {
            wholeHash[(size_t) i] = h;
        }
        else
        {
            bytesRead[(size_t) i] = 1;
            wholeHash[(size_t) i] = hashOf (files[(size_t) i], bytes, buffer (pieces[(size_t) worker]), hash, shouldStop);
        }
    });

    if (stopRequested (shouldStop))
        return false;

    // Same whole hash: compare byte for byte, each file against the distinct contents
    // found before it in its class.
    std::map<std::tuple<juce::int64, juce::uint64, juce::uint64>, std::vector<int>> byHash;

    for (const auto i : sameStart)
        if (wholeHash[(size_t) i])
            byHash[{ sizes[(size_t) i], *firstHash[(size_t) i], *wholeHash[(size_t) i] }].push_back (i);

    const auto classes = sharedKeys (byHash);

    pool.forEach ((int) classes.size(), [&] (int k, int worker)
    {
        const auto& members = classes[(size_t) k];
        auto& pieceA = pieces[(size_t) worker];
        auto& pieceB = otherPieces[(size_t) worker];
        std::vector<int> distinct;

        // Files an earlier comparison found equal, as sets (equal bytes are equal
        // however the comparisons chained them).
        std::map<int, int> knownSet;
        const auto setOf = [&knownSet] (int i)
        {
            while (knownSet.count (i) > 0 && knownSet[i] != i)
                i = knownSet[i];
            return i;
        };

        if (known != nullptr)
        {
            for (const auto i : members)
                knownSet[i] = i;

            for (const auto i : members)
            {
                const auto other = i < (int) known->sameBytesAs.size() ? known->sameBytesAs[(size_t) i] : -1;

                if (other >= 0 && other != i && knownSet.count (other) > 0)
                    knownSet[setOf (i)] = setOf (other);
            }
        }

        const auto equal = [&] (int first, int i)
        {
            if (known != nullptr && setOf (first) == setOf (i))
                return true;

            bytesRead[(size_t) first] = 1;
            bytesRead[(size_t) i] = 1;
            return sameBytes (files[(size_t) first], files[(size_t) i], sizes[(size_t) i], buffer (pieceA),
                              buffer (pieceB), shouldStop);
        };

        for (const auto i : members)
        {
            for (const auto first : distinct)
            {
                if (equal (first, i))
                {
                    firstCopy[(size_t) i] = first;
                    copied[(size_t) i] = 1;
                    copied[(size_t) first] = 1;
                    break;
                }
            }

            if (firstCopy[(size_t) i] == i)
                distinct.push_back (i);
        }
    });

    return ! stopRequested (shouldStop);
}

} // namespace chanfold
