// What the rewriting operations leave on disk: never a partial file under an output
// name, never a replaced file, never a changed source; taken destinations, stops,
// refused and failed writes, and files too large for memory.

#include "ParsedAudioHeader.h"
#include "TestAudio.h"
#include "TestFolders.h"
#include "preflight/FolderDiscovery.h"
#include "WholeFileReference.h"
#include "audiofile/SafeOutputFile.h"
#include "audiofile/AudioReading.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace chanfold;

using namespace testaudio;
using testfolders::FileSizeLimit;

namespace
{
    // A tenth of a second is 4410 frames at 44100 Hz, so even the 20000-frame sources run past the
    // length of one chunk.
    LevelOptions levels (bool normaliseOn = false, int bits = 0)
    {
        LevelOptions o;
        o.chunkSeconds = 0.1;
        o.normaliseOn = normaliseOn;
        o.targetBitDepth = bits;
        return o;
    }

    // A check that says "stop" from its (calls + 1)-th question on.
    StopCheck stopAfter (int calls)
    {
        // The count is on the heap because a StopCheck may be copied, and all copies must go on
        // counting together. With calls = 2 the first two questions get "go on" and the third gets
        // "stop"; with calls = 0 the very first question stops. Once reached, the answer stays
        // "stop".
        auto count = std::make_shared<int> (0);
        return [count, calls] { return ++*count > calls; };
    }

    // Hidden entries are included because no flag excludes them. That matters here: the temporary
    // names start with a dot, and a count of zero must rule them out as well. Folders count as
    // entries too.
    juce::Array<juce::File> everythingIn (const juce::File& folder)
    {
        return folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no);
    }

    // Recognises leftovers by their name alone, so it suits folders that also hold sources and
    // finished outputs. Where nothing at all may remain, the tests count everythingIn instead.
    int temporaryFilesIn (const juce::File& folder)
    {
        int n = 0;
        for (const auto& f : everythingIn (folder))
            n += isOutputTemporaryName (f.getFileName()) ? 1 : 0;
        return n;
    }

    juce::MemoryBlock bytesOf (const juce::File& f)
    {
        juce::MemoryBlock block;
        f.loadFileAsData (block);
        return block;
    }

    // Every kind of output, as one callable each: (destination, stop) -> status.
    struct Operation
    {
        // Also used as the name of the operation's own folder under "out/", so the names have to
        // differ from each other and be valid in a path.
        const char* name;
        std::function<WriteStatus (const juce::File&, const StopCheck&)> run;
    };

    // A copy that found its destination taken is neither copied nor stopped, so it comes out as
    // writeFailed. The callables therefore need a free destination on each run, or the copy will
    // not report written.
    WriteStatus copyStatus (const CopyOutcome& c)
    {
        return c.copied ? WriteStatus::written : c.stopped ? WriteStatus::stopped : WriteStatus::writeFailed;
    }

    struct Sources
    {
        juce::File mono, stereo, left, right, bytes;
    };

    // The frame count must be above 300, because the right half of the pair is made 300 frames
    // shorter than the left. The smallest caller passes 1000, which leaves 700. The size of the
    // blob does not depend on it.
    Sources makeSources (const TempFolder& folder, int frames)
    {
        Sources s;
        s.mono = writeAudio (folder.file ("src/mono.wav"), { noise (frames, 0.5, 1) }, 44100.0, 24);
        s.stereo = writeAudio (folder.file ("src/stereo.aif"), { noise (frames, 0.5, 2), noise (frames, 0.4, 3) }, 44100.0, 16);
        s.left = writeAudio (folder.file ("src/p L.wav"), { noise (frames, 0.5, 4) }, 44100.0, 24);
        // The shorter right half makes the join work on two files of unequal length.
        s.right = writeAudio (folder.file ("src/p R.wav"), { noise (frames - 300, 0.5, 5) }, 44100.0, 24);

        juce::MemoryOutputStream raw;
        juce::Random random (42);
        // 786432 integers of four bytes make 3145728 bytes, or 3 MiB. The fixed seed gives the
        // same bytes on each run.
        for (int i = 0; i < 3 * 1024 * 1024 / 4; ++i)
            raw.writeInt (random.nextInt());
        s.bytes = writeBytes (folder.file ("src/blob.bin"), raw.getMemoryBlock());
        return s;
    }

    // The callables hold their own copies of the source files and of the frame count, so they can
    // outlive the arguments. The formats object is captured by reference and must live as long as
    // they do.
    std::vector<Operation> operationsOn (const Sources& s, int frames)
    {
        auto& f = formats();
        return {
            { "copy", [=] (const juce::File& d, const StopCheck& c) { return copyStatus (copyPreservingExisting (s.bytes, d, c)); } },
            { "rewrite", [=, &f] (const juce::File& d, const StopCheck& c) { return writeAsRun (f, s.mono, d, OutputForm::allChannels, levels (true, 16), 0, c).status; } },
            { "dual mono", [=, &f] (const juce::File& d, const StopCheck& c) { return writeAsRun (f, s.stereo, d, OutputForm::dualMono, levels (true), 0, c).status; } },
            { "mono conversion", [=, &f] (const juce::File& d, const StopCheck& c) { return writeAsRun (f, s.stereo, d, OutputForm::average, levels (true), 0, c).status; } },
            { "whole file", [=, &f] (const juce::File& d, const StopCheck& c) { return convertWholeFile (f, s.stereo, d, OutputForm::allChannels, 48000, levels (true), c).status; } },
            { "join", [=, &f] (const juce::File& d, const StopCheck& c) { return joinPairToStereo (f, pairOf (s.left, s.right, frames), d, 96000, 24, true, -1.0, true, c).status; } },
            { "buffer", [=] (const juce::File& d, const StopCheck& c)
              {
                  // A new AudioBuffer holds undefined samples until it is cleared.
                  juce::AudioBuffer<float> b (2, frames);
                  b.clear();
                  return writeBufferFile (d, ".wav", b, 44100, 24, {}, c).status;
              } },
        };
    }

}

