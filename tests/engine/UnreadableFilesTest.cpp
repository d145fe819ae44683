// Files that cannot be read: special files named like audio, links that lead
// nowhere, files without permission, implausible sample rates, damaged content, and
// a file that shrinks while it is read. Nothing may block; each gives its reason.

#include "TestAudio.h"
#include "TestFolders.h"
#include "audiofile/AudioReading.h"
#include "WholeFileReference.h"

#include <gtest/gtest.h>

#include <functional>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace chanfold;
using namespace testaudio;
using namespace testfolders;

namespace
{
    // A listening socket bound at the path, closed when the object goes.
    struct BoundSocket
    {
        int fd = -1;

        explicit BoundSocket (const juce::File& path)
        {
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            const auto text = path.getFullPathName().toStdString();

            if (text.size() >= sizeof (address.sun_path))
                return;

            std::copy (text.begin(), text.end(), address.sun_path);
            fd = ::socket (AF_UNIX, SOCK_STREAM, 0);

            if (fd >= 0 && ::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0)
            {
                ::close (fd);
                fd = -1;
            }
        }

        ~BoundSocket()
        {
            if (fd >= 0)
                ::close (fd);
        }
    };

    struct ReadCase
    {
        const char* name;
        std::function<bool (const juce::File&)> make;
        bool readable;
        bool corrupt;
        const char* reason;
    };
}

TEST (UnreadableFiles, EachOpenFailsAtOnceWithItsReason)
{
    TempFolder folder;
    std::unique_ptr<BoundSocket> socket;

    const std::vector<ReadCase> cases {
        { "fifo.wav", [] (const juce::File& f) { return makeFifo (f); }, false, false, "not a regular file (FIFO)" },
        { "socket.wav", [&] (const juce::File& f) { socket = std::make_unique<BoundSocket> (f); return socket->fd >= 0; },
          false, false, "not a regular file (socket)" },
        { "device.wav", [] (const juce::File& f) { return juce::File ("/dev/null").createSymbolicLink (f, false); },
          false, false, "not a regular file (character device)" },
        { "folder.wav", [] (const juce::File& f) { return f.createDirectory().wasOk(); },
          false, false, "not a regular file (folder)" },
        { "nowhere.wav", [] (const juce::File& f) { return juce::File ("/nonexistent-chanfold/x.wav").createSymbolicLink (f, false); },
          false, false, "a link that leads nowhere" },
        { "one hertz.wav", [] (const juce::File& f) { return writeBytes (f, testbytes::monoWavAt (1)).existsAsFile(); },
          false, false, "implausible sample rate of 1 Hz" },
        { "999 hertz.wav", [] (const juce::File& f) { return writeBytes (f, testbytes::monoWavAt (999)).existsAsFile(); },
          false, false, "implausible sample rate of 999 Hz" },
        { "1000 hertz.wav", [] (const juce::File& f) { return writeBytes (f, testbytes::monoWavAt (1000)).existsAsFile(); }, true, false, "" },
        { "1536000 hertz.wav", [] (const juce::File& f) { return writeBytes (f, testbytes::monoWavAt (1536000)).existsAsFile(); }, true, false, "" },
        { "1536001 hertz.wav", [] (const juce::File& f) { return writeBytes (f, testbytes::monoWavAt (1536001)).existsAsFile(); },
          false, false, "implausible sample rate of 1536001 Hz" },
        { "text.wav", [] (const juce::File& f) { return f.replaceWithText ("no audio in here"); }, false, true, "not a RIFF file" },
        { "text.aif", [] (const juce::File& f) { return f.replaceWithText ("no audio in here"); }, false, true, "not an IFF file" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.path().getChildFile (c.name);
        ASSERT_TRUE (c.make (file));

        ReaderProblem problem;
        std::unique_ptr<juce::AudioFormatReader> reader;
        runWithHangGuard ([&] { reader = openAudioReader (formats(), file, problem); });

        EXPECT_EQ (reader != nullptr, c.readable);
        EXPECT_EQ (problem.corrupt, c.corrupt);
        EXPECT_EQ (problem.reason, c.reason);
    }
}

TEST (UnreadableFiles, AFileWithoutPermissionIsPermissionDeniedNotCorrupt)
{
    TempFolder folder;
    const auto file = writeAudio (folder.file ("locked.wav"), { sine (1000, 440.0, 0.5) });
    ASSERT_TRUE (setMode (file, 0));

    ReaderProblem problem;
    std::unique_ptr<juce::AudioFormatReader> reader;

    {
        WithoutSuperuserRights unprivileged;
        ASSERT_TRUE (unprivileged.isActive());
        ASSERT_TRUE (permissionsBind());
        reader = openAudioReader (formats(), file, problem);
    }

    EXPECT_EQ (reader, nullptr);
    EXPECT_FALSE (problem.corrupt);
    EXPECT_EQ (problem.reason, "permission denied");
}

TEST (UnreadableFiles, AReadThatFailsPartWayIsNotPassedOffAsSilence)
{
    TempFolder folder;
    // Longer than the piece a reader's stream fetches ahead, so the shrink is met.
    const auto file = writeAudio (folder.file ("shrinking.wav"), { noise (300000, 0.5, 1) }, 44100.0, 16);

    const auto sizeWhenOpened = file.getSize();
    auto reader = openAudioReader (formats(), file);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (readerFailure (*reader), "");

    // The file loses its samples while the reader is open.
    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        out.setPosition (1000);
        ASSERT_TRUE (out.truncate().wasOk());
    }

    juce::AudioBuffer<float> buffer (1, 1000);
    reader->read (&buffer, 0, 1000, 250000, true, false);

    EXPECT_EQ (readerFailure (*reader), "the file shrank to 1000 bytes while being read; it was "
                                        + juce::String (sizeWhenOpened) + " bytes long when opened");
}

