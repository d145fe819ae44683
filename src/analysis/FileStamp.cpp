/*
 * Turns what stat reports into a stamp of 64-bit numbers, and reads the clock in the same unit so
 * that the two can be compared.
 */
#include "analysis/FileStamp.h"

#include <sys/stat.h>
#include <time.h>

namespace chanfold
{

FileStamp stampOf (const juce::File& file)
{
    struct stat info;

    // A failed stat gives the default stamp, whose size of -1 makes isKnown false.
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return {};

    return stampFrom (info);
}

FileStamp stampFrom (const struct stat& info)
{
    FileStamp stamp;
    stamp.size = (juce::int64) info.st_size;
    // Seconds are widened before multiplying: 2 s and 5 ns make 2000000005.
    stamp.modifiedNs = (juce::int64) info.st_mtim.tv_sec * 1000000000 + info.st_mtim.tv_nsec;
    stamp.changedNs = (juce::int64) info.st_ctim.tv_sec * 1000000000 + info.st_ctim.tv_nsec;
    stamp.device = (juce::int64) info.st_dev;
    stamp.inode = (juce::int64) info.st_ino;
    return stamp;
}

juce::int64 wallClockNs()
{
    struct timespec now;
    ::clock_gettime (CLOCK_REALTIME, &now);
    return (juce::int64) now.tv_sec * 1000000000 + now.tv_nsec;
}

} // namespace chanfold
