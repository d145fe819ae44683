// Runs with the measurement cache say and write exactly what runs without it do,
// whatever happened to the files between runs (changed, touched, replaced by a file
// of the same size, moved, deleted), with other settings, with two runs at once and
// with a cache that cannot be written; and they read only what they must.

#include "CacheTesting.h"
#include "TestAudio.h"
#include "TestFolders.h"
#include "cache/MeasurementCache.h"
#include "preflight/PreflightRun.h"
#include "processing/ProcessingRun.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <map>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

using namespace chanfold;

using namespace testaudio;

namespace
{
    constexpr int unreadableFiles = 1;   // Broken.wav: never remembered, always read

    // What one preflight leaves behind once its PreflightRun is gone. The files and the shared
    // measurements are handed on to process(), so a processing run can start from what this
    // preflight found; files stays empty when the run never calls back with a list.
    struct Preflighted
    {
        bool completed = false;
        juce::String report;
        std::vector<juce::File> files;
        CacheReport cache;
        std::shared_ptr<const MeasuredFiles> measured;
    };

    // Returns an optional so that a call with a cache and a call with std::nullopt go through the
    // same parameter. The default of 5000 ms lets runs wait for each other's writes; the test that
    // holds the lock on purpose passes 20 to get its warning soon.
    std::optional<CacheOptions> cacheIn (const juce::File& folder, int busyTimeoutMs = 5000)
    {
        CacheOptions options (folder);
        options.busyTimeoutMs = busyTimeoutMs;
        return options;
    }

    // One complete preflight on two threads. The cache is attached before run(), and only when one
    // is given: std::nullopt makes the reference run that the others are compared with.
    Preflighted preflight (const RunSettings& settings, const juce::File& folder, std::optional<CacheOptions> cache)
    {
        Preflighted r;
        // The callback writes into r by reference, so r must be declared before run and outlive
        // it.
        PreflightRun run (settings, folder, {}, [&] (std::vector<juce::File> files) { r.files = std::move (files); }, {});
        run.setThreadCount (2);

        if (cache)
            run.useMeasurementCache (*cache);

        r.completed = run.run();
        r.report = run.reportText();
        r.cache = run.cacheReport();
        r.measured = run.measurements();
        return r;
    }

    // What a processing run said and wrote, held in memory so that two runs can be compared after
    // both output folders are gone.
    struct Processed
    {
        juce::StringArray log;
        std::map<juce::String, juce::MemoryBlock> outputs;   // relative path -> bytes
        ProcessingRun::Result result;
    };

    // Processes the files a preflight found, reusing its measurements. The cache here is separate
    // from the preflight's, so a cached preflight can be followed by processing with or without
    // one.
    Processed process (const RunSettings& settings, const juce::File& folder, const Preflighted& preflighted,
                       std::optional<CacheOptions> cache)
    {
        Processed r;
        ProcessingRun::Callbacks callbacks;
        callbacks.onLogLine = [&] (const juce::String& line, LineKind)
        {
            // Lines that isTimedLogLine picks out are dropped, because expectSameOutputs compares
            // the whole log for equality and two runs don't take the same time.
            if (! isTimedLogLine (line))
                r.log.add (line);
        };

        ProcessingRun run (folder, preflighted.files, settings, std::move (callbacks));
        run.setThreadCount (2);
        run.reuseMeasurements (preflighted.measured);

        if (cache)
            run.useMeasurementCache (*cache);

        r.result = run.run();

        // The bytes must be taken before the folder is deleted. Deleting it lets the next call on
        // the same library start from the same state instead of meeting the output of this one.
        r.outputs = writtenFiles (r.result.outputFolder, r.result.logFile);
        r.result.outputFolder.deleteRecursively();
        return r;
    }

