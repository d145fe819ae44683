/*
 * Checks how mono left and right files are recognised by their names and joined into pairs. The
 * first test feeds bare names to parseSideSuffix; the others write real audio into a temporary
 * folder through PairFolder, list and sort it, and hand that list to matchLRPairs. A pair's
 * leftIndex is a position in the sorted list, so a test must write all its files before it asks
 * for a match or an index.
 */
#include "TestAudio.h"

#include "preflight/FolderDiscovery.h"
#include "preflight/PairMatching.h"

#include <gtest/gtest.h>

using namespace chanfold;

using namespace testaudio;

namespace
{
    // Writes mono files of the given lengths (in frames) and returns the sorted list of
    // every supported file in the folder and its subfolders.
    struct PairFolder
    {
        TempFolder t;

        // The defaults give a tenth of a second at 44.1 kHz in 16 bits, so a test that is only
        // about names gets files that agree in length and format. The name may include a
        // subfolder, as in "Drums/Kick L.wav".
        juce::File mono (const char* name, int frames = 4410, double rate = 44100.0)
        {
            return writeAudio (t.file (name), { noise (frames, 0.4, (unsigned) frames) }, rate, 16);
        }

        // The folder is searched again on each call, so files written since the last call are
        // included.
        std::vector<juce::File> list()
        {
            auto files = findAudioFiles (t.path(), true);
            sortFileList (files, t.path());
            return files;
        }

        LRPairPlan match() { return matchLRPairs (formats(), list()); }

        // Uses the same sorted order that match() passes on, so the result can be compared with a
        // leftIndex. It is -1 when the file is not in the list.
        int indexOf (const char* name)
        {
            const auto files = list();
            for (size_t i = 0; i < files.size(); ++i)
                if (files[i] == t.file (name))
                    return (int) i;
            return -1;
        }
    };
}

TEST (PairMatching, SideSuffixes)
{
    // A side letter is bare when no separator is split off before it, and base is what remains of
    // the name. In "Vocal.wav" the extension goes, the final l reads as left, and "Voca" remains.
    // "_L.wav" counts as bare because treating the underscore as a separator would leave no base.
    const struct { const char* name; bool matched; bool left; bool bare; const char* base; } cases[] = {
        { "Kick L.wav", true, true, false, "Kick" },
        { "Kick R.wav", true, false, false, "Kick" },
        { "kick_l.wav", true, true, false, "kick" },
        { "Snare_R.aif", true, false, false, "Snare" },
        { "Kick-R.wav", true, false, false, "Kick" },
        { "Hat-l.wav", true, true, false, "Hat" },
        { "x.R.wav", true, false, false, "x" },
        { "Pad.L.aiff", true, true, false, "Pad" },
        { "KickR.wav", true, false, true, "Kick" },
        { "Vocal.wav", true, true, true, "Voca" },     // a bare lower-case l
        { "Bar.wav", true, false, true, "Ba" },
        { "_L.wav", true, true, true, "_" },
        { "L.wav", false, false, false, "" },          // nothing would remain
        { "R.aif", false, false, false, "" },
        { " L.wav", false, false, false, "" },
        { "Kick.wav", false, false, false, "" },
        { "Kick L", true, true, false, "Kick" },       // no extension
        { "Big  Kick   L.wav", true, true, false, "Big  Kick" },
        { "  Kick R  .wav", true, false, false, "Kick" },
        { "Room Mic L.wav.wav", false, false, false, "" },  // only the last extension is dropped
        { "Kick L.R.wav", true, false, false, "Kick L" },
        { ".L", true, true, true, "." },               // a leading dot is no extension
    };

    for (const auto& c : cases)
    {
        // No file is written here; the path only supplies a name to parse.
        const auto m = parseSideSuffix (juce::File ("/lib/Drums").getChildFile (c.name));
        EXPECT_EQ (m.matched, c.matched) << c.name;
        EXPECT_EQ (m.baseName, c.base) << c.name;

        // An unmatched name must still give an empty base, checked above, but its side and bare
        // flags are left unchecked.
        if (c.matched)
        {
            EXPECT_EQ (m.isLeft, c.left) << c.name;
            EXPECT_EQ (m.isBare, c.bare) << c.name;
        }
    }
}

