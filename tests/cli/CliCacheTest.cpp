// The command line with its measurement cache: the same words on stdout with and
// without it, what --verbose says, where the cache lives, and a cache that is
// damaged, from a newer version, read-only or on a full disk: said on stderr, and
// the report, the outputs and the exit status are what they are without it.

#include "CacheTesting.h"
#include "CliRunner.h"
#include "TestAudio.h"
#include "TestFolders.h"
#include "cache/MeasurementCache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string_view>

#include <unistd.h>

using namespace chanfold;

using namespace testaudio;

namespace
{
    // Six files, each for a case of its own: a one-channel tone, the same tone in both channels,
    // two different channels, a tone beside a silent channel, a byte-for-byte copy, and 16 bytes
    // that only begin like a WAV file. The tests change these by name, so a renamed file must be
    // renamed there too.
    void writeLibrary (const TempFolder& t)
    {
        const auto tone = sine (30000, 330.0, 0.5);
        writeAudio (t.file ("Drums/Kick.wav"), { sine (15000, 60.0, 0.8) }, 44100.0, 16);
        writeAudio (t.file ("Drums/Hat.wav"), { tone, tone });
        writeAudio (t.file ("Loops/Pad.aif"), { noise (40000, 0.3, 1), noise (40000, 0.3, 2) });
        writeAudio (t.file ("Loops/Side.wav"), { tone, std::vector<float> (30000, 0.0f) });
        t.file ("Drums/Kick.wav").copyFileTo (t.file ("Copies/Kick again.wav"));
        writeBytes (t.file ("Broken.wav"), juce::MemoryBlock ("RIFF....WAVEjunk", 16));
    }

    // Must match what writeLibrary makes: five sound files and the broken one. The expected counts
    // below are derived from it.
    constexpr int filesInLibrary = 6;

    // For the shell script: the quotes keep a path with spaces in one word.
    juce::String quoted (const juce::File& f) { return f.getFullPathName().quoted ('\''); }

    // The run log's lines but for its times and dated name, and the output files.
    juce::String processed (const CliResult& r, const juce::File& library)
    {
        juce::StringArray all, lines;
        all.addLines (r.out);

        for (const auto& l : all)
            if (! isTimedLogLine (l))
                lines.add (l);

        for (const auto& f : library.getChildFile ("cfd").findChildFiles (juce::File::findFiles, true, "*.wav;*.aif"))
        {
            juce::MemoryBlock bytes;
            f.loadFileAsData (bytes);
            const std::string_view view (static_cast<const char*> (bytes.getData()), bytes.getSize());
            // Name, size and a hash stand for the contents. The hashes are compared only within
            // one run of the test program, so std::hash will do.
            lines.add (f.getRelativePathFrom (library) + " " + juce::String (bytes.getSize()) + " "
                       + juce::String::toHexString ((juce::int64) std::hash<std::string_view>() (view)));
        }

        // Removes the outputs once they are noted, so the next process run meets the same library
        // as the one before. Call this between two runs whose results are to be compared.
        library.getChildFile ("cfd").deleteRecursively();
        return lines.joinIntoString ("\n");
    }

    // With six files, verboseLine (1, 5) gives "Preflight: 6 files; 5 taken from the measurement
    // cache, 1 read."
    juce::String verboseLine (int read, int fromCache)
    {
        return "Preflight: " + juce::String (filesInLibrary) + " files; " + juce::String (fromCache)
             + " taken from the measurement cache, " + juce::String (read) + " read.\n";
    }
}