    // Equal counts together with every expected path being present mean that there is no extra
    // file either. An ASSERT here leaves this helper only; the calling test goes on, already
    // marked as failed.
    void expectSameOutputs (const Processed& expected, const Processed& got)
    {
        EXPECT_EQ (got.log, expected.log);
        // Guards against an empty comparison: two runs that both wrote nothing would otherwise
        // agree.
        EXPECT_GE (expected.outputs.size(), 5u);
        ASSERT_EQ (got.outputs.size(), expected.outputs.size());

        for (const auto& [path, bytes] : expected.outputs)
        {
            // Must come before at(), which throws for a path that is not in the map.
            ASSERT_EQ (got.outputs.count (path), 1u) << path;
            EXPECT_TRUE (got.outputs.at (path) == bytes) << path;
        }
    }

    struct SettingsCase
    {
        const char* name;
        RunSettings settings;
    };

    // The order matters: the test of changed files takes the entry at index 1, so a new case
    // belongs at the end.
    std::vector<SettingsCase> settingsCases()
    {
        RunSettings defaults;
        RunSettings everything;
        everything.stripSilentStereoSide = true;
        everything.pannedMonoMaxDiffDb = 12.0;
        everything.joinLRMonoPairs = true;
        everything.appendMono = true;
        // Copied after the four fields above were set, so this case runs every analysis as well as
        // the conversion, and with short chunks.
        RunSettings normalised = everything;
        normalised.targetSampleRate = 48000;
        normalised.targetBitDepth = 16;
        normalised.normaliseOn = true;
        normalised.normaliseTargetDb = -1.0;
        normalised.chunkSeconds = 0.05;
        RunSettings nothingDetected;
        nothingDetected.detectDupEmpty = false;
        nothingDetected.skipEmptyAndDup = false;
        nothingDetected.detectClipped = false;

        return { { "defaults", defaults }, { "every analysis", everything },
                 { "resampled and normalised", normalised }, { "nothing detected", nothingDetected } };
    }

    // Writes new bytes into the same file (the same inode), as an editor saving in place does.
    void overwriteInPlace (const juce::File& file, const juce::MemoryBlock& bytes)
    {
        // There is no O_CREAT, so the file must already exist. Truncating and writing through its
        // own name keeps the inode, which together with the device is what a cache record is
        // looked up by.
        const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_TRUNC);
        // Stops before the write when the file could not be opened, since the descriptor would
        // then be -1.
        ASSERT_GE (fd, 0);
        EXPECT_EQ (::write (fd, bytes.getData(), bytes.getSize()), (ssize_t) bytes.getSize());
        ::close (fd);
    }

    // Gets the bytes of an audio file by writing one and reading it back. The scratch file lies
    // inside the library's own folder, so it is deleted again; otherwise the next preflight would
    // find one file too many.
    juce::MemoryBlock audioBytes (const TempFolder& t, const Channels& channels, double rate = 44100.0, int bits = 24)
    {
        const auto scratch = writeAudio (t.file ("scratch/x.wav"), channels, rate, bits);
        juce::MemoryBlock bytes;
        scratch.loadFileAsData (bytes);
        scratch.deleteFile();
        return bytes;
    }
}