TEST (UnreadableFiles, EveryOperationFailsWithTheReasonWhenItsSourceShrinks)
{
    constexpr int frames = 200000;

    struct Case
    {
        const char* name;
        std::function<WriteOutcome (const juce::File& mono, const juce::File& stereo, const juce::File& destination,
                                    const StopCheck& check)> run;
        int shrinkAtQuestion;      // the stop check's question at which the sources shrink
        const char* reasonStart;
    };

    LevelOptions options;
    options.chunkSeconds = 0.01;

    const std::vector<Case> cases {
        { "copy", [] (const juce::File& mono, const juce::File&, const juce::File& d, const StopCheck& check)
          {
              const auto c = copyPreservingExisting (mono, d, check);
              return WriteOutcome { c.copied ? WriteStatus::written : WriteStatus::readFailed, {}, c.reason };
          }, 1, "reading failed at byte 1000 of " },
        { "rewrite", [&] (const juce::File& mono, const juce::File&, const juce::File& d, const StopCheck& check)
          { return writeAsRun (formats(), mono, d, OutputForm::allChannels, options, 0, check); }, 3,
          "reading failed at frame " },
        { "mono conversion", [&] (const juce::File&, const juce::File& stereo, const juce::File& d, const StopCheck& check)
          { return writeAsRun (formats(), stereo, d, OutputForm::average, options, 0, check); }, 3,
          "reading failed at frame " },
        { "whole file", [&] (const juce::File& mono, const juce::File&, const juce::File& d, const StopCheck& check)
          { return convertWholeFile (formats(), mono, d, OutputForm::left, 48000, options, check); }, 2,
          "reading failed at frame 65536 of 200000: " },
        { "join", [&] (const juce::File& mono, const juce::File&, const juce::File& d, const StopCheck& check)
          { return joinPairToStereo (formats(), pairOf (mono, mono, frames), d, 0, 0, false, -3.0, false, check); }, 2,
          "left file: reading failed at frame 65536 of 200000: " },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TempFolder folder;
        const auto mono = writeAudio (folder.file ("mono.wav"), { noise (frames, 0.5, 1) }, 44100.0, 16);
        const auto stereo = writeAudio (folder.file ("stereo.wav"), { noise (frames, 0.5, 2), noise (frames, 0.5, 3) },
                                        44100.0, 16);

        // The stop check is asked between the pieces of every read; at the chosen
        // question the sources lose everything after byte 1000.
        int questions = 0;
        const StopCheck shrinkOnce = [&]
        {
            if (++questions == c.shrinkAtQuestion)
                for (const auto& f : { mono, stereo })
                {
                    juce::FileOutputStream out (f);
                    out.setPosition (1000);
                    out.truncate();
                }

            return false;
        };

        const auto out = folder.file ("out/x").getParentDirectory();
        const auto outcome = c.run (mono, stereo, out.getChildFile ("out.wav"), shrinkOnce);

        EXPECT_EQ (outcome.status, WriteStatus::readFailed);
        EXPECT_TRUE (outcome.reason.startsWith (c.reasonStart)) << outcome.reason;
        EXPECT_TRUE (outcome.reason.contains ("the file shrank to 1000 bytes while being read")) << outcome.reason;
        EXPECT_EQ (out.getNumberOfChildFiles (juce::File::findFiles, "*"), 0);
    }
}
