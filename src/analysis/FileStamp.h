#pragma once

#include <juce_core/juce_core.h>

struct stat;

namespace chanfold
{

// What tells a file that is still as it was from one that changed, as the system
// sees it: the file it is (device and inode), its size, and its modification and
// change times to the nanosecond, looked at before it was read. Any write to the
// file, a rename over it, a touch or a change of its permissions gives it another
// stamp.
struct FileStamp
{
    juce::int64 size = -1;          // -1 when the file could not be looked at
    juce::int64 modifiedNs = 0;
    juce::int64 changedNs = 0;
    juce::int64 device = 0;
    juce::int64 inode = 0;

    bool isKnown() const noexcept { return size >= 0; }

    bool operator== (const FileStamp& other) const noexcept
    {
        return size == other.size && modifiedNs == other.modifiedNs && changedNs == other.changedNs
            && device == other.device && inode == other.inode;
    }

    bool operator!= (const FileStamp& other) const noexcept { return ! operator== (other); }

    // The later of the two times.
    juce::int64 latestNs() const noexcept { return juce::jmax (modifiedNs, changedNs); }
};

// One stat of the file (following a symbolic link to what it names).
FileStamp stampOf (const juce::File& file);

// The stamp a stat gave.
FileStamp stampFrom (const struct stat& info);

// The wall clock in nanoseconds since 1970, as file times are given.
juce::int64 wallClockNs();

} // namespace chanfold