TEST (CacheRun, SaysAndWritesWhatARunWithoutItDoesAndReadsOnlyWhatItMust)
{
    for (const auto& c : settingsCases())
    {
        SCOPED_TRACE (c.name);
        // Each case has its own library and its own cache, so the filling run really starts with
        // nothing recorded.
        TempFolder t, cacheFolder;
        writeMixedLibrary (t);
        // A file whose times are not yet past is not remembered, as a later test shows. Without
        // this wait the files just written could be read a second time, and the counts below would
        // fail.
        filetimes::waitUntilSettled (t.path());

        const auto reference = preflight (c.settings, t.path(), std::nullopt);
        const auto filling = preflight (c.settings, t.path(), cacheIn (cacheFolder.path()));
        const auto cached = preflight (c.settings, t.path(), cacheIn (cacheFolder.path()));
        ASSERT_TRUE (reference.completed && filling.completed && cached.completed);

        EXPECT_EQ (filling.report, reference.report);
        EXPECT_EQ (cached.report, reference.report);
        EXPECT_EQ (cached.files, reference.files);

        const auto total = (int) reference.files.size();
        EXPECT_EQ (filling.cache.filesFromCache, 0);
        EXPECT_EQ (filling.cache.filesRead, total);
        // The filling run reads all files and takes none from the cache. With N files the next run
        // reads 1 and takes N - 1, so the two counts still add up to the total.
        EXPECT_EQ (cached.cache.filesRead, unreadableFiles);
        EXPECT_EQ (cached.cache.filesFromCache, total - unreadableFiles);
        EXPECT_TRUE (filling.cache.warnings.empty() && cached.cache.warnings.empty());

        // Processing after the cached preflight writes the same, and again with the cache.
        const auto expected = process (c.settings, t.path(), reference, std::nullopt);
        // Done twice on purpose: the second call starts from whatever the first one left in the
        // cache, and must still write what the reference wrote.
        expectSameOutputs (expected, process (c.settings, t.path(), cached, cacheIn (cacheFolder.path())));
        expectSameOutputs (expected, process (c.settings, t.path(), cached, cacheIn (cacheFolder.path())));
    }
}

TEST (CacheRun, OtherThresholdsAreJudgedFromWhatIsKnownAndOtherChunksAreRead)
{
    TempFolder t, cacheFolder;
    writeMixedLibrary (t);
    filetimes::waitUntilSettled (t.path());
    ASSERT_TRUE (preflight ({}, t.path(), cacheIn (cacheFolder.path())).completed);

    // These values only decide how a measurement is judged, so the records made with the default
    // settings still serve and just the unreadable file is read.
    RunSettings thresholds;
    thresholds.corrThreshold = 0.5;
    thresholds.midSideTrigger = -10.0;
    thresholds.pannedMonoMaxDiffDb = 12.0;

    // The chunk length decides what is measured, so results for the default chunks cannot answer
    // for chunks of 0.05 s.
    RunSettings chunks;
    chunks.chunkSeconds = 0.05;

    const int stereoFiles = 6;   // Hat, A, B, C, E and Hot: the only files cut into chunks

    // Both settings meet the cache filled with the defaults. The thresholds must cost 1 read, the
    // chunks 1 + 6 = 7.
    for (const auto& [settings, expectedRead] : { std::pair { thresholds, unreadableFiles },
                                                  std::pair { chunks, unreadableFiles + stereoFiles } })
    {
        const auto reference = preflight (settings, t.path(), std::nullopt);
        const auto cached = preflight (settings, t.path(), cacheIn (cacheFolder.path()));
        EXPECT_EQ (cached.report, reference.report);
        EXPECT_EQ (cached.cache.filesRead, expectedRead);
    }
}

