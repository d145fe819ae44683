#pragma once

// For tests of the measurement cache: reading and setting a file's modification
// time to the nanosecond, waiting until files are settled, and a cache folder of
// the tests' own.

#include <juce_core/juce_core.h>

namespace filetimes
{
    juce::int64 modifiedNs (const juce::File& file);

    // Sets the modification time (the change time becomes now, as it always does).
    bool setModifiedNs (const juce::File& file, juce::int64 ns);

    // Waits until every file under folder last changed longer ago than the cache's
    // settle time for that folder, so a run stamping them now remembers what it
    // measures. A wait for the clock to pass a point, not a measurement of time.
    void waitUntilSettled (const juce::File& folder);
}

namespace testcache
{
    // Points XDG_CACHE_HOME into a temporary folder of its own while it lives, so
    // the window and the chanfold-cli a test starts keep their measurement cache
    // there and never in the user's.
    class CacheHome
    {
    public:
        CacheHome();
        ~CacheHome();

        CacheHome (const CacheHome&) = delete;
        CacheHome& operator= (const CacheHome&) = delete;

        // The folder the cache goes to (XDG_CACHE_HOME/chanfold).
        juce::File cacheFolder() const;

    private:
        juce::File home;
        juce::String previous;
        bool hadPrevious = false;
    };
}
