// The command line when things go wrong: a library with unreadable parts and a
// disk that fills up.

#include "CliRunner.h"
#include "TestAudio.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace testaudio;
using namespace testfolders;

TEST (CliFailures, AnUnreadableLibraryGivesStatusOneAndNamesEveryPart)
{
    TempFolder temp;
    const auto& library = temp.path();
    writeAudio (temp.file ("good.wav"), { sine (4410, 440.0, 0.5) });
    ASSERT_TRUE (makeFifo (temp.file ("pipe.wav")));
    ASSERT_TRUE (writeFileWithRawName (library, "bad\xff.wav", juce::MemoryBlock ("RIFF", 4)));
    writeAudio (temp.file ("Locked/inside.wav"), { sine (4410, 220.0, 0.5) });
    ASSERT_TRUE (setMode (temp.file ("Locked"), 0));
    ASSERT_TRUE (setMode (library, 0777));

    // Permissions bind only an ordinary user: the superuser runs the CLI as "nobody".
    const juce::String asUser = ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "";

    const auto preflight = runCli ({ "preflight", library.getFullPathName() }, asUser);
    EXPECT_EQ (preflight.exitCode, 1);
    EXPECT_TRUE (preflight.out.contains (" pipe.wav (unreadable: not a regular file (FIFO), size 0MB)\n")) << preflight.out;
    EXPECT_TRUE (preflight.out.contains ("2 folders or files could not be read (processing counts each as failed):\n"
                                         "bad\\xFF.wav (unreadable: the name is not valid UTF-8)\n"
                                         "Locked (unreadable folder: permission denied)\n")) << preflight.out;
    EXPECT_EQ (preflight.err, "2 folders or files could not be read; the report names them.\n");

    const auto process = runCli ({ "process", library.getFullPathName() }, asUser);
    EXPECT_EQ (process.exitCode, 1);
    EXPECT_TRUE (process.err.startsWith ("1 output file completed successfully from 2 source files. "
                                         "2 files failed and 1 folder could not be read; see the run log.\n"))
        << process.err;

    setMode (temp.file ("Locked"), 0755);
}

TEST (CliFailures, AFullDiskIsReportedAndTheTerminalKeepsEveryLine)
{
    TempFolder temp;
    for (int i = 0; i < 10; ++i)
        writeAudio (temp.file ("sources/f" + juce::String (i) + ".wav"), { sine (100, 100.0 * (i + 1), 0.5) }, 44100.0, 16);

    const auto mountPoint = temp.file ("disk/x").getParentDirectory();
    const auto results = temp.file ("results/x").getParentDirectory();

    // In a mount namespace of its own (gone with the shell): a small file system,
    // the library copied onto it, the rest filled but for one page, then the run.
    const auto quote = [] (const juce::File& f) { return f.getFullPathName().quoted ('\''); };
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
    ASSERT_TRUE (scriptFile.replaceWithText (script, false, false, "\n"));

    const juce::String namespaceCommand = ::geteuid() == 0 ? "unshare --mount --propagation private"
                                                           : "unshare --user --map-root-user --mount --propagation private";
    const auto status = std::system ((namespaceCommand + " sh " + quote (scriptFile) + " 2>" + quote (results.getChildFile ("script-errors.txt"))).toRawUTF8());

    const auto scriptErrors = results.getChildFile ("script-errors.txt").loadFileAsString();

    if (WIFEXITED (status) && (WEXITSTATUS (status) == 90 || scriptErrors.contains ("unshare")))
        GTEST_SKIP() << "no small file system can be mounted here: " << scriptErrors;

    ASSERT_TRUE (results.getChildFile ("status.txt").existsAsFile()) << scriptErrors;
    EXPECT_EQ (results.getChildFile ("status.txt").loadFileAsString().trim(), "1");

    const auto out = results.getChildFile ("out.txt").loadFileAsString();
    const auto err = results.getChildFile ("err.txt").loadFileAsString();
    const auto log = results.getChildFile ("log.txt").loadFileAsString();

    // Every output was refused before writing, with the reason; none counts.
    EXPECT_TRUE (out.contains ("Decision: Mono -> Copy FAILED (not enough free space: the output needs about ")) << out;
    EXPECT_TRUE (out.contains ("\n  Errors: 10\n"));
    EXPECT_TRUE (err.startsWith ("0 output files completed successfully from 10 source files. 10 files failed; "
                                 "see the run log. The run log file is incomplete (writing the log failed: no space "
                                 "left on device); the terminal shows every line.\n")) << err;
    EXPECT_TRUE (err.contains ("\nRun log (incomplete): ")) << err;

    // The terminal's copy is whole; the file is its beginning, as far as the disk took it.
    EXPECT_TRUE (out.endsWith ("Orvane Chanfold | Process complete.\n"));
    EXPECT_GT (log.length(), 0);
    EXPECT_TRUE (out.contains (log));
    EXPECT_FALSE (log.endsWith ("Orvane Chanfold | Process complete.\n"));

    // Nothing but the log is in the output folder: no audio, no temporary file.
    const auto files = juce::StringArray::fromLines (results.getChildFile ("files.txt").loadFileAsString().trim());
    ASSERT_EQ (files.size(), 1) << files.joinIntoString ("\n");
    EXPECT_TRUE (files[0].contains ("/cfd/cfd log ")) << files[0];
}
