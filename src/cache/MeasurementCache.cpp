/*
 * Keeps the records in one SQLite table and recovers by itself when that table cannot be read.
 * Construction runs open, openLocked and prepareSchema in turn, which ends with the existing table
 * taken over, a new schema made or the connection closed. After that, reads go through Statement
 * and recordFrom, and writes go through inTransaction. Almost all database results pass through
 * check, which either lets the work go on, closes the connection or has the file started anew. The
 * shared state is db: once it is null, later calls return empty or false without a further
 * warning, so callers need not test for it first.
 */
#include "cache/MeasurementCache.h"

#include "cache/RecordFormat.h"
#include "model/Version.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace chanfold
{

namespace
{
    constexpr const char* databaseName = "measurements.db";
    // The lock has a file of its own because the database file is deleted while the lock is held.
    // A lock on the deleted file would not keep out a process that opens its replacement.
    constexpr const char* lockName = "measurements.lock";

    // An exclusive hold on the cache folder's lock file while a database is checked,
    // deleted or made: the system lets go of it when the process ends.
    class FolderLock
    {
    public:
        explicit FolderLock (const juce::File& lockFile)
        {
            // The file is made when absent and left in place afterwards. O_CLOEXEC keeps a program
            // started by this process from inheriting the descriptor, which would keep the lock
            // held after it is closed here.
            fd = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);

            if (fd < 0)
            {
                problem = std::strerror (errno);
                return;
            }

            // Waits as long as another holder needs, since the busy timeout applies to SQLite's
            // own locks and not to this one. A signal that interrupts the wait only starts it
            // again.
            while (::flock (fd, LOCK_EX) != 0)
            {
                if (errno != EINTR)
                {
                    // The text is taken before close, which may change errno.
                    problem = std::strerror (errno);
                    ::close (fd);
                    fd = -1;
                    return;
                }
            }
        }

        ~FolderLock()
        {
            if (fd >= 0)
                ::close (fd);
        }

        // fd is -1 after either failure, so a false result here means that problem has the reason.
        bool held() const noexcept { return fd >= 0; }
        juce::String problem;

    private:
        int fd = -1;
    };

    // A prepared statement, finalised when it goes.
    class Statement
    {
    public:
        Statement (sqlite3* db, const char* sql)
        {
            // With no connection the result stays SQLITE_MISUSE, so a caller that passes
            // prepared() to check gets an ordinary failure rather than a null statement to step.
            if (db != nullptr)
                result = sqlite3_prepare_v2 (db, sql, -1, &stmt, nullptr);
        }

        // Finalising a null statement does nothing, so a failed preparation needs no special case.
        ~Statement() { sqlite3_finalize (stmt); }

        Statement (const Statement&) = delete;
        Statement& operator= (const Statement&) = delete;

        sqlite3_stmt* get() const noexcept { return stmt; }
        int prepared() const noexcept { return result; }

    private:
        sqlite3_stmt* stmt = nullptr;
        int result = SQLITE_MISUSE;
    };

    // The first column of a query's first row, as an integer: SQLITE_ROW when there
    // was one, the query's result code otherwise.
    int queryInteger (sqlite3* db, const char* sql, int& value)
    {
        // value is written only when a row came, so the caller's starting value stands after a
        // failure.
        Statement statement (db, sql);
        auto rc = statement.prepared();

        if (rc == SQLITE_OK)
            rc = sqlite3_step (statement.get());

        if (rc == SQLITE_ROW)
            value = sqlite3_column_int (statement.get(), 0);

        return rc;
    }

    // Whether a result says the file is damaged, or not a database at all.
    bool isDamagedFile (int result) noexcept
    {
        // Extended result codes keep the primary code in their low eight bits:
        // SQLITE_CORRUPT_INDEX is 779, and 779 & 0xff gives 11, which is SQLITE_CORRUPT.
        const auto primary = result & 0xff;
        return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
    }

    // Gives -1 when the file cannot be looked at, for instance because it is gone. That differs
    // from the inode of a file that was opened, so check then takes the path for a replaced file.
    juce::int64 inodeOf (const juce::File& f)
    {
        struct stat info;
        return ::stat (f.getFullPathName().toRawUTF8(), &info) == 0 ? (juce::int64) info.st_ino : -1;
    }

    // -1, 0 or 1 as dotted version a is older than, the same as or newer than b.
    int compareVersions (const juce::String& a, const juce::String& b)
    {
        auto x = juce::StringArray::fromTokens (a, ".", {});
        auto y = juce::StringArray::fromTokens (b, ".", {});

        // Parts are compared as numbers, so 1.10 is newer than 1.9. A part beyond the end of the
        // shorter list reads as an empty string and counts as 0, which makes 1.2 equal to 1.2.0.
        for (int i = 0; i < juce::jmax (x.size(), y.size()); ++i)
        {
            const auto p = x[i].getIntValue();
            const auto q = y[i].getIntValue();

            if (p != q)
                return p < q ? -1 : 1;
        }

        return 0;
    }

    // Fills five parameters in a row from first on. The statements that use it number device,
    // inode, size, modified and changed in this same order, so a change here has to be made in
    // their SQL too.
    void bindStamp (sqlite3_stmt* stmt, int first, const FileStamp& s)
    {
        sqlite3_bind_int64 (stmt, first, s.device);
        sqlite3_bind_int64 (stmt, first + 1, s.inode);
        sqlite3_bind_int64 (stmt, first + 2, s.size);
        sqlite3_bind_int64 (stmt, first + 3, s.modifiedNs);
        sqlite3_bind_int64 (stmt, first + 4, s.changedNs);
    }

    // recordFrom reads these columns by position, so the order is fixed by it. The trailing space
    // lets a WHERE clause be appended directly.
    constexpr const char* recordColumns = "SELECT device, inode, size, modified, changed, path, seen, record FROM files ";
}