TEST (PairMatching, SimplePairWithItsFacts)
{
    PairFolder f;
    f.mono ("Alpha.wav");
    f.mono ("Kick L.wav", 4410);
    f.mono ("Kick R.wav", 4400);

    const auto plan = f.match();
    ASSERT_EQ (plan.pairs.size(), 1u);
    const auto& p = plan.pairs[0];
    EXPECT_EQ (p.left, f.t.file ("Kick L.wav"));
    EXPECT_EQ (p.right, f.t.file ("Kick R.wav"));
    EXPECT_EQ (p.baseName, "Kick");
    EXPECT_EQ (p.leftIndex, f.indexOf ("Kick L.wav"));
    // Alpha.wav takes index 0, which shows that leftIndex counts the whole file list and not just
    // the paired files.
    EXPECT_EQ (p.leftIndex, 1);
    EXPECT_EQ (p.sampleRate, 44100);
    EXPECT_EQ (p.bitsPerSample, 16);
    EXPECT_EQ (p.maxLength, 4410);
    // 4410 - 4400 = 10 frames. That is within the tolerance, so the pair is accepted, yet
    // lengthsDiffer is still set.
    EXPECT_EQ (p.lengthDiff, 10);
    EXPECT_TRUE (p.lengthsDiffer);
}

TEST (PairMatching, KeyIgnoresCaseAndBaseComesFromTheLaterFile)
{
    PairFolder f;
    // The names differ in case and in separator, and the extensions in case, but they still share
    // one key.
    f.mono ("Kick_L.wav");
    f.mono ("kick r.WAV");

    // "kick r.WAV" sorts first (a space before an underscore), so Kick_L.wav names the pair.
    ASSERT_EQ (f.indexOf ("kick r.WAV"), 0);
    const auto plan = f.match();
    ASSERT_EQ (plan.pairs.size(), 1u);
    EXPECT_EQ (plan.pairs[0].baseName, "Kick");
    EXPECT_EQ (plan.pairs[0].leftIndex, 1);
    EXPECT_FALSE (plan.pairs[0].lengthsDiffer);
}

TEST (PairMatching, CandidatesThatArePassedOver)
{
    // Each row breaks one naming or folder condition, while all files keep the same length and
    // rate. When two files claim the same side, no pair is made at all: the first claimant is not
    // preferred.
    const struct { const char* caseName; std::vector<const char*> files; } cases[] = {
        { "different extensions", { "Kick_L.wav", "Kick_R.aif" } },
        { "bare on one side only", { "Kick_L.wav", "KickR.wav" } },
        { "two files claim left", { "Kick L.wav", "Kick_L.wav", "Kick R.wav" } },
        { "two files claim right", { "Kick L.wav", "Kick_R.wav", "Kick-R.wav" } },
        { "different folders", { "Drums/Kick L.wav", "Perc/Kick R.wav" } },
        { "left only", { "Kick L.wav", "Snare R.wav" } },
    };

    for (const auto& c : cases)
    {
        // A new folder for each row keeps one row's files from pairing with another's.
        PairFolder f;
        for (auto* name : c.files)
            f.mono (name);

        EXPECT_TRUE (f.match().pairs.empty()) << c.caseName;
    }
}