TEST (CliCache, TheSameWordsWithAndWithoutTheCacheAndVerboseSaysWhereTheyCameFrom)
{
    TempFolder library, cacheFolder;
    writeLibrary (library);
    filetimes::waitUntilSettled (library.path());
    const auto folder = library.path().getFullPathName();
    const auto cache = cacheFolder.path().getFullPathName();

    // The yardstick for the runs below: what the command prints when no cache is involved.
    const auto plain = runCli ({ "preflight", "--no-cache", folder });
    EXPECT_EQ (plain.exitCode, 0);
    EXPECT_EQ (plain.err, "");

    // The same command twice, and the order counts: the first run finds an empty cache folder and
    // fills it, the second is answered from it.
    const auto filling = runCli ({ "preflight", "--cache-dir", cache, "--verbose", folder });
    const auto cached = runCli ({ "preflight", "--cache-dir", cache, "--verbose", folder });
    EXPECT_EQ (filling.out, plain.out);
    EXPECT_EQ (cached.out, plain.out);
    EXPECT_EQ (filling.err, verboseLine (filesInLibrary, 0));
    EXPECT_EQ (cached.err, verboseLine (1, filesInLibrary - 1));   // the broken file is always read
    EXPECT_EQ (cached.exitCode, 0);

    // The records of every report form too.
    for (const auto* form : { "json", "jsonl", "csv" })
        EXPECT_EQ (runCli ({ "preflight", "--format", form, "--cache-dir", cache, folder }).out,
                   runCli ({ "preflight", "--format", form, "--no-cache", folder }).out) << form;

    // Nothing is said without --verbose; --no-cache says it used none.
    EXPECT_EQ (runCli ({ "preflight", "--cache-dir", cache, folder }).err, "");
    EXPECT_EQ (runCli ({ "preflight", "--no-cache", "--verbose", folder }).err,
               "Preflight: " + juce::String (filesInLibrary) + " files; the measurement cache was not used.\n");

    // Processing: the same log and outputs; with the cache, nothing needs measuring again.
    const auto plainProcess = runCli ({ "process", "--no-cache", folder });
    // Has to come before the cached run, as it also clears the outputs away.
    const auto plainOutputs = processed (plainProcess, library.path());
    const auto cachedProcess = runCli ({ "process", "--cache-dir", cache, "--verbose", folder });
    EXPECT_EQ (processed (cachedProcess, library.path()), plainOutputs);
    // Compared with the plain run's status instead of a fixed number: the cache must not alter it,
    // whatever it is.
    EXPECT_EQ (cachedProcess.exitCode, plainProcess.exitCode);
    // The cache was filled by the preflights above, so five files come from it and only the broken
    // one is read. A search instead of an exact comparison leaves room for other lines on stderr.
    EXPECT_TRUE (cachedProcess.err.contains (verboseLine (1, filesInLibrary - 1)
                                             + "Processing: 0 files read for their measurements, "
                                             + juce::String (filesInLibrary - 1) + " taken from the preflight, "
                                               "0 from the measurement cache.\n"))
        << cachedProcess.err;
}

TEST (CliCache, ChangesBetweenRunsGiveWhatARunWithoutTheCacheSays)
{
    TempFolder library, cacheFolder;
    writeLibrary (library);
    filetimes::waitUntilSettled (library.path());
    const auto folder = library.path().getFullPathName();
    const auto cache = cacheFolder.path().getFullPathName();
    // Fills the cache with the library as it is before the changes; without this run there would
    // be no outdated records to be misled by.
    ASSERT_EQ (runCli ({ "preflight", "--cache-dir", cache, folder }).exitCode, 0);

    // Dual mono becomes a one-sided copy of another file in place, keeping its size and
    // modification time; a file is touched, one moved, one deleted; the copy stops
    // being one.
    const auto hat = library.file ("Drums/Hat.wav");
    // Noted before the file is overwritten, as writing moves it.
    const auto mtime = filetimes::modifiedNs (hat);
    juce::MemoryBlock sided;
    library.file ("Loops/Side.wav").loadFileAsData (sided);
    {
        // The inner block closes the stream before the time is put back; a later flush would move
        // it again. Position 0 and truncate empty the existing file instead of replacing it, since
        // a new stream starts at the end of what is there.
        juce::FileOutputStream out (hat);
        ASSERT_TRUE (out.openedOk());
        out.setPosition (0);
        out.truncate();
        out.write (sided.getData(), sided.getSize());
    }
    ASSERT_TRUE (filetimes::setModifiedNs (hat, mtime));
    // Five seconds later, in nanoseconds; the contents stay as they were.
    ASSERT_TRUE (filetimes::setModifiedNs (library.file ("Loops/Pad.aif"), filetimes::modifiedNs (library.file ("Loops/Pad.aif")) + 5000000000LL));
    ASSERT_TRUE (library.file ("Loops/Side.wav").moveFileTo (library.file ("Moved/Side.wav")));
    // 61 Hz instead of 60 at the same length and format: the sound differs from Kick.wav's though
    // the sample count does not.
    writeAudio (library.file ("Copies/Kick again.wav"), { sine (15000, 61.0, 0.8) }, 44100.0, 16);
    ASSERT_TRUE (library.file ("Broken.wav").deleteFile());

    // This yardstick has to be taken after the changes, so that both runs see the same library.
    const auto plain = runCli ({ "preflight", "--no-cache", folder });
    const auto cached = runCli ({ "preflight", "--cache-dir", cache, folder });
    EXPECT_EQ (cached.out, plain.out);
    // What the cache knew no longer holds (Hat is no longer dual mono, and now a copy of
    // Side, where Kick's copy is none): a stale answer would show.
    EXPECT_FALSE (plain.out.contains ("dual-mono detected"));

    const auto plainOutputs = processed (runCli ({ "process", "--no-cache", folder }), library.path());
    EXPECT_EQ (processed (runCli ({ "process", "--cache-dir", cache, folder }), library.path()), plainOutputs);
}