//==============================================================================
TEST (OutputSafety, ATakenDestinationIsNeverReplaced)
{
    TempFolder folder;
    const auto s = makeSources (folder, 20000);
    const auto destination = folder.file ("out/x.wav");
    const juce::String existing ("an earlier output");
    destination.replaceWithText (existing);

    // A copy leaves the existing file as it is.
    const auto copy = copyPreservingExisting (s.mono, destination);
    // A taken destination counts as success for a copy although nothing was copied, so callers
    // that need to know the difference must look at both flags.
    EXPECT_TRUE (copy.alreadyExisted);
    EXPECT_FALSE (copy.copied);
    EXPECT_TRUE (copy.succeeded());

    // Written outputs move on to the next free name, one after the other.
    const auto first = writeAsRun (formats(), s.mono, destination, OutputForm::allChannels, levels());
    // The order of the three calls fixes the names expected below: x.wav is taken, so the first
    // gets x_2.wav, which pushes the second to x_3.wav and the third to x_4.wav. Three different
    // writers share the one numbering.
    const auto second = convertWholeFile (formats(), s.mono, destination, OutputForm::left, 48000, levels());
    juce::AudioBuffer<float> silence (1, 10);
    silence.clear();
    const auto third = writeBufferFile (destination, ".wav", silence, 44100, 16, {});

    ASSERT_TRUE (first.succeeded() && second.succeeded() && third.succeeded());
    EXPECT_EQ (first.destination, folder.file ("out/x_2.wav"));
    EXPECT_EQ (second.destination, folder.file ("out/x_3.wav"));
    EXPECT_EQ (third.destination, folder.file ("out/x_4.wav"));
    // The source has 44100 Hz, so 48000 in the header shows that the file at the new name is the
    // converted one.
    EXPECT_EQ (parseAudioHeader (second.destination).sampleRate, 48000.0);

    EXPECT_EQ (destination.loadFileAsString(), existing);
    EXPECT_EQ (temporaryFilesIn (folder.path()), 0);

    // A folder of the output's name: a copy fails, a written output moves on.
    const auto blocked = folder.file ("out/dir.wav");
    // A folder is not an earlier output, so the copy must not report it as one and has to fail.
    // For a written output the name is simply taken, and the numbering goes on to dir_2.wav.
    blocked.createDirectory();
    const auto blockedCopy = copyPreservingExisting (s.mono, blocked);
    EXPECT_FALSE (blockedCopy.succeeded());
    const auto aside = writeAsRun (formats(), s.mono, blocked, OutputForm::allChannels, levels());
    ASSERT_TRUE (aside.succeeded());
    EXPECT_EQ (aside.destination, folder.file ("out/dir_2.wav"));
    EXPECT_TRUE (blocked.isDirectory());
    EXPECT_EQ (temporaryFilesIn (folder.path()), 0);
}

