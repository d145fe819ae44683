// The measurement cache's file: records kept and found, and every way the file can
// be wrong or in the way (damaged, from a newer version, locked by another writer,
// a writer killed half way, a folder that cannot hold it): the cache says so once,
// stops or starts anew, and never gives a record that is not what was written.

#include "TestAudio.h"
#include "TestFolders.h"
#include "cache/MeasurementCache.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <csignal>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace chanfold;

using namespace testaudio;

namespace
{
    using Kind = CacheWarning::Kind;

    // Everything but the path and the day follows from the inode, so a test can rebuild the
    // expected record from what it read back and compare it whole. Inode 2, for example, gives
    // 8820 frames and a second peak of 0.25. The stamp is set both on the record and inside its
    // measurements, and the two must agree. The inode divides a peak, so it should not be 0.
    MeasurementCache::Record recordAt (const juce::String& path, juce::int64 inode, int seenDay = 20000)
    {
        MeasurementCache::Record r;
        r.stamp = { 1000 + inode, 111 * inode, 222 * inode, 7, inode };
        r.path = path.toStdString();
        r.seenDay = seenDay;
        r.known.stamp = r.stamp;
        r.known.factsKnown = true;
        r.known.channels = 2;
        r.known.sampleRate = 44100.0;
        r.known.bitsPerSample = 24;
        r.known.lengthInSamples = 4410 * inode;
        r.known.peakChannels = 2;
        r.known.channelPeaks[0] = 0.25;
        r.known.channelPeaks[1] = 0.5 / (double) inode;
        r.known.wholeHash = (juce::uint64) inode * 0x9e3779b97f4a7c15ULL;
        return r;
    }

    // Keeps order and repeats, so comparing with a list of one kind also proves that the warning
    // was given once.
    std::vector<Kind> kindsOf (const std::vector<CacheWarning>& warnings)
    {
        std::vector<Kind> kinds;
        for (const auto& w : warnings)
            kinds.push_back (w.kind);
        return kinds;
    }

    std::vector<juce::String> paths (MeasurementCache& cache)
    {
        return cache.recordedPaths();
    }