TEST (PairMatching, MembersMustBeJoinableMonoFiles)
{
    // The left file has 44100 frames at 44.1 kHz, where the tolerance is 441 frames. The limit
    // itself is accepted and one frame more is refused, whichever side is longer.
    const struct
    {
        const char* caseName;
        int rightFrames;
        double rightRate;
        int rightChannels;
        bool accepted;
    } cases[] = {
        { "lengths 441 apart at 44.1k", 44100 + 441, 44100.0, 1, true },
        { "lengths 442 apart at 44.1k", 44100 + 442, 44100.0, 1, false },
        { "right shorter by 441", 44100 - 441, 44100.0, 1, true },
        { "right shorter by 442", 44100 - 442, 44100.0, 1, false },
        { "different rates", 44100, 48000.0, 1, false },
        { "stereo right", 44100, 44100.0, 2, false },
        { "empty right", 0, 44100.0, 1, false },
    };

    for (const auto& c : cases)
    {
        PairFolder f;
        f.mono ("Kick L.wav", 44100);
        // The channels are copies of one noise buffer, so the stereo row is refused for its
        // channel count even though both its channels are equal.
        std::vector<std::vector<float>> right ((size_t) c.rightChannels, noise (c.rightFrames, 0.4, 99));
        writeAudio (f.t.file ("Kick R.wav"), right, c.rightRate, 16);

        const auto plan = f.match();
        // Stops the test on a mismatch, so that pairs[0] below is never read from an empty plan.
        ASSERT_EQ (plan.pairs.size(), c.accepted ? 1u : 0u) << c.caseName;

        if (c.accepted)
        {
            // The difference has no sign: a right file of 44541 frames and one of 43659 both give
            // 441. maxLength is 44541 in the first case and 44100 in the second.
            EXPECT_EQ (plan.pairs[0].lengthDiff, 441) << c.caseName;
            EXPECT_TRUE (plan.pairs[0].lengthsDiffer) << c.caseName;
            EXPECT_EQ (plan.pairs[0].maxLength, std::max (44100, c.rightFrames)) << c.caseName;
        }
    }

    // A member that no format can read drops the pair.
    PairFolder f;
    f.mono ("Kick L.wav");
    writeBytes (f.t.file ("Kick R.wav"), juce::MemoryBlock ("not audio", 9));
    EXPECT_TRUE (f.match().pairs.empty());
}

TEST (PairMatching, ToleranceIsTenMillisecondsOfTheRate)
{
    // Ten milliseconds are 48000 / 100 = 480 frames and 8000 / 100 = 80 frames. At 8 kHz a right
    // file of 8080 frames pairs and one of 8081 does not.
    for (auto [rate, tolerance] : { std::pair { 48000.0, 480 }, std::pair { 8000.0, 80 } })
    {
        for (int extra : { tolerance, tolerance + 1 })
        {
            PairFolder f;
            f.mono ("Hat L.wav", 8000, rate);
            f.mono ("Hat R.wav", 8000 + extra, rate);
            EXPECT_EQ (f.match().pairs.size(), extra <= tolerance ? 1u : 0u) << rate << " Hz, " << extra;
        }
    }
}

TEST (PairMatching, SameNamesPairWithinEachFolder)
{
    PairFolder f;
    f.mono ("Drums/Kick L.wav");
    f.mono ("Drums/Kick R.wav");
    f.mono ("Perc/Kick L.wav");
    f.mono ("Perc/Kick R.wav");

    const auto plan = f.match();
    ASSERT_EQ (plan.pairs.size(), 2u);
    EXPECT_EQ (plan.pairs[0].left, f.t.file ("Drums/Kick L.wav"));
    EXPECT_EQ (plan.pairs[0].right, f.t.file ("Drums/Kick R.wav"));
    EXPECT_EQ (plan.pairs[1].left, f.t.file ("Perc/Kick L.wav"));
    EXPECT_EQ (plan.pairs[1].right, f.t.file ("Perc/Kick R.wav"));
}

TEST (PairMatching, PlanIsOrderedByLeftIndexNotByKey)
{
    // Keys order the root folder's "b" before the subfolder's "z" (a line feed sorts
    // before "/"), while the sorted list puts A/z first.
    PairFolder f;
    f.mono ("A/z L.wav");
    f.mono ("A/z R.wav");
    f.mono ("b L.wav");
    f.mono ("b R.wav");
    f.mono ("c_R.wav");
    f.mono ("c_L.wav");

    const auto plan = f.match();
    // The sorted list is A/z L, A/z R, b L, b R, c_L, c_R, at indices 0 to 5. The left files are
    // therefore at 0, 2 and 4, although c_R was written before c_L.
    ASSERT_EQ (plan.pairs.size(), 3u);
    EXPECT_EQ (plan.pairs[0].baseName, "z");
    EXPECT_EQ (plan.pairs[0].leftIndex, 0);
    EXPECT_EQ (plan.pairs[1].baseName, "b");
    EXPECT_EQ (plan.pairs[1].leftIndex, 2);
    EXPECT_EQ (plan.pairs[2].baseName, "c");
    EXPECT_EQ (plan.pairs[2].leftIndex, 4);   // c_L sorts before c_R
}