juce::File defaultCacheFolder()
{
    const auto* xdg = std::getenv ("XDG_CACHE_HOME");

    // A relative or empty value is passed over, so the folder does not depend on the directory the
    // program was started in.
    if (xdg != nullptr && xdg[0] == '/')
        return juce::File (juce::CharPointer_UTF8 (xdg)).getChildFile ("chanfold");

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".cache").getChildFile ("chanfold");
}

juce::String warningText (const CacheWarning& w, const juce::File& cacheFile)
{
    const auto name = "Measurement cache " + cacheFile.getFullPathName();

    switch (w.kind)
    {
        case CacheWarning::Kind::damaged:
            return name + " was damaged (" + w.reason + "); it was started anew.";
        case CacheWarning::Kind::newerVersion:
            return name + " is from a newer Chanfold (" + w.reason + "); it was left alone and not used.";
        case CacheWarning::Kind::notUsable:
            return name + " could not be used (" + w.reason + "); every file was read.";
        case CacheWarning::Kind::notSaved:
            return name + " could not be updated (" + w.reason + "); what this run measured was not kept.";
    }

    return name;
}

juce::String warningStatus (const CacheWarning& w)
{
    switch (w.kind)
    {
        case CacheWarning::Kind::damaged:       return "Measurement cache damaged\nIt was started anew";
        case CacheWarning::Kind::newerVersion:  return "Measurement cache is newer\nIt was not used";
        case CacheWarning::Kind::notUsable:     return "Measurement cache not usable\nEvery file was read";
        case CacheWarning::Kind::notSaved:      return "Measurement cache not updated\nMeasurements were not kept";
    }

    return {};
}

//==============================================================================
MeasurementCache::MeasurementCache (const juce::File& cacheFolder, Options o)
    : folder (cacheFolder), file (cacheFolder.getChildFile (databaseName)), options (std::move (o))
{
    // The result is dropped because a failure shows elsewhere: db is null, so isUsable() is false,
    // and the reason waits in the warnings.
    open();
}

MeasurementCache::~MeasurementCache()
{
    close();
}

