/*
 * Reads and sets file times, waits for them to settle, and swaps XDG_CACHE_HOME for an object's
 * lifetime. Reading and waiting go through chanfold::stampOf, while setting goes straight to the
 * system call. CacheHome changes the environment of the whole process, so it has to exist before
 * the code that looks the variable up, and nested ones must end in reverse order.
 */
#include "CacheTesting.h"

#include "analysis/FileStamp.h"
#include "cache/CacheSession.h"

#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>

namespace filetimes
{
    juce::int64 modifiedNs (const juce::File& file)
    {
        return chanfold::stampOf (file).modifiedNs;
    }

    bool setModifiedNs (const juce::File& file, juce::int64 ns)
    {
        struct timespec times[2];
        times[0].tv_sec = 0;
        // Leaves the access time as it is; the seconds beside UTIME_OMIT are ignored.
        times[0].tv_nsec = UTIME_OMIT;
        // A negative ns can leave a negative remainder, which utimensat refuses. 1500000000
        // becomes 1 s and 500000000 ns.
        times[1].tv_sec = (time_t) (ns / 1000000000);
        times[1].tv_nsec = (long) (ns % 1000000000);
        return ::utimensat (AT_FDCWD, file.getFullPathName().toRawUTF8(), times, 0) == 0;
    }

    void waitUntilSettled (const juce::File& folder)
    {
        juce::int64 latest = 0;

        for (const auto& f : folder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
            latest = juce::jmax (latest, chanfold::stampOf (f).latestNs());

        // A little beyond the settle time: the kernel's file times lag its clock by up to a tick.
        const auto settled = latest + chanfold::CacheSession::settleTimeNs (folder) + 50LL * 1000000;

        while (chanfold::wallClockNs() <= settled)
            juce::Thread::sleep (10);
    }
}

namespace testcache
{
    CacheHome::CacheHome()
        : home (juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getNonexistentChildFile ("chanfold-cache-home-", {}, false))
    {
        home.createDirectory();

        // Copied before setenv, which may invalidate getenv's pointer. hadPrevious tells an empty
        // variable from an unset one.
        if (const auto* value = std::getenv ("XDG_CACHE_HOME"))
        {
            previous = value;
            hadPrevious = true;
        }

        ::setenv ("XDG_CACHE_HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    CacheHome::~CacheHome()
    {
        if (hadPrevious)
            ::setenv ("XDG_CACHE_HOME", previous.toRawUTF8(), 1);
        else
            ::unsetenv ("XDG_CACHE_HOME");

        home.deleteRecursively();
    }

    juce::File CacheHome::cacheFolder() const
    {
        return home.getChildFile ("chanfold");
    }
}
