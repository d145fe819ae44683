#pragma once

#include "analysis/KnownMeasurements.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace chanfold
{

// Where the measurements are kept between runs unless told otherwise:
// $XDG_CACHE_HOME/chanfold when that is an absolute path, else ~/.cache/chanfold.
juce::File defaultCacheFolder();

// A problem the cache met. The run goes on without what it could not do, so a
// problem never changes a result; it is said once.
struct CacheWarning
{
    enum class Kind
    {
        damaged,        // the file was not a cache or was damaged: it was started anew
        newerVersion,   // written by a newer Chanfold: left alone and not used
        notUsable,      // could not be opened or read: not used
        notSaved        // what this run measured could not be written
    };

    Kind kind = Kind::notUsable;
    juce::String reason;            // the system's or the database's words
};

// One line for a terminal, naming the cache file.
juce::String warningText (const CacheWarning& warning, const juce::File& cacheFile);

// Two short lines for the window's status.
juce::String warningStatus (const CacheWarning& warning);

// The measurement cache: one SQLite database (measurements.db) in its folder, one
// record per file (by device and inode) holding its stamp, the path it was last
// seen at and what is known of it (see RecordFormat). Several processes may use it
// at once: the database is in WAL mode, so readers never wait for a writer, and a
// writer waits up to the busy timeout for another. Writes are batched in
// transactions, so a killed run loses at most its last batch and never leaves a
// half-written record. Opening checks the file: one that is damaged or not a
// database is deleted and started anew (under a lock file, so two processes never
// delete each other's new one); one of an older format or an older Chanfold is
// emptied (what an older version measured is not taken up); one of a newer format
// or a newer Chanfold is left alone and not used. Every call is made from one
// thread at a time; none throws.
class MeasurementCache
{
public:
    static constexpr int format = 1;

    struct Options
    {
        int busyTimeoutMs = 5000;
        juce::String programVersion;    // empty: this build's version
    };

    explicit MeasurementCache (const juce::File& folder) : MeasurementCache (folder, Options()) {}
    MeasurementCache (const juce::File& folder, Options options);
    ~MeasurementCache();

    MeasurementCache (const MeasurementCache&) = delete;
    MeasurementCache& operator= (const MeasurementCache&) = delete;

    // False once a problem made it stop (see takeWarnings()).
    bool isUsable() const noexcept { return db != nullptr; }

    const juce::File& getFile() const noexcept { return file; }

    struct Record
    {
        FileStamp stamp;
        std::string path;               // UTF-8, as the table holds it: read for every record
        int seenDay = 0;                // days since 1970 when a run last used it
        KnownMeasurements known;
    };

    // How recordsInside finds a folder's records: through the index of paths (a seek
    // into the table for every record found), or by reading the whole table in its
    // own order, which costs less per record when most records lie in the folder.
    enum class Reading { byPath, wholeTable };

    // Every record whose path lies inside folder, in no particular order. Records that
    // fail their check are left out. Room is made for at least roomFor records at once.
    std::vector<Record> recordsInside (const juce::File& folder, size_t roomFor = 0, Reading reading = Reading::byPath);

    // How many records there are, whether or not they check out.
    juce::int64 recordCount();

    // The record of the file with this device and inode, if there is one that checks out.
    std::optional<Record> recordOf (juce::int64 device, juce::int64 inode);

    // Writes the records in one transaction, each replacing any of the same device
    // and inode. False (and a warning) when they could not be written.
    bool write (const std::vector<Record>& records);

    // Marks records as used today, in one transaction.
    bool markSeen (const std::vector<FileStamp>& stamps, int today);

    // Removes the records of these exact stamps (one of the same file with another
    // stamp, written meanwhile by another run, stays).
    bool remove (const std::vector<FileStamp>& stamps);

    // Removes every record no run has used since the given day.
    bool removeUnseenSince (int day);

    // The path of every record, for a look at what is kept.
    std::vector<juce::String> recordedPaths();

    // The problems met since the last call.
    std::vector<CacheWarning> takeWarnings();

    static int dayNumber (juce::int64 wallClockNs) noexcept { return (int) (wallClockNs / (86400LL * 1000000000LL)); }

private:
    bool open();
    bool openLocked();
    bool startAnew (const juce::String& reason);
    bool prepareSchema();
    bool setModes();
    bool createSchema();
    void close();

    // Looks at a database result: true for success. A damaged file is started anew;
    // any other failure stops the cache. Warnings name what was being done.
    bool check (int result, CacheWarning::Kind kindOnFailure);
    bool execute (const char* sql, CacheWarning::Kind kindOnFailure);
    sqlite3_stmt* prepare (const char* sql);
    std::optional<Record> recordFrom (sqlite3_stmt* row);
    template <typename Bind>
    bool inTransaction (size_t count, const char* sql, Bind&& bind);

    void warn (CacheWarning::Kind kind, const juce::String& reason);

    const juce::File folder;
    const juce::File file;
    const Options options;
    sqlite3* db = nullptr;
    juce::int64 openedInode = -1;
    bool lockHeld = false;
    bool startedAnew = false;
    std::vector<CacheWarning> warnings;
    bool warned[4] {};
};

} // namespace chanfold