void MeasurementCache::close()
{
    // The v2 form matters, since check may close the connection while a caller still has a
    // Statement on it. SQLite then keeps the old connection alive until that statement is
    // finalised, and rolls back a transaction left open on it.
    if (db != nullptr)
        sqlite3_close_v2 (db);

    db = nullptr;
}

void MeasurementCache::warn (CacheWarning::Kind kind, const juce::String& reason)
{
    // One warning of each kind for the life of the object, as takeWarnings does not clear these
    // flags. The array is indexed by the enum's value, so a new kind needs a larger array.
    auto& said = warned[(int) kind];

    if (! said)
        warnings.push_back ({ kind, reason });

    said = true;
}

std::vector<CacheWarning> MeasurementCache::takeWarnings()
{
    return std::exchange (warnings, {});
}

bool MeasurementCache::open()
{
    if (const auto made = folder.createDirectory(); made.failed())
    {
        warn (CacheWarning::Kind::notUsable, made.getErrorMessage());
        return false;
    }

    // Held until this function returns, so checking the file, deleting it and making its schema
    // are one step to other processes that open the same folder.
    const FolderLock lock (folder.getChildFile (lockName));

    if (! lock.held())
    {
        warn (CacheWarning::Kind::notUsable, lock.problem);
        return false;
    }

    // Tells check that the lock is already ours. Taking it again would open a second descriptor,
    // and flock would make this process wait for itself.
    const juce::ScopedValueSetter<bool> holding (lockHeld, true);
    return openLocked();
}

bool MeasurementCache::openLocked()
{
    // NOMUTEX leaves out SQLite's own locking of the connection, which relies on the rule that
    // calls come from one thread at a time.
    const auto opened = sqlite3_open_v2 (file.getFullPathName().toRawUTF8(), &db,
                                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);

    if (opened != SQLITE_OK)
    {
        // SQLite usually hands back a connection even when opening fails. It holds the better
        // message and still has to be closed.
        warn (CacheWarning::Kind::notUsable, db != nullptr ? sqlite3_errmsg (db) : sqlite3_errstr (opened));
        close();
        return false;
    }

    // SQLite opens a file it may not write read-only, and says so only at the first write.
    if (sqlite3_db_readonly (db, "main") == 1)
    {
        warn (CacheWarning::Kind::notUsable, "the file is read-only");
        close();
        return false;
    }

    // Noted under the lock, so that check can later tell whether the path still leads to the file
    // opened here.
    openedInode = inodeOf (file);
    // Set before the first query, so that the schema checks also wait for another process's write
    // instead of failing at once.
    sqlite3_busy_timeout (db, options.busyTimeoutMs);
    return prepareSchema();
}

