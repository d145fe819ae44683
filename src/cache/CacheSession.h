#pragma once

#include "analysis/ContentGroups.h"
#include "analysis/KnownMeasurements.h"
#include "cache/MeasurementCache.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace chanfold
{

// How a run uses the measurement cache.
struct CacheOptions
{
    explicit CacheOptions (juce::File cacheFolder = defaultCacheFolder()) : folder (std::move (cacheFolder)) {}

    juce::File folder;                          // where measurements.db lives
    int busyTimeoutMs = 5000;
};

// What a run's use of the cache came to.
struct CacheReport
{
    int filesRead = 0;                  // files the run read for their measurements
    int filesFromCache = 0;             // files whose measurements the cache gave
    juce::File cacheFile;               // empty when no cache was used
    std::vector<CacheWarning> warnings;
};

// One run's use of the measurement cache, on the run's thread: what the cache knows
// of the run's files (a record counts only while its stamp is the file's), and what
// the run learned, written back in batches. A file is remembered only when its
// stamp after the read is the one from before it, and only when its times lie far
// enough in the past that a write after the stamp would have given it new ones
// (times are kept to the tick of the system's clock, or to two seconds on FAT).
// When the run ends, records of files inside its folder that are gone (or are now
// another file) are removed, and records no run has used for a year.
class CacheSession
{
public:
    explicit CacheSession (const CacheOptions& options);
    ~CacheSession();

    bool isUsable() const noexcept { return cache->isUsable(); }
    juce::File cacheFile() const { return cache->getFile(); }

    // Call with a time no later than the first of the files' stamps was taken.
    void beginStamps (juce::int64 atNs = wallClockNs());

    // Finds what is known of the run's files by their stamps (taken after beginStamps).
    void look (const juce::File& targetFolder, const std::vector<juce::File>& files,
               const std::vector<FileStamp>& stamps);

    // What is known of file `index` as it is now, or nothing.
    const KnownMeasurements* knownOf (int index) const;

    // The known hashes and equal files of the list, for the duplicate search.
    KnownContent knownContent() const;

    // What is known of file `index` after the run's turn, with the stamp it had after
    // its last read.
    void remember (int index, const KnownMeasurements& known, const FileStamp& stampAfter);

    // Writes what is left and prunes. Called once, at the end of the run.
    void finish();

    std::vector<CacheWarning> takeWarnings() { return cache->takeWarnings(); }

    // Files whose times are this close to the stamping may still be changing unseen.
    static juce::int64 settleTimeNs (const juce::File& folder);

private:
    void flush();

    struct IdentityHash
    {
        size_t operator() (const std::pair<juce::int64, juce::int64>& k) const noexcept
        {
            return std::hash<juce::int64>() (k.first * 1000003 ^ k.second);
        }
    };

    std::unique_ptr<MeasurementCache> cache;
    juce::int64 stampedAt = 0;
    juce::int64 settledBefore = 0;
    int today = 0;

    juce::File target;
    std::vector<juce::File> files;
    std::vector<FileStamp> stamps;
    std::vector<MeasurementCache::Record> records;
    std::vector<int> recordOfFile;              // by list index; -1 for none
    std::vector<char> recordUsed;               // by record: a file of the list is that file
    size_t recordsInside = 0;                   // the first ones, loaded by their path
    std::vector<MeasurementCache::Record> pending;
    std::vector<FileStamp> seenAgain;
    bool finished = false;
};

} // namespace chanfold