    // Runs SQL on the cache's file through a connection of its own.
    void runSql (const juce::File& file, const char* sql)
    {
        // Changes the file behind the cache's back. The tests call it while no cache object is
        // open on the file. A failed open returns from this helper only, not from the test that
        // called it.
        sqlite3* db = nullptr;
        ASSERT_EQ (sqlite3_open (file.getFullPathName().toRawUTF8(), &db), SQLITE_OK);
        EXPECT_EQ (sqlite3_exec (db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg (db);
        sqlite3_close (db);
    }
}

TEST (MeasurementCache, KeepsRecordsAndFindsThemByFolderAndByFile)
{
    TempFolder t;
    const auto folder = t.file ("cache");

    {
        // The first cache is closed at the end of this block, so what the second one finds must
        // have come from the file.
        MeasurementCache cache (folder);
        ASSERT_TRUE (cache.isUsable());
        // The paths are picked to catch a plain prefix match: /lib2 and /library begin like /lib
        // without being inside it, and /lib itself is recorded as a file, which is not inside the
        // folder of that name.
        EXPECT_TRUE (cache.write ({ recordAt ("/lib/a.wav", 1), recordAt ("/lib/sub/b.wav", 2), recordAt ("/lib2/c.wav", 3),
                                    recordAt ("/library/d.wav", 4), recordAt ("/lib", 5) }));
        EXPECT_TRUE (cache.takeWarnings().empty());
    }

    MeasurementCache cache (folder);
    ASSERT_TRUE (cache.isUsable());

    // Inside /lib: its files and its subfolders' files, never a neighbour whose name begins
    // alike; the same found through the path index and by reading the whole table.
    for (const auto reading : { MeasurementCache::Reading::byPath, MeasurementCache::Reading::wholeTable })
    {
        SCOPED_TRACE (reading == MeasurementCache::Reading::byPath ? "by path" : "whole table");
        std::vector<juce::String> inside;
        for (const auto& r : cache.recordsInside (juce::File ("/lib"), 0, reading))
        {
            inside.push_back (r.path);
            EXPECT_TRUE (r.known == recordAt (r.path, r.stamp.inode).known) << r.path;
        }
        // Sorted first, because the two ways of reading need not give the same order.
        std::sort (inside.begin(), inside.end());
        EXPECT_EQ (inside, (std::vector<juce::String> { "/lib/a.wav", "/lib/sub/b.wav" }));
        // The root's path already ends in a slash, so it is a case of its own: all five records
        // lie inside it. /li is only the beginning of a name and matches none.
        EXPECT_EQ (cache.recordsInside (juce::File ("/"), 0, reading).size(), 5u);
        EXPECT_TRUE (cache.recordsInside (juce::File ("/li"), 0, reading).empty());
    }

    // Looks a file up without its path: 7 is the fourth value of each stamp made by recordAt, and
    // 3 is the inode.
    const auto c = cache.recordOf (7, 3);
    ASSERT_TRUE (c.has_value());
    EXPECT_EQ (c->path, "/lib2/c.wav");
    EXPECT_TRUE (c->known == recordAt ("/lib2/c.wav", 3).known);
    EXPECT_FALSE (cache.recordOf (7, 33).has_value());

    // The same file with another stamp replaces its record; a removal names the exact stamp.
    auto changed = recordAt ("/lib2/moved c.wav", 3);
    // The inode stays the same while the change time moves on by one, as for a file that was
    // altered and moved. Both copies of the stamp have to be updated together.
    changed.stamp.changedNs += 1;
    changed.known.stamp = changed.stamp;
    EXPECT_TRUE (cache.write ({ changed }));
    // The old stamp no longer matches any record, so this removal succeeds without removing
    // anything. If it went by inode alone, it would delete the newer record.
    EXPECT_TRUE (cache.remove ({ recordAt ("/lib2/c.wav", 3).stamp }));
    ASSERT_TRUE (cache.recordOf (7, 3).has_value());
    EXPECT_EQ (cache.recordOf (7, 3)->stamp, changed.stamp);
    EXPECT_TRUE (cache.remove ({ changed.stamp }));
    EXPECT_FALSE (cache.recordOf (7, 3).has_value());
    EXPECT_TRUE (cache.takeWarnings().empty());
}

TEST (MeasurementCache, ARecordThatDoesNotCheckOutIsNeverGiven)
{
    TempFolder t;
    const auto folder = t.file ("cache");
    {
        MeasurementCache cache (folder);
        ASSERT_TRUE (cache.write ({ recordAt ("/lib/a.wav", 1), recordAt ("/lib/b.wav", 2), recordAt ("/lib/c.wav", 3) }));
    }

    // One record's bytes changed, another's key: both are left out, the third is whole.
    runSql (folder.getChildFile ("measurements.db"),
            "UPDATE files SET record = zeroblob (length (record)) WHERE inode = 1;"
            "UPDATE files SET modified = modified + 1 WHERE inode = 2;");

    // The first record was overwritten with zeros of the same length, so its size gives nothing
    // away. The second kept its bytes, but its key no longer fits the stamp they were written
    // with. Bad records are left out one by one, and the third is still given.
    MeasurementCache cache (folder);
    const auto records = cache.recordsInside (juce::File ("/lib"));
    ASSERT_EQ (records.size(), 1u);
    EXPECT_EQ (records[0].path, "/lib/c.wav");
    EXPECT_FALSE (cache.recordOf (7, 1).has_value());
    EXPECT_FALSE (cache.recordOf (7, 2).has_value());
}

// Each kind of damage is done to a file that was written and closed normally, and is then met by a
// new cache. The sequence is the same for each: read, take the warning, find the cache empty,
// write, and open it once more.
TEST (MeasurementCache, ADamagedFileIsStartedAnew)
{
    struct Case
    {
        const char* name;
        std::function<void (const juce::File& db)> damage;
    };

    const Case cases[] = {
        { "not a database", [] (const juce::File& db) { db.replaceWithText (juce::String::repeatedString ("not sqlite ", 500)); } },
        { "header kept, pages overwritten", [] (const juce::File& db)
          {
              juce::MemoryBlock bytes;
              db.loadFileAsData (bytes);
              // The first 100 bytes are SQLite's file header. With them intact the file still
              // looks like a database, so the damage may show only when its pages are read.
              for (size_t i = 100; i < bytes.getSize(); ++i)
                  static_cast<char*> (bytes.getData())[i] = (char) (i * 7);
              db.replaceWithData (bytes.getData(), bytes.getSize());
          } },
        { "cut short", [] (const juce::File& db)
          {
              juce::MemoryBlock bytes;
              db.loadFileAsData (bytes);
              // Here too the start of the file survives, but the header now describes more data
              // than there is.
              db.replaceWithData (bytes.getData(), bytes.getSize() / 3);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TempFolder t;
        const auto folder = t.file ("cache");

        {
            MeasurementCache cache (folder);
            std::vector<MeasurementCache::Record> many;
            for (int i = 1; i <= 300; ++i)
                many.push_back (recordAt ("/lib/" + juce::String (i) + ".wav", i));
            ASSERT_TRUE (cache.write (many));
        }

        c.damage (folder.getChildFile ("measurements.db"));

        MeasurementCache cache (folder);
        // This read has to come before the warnings are taken, since opening alone need not reveal
        // the damage. It may return some records or none, depending on how far it gets.
        const auto found = cache.recordsInside (juce::File ("/lib"));

        // Whatever was read before the damage showed checks out; then the file is new and empty.
        for (const auto& r : found)
            EXPECT_TRUE (r.known == recordAt (r.path, r.stamp.inode).known);

        // Exactly one warning, although both opening and reading touched the damaged file.
        EXPECT_EQ (kindsOf (cache.takeWarnings()), std::vector<Kind> { Kind::damaged });
        ASSERT_TRUE (cache.isUsable());
        EXPECT_TRUE (cache.recordsInside (juce::File ("/lib")).empty());
        EXPECT_TRUE (cache.write ({ recordAt ("/lib/new.wav", 1) }));

        // A second cache sees the new record while the first is still open, so the write has
        // reached the new file and is not just held in memory.
        MeasurementCache again (folder);
        EXPECT_EQ (paths (again), std::vector<juce::String> { "/lib/new.wav" });
        EXPECT_TRUE (again.takeWarnings().empty());
    }
}

// The version tests run in sequence on one file. The options let the test write as another program
// version, while a cache opened without them uses the program's own.
TEST (MeasurementCache, ANewerVersionsFileIsLeftAloneAndAnOlderOnesEmptied)
{
    TempFolder t;
    const auto folder = t.file ("cache");
    const auto db = folder.getChildFile ("measurements.db");

    MeasurementCache::Options newer;
    newer.programVersion = "99.0.0";
    MeasurementCache::Options older;
    older.programVersion = "0.9.1";

    // Written by a newer Chanfold: not used, not touched.
    {
        MeasurementCache cache (folder, newer);
        ASSERT_TRUE (cache.write ({ recordAt ("/lib/a.wav", 1) }));
    }
    {
        MeasurementCache cache (folder);
        EXPECT_FALSE (cache.isUsable());
        EXPECT_EQ (kindsOf (cache.takeWarnings()), std::vector<Kind> { Kind::newerVersion });
        EXPECT_FALSE (cache.write ({ recordAt ("/lib/b.wav", 2) }));
    }
    {
        // Opened as the newer version again, the file still holds its record and nothing of the
        // refused write.
        MeasurementCache cache (folder, newer);
        EXPECT_EQ (paths (cache), std::vector<juce::String> { "/lib/a.wav" });
    }

    // A newer format of the file.
    runSql (db, ("PRAGMA user_version = " + juce::String (MeasurementCache::format + 1)).toRawUTF8());
    {
        // Read after the format number was raised and before the cache opens the file, so the
        // comparison covers just what the cache does. The file must stay the same byte for byte,
        // as a newer format may hold things this version cannot interpret.
        juce::MemoryBlock before;
        db.loadFileAsData (before);
        MeasurementCache cache (folder);
        EXPECT_FALSE (cache.isUsable());
        EXPECT_EQ (kindsOf (cache.takeWarnings()), std::vector<Kind> { Kind::newerVersion });
        juce::MemoryBlock after;
        db.loadFileAsData (after);
        EXPECT_TRUE (before == after);
    }

    // What an older Chanfold measured is not taken up: its file is emptied, silently.
    db.deleteFile();
    {
        // The file was deleted first because its raised format number would otherwise make this
        // cache refuse it as well.
        MeasurementCache cache (folder, older);
        ASSERT_TRUE (cache.write ({ recordAt ("/lib/a.wav", 1) }));
    }
    MeasurementCache cache (folder);
    EXPECT_TRUE (cache.isUsable());
    EXPECT_TRUE (cache.takeWarnings().empty());
    EXPECT_TRUE (paths (cache).empty());
}

TEST (MeasurementCache, AWriterKeptWaitingByAnotherGivesUpAndKeepsWhatWasThere)
{
    TempFolder t;
    const auto folder = t.file ("cache");
    MeasurementCache::Options impatient;
    // A short wait keeps the test quick, as the other writer does not let go until the test tells
    // it to.
    impatient.busyTimeoutMs = 20;

    MeasurementCache cache (folder, impatient);
    ASSERT_TRUE (cache.write ({ recordAt ("/lib/a.wav", 1) }));

    // Another process in the middle of its own write.
    sqlite3* other = nullptr;
    ASSERT_EQ (sqlite3_open (cache.getFile().getFullPathName().toRawUTF8(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once and holds it until the COMMIT below, so
    // the cache's write is certain to meet it.
    ASSERT_EQ (sqlite3_exec (other, "BEGIN IMMEDIATE; DELETE FROM meta WHERE key = 'none';", nullptr, nullptr, nullptr), SQLITE_OK);

    // Reading goes on beside it; writing gives up.
    EXPECT_EQ (cache.recordsInside (juce::File ("/lib")).size(), 1u);
    EXPECT_FALSE (cache.write ({ recordAt ("/lib/b.wav", 2) }));
    const auto warnings = cache.takeWarnings();
    EXPECT_EQ (kindsOf (warnings), std::vector<Kind> { Kind::notSaved });
    // One write given up is enough to end the use of this cache object, so a run is not kept
    // waiting again at each later write.
    EXPECT_FALSE (cache.isUsable());

    sqlite3_exec (other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close (other);

    MeasurementCache again (folder);
    EXPECT_EQ (paths (again), std::vector<juce::String> { "/lib/a.wav" });
}

// The first batch is written and closed before the fork, so the child shares no open SQLite
// connection with its parent, which SQLite does not allow. The child opens a cache of its own.
TEST (MeasurementCache, AWriterKilledHalfWayLeavesWhatWasWrittenBefore)
{
    TempFolder t;
    const auto folder = t.file ("cache");
    std::vector<MeasurementCache::Record> first;
    for (int i = 1; i <= 10; ++i)
        first.push_back (recordAt ("/lib/first " + juce::String (i) + ".wav", i));

    {
        MeasurementCache cache (folder);
        ASSERT_TRUE (cache.write (first));
    }

    // A process that is killed by the system in the middle of writing a large batch:
    // its files may grow only so far, and growing further is fatal.
    const auto child = ::fork();
    ASSERT_GE (child, 0);

    if (child == 0)
    {
        // The default action for this signal ends the process. Were it ignored, the write would
        // only return an error, and the test would cover a failed write instead of a killed
        // writer.
        std::signal (SIGXFSZ, SIG_DFL);
        MeasurementCache cache (folder);
        // The limit is 256 KiB, or 262144 bytes. The batch holds 20000 records whose paths contain
        // 100 filler letters each, at least 2000000 bytes, so it must outgrow the limit. It is set
        // after the cache is open, so that opening is not affected.
        rlimit limit { 256 * 1024, 256 * 1024 };
        ::setrlimit (RLIMIT_FSIZE, &limit);
        std::vector<MeasurementCache::Record> many;
        for (int i = 100; i < 20100; ++i)
            many.push_back (recordAt ("/lib/second " + juce::String (i) + juce::String::repeatedString ("x", 100) + ".wav", i));
        cache.write (many);
        ::_exit (0);   // not reached: the write outgrows the limit
    }

    int status = 0;
    ASSERT_EQ (::waitpid (child, &status, 0), child);
    ASSERT_TRUE (WIFSIGNALED (status));
    // Makes sure the child died of the limit and not of something else, such as a crash before the
    // write.
    EXPECT_EQ (WTERMSIG (status), SIGXFSZ);

    MeasurementCache cache (folder);
    ASSERT_TRUE (cache.isUsable());
    const auto records = cache.recordsInside (juce::File ("/lib"));
    // The second batch uses inodes from 100 up and so cannot replace any of the first ten. Exactly
    // ten records means that nothing of the unfinished batch shows.
    ASSERT_EQ (records.size(), first.size());

    for (const auto& r : records)
        EXPECT_TRUE (r.known == recordAt (r.path, r.stamp.inode).known) << r.path;

    // A write cut off half way is undone without being reported as damage, and the dead process
    // leaves no lock that would stop the next write.
    EXPECT_TRUE (cache.takeWarnings().empty());
    EXPECT_TRUE (cache.write ({ recordAt ("/lib/third.wav", 50000) }));
}

TEST (MeasurementCache, AFolderThatCannotHoldItIsNotUsed)
{
    TempFolder t;
    const auto inTheWay = t.file ("cache");
    inTheWay.replaceWithText ("a file where the folder would be");

    MeasurementCache cache (inTheWay);
    EXPECT_FALSE (cache.isUsable());
    EXPECT_EQ (kindsOf (cache.takeWarnings()), std::vector<Kind> { Kind::notUsable });
    // With no usable file, reads come back empty and writes return false, so callers can go on
    // without checking first.
    EXPECT_TRUE (cache.recordsInside (juce::File ("/")).empty());
    EXPECT_FALSE (cache.recordOf (1, 1).has_value());
    EXPECT_FALSE (cache.write ({ recordAt ("/lib/a.wav", 1) }));
    EXPECT_TRUE (cache.takeWarnings().empty());   // said once
}

TEST (MeasurementCache, AFileItMayNotWriteIsNotUsed)
{
    TempFolder t;
    const auto folder = t.file ("cache");
    {
        MeasurementCache cache (folder);
        ASSERT_TRUE (cache.write ({ recordAt ("/lib/a.wav", 1) }));
    }

    // Only the database itself is out of reach: the lock beside it may be taken.
    ASSERT_TRUE (testfolders::setMode (folder.getChildFile ("measurements.lock"), 0666));
    // The modes are set while the test still has its full rights. The folder is closed to writing
    // too, so no new file can be put in place of the read-only one.
    ASSERT_TRUE (testfolders::setMode (folder.getChildFile ("measurements.db"), 0444));
    ASSERT_TRUE (testfolders::setMode (folder, 0555));

    {
        // The superuser may write whatever the mode bits say, so the refusal can only be seen
        // without those rights.
        const testfolders::WithoutSuperuserRights user;
        ASSERT_TRUE (user.isActive());

        MeasurementCache cache (folder);
        EXPECT_FALSE (cache.isUsable());
        const auto warnings = cache.takeWarnings();
        EXPECT_EQ (kindsOf (warnings), std::vector<Kind> { Kind::notUsable });
        // The check for an empty list comes first because the expectation above does not stop the
        // test when it fails.
        EXPECT_TRUE (! warnings.empty() && warnings[0].reason.contains ("read-only")) << warnings[0].reason;
    }

    // Write permission on the folder is needed again so that its contents can be deleted when the
    // temporary folder is cleared.
    testfolders::setMode (folder, 0755);
    testfolders::setMode (folder.getChildFile ("measurements.db"), 0644);
}

TEST (MeasurementCache, RecordsNoRunHasUsedForLongExpire)
{
    TempFolder t;
    MeasurementCache cache (t.file ("cache"));
    ASSERT_TRUE (cache.write ({ recordAt ("/lib/old.wav", 1, 100), recordAt ("/lib/seen.wav", 2, 100),
                                recordAt ("/lib/new.wav", 3, 500) }));
    // Day 100 becomes 400 for this record only, which lifts it over the limit of 300 used next.
    // The untouched one stays at 100 and goes, and the one written with day 500 was never at risk.
    ASSERT_TRUE (cache.markSeen ({ recordAt ("/lib/seen.wav", 2).stamp }, 400));
    ASSERT_TRUE (cache.removeUnseenSince (300));
    // The expected list is in path order, not in the order of writing, where seen.wav came before
    // new.wav.
    EXPECT_EQ (paths (cache), (std::vector<juce::String> { "/lib/new.wav", "/lib/seen.wav" }));
}