TEST (CacheRun, FilesThatChangedBetweenRunsAreReadAgain)
{
    // A change made to the library between the run that fills the cache and the run that uses it.
    // With filesRead at 2, the second run is expected to read 2 + 1 = 3 files.
    struct Change
    {
        const char* name;
        std::function<void (const TempFolder&)> apply;
        int filesRead;      // besides the unreadable one
    };

    const auto tone = sine (20000, 330.0, 0.5);

    const Change changes[] = {
        { "rewritten in place with the same size and modification time", [&] (const TempFolder& t)
          {
              // One-sided stereo becomes dual mono.
              const auto file = t.file ("Loops/C.wav");
              // Taken before the write and put back after it, so neither size nor modification
              // time gives the change away. The change time still does: writing moves it, and
              // setting the modification time moves it again.
              const auto mtime = filetimes::modifiedNs (file);
              overwriteInPlace (file, audioBytes (t, { tone, tone }));
              filetimes::setModifiedNs (file, mtime);
          }, 1 },
        { "touched", [] (const TempFolder& t)
          {
              const auto file = t.file ("Drums/Hat.wav");
              // One second, in nanoseconds. The content is the same, but the cache goes by the
              // file's stamp, so the file must be read again.
              filetimes::setModifiedNs (file, filetimes::modifiedNs (file) + 1000000000LL);
          }, 1 },
        { "replaced by a file of the same size and times", [&] (const TempFolder& t)
          {
              // Dual mono becomes one-sided: written beside it, renamed over it.
              const auto file = t.file ("Drums/Hat.wav");
              const auto mtime = filetimes::modifiedNs (file);
              // Written next to the target under another name, so both files exist at once and the
              // new one has an inode of its own. The rename then brings that inode to the old
              // path.
              const auto replacement = writeBytes (t.file ("Drums/.Hat.new"), audioBytes (t, { tone, std::vector<float> (20000, 0.0f) }));
              filetimes::setModifiedNs (replacement, mtime);
              ASSERT_TRUE (replacement.moveFileTo (file));
          }, 1 },
        { "moved to another folder", [] (const TempFolder& t)
          {
              // A rename is a change of the file too (its change time): both are read again.
              ASSERT_TRUE (t.file ("Drums/Kick.wav").moveFileTo (t.file ("Loops/Kick.wav")));
              ASSERT_TRUE (t.file ("Loops/B.aif").moveFileTo (t.file ("New/B.aif")));
          }, 2 },
        { "the library's folder renamed", [] (const TempFolder& t)
          {
              // Renaming a folder touches neither the inode nor the times of the files in it.
              // Their records still hold although every path below it is new, so nothing more is
              // read.
              ASSERT_TRUE (t.file ("Loops").moveFileTo (t.file ("Loops renamed")));
          }, 0 },
        { "deleted", [] (const TempFolder& t) { ASSERT_TRUE (t.file ("Loops/B.aif").deleteFile()); }, 0 },
        { "a copy rewritten in place", [] (const TempFolder& t)
          {
              // No longer a copy of D, at the same size.
              const auto file = t.file ("Loops/D copy.wav");
              juce::MemoryBlock bytes;
              file.loadFileAsData (bytes);
              // Flips a single bit of the middle byte, which always changes the content and never
              // the size.
              static_cast<char*> (bytes.getData())[bytes.getSize() / 2] ^= 0x40;
              overwriteInPlace (file, bytes);
          }, 1 },
        { "a near copy made a copy", [] (const TempFolder& t)
          {
              juce::MemoryBlock bytes;
              t.file ("Loops/A.wav").loadFileAsData (bytes);
              overwriteInPlace (t.file ("Loops/E.wav"), bytes);
          }, 1 },
    };

    for (const auto& settings : { RunSettings(), settingsCases()[1].settings })
    {
        for (const auto& change : changes)
        {
            SCOPED_TRACE (change.name);
            // Built anew for each change, so no change is applied on top of another.
            TempFolder t, cacheFolder;
            writeMixedLibrary (t);
            filetimes::waitUntilSettled (t.path());
            ASSERT_TRUE (preflight (settings, t.path(), cacheIn (cacheFolder.path())).completed);

            // Must come after the cache is filled and before both runs below, so that the
            // reference sees the same files. No wait follows: the files it changes are to be read
            // again in any case.
            change.apply (t);

            const auto reference = preflight (settings, t.path(), std::nullopt);
            const auto cached = preflight (settings, t.path(), cacheIn (cacheFolder.path()));
            EXPECT_EQ (cached.report, reference.report);
            EXPECT_EQ (cached.cache.filesRead, unreadableFiles + change.filesRead);

            expectSameOutputs (process (settings, t.path(), reference, std::nullopt),
                               process (settings, t.path(), cached, cacheIn (cacheFolder.path())));
        }
    }
}