TEST (CliCache, LivesInTheUsersCacheFolderUnlessToldOtherwise)
{
    TempFolder library;
    writeLibrary (library);
    filetimes::waitUntilSettled (library.path());

    const juce::File home (std::getenv ("XDG_CACHE_HOME"));
    const auto db = home.getChildFile ("chanfold/measurements.db");
    // An earlier test may have left a cache here. With the folder gone, a database found
    // afterwards was made by the run below.
    db.getParentDirectory().deleteRecursively();

    ASSERT_EQ (runCli ({ "preflight", library.path().getFullPathName() }).exitCode, 0);
    EXPECT_TRUE (db.existsAsFile());
    // Opened through the cache class to show that the run recorded paths and did not merely create
    // the file.
    EXPECT_FALSE (MeasurementCache (db.getParentDirectory()).recordedPaths().empty());

    // The two options contradict each other, so the command must refuse them with status 2 and
    // name the option instead of silently preferring one.
    const auto usage = runCli ({ "preflight", "--no-cache", "--cache-dir", "/tmp", library.path().getFullPathName() });
    EXPECT_EQ (usage.exitCode, 2);
    EXPECT_TRUE (usage.err.contains ("--no-cache")) << usage.err;
}

TEST (CliCache, ACacheThatCannotBeUsedIsSaidAndChangesNothingElse)
{
    TempFolder library;
    writeLibrary (library);
    filetimes::waitUntilSettled (library.path());
    const auto folder = library.path().getFullPathName();
    // One yardstick serves all the cases, as they alter only their own cache folders and never the
    // library.
    const auto plain = runCli ({ "preflight", "--no-cache", folder });

    // One way for a cache to be unusable: prepare brings the folder into that state, and said is
    // the rest of the message after the database's path.
    struct Case
    {
        const char* name;
        std::function<juce::String (const juce::File& cacheFolder)> prepare;   // the prefix to run the CLI with
        juce::String said;
    };

    const auto db = [] (const juce::File& cacheFolder) { return cacheFolder.getChildFile ("measurements.db"); };

    const Case cases[] = {
        { "damaged", [&] (const juce::File& c) { db (c).replaceWithText ("no measurements here"); return juce::String(); },
          " was damaged (file is not a database); it was started anew.\n" },
        { "from a newer Chanfold", [&] (const juce::File& c)
          {
              // The file is made by the cache class itself under a made-up version, the same 9.0.0
              // that the expected message repeats.
              MeasurementCache::Options newer;
              newer.programVersion = "9.0.0";
              MeasurementCache (c, newer).write ({});
              return juce::String();
          },
          " is from a newer Chanfold (Chanfold 9.0.0); it was left alone and not used.\n" },
        { "read-only", [&] (const juce::File& c)
          {
              { MeasurementCache made (c); }
              // The block above has closed the cache, so its files exist and can be given their
              // modes. The lock stays writable for everyone, leaving the database as the one file
              // that refuses writing.
              testfolders::setMode (c.getChildFile ("measurements.lock"), 0666);
              testfolders::setMode (db (c), 0444);
              // Permission bits do not stop root from writing, so under root the CLI is run as the
              // unprivileged user 65534; otherwise the read-only case would not arise.
              return juce::String (::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "");
          },
          " could not be used (the file is read-only); every file was read.\n" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TempFolder cacheFolder;
        // Open to everyone, because the read-only case may run the CLI as another user than the
        // one who made the folder.
        ASSERT_TRUE (testfolders::setMode (cacheFolder.path(), 0777));
        const auto prefix = c.prepare (cacheFolder.path());

        const auto r = runCli ({ "preflight", "--cache-dir", cacheFolder.path().getFullPathName(), folder }, prefix);
        EXPECT_EQ (r.out, plain.out);
        EXPECT_EQ (r.exitCode, 0);
        // The whole of stderr is compared, so a second message, or a missing one, fails the case
        // as well.
        EXPECT_EQ (r.err, "Measurement cache " + db (cacheFolder.path()).getFullPathName() + c.said);
    }
}

TEST (CliCache, AFullDiskUnderTheCacheIsSaidAndChangesNothingElse)
{
    TempFolder library, temp;
    writeLibrary (library);
    // Enough new records to outgrow the little space left on the disk. Lengths of 100 to 499
    // samples, with a pitch for each, make all 400 files different.
    for (int i = 0; i < 400; ++i)
        writeAudio (library.file ("Many/" + juce::String (i) + ".wav"), { sine (100 + i, 200.0 + i, 0.3) }, 44100.0, 16);
    filetimes::waitUntilSettled (library.path());
    const auto plain = runCli ({ "preflight", "--no-cache", library.path().getFullPathName() });

    // In a mount namespace of its own: the cache folder on a small file system that is
    // full, once the cache file is made, but for the pages its shared-memory index
    // needs and a few more.
    const auto disk = temp.file ("disk/x").getParentDirectory();
    // Outside the small disk, which is mounted only within the namespace: what is written here can
    // still be read after the script ends.
    const auto results = temp.file ("results/x").getParentDirectory();
    const auto cli = juce::String (CHANFOLD_CLI_PATH).quoted ('\'');
    // The first run makes the cache file while there is room; with --no-subfolders it meets only
    // Broken.wav, so the sound files are still to be recorded. dd then fills all but 12 free
    // blocks, 48 KiB if a block is 4096 bytes. The second run has 405 sound files to store in
    // that, about 121 bytes for each. Its exit status goes to a file, as the script's own status
    // is that of its last command. Status 90 marks a failed mount.
    const auto script = "mount -t tmpfs -o size=256k tmpfs " + quoted (disk) + " || exit 90\n"
                        + cli + " preflight --cache-dir " + quoted (disk) + " --no-subfolders " + quoted (library.path()) + " >/dev/null 2>&1\n"
                        "dd if=/dev/zero of=" + quoted (disk.getChildFile ("fill")) + " bs=4096 count=$(( $(stat -f -c %a "
                        + quoted (disk) + ") - 12 )) 2>/dev/null\n"
                        + cli + " preflight --cache-dir " + quoted (disk) + " " + quoted (library.path())
                        + " >" + quoted (results.getChildFile ("out.txt")) + " 2>" + quoted (results.getChildFile ("err.txt")) + "\n"
                        "echo $? >" + quoted (results.getChildFile ("status.txt")) + "\n";

    const auto scriptFile = temp.file ("run.sh");
    ASSERT_TRUE (scriptFile.replaceWithText (script, false, false, "\n"));
    // Root may mount in a new mount namespace directly; another user first needs a user namespace
    // in which it counts as root. Private propagation keeps the mount out of the rest of the
    // system.
    const juce::String namespaceCommand = ::geteuid() == 0 ? "unshare --mount --propagation private"
                                                           : "unshare --user --map-root-user --mount --propagation private";
    // The redirection is done by the outer shell, so it catches the complaints of unshare itself
    // as well as those of the script.
    const auto status = std::system ((namespaceCommand + " sh " + quoted (scriptFile) + " 2>" + quoted (results.getChildFile ("script-errors.txt"))).toRawUTF8());
    const auto scriptErrors = results.getChildFile ("script-errors.txt").loadFileAsString();

    // Systems that forbid namespaces or mounts skip the test instead of failing it: 90 is the
    // script's mark for the mount, and the word "unshare" in the errors shows that the namespace
    // was refused.
    if (WIFEXITED (status) && (WEXITSTATUS (status) == 90 || scriptErrors.contains ("unshare")))
        GTEST_SKIP() << "no small file system can be mounted here: " << scriptErrors;

    EXPECT_EQ (results.getChildFile ("status.txt").loadFileAsString().trim(), "0") << scriptErrors;
    EXPECT_EQ (results.getChildFile ("out.txt").loadFileAsString(), plain.out);
    const auto err = results.getChildFile ("err.txt").loadFileAsString();
    // Only the start and end of the message are fixed; the reason between the brackets is left
    // open.
    EXPECT_TRUE (err.startsWith ("Measurement cache " + disk.getChildFile ("measurements.db").getFullPathName()
                                 + " could not be updated (")) << err;
    EXPECT_TRUE (err.endsWith ("); what this run measured was not kept.\n")) << err;
}
