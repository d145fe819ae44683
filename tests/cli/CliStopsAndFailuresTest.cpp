// The command line when things go wrong: a signal in the middle of a write (a
// closed terminal, Ctrl+C, SIGTERM), a library with unreadable parts, a disk that
// fills up, and the desktop binary started without a display.

#include "CliRunner.h"
#include "TestAudio.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <future>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

// The parent's environment, which startCli copies into the child's because posix_spawn takes a
// complete list and not additions. The signal tests mostly use startCli, as they need the process
// id while the CLI is still running; the other tests wait for a whole shell command through runCli
// or std::system.
extern char** environ;

using namespace testaudio;
using namespace testfolders;

namespace
{
    // Searches the whole tree, since an output's temporary file may lie in a subfolder of "cfd".
    // The tests use it both ways: its presence shows that a write has begun, its absence
    // afterwards that the clean-up was done. Symbolic links are not followed, so the search stays
    // inside the folder.
    bool anyTemporaryFileUnder (const juce::File& folder)
    {
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
            if (f.getFileName().contains (".cfdtmp-"))
                return true;

        return false;
    }

    // The CLI started in the background, its streams going to files, with any further
    // environment variables ("NAME=value").
    pid_t startCli (const juce::StringArray& args, const juce::File& out, const juce::File& err,
                    const std::vector<std::string>& extraEnvironment = {})
    {
        // These actions run in the child before the CLI starts. Standard input is /dev/null, so
        // the CLI can't wait for a terminal, and both output files are emptied or created, so a
        // test may read them while the child is still writing.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, out.getFullPathName().toRawUTF8(),
                                          O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, err.getFullPathName().toRawUTF8(),
                                          O_WRONLY | O_CREAT | O_TRUNC, 0644);

        // The strings own the characters and argv only points into them. All of them must be in
        // place before the first pointer is taken, because a growing vector moves its strings and
        // would leave earlier pointers dangling. The first entry is the program's own path, as
        // argv[0].
        std::vector<std::string> strings { CHANFOLD_CLI_PATH };
        for (const auto& a : args)
            strings.push_back (a.toStdString());

        std::vector<char*> argv;
        for (auto& s : strings)
            argv.push_back (s.data());
        argv.push_back (nullptr);

        // A copy, because the environment array needs writable pointers and the parameter is
        // const. The additions follow the inherited entries and don't replace them, so they are
        // meant for names that are not set already. A null pointer ends the list, as it does argv.
        std::vector<std::string> environmentStrings (extraEnvironment);
        std::vector<char*> environment;
        for (auto** e = environ; *e != nullptr; ++e)
            environment.push_back (*e);
        for (auto& e : environmentStrings)
            environment.push_back (e.data());
        environment.push_back (nullptr);

        pid_t pid = -1;
        const auto failed = posix_spawn (&pid, CHANFOLD_CLI_PATH, &actions, nullptr, argv.data(), environment.data());
        posix_spawn_file_actions_destroy (&actions);
        // posix_spawn returns an error number, not -1, so every non-zero result is turned into -1
        // here. Callers must check for a pid above zero before they signal it: kill with -1 would
        // reach every process the user may signal.
        return failed == 0 ? pid : -1;
    }

    // The child's wait status, or -1 when it has not ended within the bound (it is
    // then killed: a hang guard, not a timing check).
    int waitFor (pid_t pid, int seconds = 120)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (seconds);

        for (;;)
        {
            int status = 0;

            // WNOHANG makes waitpid return 0 while the child runs. The child is asked before the
            // clock, so one that has already ended gives its real status even with a bound of zero
            // seconds.
            if (::waitpid (pid, &status, WNOHANG) == pid)
                return status;

            if (std::chrono::steady_clock::now() > end)
            {
                ::kill (pid, SIGKILL);
                ::waitpid (pid, &status, 0);
                // The blocking waitpid above has collected the killed child, so no zombie stays
                // behind. The real status is dropped on purpose: -1 tells the caller about a hang,
                // which a status showing SIGKILL would not make plain.
                return -1;
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }
}