TEST (CacheRun, AHashCollisionNeverMakesTwoFilesCopies)
{
    TempFolder t, cacheFolder;
    writeMixedLibrary (t);
    filetimes::waitUntilSettled (t.path());
    ASSERT_TRUE (preflight ({}, t.path(), cacheIn (cacheFolder.path())).completed);

    // The cache says E (A with one bit changed at its end) hashes as A does: both its
    // first block and its whole content.
    {
        // Opened in a scope of its own, so this connection is closed before the next run opens the
        // cache.
        MeasurementCache cache (cacheFolder.path());
        const auto a = stampOf (t.file ("Loops/A.wav"));
        const auto e = stampOf (t.file ("Loops/E.wav"));
        auto recordA = cache.recordOf (a.device, a.inode);
        auto recordE = cache.recordOf (e.device, e.inode);
        ASSERT_TRUE (recordA && recordE);
        ASSERT_TRUE (recordA->known.wholeHash && recordE->known.wholeHash);
        // If the hashes already agreed, the forgery below would change nothing and the test would
        // prove nothing.
        ASSERT_NE (*recordA->known.wholeHash, *recordE->known.wholeHash);

        // Only the hashes are forged. The stamp in the record still matches E, so the next run has
        // no reason to discard it.
        recordE->known.firstBlockHash = recordA->known.firstBlockHash;
        recordE->known.wholeHash = recordA->known.wholeHash;
        ASSERT_TRUE (cache.write ({ *recordE }));
    }

    const auto reference = preflight ({}, t.path(), std::nullopt);
    const auto cached = preflight ({}, t.path(), cacheIn (cacheFolder.path()));
    EXPECT_EQ (cached.report, reference.report);
    // Shows that the reference does look for duplicates; two reports that never mention any would
    // be equal too.
    EXPECT_TRUE (reference.report.contains ("Found 2 duplicate files"));
}

TEST (CacheRun, RecordsOfFilesThatAreGoneArePrunedAndOthersKept)
{
    TempFolder a, b, cacheFolder;
    writeAudio (a.file ("one.wav"), { sine (1000, 440.0, 0.5) });
    writeAudio (a.file ("two.wav"), { sine (1000, 550.0, 0.5) });
    writeAudio (a.file ("Sub/three.wav"), { sine (1000, 660.0, 0.5) });
    writeAudio (a.file ("Sub/four.wav"), { sine (1000, 770.0, 0.5) });
    writeAudio (b.file ("five.wav"), { sine (1000, 880.0, 0.5) });
    filetimes::waitUntilSettled (a.path());
    filetimes::waitUntilSettled (b.path());

    const auto cache = cacheIn (cacheFolder.path());
    ASSERT_TRUE (preflight ({}, a.path(), cache).completed);
    ASSERT_TRUE (preflight ({}, b.path(), cache).completed);

    // Opens the cache anew on every call, so it sees what a finished run stored. The names are
    // sorted to be comparable without relying on the order in which recordedPaths gives them.
    const auto recorded = [&]
    {
        MeasurementCache c (cacheFolder.path());
        std::vector<juce::String> names;
        for (const auto& path : c.recordedPaths())
            names.push_back (juce::File (path).getFileName());
        std::sort (names.begin(), names.end());
        return names;
    };

    using Names = std::vector<juce::String>;
    EXPECT_EQ (recorded(), (Names { "five.wav", "four.wav", "one.wav", "three.wav", "two.wav" }));

    // A file deleted from A goes; B, not looked at, keeps its record.
    ASSERT_TRUE (a.file ("two.wav").deleteFile());
    ASSERT_TRUE (preflight ({}, a.path(), cache).completed);
    EXPECT_EQ (recorded(), (Names { "five.wav", "four.wav", "one.wav", "three.wav" }));

    // A run over A's top folder alone keeps the records of its subfolder's files.
    RunSettings flat;
    // This run never looks into Sub, so it cannot know whether three.wav and four.wav are gone and
    // must not prune them.
    flat.includeSubfolders = false;
    ASSERT_TRUE (preflight (flat, a.path(), cache).completed);
    EXPECT_EQ (recorded(), (Names { "five.wav", "four.wav", "one.wav", "three.wav" }));

    // A moved file keeps its record under its new name; one replaced by a new file loses the old record.
    ASSERT_TRUE (a.file ("Sub/three.wav").moveFileTo (a.file ("moved three.wav")));
    // Created while the old four.wav still exists, so the two cannot share an inode. Deleting the
    // old file first could let the file system hand the same number to the new one.
    writeAudio (a.file ("Sub/four new.wav"), { sine (1000, 990.0, 0.5) });
    ASSERT_TRUE (a.file ("Sub/four new.wav").moveFileTo (a.file ("Sub/four.wav")));
    filetimes::waitUntilSettled (a.path());
    ASSERT_TRUE (preflight ({}, a.path(), cache).completed);
    EXPECT_EQ (recorded(), (Names { "five.wav", "four.wav", "moved three.wav", "one.wav" }));

    MeasurementCache c (cacheFolder.path());
    const auto four = stampOf (a.file ("Sub/four.wav"));
    ASSERT_TRUE (c.recordOf (four.device, four.inode).has_value());
    // Finding a record is not enough: its stamp must be that of the new file, not of the one it
    // replaced.
    EXPECT_EQ (c.recordOf (four.device, four.inode)->stamp, four);
}

