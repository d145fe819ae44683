/*
 * Checks the way from a folder to open sound files: choosing files by name, walking folders,
 * sorting the list, stamping its entries, and opening readers on WAV and AIFF data. The scan tests
 * build real trees in temporary folders, mostly with one-letter files, because listing depends on
 * names and not on contents. The sort tests work on paths alone. The reader tests write real or
 * deliberately damaged audio and compare format, length and samples with what was written. Each
 * test builds its own input, so they can run in any order.
 */
#include "TestAudio.h"

#include "preflight/FolderDiscovery.h"
#include "audiofile/AudioReading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

using namespace chanfold;

using namespace testaudio;

namespace
{
    // Relative paths of a file list, sorted, joined by "|", for whole-list comparisons.
    juce::String relativeList (const std::vector<juce::File>& files, const juce::File& target)
    {
        juce::StringArray names;
        for (auto& f : files)
            names.add (f.getRelativePathFrom (target));
        // Sorting here, ignoring case, makes the comparison independent of the order in which the
        // file system lists entries. It also means that this helper cannot show whether a list
        // came back sorted; the sort tests build their own strings for that.
        names.sort (true);
        return names.joinIntoString ("|");
    }

    // Creates the missing parent folders first, so that a test can name a nested file directly.
    // The content is no audio, which is enough wherever files are chosen by name.
    void touch (const juce::File& f)
    {
        f.getParentDirectory().createDirectory();
        f.replaceWithText ("x");
    }

    // Returns interleaved values from -15000 to 14999, which fit 16 bits. With 2 channels and step
    // 611 the first frame is -15000, -14389. At index 50 the product 30550 wraps to 550, giving
    // -14450.
    std::vector<juce::int32> ramp (int frames, int channels, int step)
    {
        std::vector<juce::int32> v;
        for (int i = 0; i < frames * channels; ++i)
            v.push_back ((i * step) % 30000 - 15000);
        return v;
    }
}