TEST (OutputSafety, ACopyIsByteIdenticalAndNothingTemporaryRemains)
{
    TempFolder folder;
    const auto s = makeSources (folder, 1000);

    const auto copy = copyPreservingExisting (s.bytes, folder.file ("out/deep/er/blob.bin"));
    ASSERT_TRUE (copy.copied);
    EXPECT_EQ (bytesOf (folder.file ("out/deep/er/blob.bin")), bytesOf (s.bytes));
    // One entry means the copy itself and no hidden file next to it.
    EXPECT_EQ (everythingIn (folder.file ("out/deep/er")).size(), 1);

    // A source that cannot be opened must not leave an empty file at the destination.
    EXPECT_FALSE (copyPreservingExisting (folder.file ("src/missing.wav"), folder.file ("out/missing.wav")).succeeded());
    EXPECT_FALSE (folder.file ("out/missing.wav").exists());
    EXPECT_EQ (temporaryFilesIn (folder.path()), 0);
}

TEST (OutputSafety, AStopAtAnyPointLeavesNothingBehind)
{
    TempFolder folder;
    const int frames = 150000;   // several blocks and pieces in every operation
    const auto s = makeSources (folder, frames);

    for (const auto& op : operationsOn (s, frames))
    {
        SCOPED_TRACE (op.name);
        // Each operation gets a folder of its own, so the entry counts below speak for that
        // operation alone.
        const auto out = folder.file (juce::String ("out/") + op.name + "/x").getParentDirectory();
        const auto destination = out.getChildFile ("result.wav");
        int stoppedRuns = 0;
        bool written = false;

        // Stop after 0, 1, 2, ... questions until the operation gets to the end.
        for (int calls = 0; calls < 400 && ! written; ++calls)
        {
            const auto status = op.run (destination, stopAfter (calls));

            if (status == WriteStatus::written)
            {
                written = true;
                break;
            }

            ASSERT_EQ (status, WriteStatus::stopped) << "after " << calls << " checks";
            ++stoppedRuns;
            ASSERT_EQ (everythingIn (out).size(), 0) << "after " << calls << " checks";
        }

        EXPECT_TRUE (written);
        // At least three stopped runs are required, so an operation that asks only once or twice
        // fails here instead of passing with hardly any stop points tried.
        EXPECT_GT (stoppedRuns, 2);
        EXPECT_EQ (everythingIn (out).size(), 1);
        EXPECT_TRUE (destination.existsAsFile());
    }
}

TEST (OutputSafety, SourcesStayByteIdentical)
{
    TempFolder folder;
    const int frames = 30000;
    const auto s = makeSources (folder, frames);
    const juce::File sources[] = { s.mono, s.stereo, s.left, s.right, s.bytes };
    std::vector<juce::MemoryBlock> before;

    // The contents must be read before the first operation runs, and in the same order as the
    // sources array, because the comparison below pairs them by index.
    for (const auto& f : sources)
        before.push_back (bytesOf (f));

    int n = 0;
    // The outputs share one folder, so a running number gives each a free name, from 1.wav on. The
    // blob is copied under a .wav name too, which makes no difference to a byte copy.
    for (const auto& op : operationsOn (s, frames))
        ASSERT_EQ (op.run (folder.file ("out/" + juce::String (++n) + ".wav"), {}), WriteStatus::written) << op.name;

    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ (bytesOf (sources[i]), before[i]) << sources[i].getFileName();
}