TEST (CacheRun, AFileWhoseTimesAreNotYetPastIsNeverRemembered)
{
    TempFolder t, cacheFolder;
    writeMixedLibrary (t);
    filetimes::waitUntilSettled (t.path());

    // A clock ahead of ours (a camera's, a server's): a later change could keep these times.
    const auto future = t.file ("Drums/Hat.wav");
    // One day ahead, in nanoseconds. It is set after the library has settled, so this is the one
    // file whose times are not yet past.
    ASSERT_TRUE (filetimes::setModifiedNs (future, wallClockNs() + 86400LL * 1000000000LL));

    ASSERT_TRUE (preflight ({}, t.path(), cacheIn (cacheFolder.path())).completed);
    const auto cached = preflight ({}, t.path(), cacheIn (cacheFolder.path()));
    EXPECT_EQ (cached.report, preflight ({}, t.path(), std::nullopt).report);
    // The file was read by the run before as well and still isn't taken from the cache: 1 + 1 = 2
    // files are read.
    EXPECT_EQ (cached.cache.filesRead, unreadableFiles + 1);
}

TEST (CacheRun, TwoRunsAtOnceShareTheCache)
{
    TempFolder a, b, cacheFolder;
    writeMixedLibrary (a);
    writeMixedLibrary (b);
    writeAudio (b.file ("Extra.wav"), { sine (30000, 123.0, 0.3) });
    filetimes::waitUntilSettled (a.path());
    filetimes::waitUntilSettled (b.path());

    const auto referenceA = preflight ({}, a.path(), std::nullopt).report;
    const auto referenceB = preflight ({}, b.path(), std::nullopt).report;

    // Each thread fills its own vector and both are read after the joins, so the cache is the one
    // thing the threads share.
    std::vector<juce::String> reportsA, reportsB;
    const auto runs = [&] (const TempFolder& folder, std::vector<juce::String>& reports)
    {
        // Three rounds let the early ones write at the same time and the later ones read while the
        // other thread may still be writing.
        for (int i = 0; i < 3; ++i)
            reports.push_back (preflight ({}, folder.path(), cacheIn (cacheFolder.path())).report);
    };

    std::thread first ([&] { runs (a, reportsA); });
    std::thread second ([&] { runs (b, reportsB); });
    first.join();
    second.join();

    for (const auto& r : reportsA)
        EXPECT_EQ (r, referenceA);
    for (const auto& r : reportsB)
        EXPECT_EQ (r, referenceB);

    // However the runs met, the cache is whole: a run now reads only the unreadable file.
    EXPECT_EQ (preflight ({}, a.path(), cacheIn (cacheFolder.path())).cache.filesRead, unreadableFiles);
    EXPECT_EQ (preflight ({}, b.path(), cacheIn (cacheFolder.path())).cache.filesRead, unreadableFiles);
}