TEST (CliSignals, ASignalDuringAWriteStopsCleanly)
{
    struct Case
    {
        int signal;
        const char* name;
        // SIGHUP gives 129, which is 128 + 1, and SIGINT gives 130, which is 128 + 2. SIGTERM
        // shares the 130 of SIGINT and does not follow the 128 + 15 = 143 of a shell.
        int exitCode;
    };

    const Case cases[] = {
        { SIGHUP, "SIGHUP", 129 },
        { SIGTERM, "SIGTERM", 130 },
        { SIGINT, "SIGINT", 130 },
    };

    // One long stereo file, normalised: it is read once for its peak, then written.
    TempFolder sources;
    // 90 seconds at 48000 Hz are 4,320,000 samples for each channel, enough for the write to be
    // caught in the middle. The two channels hold different noise, so the output is a true stereo
    // file. It is made once and copied for each case, as making it costs more than copying.
    const auto source = writeAudio (sources.file ("long.wav"), { noise (90 * 48000, 0.5, 1), noise (90 * 48000, 0.5, 2) },
                                    48000.0, 24);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TempFolder temp;
        ASSERT_TRUE (source.copyFileTo (temp.file ("Library/long.wav")));
        // The folder that holds the copy. The stream files lie beside it and not in it, so they
        // are no part of the library that is processed.
        const auto library = temp.file ("Library/x").getParentDirectory();

        const auto pid = startCli ({ "process", "--normalise", "-1", library.getFullPathName() },
                                   temp.file ("out.txt"), temp.file ("err.txt"));
        ASSERT_GT (pid, 0);

        // The signal comes while the output is being written: once its temporary
        // file is there.
        bool seen = false, ended = false;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (120);

        while (! seen && ! ended && std::chrono::steady_clock::now() < end)
        {
            seen = anyTemporaryFileUnder (library);
            int early = 0;
            // waitpid is reached only when no temporary file was seen. When one was, the child has
            // not been collected, so its pid still belongs to it and can be signalled and waited
            // for below. When the child ends early, this call collects it and the loop stops.
            ended = ! seen && ::waitpid (pid, &early, WNOHANG) == pid;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        if (! seen)
        {
            // A child that ended was collected by the loop, so only one still running is waited
            // for. The bound of zero seconds means it is killed almost at once.
            if (! ended)
                waitFor (pid, 0);

            ADD_FAILURE() << "the run " << (ended ? "ended" : "hung") << " before its output was being written";
            // The failure is recorded and the next signal still gets its turn, whereas an ASSERT
            // would end the whole test.
            continue;
        }

        ::kill (pid, c.signal);
        const auto status = waitFor (pid);
        ASSERT_NE (status, -1) << "the CLI did not end after the signal";

        // The CLI must exit by itself after cleaning up. A process killed by the signal would have
        // no exit code, and its 129 or 130 would come only from a shell's way of showing it.
        EXPECT_TRUE (WIFEXITED (status));
        EXPECT_EQ (WEXITSTATUS (status), c.exitCode);

        const auto out = temp.file ("out.txt").loadFileAsString();
        const auto err = temp.file ("err.txt").loadFileAsString();
        // The only file was still being written, so it counts as not done: 0 of 1. The line breaks
        // around the text make sure that it stands on a line of its own, directly above the
        // footer's rule.
        EXPECT_TRUE (out.contains ("\nRun stopped by the user after 0 of 1 file.\n=====")) << out;
        EXPECT_TRUE (out.endsWith ("Orvane Chanfold | Process complete.\n"));
        EXPECT_TRUE (err.contains ("Run stopped by the user after 0 of 1 file.")) << err;
        EXPECT_FALSE (anyTemporaryFileUnder (library));
        // No output may appear under its final name, since a half-written file there would look
        // finished.
        EXPECT_EQ (library.getChildFile ("cfd/Stereo Files").getNumberOfChildFiles (juce::File::findFiles, "*"), 0);

        // The log file got its footer too.
        const auto logs = library.getChildFile ("cfd").findChildFiles (juce::File::findFiles, false, "cfd log *.txt");
        // Stops here when the count is wrong, because the next line reads the first entry.
        ASSERT_EQ (logs.size(), 1);
        EXPECT_TRUE (logs[0].loadFileAsString().endsWith ("Orvane Chanfold | Process complete.\n"));
    }
}