bool MeasurementCache::prepareSchema()
{
    int version = 0;
    int filesTables = 0;
    // Opening does not read the file's contents, so this is where a damaged file or one that is no
    // database first shows. A new, empty file gives version 0 and no tables.
    auto rc = queryInteger (db, "PRAGMA user_version", version);

    if (rc == SQLITE_ROW)
        rc = queryInteger (db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'files'", filesTables);

    // Damage goes straight to startAnew, as its result says whether the new database could be
    // opened. check would return false even after a successful restart.
    if (rc != SQLITE_ROW)
        return isDamagedFile (rc) ? startAnew (sqlite3_errmsg (db)) : check (rc, CacheWarning::Kind::notUsable);

    const bool hasFiles = filesTables > 0;

    // Nothing has been written by this point, so a file of format 2 met by this format 1 code
    // keeps its contents and its journal mode.
    if (version > format)
    {
        warn (CacheWarning::Kind::newerVersion, "format " + juce::String (version));
        close();
        return false;
    }

    const auto program = options.programVersion.isNotEmpty() ? options.programVersion : juce::String (versionString());

    if (version == format && hasFiles)
    {
        // A missing row or a missing meta table is not damage. Both fall through to createSchema,
        // because without the writer's version the records cannot be judged.
        Statement m (db, "SELECT value FROM meta WHERE key = 'program'");
        auto rc = m.prepared();

        if (rc == SQLITE_OK)
            rc = sqlite3_step (m.get());

        if (rc == SQLITE_ROW)
        {
            // The text is copied here, as SQLite's pointer lasts only as long as the statement's
            // current row.
            const juce::String writtenBy (juce::CharPointer_UTF8 ((const char*) sqlite3_column_text (m.get(), 0)));
            const auto order = compareVersions (writtenBy, program);

            if (order > 0)
            {
                warn (CacheWarning::Kind::newerVersion, "Chanfold " + writtenBy);
                close();
                return false;
            }

            // Only an equal version keeps the records. With a file written by 1.2 and a program at
            // 1.3 the order is -1, and the table is made anew even though the format is the same.
            if (order == 0)
                return setModes();
        }
        else if (isDamagedFile (rc))
        {
            return startAnew (sqlite3_errmsg (db));
        }
    }

    // A new file, one of an older format or one an older Chanfold filled: made anew.
    return createSchema();
}

// The journal mode stays with the file, but synchronous belongs to the connection, so this runs at
// each opening.
bool MeasurementCache::setModes()
{
    // Readers never wait for a writer. Nothing is flushed to the disk: a process that
    // is killed loses nothing the system has, and what a power cut may leave behind is
    // either found damaged (and started anew) or made of records that each check out
    // against the very file they describe, so at worst something measured is measured
    // again.
    return execute ("PRAGMA journal_mode = WAL", CacheWarning::Kind::notUsable)
        && execute ("PRAGMA synchronous = OFF", CacheWarning::Kind::notUsable);
}

bool MeasurementCache::createSchema()
{
    const auto program = options.programVersion.isNotEmpty() ? options.programVersion : juce::String (versionString());

    // The modes come before BEGIN because SQLite does not change either of them inside a
    // transaction. IMMEDIATE takes the write lock at once, so any waiting happens before the first
    // table is dropped.
    if (! setModes() || ! execute ("BEGIN IMMEDIATE", CacheWarning::Kind::notUsable))
        return false;

    // Whatever an older format kept goes.
    std::vector<juce::String> old;
    {
        // The names are collected first and the statement finalised at the end of this block,
        // because SQLite refuses to drop a table while a query is still reading. Its own sqlite_
        // tables cannot be dropped and are left out.
        Statement list (db, "SELECT type, name FROM sqlite_master WHERE type IN ('table', 'index') "
                            "AND name NOT LIKE 'sqlite_%'");

        // Indexes are passed over, since dropping a table drops its indexes with it.
        while (list.prepared() == SQLITE_OK && sqlite3_step (list.get()) == SQLITE_ROW)
            if (juce::String ((const char*) sqlite3_column_text (list.get(), 0)) == "table")
                old.push_back (juce::String ((const char*) sqlite3_column_text (list.get(), 1)));
    }

    bool ok = true;

    // A quote inside a name is doubled, so a"b becomes "a""b" and stays one identifier.
    for (const auto& table : old)
        ok = ok && execute (("DROP TABLE IF EXISTS \"" + table.replace ("\"", "\"\"") + "\"").toRawUTF8(),
                            CacheWarning::Kind::notUsable);

    // The key of device and inode allows one record per file, which is what lets write replace by
    // it. The path index serves recordsInside and recordedPaths, the one on seen serves
    // removeUnseenSince. write inserts by position, so the column order here must match its
    // parameters.
    ok = ok
      && execute ("CREATE TABLE files (device INTEGER NOT NULL, inode INTEGER NOT NULL, size INTEGER NOT NULL, "
                  "modified INTEGER NOT NULL, changed INTEGER NOT NULL, path TEXT NOT NULL, seen INTEGER NOT NULL, "
                  "record BLOB NOT NULL, PRIMARY KEY (device, inode)) WITHOUT ROWID",
                  CacheWarning::Kind::notUsable)
      && execute ("CREATE INDEX files_by_path ON files (path)", CacheWarning::Kind::notUsable)
      && execute ("CREATE INDEX files_by_seen ON files (seen)", CacheWarning::Kind::notUsable)
      && execute ("CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)", CacheWarning::Kind::notUsable);

    if (ok)
    {
        Statement put (db, "INSERT INTO meta VALUES ('program', ?1)");
        ok = check (put.prepared(), CacheWarning::Kind::notUsable);

        if (ok)
        {
            sqlite3_bind_text (put.get(), 1, program.toRawUTF8(), -1, SQLITE_TRANSIENT);
            ok = check (sqlite3_step (put.get()), CacheWarning::Kind::notUsable);
        }
    }

    ok = ok && execute (("PRAGMA user_version = " + juce::String (format)).toRawUTF8(), CacheWarning::Kind::notUsable)
            && execute ("COMMIT", CacheWarning::Kind::notUsable);

    if (! ok && db != nullptr)
    {
        sqlite3_exec (db, "ROLLBACK", nullptr, nullptr, nullptr);
        close();
    }

    return ok;
}

// Needs the folder lock held by the caller. It deletes the database and opens a new one, which
// prepareSchema then finds at version 0 and fills.
bool MeasurementCache::startAnew (const juce::String& reason)
{
    close();
    warn (CacheWarning::Kind::damaged, reason);

    // Once per cache: a file that is damaged again at once is not fought over.
    if (std::exchange (startedAnew, true))
    {
        warn (CacheWarning::Kind::notUsable, reason);
        return false;
    }

    // The side files go with the database, as they hold pages and state that belong to the deleted
    // file and not to the one made next.
    for (const auto* suffix : { "", "-wal", "-shm", "-journal" })
        folder.getChildFile (juce::String (databaseName) + suffix).deleteFile();

    return openLocked();
}

// After damage the result is false even when a new database is open by the time it returns. The
// caller's statement belonged to the old file, so its work is given up rather than repeated, and
// isUsable() tells whether later calls can go on.
bool MeasurementCache::check (int result, CacheWarning::Kind kindOnFailure)
{
    if (result == SQLITE_OK || result == SQLITE_ROW || result == SQLITE_DONE)
        return true;

    // Copied before any close, because the message belongs to the connection.
    const juce::String reason (db != nullptr ? sqlite3_errmsg (db) : sqlite3_errstr (result));

    if (! isDamagedFile (result))
    {
        warn (kindOnFailure, reason);
        close();
        return false;
    }

    // A damaged file is started anew under the lock; when another process has
    // already put a new file in its place, that one is taken.
    close();

    if (lockHeld)
    {
        startAnew (reason);
        return false;
    }

    const FolderLock lock (folder.getChildFile (lockName));

    if (! lock.held())
    {
        warn (CacheWarning::Kind::notUsable, lock.problem);
        return false;
    }

    const juce::ScopedValueSetter<bool> holding (lockHeld, true);

    // An equal inode means the damaged file is still in place and is ours to delete. Another one
    // means a different process has replaced it, and -1 that it is gone: then nothing is deleted,
    // and openLocked takes or makes the file.
    if (inodeOf (file) == openedInode)
    {
        startAnew (reason);
    }
    else
    {
        warn (CacheWarning::Kind::damaged, reason);
        openLocked();
    }

    return false;
}

bool MeasurementCache::execute (const char* sql, CacheWarning::Kind kindOnFailure)
{
    return db != nullptr && check (sqlite3_exec (db, sql, nullptr, nullptr, nullptr), kindOnFailure);
}

std::optional<MeasurementCache::Record> MeasurementCache::recordFrom (sqlite3_stmt* row)
{
    Record r;
    r.stamp.device = sqlite3_column_int64 (row, 0);
    r.stamp.inode = sqlite3_column_int64 (row, 1);
    r.stamp.size = sqlite3_column_int64 (row, 2);
    r.stamp.modifiedNs = sqlite3_column_int64 (row, 3);
    r.stamp.changedNs = sqlite3_column_int64 (row, 4);

    // The text is fetched before its length, as sqlite3_column_bytes counts the bytes of the form
    // last asked for. A null path leaves the string empty.
    if (const auto* text = (const char*) sqlite3_column_text (row, 5))
        r.path.assign (text, (size_t) sqlite3_column_bytes (row, 5));

    r.seenDay = sqlite3_column_int (row, 6);

    // The stamp has to be filled in by now, as decoding takes it along with the bytes. A record
    // that does not decode gives nothing, which the callers treat as no record, without a warning.
    auto known = decodeRecord (sqlite3_column_blob (row, 7), (size_t) sqlite3_column_bytes (row, 7), r.stamp);

    if (! known)
        return std::nullopt;

    r.known = std::move (*known);
    return r;
}

std::vector<MeasurementCache::Record> MeasurementCache::recordsInside (const juce::File& inside, size_t roomFor, Reading reading)
{
    std::vector<Record> records;
    records.reserve (roomFor);

    if (db == nullptr)
        return records;

    // Paths from "/dir/" up to (not including) "/dir0": '0' follows '/'.
    auto prefix = inside.getFullPathName();
    // Only the root already ends with a slash. Its range then runs from "/" up to "0", which takes
    // in all absolute paths.
    if (! prefix.endsWithChar ('/'))
        prefix << '/';
    // For /music the range is "/music/" to "/music0". It holds /music/a.wav but not /music2/a.wav,
    // as '2' sorts after '0', nor /music-old/a.wav, as '-' sorts before '/'.
    const auto upper = prefix.dropLastCharacters (1) + "0";

    // "+path" is the same value, but not the indexed column: the table is read through.
    const auto* range = reading == Reading::byPath ? "WHERE path >= ?1 AND path < ?2" : "WHERE +path >= ?1 AND +path < ?2";
    Statement select (db, (juce::String (recordColumns) + range).toRawUTF8());

    if (! check (select.prepared(), CacheWarning::Kind::notUsable))
        return {};

    sqlite3_bind_text (select.get(), 1, prefix.toRawUTF8(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text (select.get(), 2, upper.toRawUTF8(), -1, SQLITE_TRANSIENT);

    int rc;

    while ((rc = sqlite3_step (select.get())) == SQLITE_ROW)
        if (auto r = recordFrom (select.get()))
            records.push_back (std::move (*r));

    // A read that breaks off gives an empty list, not the records found so far.
    if (! check (rc, CacheWarning::Kind::notUsable))
        return {};

    return records;
}

// A failure gives 0 as well, so 0 alone does not show that the table is empty.
juce::int64 MeasurementCache::recordCount()
{
    if (db == nullptr)
        return 0;

    Statement count (db, "SELECT count(*) FROM files");

    if (! check (count.prepared(), CacheWarning::Kind::notUsable))
        return 0;

    const auto rc = sqlite3_step (count.get());

    if (rc == SQLITE_ROW)
        return sqlite3_column_int64 (count.get(), 0);

    check (rc, CacheWarning::Kind::notUsable);
    return 0;
}

std::optional<MeasurementCache::Record> MeasurementCache::recordOf (juce::int64 device, juce::int64 inode)
{
    if (db == nullptr)
        return std::nullopt;

    Statement select (db, (juce::String (recordColumns) + "WHERE device = ?1 AND inode = ?2").toRawUTF8());

    if (! check (select.prepared(), CacheWarning::Kind::notUsable))
        return std::nullopt;

    sqlite3_bind_int64 (select.get(), 1, device);
    sqlite3_bind_int64 (select.get(), 2, inode);

    // Device and inode are the primary key, so one step is enough. When there is no such row the
    // result is SQLITE_DONE, which check accepts without a warning.
    const auto rc = sqlite3_step (select.get());

    if (rc == SQLITE_ROW)
        return recordFrom (select.get());

    check (rc, CacheWarning::Kind::notUsable);
    return std::nullopt;
}

// Runs one statement count times, with bind setting the parameters for each index, and commits
// once at the end. An empty batch succeeds without touching the database, but only while the cache
// is usable.
template <typename Bind>
bool MeasurementCache::inTransaction (size_t count, const char* sql, Bind&& bind)
{
    if (db == nullptr)
        return false;

    if (count == 0)
        return true;

    // Takes the write lock before any row is touched, so a wait for another process happens here,
    // for up to the busy timeout.
    if (! execute ("BEGIN IMMEDIATE", CacheWarning::Kind::notSaved))
        return false;

    bool ok;
    {
        Statement statement (db, sql);
        ok = check (statement.prepared(), CacheWarning::Kind::notSaved);

        for (size_t i = 0; ok && i < count; ++i)
        {
            bind (statement.get(), i);
            ok = check (sqlite3_step (statement.get()), CacheWarning::Kind::notSaved);
            // A statement must be reset before it can be bound again. This is still valid after
            // check has closed the connection, since SQLite keeps that one until the statement is
            // finalised at the end of this block.
            sqlite3_reset (statement.get());
            sqlite3_clear_bindings (statement.get());
        }
    }

    if (ok)
        return execute ("COMMIT", CacheWarning::Kind::notSaved);

    if (db != nullptr)
    {
        sqlite3_exec (db, "ROLLBACK", nullptr, nullptr, nullptr);
        close();
    }

    return false;
}

bool MeasurementCache::write (const std::vector<Record>& records)
{
    return inTransaction (records.size(), "INSERT OR REPLACE INTO files VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                          [&] (sqlite3_stmt* s, size_t i)
                          {
                              const auto& r = records[i];
                              const auto blob = encodeRecord (r.known);
                              bindStamp (s, 1, r.stamp);
                              sqlite3_bind_text (s, 6, r.path.c_str(), -1, SQLITE_TRANSIENT);
                              sqlite3_bind_int (s, 7, r.seenDay);
                              // SQLITE_TRANSIENT makes SQLite copy the bytes. That is needed
                              // because blob is gone when this function returns, before the
                              // statement is stepped.
                              sqlite3_bind_blob (s, 8, blob.getData(), (int) blob.getSize(), SQLITE_TRANSIENT);
                          });
}

bool MeasurementCache::markSeen (const std::vector<FileStamp>& stamps, int today)
{
    // The whole stamp has to match, so a row that another run has since written for a changed file
    // keeps its own day. A stamp that matches no row is no failure.
    return inTransaction (stamps.size(), "UPDATE files SET seen = ?6 WHERE device = ?1 AND inode = ?2 "
                                         "AND size = ?3 AND modified = ?4 AND changed = ?5",
                          [&] (sqlite3_stmt* s, size_t i)
                          {
                              bindStamp (s, 1, stamps[i]);
                              sqlite3_bind_int (s, 6, today);
                          });
}

bool MeasurementCache::remove (const std::vector<FileStamp>& stamps)
{
    return inTransaction (stamps.size(), "DELETE FROM files WHERE device = ?1 AND inode = ?2 "
                                         "AND size = ?3 AND modified = ?4 AND changed = ?5",
                          [&] (sqlite3_stmt* s, size_t i) { bindStamp (s, 1, stamps[i]); });
}

bool MeasurementCache::removeUnseenSince (int day)
{
    // The day itself is kept: with day 20000, a record last seen on 19999 goes and one seen on
    // 20000 stays. The count of 1 runs the single statement through the same transaction handling
    // as the batches.
    return inTransaction (1, "DELETE FROM files WHERE seen < ?1",
                          [&] (sqlite3_stmt* s, size_t) { sqlite3_bind_int (s, 1, day); });
}

std::vector<juce::String> MeasurementCache::recordedPaths()
{
    std::vector<juce::String> paths;

    if (db == nullptr)
        return paths;

    Statement select (db, "SELECT path FROM files ORDER BY path");

    if (! check (select.prepared(), CacheWarning::Kind::notUsable))
        return paths;

    int rc;

    while ((rc = sqlite3_step (select.get())) == SQLITE_ROW)
        paths.push_back (juce::String (juce::CharPointer_UTF8 ((const char*) sqlite3_column_text (select.get(), 0))));

    // Unlike recordsInside, this keeps the paths read before a failure, so the list may be partial
    // when a warning was added.
    check (rc, CacheWarning::Kind::notUsable);
    return paths;
}

} // namespace chanfold