TEST (CacheRun, ACacheThatCannotBeWrittenChangesNothingButIsSaid)
{
    TempFolder t;
    writeMixedLibrary (t);
    // Each file differs in length and pitch, from 200 to 499 samples, so none is a copy of
    // another. Their number gives the cache enough records to outgrow the size limit set further
    // down.
    for (int i = 0; i < 300; ++i)
        writeAudio (t.file ("Many/" + juce::String (i) + ".wav"), { sine (200 + i, 300.0 + i, 0.3) }, 44100.0, 16);
    filetimes::waitUntilSettled (t.path());

    const auto reference = preflight ({}, t.path(), std::nullopt);

    // Another process holds the write lock for as long as the run lasts.
    {
        TempFolder cacheFolder;
        { MeasurementCache made (cacheFolder.path()); }
        sqlite3* other = nullptr;
        ASSERT_EQ (sqlite3_open (cacheFolder.file ("measurements.db").getFullPathName().toRawUTF8(), &other), SQLITE_OK);
        // BEGIN IMMEDIATE takes the write lock at once, and SQLite lets one connection write at a
        // time. The cache was created and closed just before, so the meta table exists.
        ASSERT_EQ (sqlite3_exec (other, "BEGIN IMMEDIATE; DELETE FROM meta WHERE key = 'none';", nullptr, nullptr, nullptr), SQLITE_OK);

        const auto busy = preflight ({}, t.path(), cacheIn (cacheFolder.path(), 20));
        EXPECT_EQ (busy.report, reference.report);
        // An ASSERT, because the next line reads the first element.
        ASSERT_EQ (busy.cache.warnings.size(), 1u);
        EXPECT_EQ (busy.cache.warnings[0].kind, CacheWarning::Kind::notSaved);

        // Releases the lock before the runs below, which must be able to save.
        sqlite3_exec (other, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close (other);

        // Nothing half written: the next run fills it, the one after takes from it.
        EXPECT_EQ (preflight ({}, t.path(), cacheIn (cacheFolder.path())).cache.filesFromCache, 0);
        EXPECT_EQ (preflight ({}, t.path(), cacheIn (cacheFolder.path())).cache.filesRead, unreadableFiles);
    }

    // A disk that fills up while the cache grows.
    {
        TempFolder cacheFolder;
        { MeasurementCache made (cacheFolder.path()); }
        // Declared outside the inner scope so the result survives it, while the limit is lifted at
        // its end. The runs that follow must be able to write again.
        Preflighted full;
        {
            // With more than 300 records to store, 48 KiB leaves less than 164 bytes for each.
            const testfolders::FileSizeLimit limit (48 * 1024);
            full = preflight ({}, t.path(), cacheIn (cacheFolder.path()));
        }
        EXPECT_EQ (full.report, reference.report);
        ASSERT_EQ (full.cache.warnings.size(), 1u);
        EXPECT_EQ (full.cache.warnings[0].kind, CacheWarning::Kind::notSaved);
        // A write that failed halfway must leave no record behind: this run takes nothing from the
        // cache but fills it, so the one after reads just the unreadable file.
        EXPECT_EQ (preflight ({}, t.path(), cacheIn (cacheFolder.path())).cache.filesFromCache, 0);
        EXPECT_EQ (preflight ({}, t.path(), cacheIn (cacheFolder.path())).cache.filesRead, unreadableFiles);
    }

    // A damaged file: the run reads everything, says so, and the cache is whole again after it.
    {
        TempFolder cacheFolder;
        // An SQLite database starts with a fixed header, which this text does not have, so the
        // file cannot be taken for an empty cache.
        cacheFolder.file ("measurements.db").replaceWithText ("these are not the measurements you are looking for");
        const auto damaged = preflight ({}, t.path(), cacheIn (cacheFolder.path()));
        EXPECT_EQ (damaged.report, reference.report);
        ASSERT_EQ (damaged.cache.warnings.size(), 1u);
        EXPECT_EQ (damaged.cache.warnings[0].kind, CacheWarning::Kind::damaged);
        const auto after = preflight ({}, t.path(), cacheIn (cacheFolder.path()));
        EXPECT_EQ (after.cache.filesRead, unreadableFiles);
        EXPECT_TRUE (after.cache.warnings.empty());
    }
}