TEST (OutputSafety, ARefusedWriterLeavesNothing)
{
    TempFolder folder;

    // Neither format is written at 12 bits.
    juce::AudioBuffer<float> b (1, 100);
    b.clear();
    const auto aiff = writeBufferFile (folder.file ("out/b.aif"), ".aif", b, 44100, 12, {});
    const auto wav = writeBufferFile (folder.file ("out/a.wav"), ".wav", b, 44100, 12, {});
    EXPECT_EQ (aiff.status, WriteStatus::writeFailed);
    EXPECT_EQ (aiff.reason, "AIFF cannot be written at 12 bits");
    EXPECT_EQ (wav.status, WriteStatus::writeFailed);
    EXPECT_EQ (wav.reason, "WAV cannot be written at 12 bits");
    // The depth is a supported one here; the refusal comes from a buffer without channels or
    // samples.
    EXPECT_EQ (writeBufferFile (folder.file ("out/c.wav"), ".wav", juce::AudioBuffer<float>(), 44100, 24, {}).status,
               WriteStatus::writeFailed);
    EXPECT_EQ (everythingIn (folder.file ("out")).size(), 0);

    // A stream the format refused stays with the caller.
    auto stream = std::unique_ptr<juce::OutputStream> (std::make_unique<juce::MemoryOutputStream>());
    // The same stream goes through three calls in turn. That works because a refusal leaves the
    // pointer filled, and only the accepted call takes it over.
    juce::String why;
    EXPECT_EQ (createOutputWriter (stream, ".aiff", 44100, 1, 12, {}, &why), nullptr);
    EXPECT_EQ (why, "AIFF cannot be written at 12 bits");
    EXPECT_NE (stream, nullptr);
    EXPECT_EQ (createOutputWriter (stream, ".wav", 44100, 1, 32, {}, &why, ThirtyTwoBitSamples::integer), nullptr);
    EXPECT_EQ (why, "WAV is written at 32 bits as float only");
    EXPECT_NE (stream, nullptr);
    // Success moves the stream into the writer and empties the caller's pointer. The writer is a
    // temporary, so it and the stream are gone at the end of this statement.
    EXPECT_NE (createOutputWriter (stream, ".aiff", 44100, 1, 24, {}), nullptr);
    EXPECT_EQ (stream, nullptr);
}

#if defined (__linux__)
TEST (OutputSafety, AFailedWriteOrFinalFlushLeavesNothing)
{
    TempFolder folder;
    const int frames = 100000;
    const auto s = makeSources (folder, frames);
    const auto operations = operationsOn (s, frames);

    for (const auto& op : operations)
    {
        SCOPED_TRACE (op.name);
        const auto out = folder.file (juce::String ("out/") + op.name + "/x").getParentDirectory();

        // The full size first, then two limits: one that stops a write half-way and
        // one that only the last flush of buffered bytes runs into.
        ASSERT_EQ (op.run (out.getChildFile ("full.wav"), {}), WriteStatus::written);
        // Both limits derive from the measured size. The 3145728-byte blob, for example, gives
        // 1572864 and 3145718. The full file is then deleted so that the folder is empty before
        // the limited runs.
        const auto fullSize = out.getChildFile ("full.wav").getSize();
        out.getChildFile ("full.wav").deleteFile();

        for (const auto limit : { fullSize / 2, fullSize - 10 })
        {
            WriteStatus status;
            {
                // The inner block ends the limiter's life before the checks run, so that only the
                // operation works under it.
                FileSizeLimit limited ((rlim_t) limit);
                status = op.run (out.getChildFile ("limited.wav"), {});
            }

            EXPECT_EQ (status, WriteStatus::writeFailed) << "limit " << limit << " of " << fullSize;
            EXPECT_EQ (everythingIn (out).size(), 0) << "limit " << limit;
        }
    }
}
#endif

TEST (OutputSafety, AFileTooLargeForMemoryIsAReadFailure)
{
    // A sparse RF64 file that declares 2147483647 frames of enough channels that
    // their floats cannot fit in this machine's memory. It takes no disk space.
    const auto memoryBytes = (double) juce::SystemStats::getMemorySizeInMegabytes() * 1048576.0;
    const juce::int64 frames = 2147483647;
    // With 12 GiB of memory, one channel of floats takes about 8 GiB, the quotient of 1.5 rounds
    // up to 2, and one more makes 3 channels or about 24 GiB. The result is held between 2 and
    // 1024.
    const int channels = juce::jlimit (2, 1024, (int) std::ceil (memoryBytes / ((double) frames * 4.0)) + 1);

    TempFolder folder;
    const auto huge = folder.file ("src/huge.wav");
    ASSERT_TRUE (writeSparseRf64 (huge, channels, frames)) << "sparse files are needed for this test";

    auto reader = openAudioReader (formats(), huge);
    // The header has to open and report the declared size first. Otherwise the failures below
    // could come from an unreadable file and not from its length.
    ASSERT_NE (reader, nullptr);
    ASSERT_EQ (reader->lengthInSamples, frames);
    ASSERT_EQ ((int) reader->numChannels, channels);
    reader.reset();

    WholeFile whole;
    EXPECT_FALSE (readWholeFile (formats(), huge, whole));
    // A failed read hands back a buffer without channels, not a partly filled one.
    EXPECT_EQ (whole.buffer.getNumChannels(), 0);

    EXPECT_EQ (convertWholeFile (formats(), huge, folder.file ("out/huge.wav"), OutputForm::allChannels, 48000, levels()).status,
               WriteStatus::readFailed);
    EXPECT_EQ (everythingIn (folder.file ("out")).size(), 0);
}