TEST (CliSignals, AStoppedReportEndsWellFormedOnStdoutAndIsNeverPutInPlaceAsAFile)
{
    // Long enough to be read for a good while after it has begun.
    TempFolder sources;
    // 60 seconds of stereo noise, copied six times below, so that the preflight still has files to
    // read when the signal arrives.
    const auto source = writeAudio (sources.file ("long.wav"), { noise (60 * 48000, 0.5, 1), noise (60 * 48000, 0.5, 2) },
                                    48000.0, 24);

    for (const bool toFile : { false, true })
    {
        SCOPED_TRACE (toFile ? "--output" : "stdout");
        TempFolder temp;
        for (int i = 0; i < 6; ++i)
            ASSERT_TRUE (source.copyFileTo (temp.file ("Library/take " + juce::String (i) + ".wav")));

        const auto library = temp.file ("Library");
        const auto reports = temp.file ("Reports/x").getParentDirectory();
        const auto report = reports.getChildFile ("report.jsonl");
        // An older report under the target's name. A stopped run must leave it untouched, so its
        // text is compared again at the end.
        report.replaceWithText ("the last report");

        juce::StringArray args { "preflight", "--format", "jsonl", "--pan-bias", "12" };
        if (toFile)
            args.addArray ({ "--output", report.getFullPathName() });
        // The library comes last, after the options, in both forms of the command.
        args.add (library.getFullPathName());

        const auto pid = startCli (args, temp.file ("out.txt"), temp.file ("err.txt"));
        ASSERT_GT (pid, 0);

        // The signal comes once the report has begun: its temporary file is there, or its header is out.
        const auto begun = [&]
        {
            // The pattern ".*" matches names that begin with a dot, as the temporary file's does
            // and report.jsonl does not, so the old report can't be mistaken for the start of the
            // new one. In the stdout form the header has to reach the file while the run is still
            // going, so this also needs the CLI to flush it early.
            return toFile ? reports.getNumberOfChildFiles (juce::File::findFiles, ".*") > 0
                          : temp.file ("out.txt").loadFileAsString().contains ("\"type\":\"header\"");
        };

        bool seen = false, ended = false;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (120);

        while (! seen && ! ended && std::chrono::steady_clock::now() < end)
        {
            seen = begun();
            int early = 0;
            // As in the test above, the child is collected only when the report was not seen to
            // begin, so a pid that gets the signal is still the CLI's.
            ended = ! seen && ::waitpid (pid, &early, WNOHANG) == pid;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        ASSERT_TRUE (seen) << "the report never began";
        ::kill (pid, SIGINT);
        const auto status = waitFor (pid);
        ASSERT_NE (status, -1);
        ASSERT_TRUE (WIFEXITED (status));

        // Status 0 means that the whole library was read before the signal took effect. The checks
        // below are about a stopped report and would say nothing useful then, so the pass ends
        // with this one failure.
        if (WEXITSTATUS (status) == 0)
        {
            ADD_FAILURE() << "the preflight ended before the signal";
            continue;
        }

        EXPECT_EQ (WEXITSTATUS (status), 130);
        EXPECT_TRUE (temp.file ("err.txt").loadFileAsString().contains ("Preflight stopped."));

        if (toFile)
        {
            EXPECT_EQ (temp.file ("out.txt").loadFileAsString(), "");
            // The new report goes to a temporary file first and takes the target's name only when
            // it is complete. After a stop the reader therefore still finds the previous report,
            // whole.
            EXPECT_EQ (report.loadFileAsString(), "the last report");
            EXPECT_EQ (reports.getNumberOfChildFiles (juce::File::findFiles, "*"), 1) << "no temporary file is left";
        }
        else
        {
            // Every line is whole, and the last one says the report stopped.
            const auto lines = juce::StringArray::fromLines (temp.file ("out.txt").loadFileAsString().trimEnd());
            // A header and a summary are the least a stopped report can hold, as the signal may
            // come before the first file is done.
            ASSERT_GE (lines.size(), 2);
            EXPECT_TRUE (lines[0].startsWith ("{\"type\":\"header\""));
            // The comparison is with the raw start of the line, so it also fixes the order of the
            // keys: type first, then stopped.
            EXPECT_TRUE (lines[lines.size() - 1].startsWith ("{\"type\":\"summary\",\"stopped\":true,")) << lines[lines.size() - 1];
            // Checks what lies between the header and the summary. With five lines these are 1 to
            // 3; with two lines there are none and the loop does not run. The closing brace shows
            // that the stop did not cut a line short.
            for (int i = 1; i < lines.size() - 1; ++i)
                EXPECT_TRUE (lines[i].startsWith ("{\"type\":\"file\",") && lines[i].endsWith ("}")) << lines[i];
        }
    }
}

namespace
{
    // Waits until an output is being written (its temporary file is there); false when
    // the run ended or hung first.
    bool waitForATemporaryFile (pid_t pid, const juce::File& library)
    {
        // The deadline covers a run that neither writes nor ends. This function never kills the
        // child, so after a timeout the caller still has a running process to deal with.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (120);

        while (std::chrono::steady_clock::now() < end)
        {
            // Looked for before the child is asked, so that true always leaves an uncollected
            // child, which the caller can signal and wait for.
            if (anyTemporaryFileUnder (library))
                return true;

            int status = 0;
            if (::waitpid (pid, &status, WNOHANG) == pid)
                return false;

            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        return false;
    }

    // For runs stopped before any file was done, so the count is always 0 and only the total
    // changes: 1 gives "0 of 1 file." and 3 gives "0 of 3 files." The stop line and the footer
    // must be in both stdout and the log file, and no temporary file may remain.
    void expectStoppedCleanly (const juce::File& library, const juce::String& out, int files)
    {
        const auto stopLine = "Run stopped by the user after 0 of " + juce::String (files) + (files == 1 ? " file." : " files.");
        EXPECT_TRUE (out.contains ("\n" + stopLine + "\n=====")) << out;
        EXPECT_TRUE (out.endsWith ("Orvane Chanfold | Process complete.\n")) << out;
        EXPECT_FALSE (anyTemporaryFileUnder (library));

        const auto logs = library.getChildFile ("cfd").findChildFiles (juce::File::findFiles, false, "cfd log *.txt");
        // A failed ASSERT leaves this helper only; the calling test goes on with its next line.
        ASSERT_EQ (logs.size(), 1);
        EXPECT_TRUE (logs[0].loadFileAsString().contains (stopLine));
        EXPECT_TRUE (logs[0].loadFileAsString().endsWith ("Orvane Chanfold | Process complete.\n"));
    }
}

TEST (CliSignals, AStopEndsTheRunWhileEveryWriteHangs)
{
    struct Case
    {
        const char* name;
        int signal;
        int count;       // one signal waits a second for the workers, a second one does not
        int exitCode;
    };

    const Case cases[] = {
        { "SIGINT", SIGINT, 1, 130 },
        { "SIGTERM twice", SIGTERM, 2, 130 },
        { "SIGHUP", SIGHUP, 1, 129 },
    };

    TempFolder sources;
    // 20 seconds are enough here, because the writes never finish and the moment can't be missed
    // by being slow.
    const auto source = writeAudio (sources.file ("take.wav"), { noise (20 * 48000, 0.5, 1), noise (20 * 48000, 0.5, 2) },
                                    48000.0, 24);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TempFolder temp;
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE (source.copyFileTo (temp.file ("Library/take " + juce::String (i) + ".wav")));
        const auto library = temp.file ("Library");

        // Every write to an output's temporary file hangs: the workers never return.
        const auto pid = startCli ({ "process", "--normalise", "-1", library.getFullPathName() },
                                   temp.file ("out.txt"), temp.file ("err.txt"),
                                   { std::string ("LD_PRELOAD=") + CHANFOLD_STUCK_WRITES_PATH });
        // LD_PRELOAD was set for this child alone, through startCli's extra environment, so the
        // test's own writes and copies are not affected.
        ASSERT_GT (pid, 0);

        // The temporary file can still be created, as only the writes to it hang. Its presence
        // therefore shows that a worker has reached the point where it gets stuck.
        if (! waitForATemporaryFile (pid, library))
        {
            waitFor (pid, 0);
            ADD_FAILURE() << "the run ended or hung before its outputs were being written";
            continue;
        }

        // The signals follow each other without a pause, so in the case with two the second one
        // comes while the first is being dealt with.
        for (int i = 0; i < c.count; ++i)
            ::kill (pid, c.signal);

        // Half the usual bound. The workers never return, so the run can end in time only when the
        // stop does not depend on them.
        const auto status = waitFor (pid, 60);
        ASSERT_NE (status, -1) << "the CLI did not end after the signal";
        EXPECT_TRUE (WIFEXITED (status));
        EXPECT_EQ (WEXITSTATUS (status), c.exitCode);

        // None of the three files could be finished, hence 0 of 3. The temporary files have to be
        // gone although the workers that made them are still stuck.
        expectStoppedCleanly (library, temp.file ("out.txt").loadFileAsString(), 3);
        EXPECT_TRUE (temp.file ("err.txt").loadFileAsString().contains ("Run stopped by the user after 0 of 3 files."));
    }
}

TEST (CliSignals, TimeoutsSignalReachesTheCleanUp)
{
    // timeout sends its signal to the command and then to the command's whole process
    // group: the command gets it twice. The run still ends with its stop line, its
    // footer and no temporary file.
    TempFolder temp;
    writeAudio (temp.file ("Library/take.wav"), { noise (20 * 48000, 0.5, 1), noise (20 * 48000, 0.5, 2) }, 48000.0, 24);
    const auto library = temp.file ("Library");

    // The three is timeout's limit in seconds; the stuck write keeps the CLI busy until then. The
    // variable stands before timeout, and the CLI inherits it from there. Paths are in single
    // quotes because the temporary folder's path goes through the shell.
    const auto command = "LD_PRELOAD='" + juce::String (CHANFOLD_STUCK_WRITES_PATH) + "' timeout -s TERM 3 '"
                       + juce::String (CHANFOLD_CLI_PATH) + "' process --normalise -1 '" + library.getFullPathName()
                       + "' >'" + temp.file ("out.txt").getFullPathName() + "' 2>'" + temp.file ("err.txt").getFullPathName()
                       + "' </dev/null";

    // A hang guard around the command, not a timing check.
    auto ended = std::make_shared<std::promise<int>>();
    // The promise is shared with the thread, and the command is copied into it, because the thread
    // is detached and may outlive this test when the run hangs. A future from std::async would not
    // do: its destructor waits for the task, so the guard itself would hang.
    auto status = ended->get_future();
    std::thread ([ended, command] { ended->set_value (std::system (command.toRawUTF8())); }).detach();
    ASSERT_EQ (status.wait_for (std::chrono::seconds (120)), std::future_status::ready) << "the run did not end";

    const auto exitStatus = status.get();
    EXPECT_TRUE (WIFEXITED (exitStatus));
    EXPECT_EQ (WEXITSTATUS (exitStatus), 124);   // timeout's own status for a command it stopped
    // timeout's 124 hides the CLI's own exit code, so the proof that the clean-up ran lies in
    // stdout, the log and the folder.
    expectStoppedCleanly (library, temp.file ("out.txt").loadFileAsString(), 1);
}

TEST (CliFailures, AnUnreadableLibraryGivesStatusOneAndNamesEveryPart)
{
    TempFolder temp;
    const auto& library = temp.path();
    writeAudio (temp.file ("good.wav"), { sine (4410, 440.0, 0.5) });
    ASSERT_TRUE (makeFifo (temp.file ("pipe.wav")));
    // The byte 0xFF can't occur in UTF-8, so this name has no valid text form, and the report
    // below has to show it as \xFF.
    ASSERT_TRUE (writeFileWithRawName (library, "bad\xff.wav", juce::MemoryBlock ("RIFF", 4)));
    writeAudio (temp.file ("Locked/inside.wav"), { sine (4410, 220.0, 0.5) });
    // Closed only after inside.wav was written into it. With mode 0 the folder can be neither
    // listed nor entered, so the file in it is never found and is in none of the counts.
    ASSERT_TRUE (setMode (temp.file ("Locked"), 0));
    // The user "nobody" does not own the library but has to create the "cfd" folder in it.
    ASSERT_TRUE (setMode (library, 0777));

    // Permissions bind only an ordinary user: the superuser runs the CLI as "nobody",
    // with a measurement cache folder that user may write.
    TempFolder cacheHome;
    ASSERT_TRUE (setMode (cacheHome.path(), 0777));
    // Goes unquoted in front of the command, so the cache path brings its own quotes. An ordinary
    // user needs no prefix, as the closed folder already binds that user.
    const juce::String asUser = ::geteuid() == 0 ? "env XDG_CACHE_HOME=" + cacheHome.path().getFullPathName().quoted ('\'')
                                                       + " setpriv --reuid=65534 --regid=65534 --clear-groups"
                                                 : "";

    const auto preflight = runCli ({ "preflight", library.getFullPathName() }, asUser);
    // The report is complete, but status 1 lets a script see that part of the library is missing
    // from it.
    EXPECT_EQ (preflight.exitCode, 1);
    EXPECT_TRUE (preflight.out.contains (" pipe.wav (unreadable: not a regular file (FIFO), size 0MB)\n")) << preflight.out;
    // Two entries, the badly named file and the closed folder. The FIFO is not among them: it has
    // a line of its own in the list of files, checked above.
    EXPECT_TRUE (preflight.out.contains ("2 folders or files could not be read (processing counts each as failed):\n"
                                         "bad\\xFF.wav (unreadable: the name is not valid UTF-8)\n"
                                         "Locked (unreadable folder: permission denied)\n")) << preflight.out;
    // Compared as a whole, so nothing else may be written to stderr.
    EXPECT_EQ (preflight.err, "2 folders or files could not be read; the report names them.\n");

    const auto process = runCli ({ "process", library.getFullPathName() }, asUser);
    EXPECT_EQ (process.exitCode, 1);
    // How the numbers come about: good.wav and pipe.wav are the 2 source files, and good.wav gives
    // the 1 output. The 2 failures are pipe.wav and the badly named file, and the 1 folder is
    // Locked.
    EXPECT_TRUE (process.err.startsWith ("1 output file completed successfully from 2 source files. "
                                         "2 files failed and 1 folder could not be read; see the run log.\n"))
        << process.err;

    // Opens the folder again, since an ordinary user could not delete inside.wav from a folder
    // with mode 0.
    setMode (temp.file ("Locked"), 0755);
}

TEST (CliFailures, AFullDiskIsReportedAndTheTerminalKeepsEveryLine)
{
    TempFolder temp;
    // Ten tones from 100 to 1000 Hz, each only 100 samples long, so that all the copies fit on the
    // small file system with room to spare.
    for (int i = 0; i < 10; ++i)
        writeAudio (temp.file ("sources/f" + juce::String (i) + ".wav"), { sine (100, 100.0 * (i + 1), 0.5) }, 44100.0, 16);

    const auto mountPoint = temp.file ("disk/x").getParentDirectory();
    // Outside the mount point, because what is on the mounted file system disappears with the
    // shell. The script copies everything the checks need to this folder.
    const auto results = temp.file ("results/x").getParentDirectory();

    // In a mount namespace of its own (gone with the shell): a small file system,
    // the library copied onto it, the rest filled but for one page, then the run.
    const auto quote = [] (const juce::File& f) { return f.getFullPathName().quoted ('\''); };
    // The order matters. "pad" takes one block of 4096 bytes, "fill" takes the rest until dd
    // fails, and removing "pad" frees that block again: enough for the log to begin but not to
    // end. The CLI's status is saved directly after the run, as the next command would replace it.
    // Exit status 90 is kept for a mount that failed, so that it can be told from the CLI's own
    // codes.
    const auto script = "mount -t tmpfs -o size=256k tmpfs " + quote (mountPoint) + " || exit 90\n"
                        "mkdir " + quote (mountPoint.getChildFile ("Lib")) + "\n"
                        "cp " + quote (temp.file ("sources")) + "/*.wav " + quote (mountPoint.getChildFile ("Lib")) + "\n"
                        "dd if=/dev/zero of=" + quote (mountPoint.getChildFile ("pad")) + " bs=4096 count=1 2>/dev/null\n"
                        "dd if=/dev/zero of=" + quote (mountPoint.getChildFile ("fill")) + " bs=4096 2>/dev/null\n"
                        "rm " + quote (mountPoint.getChildFile ("pad")) + "\n"
                        + juce::String (CHANFOLD_CLI_PATH).quoted ('\'') + " process " + quote (mountPoint.getChildFile ("Lib"))
                        + " >" + quote (results.getChildFile ("out.txt")) + " 2>" + quote (results.getChildFile ("err.txt")) + "\n"
                        "echo $? >" + quote (results.getChildFile ("status.txt")) + "\n"
                        "cp " + quote (mountPoint.getChildFile ("Lib/cfd")) + "/*.txt " + quote (results.getChildFile ("log.txt")) + "\n"
                        "find " + quote (mountPoint.getChildFile ("Lib/cfd")) + " -type f >" + quote (results.getChildFile ("files.txt")) + "\n";

    const auto scriptFile = temp.file ("run.sh");
    // Written as plain text with no byte order mark and with bare line feeds, since sh would take
    // a carriage return as part of the last word on a line.
    ASSERT_TRUE (scriptFile.replaceWithText (script, false, false, "\n"));

    // Mounting needs root's rights. An ordinary user gets them from a user namespace in which that
    // user is mapped to root; the superuser needs the mount namespace only. Private propagation
    // keeps the mount out of the rest of the system.
    const juce::String namespaceCommand = ::geteuid() == 0 ? "unshare --mount --propagation private"
                                                           : "unshare --user --map-root-user --mount --propagation private";
    const auto status = std::system ((namespaceCommand + " sh " + quote (scriptFile) + " 2>" + quote (results.getChildFile ("script-errors.txt"))).toRawUTF8());

    const auto scriptErrors = results.getChildFile ("script-errors.txt").loadFileAsString();

    // Some machines don't allow namespaces or mounts, which says nothing about the CLI, so the
    // test is skipped. This has to come before the checks below, as no result files exist in that
    // case.
    if (WIFEXITED (status) && (WEXITSTATUS (status) == 90 || scriptErrors.contains ("unshare")))
        GTEST_SKIP() << "no small file system can be mounted here: " << scriptErrors;

    // status.txt is written after the CLI has ended, so its presence shows that the script got
    // past the run.
    ASSERT_TRUE (results.getChildFile ("status.txt").existsAsFile()) << scriptErrors;
    EXPECT_EQ (results.getChildFile ("status.txt").loadFileAsString().trim(), "1");

    const auto out = results.getChildFile ("out.txt").loadFileAsString();
    const auto err = results.getChildFile ("err.txt").loadFileAsString();
    const auto log = results.getChildFile ("log.txt").loadFileAsString();

    // Every output was refused before writing, with the reason; none counts.
    EXPECT_TRUE (out.contains ("Decision: Mono -> Copy FAILED (not enough free space: the output needs about ")) << out;
    // One error for each of the ten files.
    EXPECT_TRUE (out.contains ("\n  Errors: 10\n"));
    EXPECT_TRUE (err.startsWith ("0 output files completed successfully from 10 source files. 10 files failed; "
                                 "see the run log. The run log file is incomplete (writing the log failed: no space "
                                 "left on device); the terminal shows every line.\n")) << err;
    EXPECT_TRUE (err.contains ("\nRun log (incomplete): ")) << err;

    // The terminal's copy is whole; the file is its beginning, as far as the disk took it.
    EXPECT_TRUE (out.endsWith ("Orvane Chanfold | Process complete.\n"));
    // An empty log would make the next check pass without proving anything, as every text contains
    // an empty one.
    EXPECT_GT (log.length(), 0);
    // The log has to appear in stdout in one unbroken piece. Together with the missing footer,
    // this shows that it was cut off and not changed.
    EXPECT_TRUE (out.contains (log));
    EXPECT_FALSE (log.endsWith ("Orvane Chanfold | Process complete.\n"));

    // Nothing but the log is in the output folder: no audio, no temporary file.
    const auto files = juce::StringArray::fromLines (results.getChildFile ("files.txt").loadFileAsString().trim());
    // The listing was made after the run and covers files in subfolders as well. The single entry
    // has to be the log, which the next line checks by its name.
    ASSERT_EQ (files.size(), 1) << files.joinIntoString ("\n");
    EXPECT_TRUE (files[0].contains ("/cfd/cfd log ")) << files[0];
}

TEST (DesktopApp, WithoutADisplayItSaysSoAndExits)
{
    // A display number no server listens on.
    int free = 500;
    // A running X server has a socket named after its number, so display :500 has
    // /tmp/.X11-unix/X500. The search goes up from 500 until no such file is there.
    while (juce::File ("/tmp/.X11-unix/X" + juce::String (free)).exists())
        ++free;

    struct Case
    {
        juce::String environment;
        juce::String reason;
    };

    // A missing variable and a display that can't be reached give different reasons. With 500
    // free, the second reason reads: the display ":500" cannot be opened.
    const Case cases[] = {
        { "env -u DISPLAY", "DISPLAY is not set" },
        { "env DISPLAY=:" + juce::String (free), "the display \":" + juce::String (free) + "\" cannot be opened" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.environment);
        TempFolder streams;
        const auto err = streams.file ("err.txt");
        const auto command = c.environment + " " + juce::String (CHANFOLD_APP_PATH).quoted ('\'') + " >/dev/null 2>"
                           + err.getFullPathName().quoted ('\'') + " </dev/null";

        const auto status = std::system (command.toRawUTF8());

        ASSERT_TRUE (WIFEXITED (status)) << "ended by a signal";
        EXPECT_EQ (WEXITSTATUS (status), 1);
        // The whole of stderr is compared, so a toolkit's own warning about the display would fail
        // the test too. Stdout was thrown away, so the message must come on stderr.
        EXPECT_EQ (err.loadFileAsString(), "Chanfold needs a graphical display (" + c.reason
                                           + "); for a terminal use chanfold-cli.\n");
    }
}

TEST (DesktopApp, AnswersHelpAndVersionAndRefusesExtraArgumentsWithoutADisplay)
{
    struct Case
    {
        juce::String arguments;
        int exitStatus;
        // Left empty where a case expects nothing special: any text contains the empty one, so
        // that check then passes. Whether stderr is really empty is checked separately at the end
        // of the loop.
        juce::String outContains, errContains;
    };

    // The two refusals exit with 1, the same status as a missing display, so they are told apart
    // by their text.
    const Case cases[] = {
        { "--version", 0, "1.0.5", {} },
        { "--help", 0, "Usage: Chanfold [OPTIONS] [FOLDER]", {} },
        { "one two", 1, {}, "Chanfold: One folder at a time: 2 were given." },
        { "/no/such/folder/anywhere", 1, {}, "/no/such/folder/anywhere" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments);
        TempFolder streams;
        const auto out = streams.file ("out.txt");
        const auto err = streams.file ("err.txt");
        // The arguments go in without quotes, so the shell splits "one two" into two folders,
        // which is what that case needs. DISPLAY is removed in every case, so none of these
        // answers can depend on a window.
        const auto command = "env -u DISPLAY " + juce::String (CHANFOLD_APP_PATH).quoted ('\'') + " " + c.arguments
                           + " >" + out.getFullPathName().quoted ('\'') + " 2>" + err.getFullPathName().quoted ('\'')
                           + " </dev/null";

        const auto status = std::system (command.toRawUTF8());

        ASSERT_TRUE (WIFEXITED (status)) << "ended by a signal";
        EXPECT_EQ (WEXITSTATUS (status), c.exitStatus);
        EXPECT_TRUE (out.loadFileAsString().contains (c.outContains)) << out.loadFileAsString();
        EXPECT_TRUE (err.loadFileAsString().contains (c.errContains)) << err.loadFileAsString();

        // What the arguments ask is answered before the display is looked for.
        if (c.exitStatus == 0)
            EXPECT_EQ (err.loadFileAsString(), "");
        else
            EXPECT_TRUE (err.loadFileAsString().endsWith ("for a terminal use chanfold-cli.\n"));
    }
}
