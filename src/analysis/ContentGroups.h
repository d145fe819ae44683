#pragma once

#include "analysis/WorkerPool.h"
#include "model/StopCheck.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <vector>

namespace chanfold
{

// A 64-bit hash of a run of bytes that continues from a seed (the hash of the bytes
// before them). Tests put one in that collides.
using PieceHash = std::function<juce::uint64 (const void* data, size_t numBytes, juce::uint64 seed)>;

// xxHash's XXH3, 64 bits, seeded.
juce::uint64 xxh3Piece (const void* data, size_t numBytes, juce::uint64 seed) noexcept;

// What earlier looks at a list's files found of their bytes, by list index: the
// hashes xxh3Piece made of them and, for a file found byte for byte equal to
// another, that other file's index (-1 for none). Only for files that have not
// changed since.
struct KnownContent
{
    std::vector<std::optional<juce::uint64>> firstBlockHash, wholeHash;
    std::vector<int> sameBytesAs;
};

// Which files of a list hold exactly the same bytes, found without reading every
// byte of every file: only files of the same size can match; of those, only files
// whose first 64 KiB hash alike are hashed whole; and files whose whole hashes
// agree are compared byte for byte before they are called copies of each other, so
// a hash collision never makes two different files one. A file that cannot be read
// is a copy of nothing.
class ContentGroups
{
public:
    static constexpr int firstBlockBytes = 1 << 16;
    static constexpr int pieceBytes = 1 << 20;

    // Looks at the files whose flag in takesPart is set, with the sizes given (the
    // file system's, 0 or less when unknown). Work is spread over the pool; the stop
    // check is asked before each file and between its pieces. False when stopped.
    // What is known (made with xxh3Piece, the default hash) is taken instead of
    // reading: hashes as they are, and files once found equal as equal without
    // comparing them again. Files whose hashes agree but that were never compared
    // are still compared byte for byte.
    bool find (const std::vector<juce::File>& files, const std::vector<juce::int64>& sizes,
               const std::vector<bool>& takesPart, WorkerPool& pool, const StopCheck& shouldStop,
               const PieceHash& hash = xxh3Piece, const KnownContent* known = nullptr);

    // The list index of the first file (in list order) with exactly these bytes: the
    // file's own index when no earlier file has them; -1 for a file not looked at.
    int firstCopyOf (int index) const noexcept
    {
        return index >= 0 && index < (int) firstCopy.size() ? firstCopy[(size_t) index] : -1;
    }

    // Whether another file looked at holds the same bytes.
    bool hasCopies (int index) const noexcept
    {
        return index >= 0 && index < (int) copied.size() && copied[(size_t) index] != 0;
    }

    // The hashes the search has of a file (read or known); nothing for a file it
    // did not need to hash.
    std::optional<juce::uint64> firstBlockHashOf (int index) const { return hashAt (firstHash, index); }
    std::optional<juce::uint64> wholeHashOf (int index) const { return hashAt (wholeHash, index); }

    // Whether the search read the file's bytes (to hash or compare them) rather than
    // knowing what it needed.
    bool readBytesOf (int index) const noexcept
    {
        return index >= 0 && index < (int) bytesRead.size() && bytesRead[(size_t) index] != 0;
    }

private:
    static std::optional<juce::uint64> hashAt (const std::vector<std::optional<juce::uint64>>& hashes, int index)
    {
        return index >= 0 && index < (int) hashes.size() ? hashes[(size_t) index] : std::nullopt;
    }

    std::vector<std::optional<juce::uint64>> firstHash, wholeHash;
    std::vector<int> firstCopy;
    std::vector<char> copied;   // not vector<bool>: workers set flags of different files at once
    std::vector<char> bytesRead;
};

} // namespace chanfold