//==============================================================================
TEST (OutputSafety, TheTemporaryFileIsHiddenBesideTheDestinationUntilPlaced)
{
    TempFolder folder;
    // The name has 254 characters, and common file systems allow 255, so the temporary name cannot
    // be the destination name with something added.
    const auto longName = juce::String::repeatedString ("n", 250) + ".wav";   // no room for a suffix

    for (const auto& name : { juce::String ("take.wav"), longName })
    {
        SCOPED_TRACE (name.length());
        const auto destination = folder.file ("out/" + name);

        {
            // The block ends without finish or place, so the destructor has to remove the
            // temporary file.
            SafeOutputFile out (destination);
            ASSERT_TRUE (out.isOpen());
            EXPECT_EQ (out.temporaryFile().getParentDirectory(), destination.getParentDirectory());
            EXPECT_TRUE (out.temporaryFile().getFileName().startsWithChar ('.'));
            EXPECT_TRUE (isOutputTemporaryName (out.temporaryFile().getFileName()));
            // Audio file detection must pass over a half-written output, even though its
            // destination ends in .wav.
            EXPECT_FALSE (isSupportedAudioFile (out.temporaryFile()));

            auto stream = out.createStream();
            ASSERT_NE (stream, nullptr);
            // The stream is handed out once; a second request gets null while the first is in use.
            EXPECT_EQ (out.createStream(), nullptr);
            EXPECT_TRUE (stream->writeText ("partial", false, false, nullptr));
            stream.reset();

            EXPECT_FALSE (destination.exists());
            EXPECT_EQ (temporaryFilesIn (folder.path()), 1);
        }

        // Abandoned before being placed: gone.
        EXPECT_EQ (everythingIn (folder.file ("out")).size(), 0);

        SafeOutputFile out (destination);
        auto stream = out.createStream();
        stream->writeText ("complete", false, false, nullptr);
        // The order matters: the stream is closed first so that its buffered bytes reach the file,
        // then finish is called, and only then is the file placed under its final name.
        stream.reset();
        ASSERT_TRUE (out.finish());
        const auto placed = out.place (SafeOutputFile::Naming::exactName);
        ASSERT_EQ (placed.status, SafeOutputFile::PlaceStatus::placed);
        EXPECT_EQ (placed.file, destination);
        EXPECT_EQ (destination.loadFileAsString(), "complete");
        EXPECT_EQ (temporaryFilesIn (folder.path()), 0);
        // The next name in the loop expects an empty folder after its abandoned output.
        destination.deleteFile();
    }
}

TEST (OutputSafety, RenamingNeverReplaces)
{
    TempFolder folder;
    const auto a = folder.file ("a.txt");
    const auto b = folder.file ("b.txt");
    a.replaceWithText ("A");
    b.replaceWithText ("B");

    // The result tells a taken name apart from other failures, and both files keep their name and
    // content.
    EXPECT_EQ (renameWithoutReplacing (a, b), NoReplaceRename::destinationExists);
    EXPECT_EQ (a.loadFileAsString(), "A");
    EXPECT_EQ (b.loadFileAsString(), "B");

    EXPECT_EQ (renameWithoutReplacing (a, folder.file ("c.txt")), NoReplaceRename::renamed);
    EXPECT_FALSE (a.exists());
    EXPECT_EQ (folder.file ("c.txt").loadFileAsString(), "A");

    // An absent source gives failed, not destinationExists, since the target name is free.
    EXPECT_EQ (renameWithoutReplacing (folder.file ("missing.txt"), folder.file ("d.txt")), NoReplaceRename::failed);
}