TEST (Discovery, SupportedExtensions)
{
    // Only the text after the last dot of the file name counts, in either case, and it has to
    // match completely: "take.wav.bak" ends in bak, and a trailing space makes "wav " a different
    // extension.
    const struct { const char* path; bool supported; } cases[] = {
        { "/t/Kick.WAV", true },
        { "/t/Pad.Aiff", true },
        { "/t/loop.wave", true },
        { "/t/snare.aif", true },
        { "/t/.hidden.wav", true },
        { "/t/take.wav.bak", false },
        { "/t/notes.txt", false },
        { "/t/noextension", false },
        { "/t/beats.wav/readme", false },   // a dot in a folder name is no extension
        { "/t/file.bwf", false },
        { "/t/file.wav ", false },
        { "/t/filewav", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isSupportedAudioFile (juce::File (c.path)), c.supported) << c.path;
}

TEST (Discovery, FlatAndRecursiveListing)
{
    TempFolder t;
    // The last three folders begin with "cfd" in some case and are left out of a recursive scan.
    // "old cfd" has the letters elsewhere in its name and is kept. Hidden files and hidden folders
    // are kept too.
    for (auto* name : { "Kick.WAV", "Pad.Aiff", "loop.wave", ".hidden.wav", "take.wav.bak", "notes.txt",
                        "Drums/Snare.wav", "Drums/Deep/Tom.aif", ".stash/Old.wav", "beats.wav/inner.wav",
                        "old cfd/Keep.wav", "cfd_2024-05-01 10.00.00/Out.wav", "CFD old/Out2.wav", "cfd/Out3.wav" })
        touch (t.file (name));

    EXPECT_EQ (relativeList (findAudioFiles (t.path(), false), t.path()),
               ".hidden.wav|Kick.WAV|loop.wave|Pad.Aiff");

    EXPECT_EQ (relativeList (findAudioFiles (t.path(), true), t.path()),
               ".hidden.wav|.stash/Old.wav|beats.wav/inner.wav|Drums/Deep/Tom.aif|Drums/Snare.wav|"
               "Kick.WAV|loop.wave|old cfd/Keep.wav|Pad.Aiff");
}

TEST (Discovery, TargetNamedCfdIsStillScanned)
{
    TempFolder t;
    // The rule about names beginning with "cfd" applies to folders found below the target, not to
    // the target itself; otherwise choosing such a folder would give an empty list.
    const auto target = t.path().getChildFile ("cfd target");
    touch (target.getChildFile ("a.wav"));
    touch (target.getChildFile ("sub/b.wav"));

    EXPECT_EQ (relativeList (findAudioFiles (target, true), target), "a.wav|sub/b.wav");
    EXPECT_EQ (relativeList (findAudioFiles (target, false), target), "a.wav");
}

TEST (Discovery, MissingTargetOrFileTargetGivesNothing)
{
    TempFolder t;
    touch (t.file ("a.wav"));

    for (bool recursive : { false, true })
    {
        EXPECT_TRUE (findAudioFiles (t.path().getChildFile ("absent"), recursive).empty());
        // A target that is itself a supported file is not returned as its own single result.
        EXPECT_TRUE (findAudioFiles (t.file ("a.wav"), recursive).empty());
    }
}

TEST (Discovery, LinkCyclesEndAndNeverLeaveTheTarget)
{
    namespace fs = std::filesystem;
    TempFolder t;
    const auto target = t.path().getChildFile ("Target");
    touch (target.getChildFile ("a.wav"));
    touch (target.getChildFile ("sub/b.wav"));
    touch (t.file ("outside.wav"));                   // beside the target, never listed
    touch (t.file ("Other/elsewhere.wav"));

    const auto sub = target.getChildFile ("sub").getFullPathName().toStdString();
    // Three links, each wrong to follow in its own way: to the target, which would loop; to the
    // parent, which would bring in outside.wav and Other; and to the folder that holds the link.
    // Following any of them could also list b.wav again under a longer path.
    fs::create_directory_symlink (target.getFullPathName().toStdString(), sub + "/toTarget");
    fs::create_directory_symlink (t.path().getFullPathName().toStdString(), sub + "/toParent");
    fs::create_directory_symlink (sub, sub + "/toSelf");

    EXPECT_EQ (relativeList (findAudioFiles (target, true), target), "a.wav|sub/b.wav");

    // The same folder reached through a link to it.
    const auto viaLink = t.path().getChildFile ("Target link");
    fs::create_directory_symlink (target.getFullPathName().toStdString(), viaLink.getFullPathName().toStdString());
    // A link is followed when it is the target itself. The returned paths start with the link's
    // path, not the resolved one, or the names relative to viaLink would begin with "../Target".
    EXPECT_EQ (relativeList (findAudioFiles (viaLink, true), viaLink), "a.wav|sub/b.wav");
}

TEST (Discovery, UnreadableFolderIsSkipped)
{
    TempFolder t;
    touch (t.file ("a.wav"));
    touch (t.file ("locked/b.wav"));
    const auto locked = t.file ("locked");
    ASSERT_EQ (::chmod (locked.getFullPathName().toRawUTF8(), 0), 0);

    // The scan runs while the folder is closed, and the mode is put back before any check. A
    // folder that cannot be listed must not end the scan or lose the files beside it.
    const auto found = findAudioFiles (t.path(), true);

    ::chmod (locked.getFullPathName().toRawUTF8(), 0755);

    const auto names = relativeList (found, t.path());
    // Holds for every user: the superuser gets "a.wav|locked/b.wav", others just "a.wav". The
    // exact comparison is left to the branch below.
    EXPECT_TRUE (names.startsWith ("a.wav")) << names;

    if (::geteuid() != 0)   // permissions do not bind the superuser
    {
        EXPECT_EQ (names, "a.wav");
    }
}

TEST (Discovery, SortIgnoresCaseByUpperCasedCodePoints)
{
    const juce::File target ("/lib/T");
    // Upper-casing decides where symbols fall. "_" (0x5F) comes after "A" (0x41), so KickA
    // precedes Kick_L, whereas lower-casing would reverse them. Space, dot and slash are 0x20,
    // 0x2E and 0x2F, which puts "Sub 2.wav" before "Sub.wav" before "Sub/x.wav". Digits are
    // compared as characters, not as numbers, so 10 comes before 9.
    const struct { std::vector<const char*> input; const char* expected; } cases[] = {
        { { "b.wav", "A.wav", "a2.wav" }, "A.wav|a2.wav|b.wav" },
        { { "Kick_L.wav", "KickA.wav" }, "KickA.wav|Kick_L.wav" },
        { { "kick_l.wav", "KICKZ.wav", "kicka.wav" }, "kicka.wav|KICKZ.wav|kick_l.wav" },
        { { "Sub/x.wav", "Sub 2.wav", "Sub.wav", "sub a/y.wav" }, "Sub 2.wav|sub a/y.wav|Sub.wav|Sub/x.wav" },
        { { "10.wav", "9.wav", "1.wav" }, "1.wav|10.wav|9.wav" },
        { { "Kick R.wav", "Kick L.wav", "Alpha.wav" }, "Alpha.wav|Kick L.wav|Kick R.wav" },
        { { "Snare 02.wav", "Snare 10.wav", "snare 01.wav" }, "snare 01.wav|Snare 02.wav|Snare 10.wav" },
        // Names that differ only in case keep one order, by their bytes, wherever they start.
        { { "kick.wav", "KICK.wav", "Kick.wav" }, "KICK.wav|Kick.wav|kick.wav" },
        { { "Kick.wav", "kick.wav", "KICK.wav" }, "KICK.wav|Kick.wav|kick.wav" },
        // Beyond ASCII: upper-cased code points, a text before every longer one it begins.
        { { "\u00e9clair.wav", "Zebra.wav", "eclair.wav" }, "eclair.wav|Zebra.wav|\u00e9clair.wav" },
        { { "caf\u00e9 2.wav", "Caf\u00e9.wav", "cafe.wav" }, "cafe.wav|caf\u00e9 2.wav|Caf\u00e9.wav" },
        { { "\u00df.wav", "\u00df", "SS.wav" }, "SS.wav|\u00df|\u00df.wav" },
        // Code points that differ only in a byte after their first.
        { { "caf\u00ea.wav", "caf\u00e9.wav", "cafz.wav" }, "cafz.wav|caf\u00e9.wav|caf\u00ea.wav" },
        { { "\u65e7/a.wav", "\u65e5 b.wav", "\u65e5/a.wav" }, "\u65e5 b.wav|\u65e5/a.wav|\u65e7/a.wav" },
    };

    for (const auto& c : cases)
    {
        std::vector<juce::File> files;
        // The names hold characters beyond ASCII, so the bytes are marked as UTF-8 explicitly; a
        // plain char pointer given to juce::String is meant for ASCII only.
        for (auto* name : c.input)
            files.push_back (target.getChildFile (juce::CharPointer_UTF8 (name)));

        sortFileList (files, target);

        juce::StringArray names;
        for (auto& f : files)
            names.add (f.getRelativePathFrom (target));
        EXPECT_EQ (names.joinIntoString ("|"), juce::String (juce::CharPointer_UTF8 (c.expected)));
    }
}

TEST (Discovery, SortTakesFilesOutsideTheTargetByTheirRelativePaths)
{
    // The keys are "b.wav", "../Other/a.wav", "A.wav" and "../T2/c.wav". A dot sorts before
    // letters, so the outside files lead. Sorting by full path would instead put T2 last, because
    // "/" comes before "2". T2 also shows that sharing the leading text "/lib/T" does not make a
    // file part of the target.
    const juce::File target ("/lib/T");
    std::vector<juce::File> files { juce::File ("/lib/T/b.wav"), juce::File ("/lib/Other/a.wav"),
                                    juce::File ("/lib/T/A.wav"), juce::File ("/lib/T2/c.wav") };

    sortFileList (files, target);

    juce::StringArray names;
    for (auto& f : files)
        names.add (f.getFullPathName());
    EXPECT_EQ (names.joinIntoString ("|"), "/lib/Other/a.wav|/lib/T2/c.wav|/lib/T/A.wav|/lib/T/b.wav");
}

TEST (Discovery, StampsAreTakenAsFilesAreListedAndFollowLinks)
{
    namespace fs = std::filesystem;
    TempFolder t;
    touch (t.file ("b.wav"));
    touch (t.file ("Sub/a.wav"));
    t.file ("Sub/c.aif").replaceWithText ("longer content");
    // Three kinds of link: one to a file, one to a file that does not exist, and one to a folder.
    // The first two are listed under their own names, the second with an unknown stamp. The folder
    // link is not entered, so Sub's files appear once.
    fs::create_symlink (t.file ("b.wav").getFullPathName().toStdString(), t.file ("link.wav").getFullPathName().toStdString());
    fs::create_symlink (t.file ("gone.wav").getFullPathName().toStdString(), t.file ("nowhere.wav").getFullPathName().toStdString());
    fs::create_directory_symlink (t.file ("Sub").getFullPathName().toStdString(), t.file ("Sub link").getFullPathName().toStdString());

    for (bool recursive : { false, true })
    {
        auto found = discoverAudioFiles (t.path(), recursive, true);
        // Stamps and files are parallel vectors matched by index, so their sizes have to agree
        // before the loop below uses one index for both.
        ASSERT_EQ (found.stamps.size(), found.files.size());

        // Sorting has to move each stamp together with its file. The name comparison after it
        // sorts again by itself and would not notice a mix-up; the stamp comparison in the loop
        // does, helped by c.aif being 14 bytes long and the others 1.
        sortDiscoveredFiles (found, t.path());
        EXPECT_EQ (relativeList (found.files, t.path()),
                   recursive ? "b.wav|link.wav|nowhere.wav|Sub/a.wav|Sub/c.aif" : "b.wav|link.wav|nowhere.wav");

        for (size_t i = 0; i < found.files.size(); ++i)
        {
            const auto& file = found.files[i];
            // Nothing has changed the files since the scan, so a stamp taken now must equal the
            // one taken during listing. For the broken link both are unknown.
            EXPECT_TRUE (found.stamps[i] == stampOf (file)) << file.getFullPathName();
            EXPECT_EQ (found.stamps[i].isKnown(), file.getFileName() != "nowhere.wav") << file.getFullPathName();

            if (found.stamps[i].isKnown())
            {
                // For link.wav this is the size of b.wav, 1 byte, and not the length of the path
                // stored in the link.
                EXPECT_EQ (found.stamps[i].size, file.getSize()) << file.getFullPathName();
            }
        }
    }

    // Without stamps asked for, none are taken.
    EXPECT_TRUE (discoverAudioFiles (t.path(), true).stamps.empty());
}

TEST (Discovery, SizeText)
{
    // One MB is 1048576 bytes, shown with at most one decimal and without a trailing ".0". Exact
    // halves go to the even digit: 262144 bytes are 0.25 and give 0.2, while 786432 are 0.75 and
    // give 0.8. Neighbouring values pin the rounding edges: 99.95 MB is about 104805171.2 bytes,
    // so 104805171 gives 99.9 and 104805172 gives 100. Larger amounts stay in MB.
    const struct { juce::int64 bytes; const char* text; } cases[] = {
        { 0, "0MB" }, { 1572864, "1.5MB" }, { 3145728, "3MB" }, { 524288, "0.5MB" }, { 1258291, "1.2MB" },
        { 1048576, "1MB" }, { 536870912, "512MB" }, { 10000, "0MB" },
        { 262144, "0.2MB" }, { 786432, "0.8MB" }, { 52429, "0.1MB" }, { 52428, "0MB" }, { 1099511627776, "1048576MB" },
        { 1101004, "1MB" }, { 1101005, "1.1MB" }, { 104752742, "99.9MB" }, { 104805171, "99.9MB" }, { 104805172, "100MB" }, { -1048576, "-1MB" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (formatSizeMB (c.bytes), c.text) << c.bytes;
}

TEST (Discovery, ReaderOpensWavAiffAndWave)
{
    TempFolder t;
    const auto samples = sine (1000, 440.0, 0.5);

    const struct { const char* name; int bits; } cases[] = {
        { "a.wav", 16 }, { "b.WAV", 24 }, { "c.aif", 16 }, { "d.AIFF", 24 }, { "e.wav", 32 },
    };

    for (const auto& c : cases)
    {
        writeAudio (t.file (c.name), { samples, samples }, 48000.0, c.bits);
        // A file that cannot be opened gives a null reader, so the assertion has to come before
        // the first use of the pointer.
        auto reader = openAudioReader (formats(), t.file (c.name));
        ASSERT_NE (reader, nullptr) << c.name;
        EXPECT_EQ (reader->numChannels, 2u);
        EXPECT_EQ (reader->sampleRate, 48000.0);
        EXPECT_EQ ((int) reader->bitsPerSample, c.bits);
        EXPECT_EQ (reader->lengthInSamples, 1000);
    }

    // A ".wave" file holds WAV data and is read as WAV.
    writeAudio (t.file ("tmp.wav"), { samples }, 44100.0, 16);
    ASSERT_TRUE (t.file ("tmp.wav").moveFileTo (t.file ("loop.wave")));
    auto wave = openAudioReader (formats(), t.file ("loop.wave"));
    ASSERT_NE (wave, nullptr);
    // The format name shows which decoder took the file, which the length alone would not.
    EXPECT_EQ (wave->getFormatName(), "WAV file");
    EXPECT_EQ (wave->lengthInSamples, 1000);
}

TEST (Discovery, ReaderOpensFilesCarryingMetadata)
{
    // The header check must let through every chunk a writer puts in a sound file:
    // broadcast, sampler loops, cue points with labels, notes and regions, INFO,
    // acid and XML chunks in WAV; markers, comments and instrument data in AIFF.
    juce::StringPairArray wavMeta;
    // The Num entries state how many indexed entries follow, counted from 0, so both have to be
    // changed together. Labels, notes and the region point to cue points by identifier, here 1 and
    // 2. The label texts are 3 and 4 characters long, so one of them has an odd length whether or
    // not a terminator is counted, and RIFF chunks of odd length need padding.
    for (auto [key, value] : std::initializer_list<std::pair<const char*, const char*>> {
             { juce::WavAudioFormat::bwavDescription, "Kick, close mic" },
             { juce::WavAudioFormat::bwavOriginator, "Chanfold tests" },
             { juce::WavAudioFormat::bwavCodingHistory, "A=PCM,F=48000,W=24,M=stereo" },
             { "NumSampleLoops", "2" }, { "Loop0Start", "10" }, { "Loop0End", "500" }, { "Loop1Start", "20" }, { "Loop1End", "40" },
             { "MidiUnityNote", "36" },
             { "NumCuePoints", "2" }, { "Cue0Identifier", "1" }, { "Cue0Offset", "100" }, { "Cue1Identifier", "2" }, { "Cue1Offset", "900" },
             { "NumCueLabels", "2" }, { "CueLabel0Identifier", "1" }, { "CueLabel0Text", "odd" },
             { "CueLabel1Identifier", "2" }, { "CueLabel1Text", "even" },
             { "NumCueNotes", "1" }, { "CueNote0Identifier", "1" }, { "CueNote0Text", "a note" },
             { "NumCueRegions", "1" }, { "CueRegion0Identifier", "2" }, { "CueRegion0SampleLength", "50" }, { "CueRegion0Text", "region" },
             { juce::WavAudioFormat::riffInfoArtist, "Somebody" }, { juce::WavAudioFormat::riffInfoTitle, "Kick 01" },
             { juce::WavAudioFormat::acidOneShot, "1" }, { juce::WavAudioFormat::acidBeats, "4" }, { juce::WavAudioFormat::acidTempo, "120" },
             { juce::WavAudioFormat::internationalStandardRecordingCode, "GBAYE6700001" },
             { juce::WavAudioFormat::tracktionLoopInfo, "loop" } })
        wavMeta.set (key, value);

    juce::StringPairArray aiffMeta;
    for (auto [key, value] : std::initializer_list<std::pair<const char*, const char*>> {
             { "NumCuePoints", "2" }, { "Cue0Identifier", "1" }, { "Cue0Offset", "100" }, { "Cue1Identifier", "2" }, { "Cue1Offset", "900" },
             { "NumCueLabels", "2" }, { "CueLabel0Identifier", "1" }, { "CueLabel0Text", "odd" },
             { "CueLabel1Identifier", "2" }, { "CueLabel1Text", "even" },
             { "NumCueNotes", "1" }, { "CueNote0Identifier", "1" }, { "CueNote0Text", "a comment" },
             { "MidiUnityNote", "36" }, { "LowNote", "0" }, { "HighNote", "127" } })
        aiffMeta.set (key, value);

    TempFolder t;
    const int frames = 1001;   // odd, so 8-bit mono data needs a pad byte

    // Makes 21 files, 12 WAV and 9 AIFF. The 24-bit mono data, at 3003 bytes, is odd as well as
    // the 8-bit mono data, so padding is met at two sample sizes.
    for (auto* extension : { ".wav", ".aif" })
        for (int bits : { 8, 16, 24, 32 })
            for (int channels : { 1, 2, 6 })
            {
                const bool aiff = juce::String (extension) == ".aif";
                if (aiff && bits == 32)
                    continue;   // the AIFF writer does not write 32 bits

                const auto name = juce::String (bits) + "-" + juce::String (channels) + extension;
                Channels audio ((size_t) channels, noise (frames, 0.5, (unsigned) (bits + channels)));
                // The write is checked first, so that a writer refusing a combination is not
                // mistaken for a reader refusing the file.
                ASSERT_TRUE (writeAudio (t.file (name), audio, 48000.0, bits, aiff ? aiffMeta : wavMeta).existsAsFile()) << name;

                auto reader = openAudioReader (formats(), t.file (name));
                ASSERT_NE (reader, nullptr) << name;
                EXPECT_EQ ((int) reader->numChannels, channels) << name;
                EXPECT_EQ ((int) reader->bitsPerSample, bits) << name;
                // Length is counted in frames, not in single samples, so it stays 1001 for 1, 2
                // and 6 channels.
                EXPECT_EQ (reader->lengthInSamples, frames) << name;
            }
}

TEST (Discovery, ReaderRefusesWhatIsNotAudio)
{
    TempFolder t;
    writeBytes (t.file ("text.wav"), juce::MemoryBlock ("just some notes, not audio at all", 33));
    writeBytes (t.file ("empty.wav"), {});
    writeAudio (t.file ("real.wav"), { sine (100, 440.0, 0.5) });
    // Name and content have to agree. WAV data named .aif is refused, and the copy named .txt is
    // refused although its bytes are a sound WAV file.
    ASSERT_TRUE (t.file ("real.wav").copyFileTo (t.file ("wav inside.aif")));
    ASSERT_TRUE (t.file ("real.wav").copyFileTo (t.file ("real.txt")));

    // Each refusal is a null result, the missing file included, so a caller needs just one check.
    for (auto* name : { "text.wav", "empty.wav", "wav inside.aif", "real.txt", "absent.wav" })
        EXPECT_EQ (openAudioReader (formats(), t.file (name)), nullptr) << name;
}

TEST (Discovery, TruncatedDataKeepsTheFramesPresent)
{
    TempFolder t;
    const int frames = 5000;
    // Different seeds give the two channels different samples, so swapped channels would show in
    // the comparison.
    const auto left = noise (frames, 0.7, 1), right = noise (frames, 0.7, 2);

    const struct { const char* name; int bits; } cases[] = {
        { "cut.wav", 16 }, { "cut24.wav", 24 }, { "cut.aif", 16 }, { "cut24.aiff", 24 },
    };

    for (const auto& c : cases)
    {
        const auto file = writeAudio (t.file (c.name), { left, right }, 44100.0, c.bits);
        // Bytes for one stereo frame: 4 at 16 bits, 6 at 24.
        const auto frameBytes = 2 * c.bits / 8;

        juce::MemoryBlock whole;
        ASSERT_TRUE (file.loadFileAsData (whole));
        // Whatever is not sample data counts as header. This relies on the samples being the last
        // thing in the file; a chunk written after them would be counted here and shift the cut.
        const auto headerBytes = (int) whole.getSize() - frames * frameBytes;

        // Keep 1234 whole frames and half of the next one.
        const auto kept = headerBytes + 1234 * frameBytes + frameBytes / 2;
        // Writes the shortened bytes over the same file while the header still declares 5000
        // frames. At 16 bits 4938 data bytes remain, 1234 * 4 + 2; at 24 bits 7407, 1234 * 6 + 3.
        // The reader has to go by the bytes present and drop the half frame.
        writeBytes (file, juce::MemoryBlock (whole.getData(), (size_t) kept));

        auto reader = openAudioReader (formats(), file);
        ASSERT_NE (reader, nullptr) << c.name;
        EXPECT_EQ (reader->lengthInSamples, 1234) << c.name;

        // The frames that are there read back as written.
        const auto back = readAll (file);
        ASSERT_EQ (back.size(), 2u);
        ASSERT_EQ (back[0].size(), 1234u);
        // One and a half quantisation steps, about 0.000046 at 16 bits, which leaves room for
        // rounding when the samples were written.
        const auto tolerance = 1.5 / (1 << (c.bits - 1));
        // Every 97th frame is compared, 13 in all, from 0 to 1164.
        for (size_t i = 0; i < back[0].size(); i += 97)
        {
            EXPECT_NEAR (back[0][i], left[i], tolerance) << c.name << " frame " << i;
            EXPECT_NEAR (back[1][i], right[i], tolerance) << c.name << " frame " << i;
        }
    }
}

TEST (Discovery, HandMadeHeadersReadAsDeclared)
{
    // The byte builders used by the corrupt-input tests, checked against the reader.
    TempFolder t;
    // Gives 100 interleaved values, and i * 611 passes 30000 twice on the way, so both channels
    // take positive and negative values.
    const auto values = ramp (50, 2, 611);
    writeBytes (t.file ("hand.wav"), testbytes::pcmWav (2, 22050, 16, values).block());
    // The same numbers go into both files. WAV stores samples low byte first and AIFF high byte
    // first, so a mix-up of byte order in a builder would show as wrong values.
    writeBytes (t.file ("hand.aif"), testbytes::pcmAiff (2, 22050, 16, values).block());

    for (auto* name : { "hand.wav", "hand.aif" })
    {
        // Both start at 0, a value no valid file has, so the checks below prove that readAll
        // filled them in.
        double rate = 0;
        int bits = 0;
        const auto back = readAll (t.file (name), &rate, &bits);
        ASSERT_EQ (back.size(), 2u) << name;
        ASSERT_EQ (back[0].size(), 50u) << name;
        EXPECT_EQ (rate, 22050.0);
        EXPECT_EQ (bits, 16);
        for (size_t i = 0; i < 50; ++i)
        {
            // Frame i takes values 2i and 2i + 1, so frame 1 is -13778 and -13167. Dividing by
            // 32768 maps 16 bits to the range from -1 to 1. The tolerance is far below one step,
            // about 0.00003, so each sample has to match exactly.
            EXPECT_NEAR (back[0][i], values[2 * i] / 32768.0, 1e-6) << name << " frame " << i;
            EXPECT_NEAR (back[1][i], values[2 * i + 1] / 32768.0, 1e-6) << name << " frame " << i;
        }
    }
}
