/*
 * Checks the plain rules that turn a file's path, header values, size and analysis findings into
 * what a run reports about it. The earlier tests each drive one or two small helpers with inputs
 * and expected results, mostly from a table. The last one hands facts, size, findings and settings
 * to classify and checks the category together with six flags. No audio is written or decoded
 * here: findings are filled in by hand, so a failing row points at a rule and not at a
 * measurement.
 */
#include "model/FileFacts.h"

#include <gtest/gtest.h>

using namespace chanfold;

TEST (FileFacts, DisplayNameFollowsTheSubfolderSwitch)
{
    const juce::File target ("/library/Target");

    // Each path stands twice, once per switch position. A file directly in the target reads the
    // same both ways; deeper ones keep their folders only with the switch on.
    const struct { const char* path; bool subfolders; const char* expected; } cases[] = {
        { "/library/Target/Kick 01.wav", true, "Kick 01.wav" },
        { "/library/Target/Kick 01.wav", false, "Kick 01.wav" },
        { "/library/Target/Drums/Kick 01.wav", true, "Drums/Kick 01.wav" },
        { "/library/Target/Drums/Kick 01.wav", false, "Kick 01.wav" },
        { "/library/Target/Drums/Acoustic/Room/Snare.aif", true, "Drums/Acoustic/Room/Snare.aif" },
        { "/library/Target/Drums/Acoustic/Room/Snare.aif", false, "Snare.aif" },
    };

    for (const auto& c : cases)
    {
        const auto name = displayName (juce::File (c.path), target, c.subfolders);
        EXPECT_EQ (name, c.expected) << c.path << " subfolders " << c.subfolders;

        // Asked apart from the expected text, so a row added later with a wrong expectation still
        // cannot let a folder slip into the short form.
        if (! c.subfolders)
        {
            EXPECT_FALSE (name.containsAnyOf ("/\\")) << name;
        }
    }
}

TEST (FileFacts, FileNumbersHaveAtLeastThreeDigits)
{
    // Three digits is a minimum width, not a limit: 7 is padded to 007, while 1000 keeps all four
    // digits.
    const struct { int n; const char* text; } cases[] = {
        { 1, "001" }, { 7, "007" }, { 42, "042" }, { 999, "999" }, { 1000, "1000" }, { 12345, "12345" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (formatFileNumber (c.n), c.text);
}

TEST (FileFacts, ChannelClass)
{
    EXPECT_EQ (channelClassName (1), "mono");
    EXPECT_EQ (channelClassName (2), "stereo");
    // Zero and six channels share one name, so "multi" covers whatever is neither one nor two
    // channels, not just larger counts.
    EXPECT_EQ (channelClassName (0), "multi");
    EXPECT_EQ (channelClassName (6), "multi");
}

TEST (FileFacts, SampleRateChangeNeedsATargetAndAKnownDifferentRate)
{
    // A bare "file differs from target" test would fail three rows: 44100 against 0, 0 against
    // 48000 and -1 against 48000 are all unequal, yet none may count as a change.
    const struct { int file, target; bool expected; } cases[] = {
        { 44100, 0, false },      // preserve
        { 44100, 44100, false },
        { 48000, 44100, true },
        { 0, 48000, false },      // the header gives no rate
        { -1, 48000, false },
        { 192000, 96000, true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (needsSampleRateChange (c.file, c.target), c.expected) << c.file << " -> " << c.target;
}

TEST (FileFacts, BitDepthChangeNeedsATargetAndAKnownDifferentDepth)
{
    // Direction does not matter: 16 to 24 and 24 to 16 both count as a change.
    const struct { int file, target; bool expected; } cases[] = {
        { 24, 24, false },
        { 16, 24, true },
        { 24, 16, true },
        { 24, 32, true },
        { 32, 32, false },
        { 16, 0, false },         // preserve never changes a depth
        { 8, 0, false },
        { 0, 24, false },         // the header gives no depth
        { -1, 16, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (needsBitDepthChange (c.file, c.target), c.expected) << c.file << " -> " << c.target;
}

TEST (FileFacts, LargeFileLimitIs512MiB)
{
    EXPECT_EQ (largeFileBytes, (juce::int64) 512 * 1024 * 1024);
    // The limit itself counts as large; one byte less does not.
    EXPECT_TRUE (isLargeFile (536870912));
    EXPECT_FALSE (isLargeFile (536870911));
    EXPECT_FALSE (isLargeFile (500000000));   // 500 MB is below 512 MiB
    EXPECT_FALSE (isLargeFile (0));
    // The cast comes first so the product is computed in 64 bits: 5 GiB is 5368709120, too big for
    // a 32-bit int.
    EXPECT_TRUE (isLargeFile ((juce::int64) 5 * 1024 * 1024 * 1024));
}

TEST (FileFacts, ClassifyAppliesTheRulesInTheirOrder)
{
    using C = FileCategory;
    // The four facts differ only in their channel count, so rate and depth flags in the table can
    // only come from a row's settings.
    const auto mono = AudioFileFacts { 1, 44100, 24, 1000 };
    const auto stereo = AudioFileFacts { 2, 44100, 24, 1000 };
    const auto quad = AudioFileFacts { 4, 44100, 24, 1000 };
    const auto none = AudioFileFacts { 0, 44100, 24, 1000 };

    RunSettings strip;
    strip.stripSilentStereoSide = true;
    // Asks for a new sample rate as well as a new depth. Against the 44100 and 24 of the facts
    // above, both change flags must come up.
    RunSettings depth16;
    depth16.targetBitDepth = 16;
    depth16.targetSampleRate = 48000;
    RunSettings noDetection;
    noDetection.detectDupEmpty = false;
    noDetection.detectClipped = false;

    FileFindings silent;
    silent.peakMeasured = true;
    silent.peak = 0.0;
    // Copied from silent to keep peakMeasured set; only the peak and the repeat mark differ. The
    // copies below build on earlier findings in the same way, so an edit to one reaches those made
    // from it.
    FileFindings loud = silent;
    loud.peak = 1.0;
    loud.repeatsEarlierFile = true;
    // Sets all three stereo findings at once, so the category shows which rule is asked first:
    // one-sided when stripping is on, dual mono when it is off.
    FileFindings oneSidedDual;
    oneSidedDual.silentSideFound = true;
    oneSidedDual.dualMono = true;
    oneSidedDual.pannedMono = true;
    FileFindings dualAndPanned = oneSidedDual;
    dualAndPanned.silentSideFound = false;
    FileFindings panned;
    panned.pannedMono = true;
    // Both silent and a repeat, which would raise two flags on an ordinary mono file. As a pair
    // member it must raise neither, though the size, rate and depth flags still apply.
    FileFindings pairSilent = silent;
    pairSilent.pairMember = true;
    pairSilent.repeatsEarlierFile = true;

    const struct
    {
        const char* name;
        // Null stands for a file that no reader could open. The other rows point at the locals
        // above, which outlive the table.
        const AudioFileFacts* facts;
        juce::int64 size;
        FileFindings findings;
        RunSettings settings;
        C category;
        // Unreadable and multi-channel rows expect no flag at all, even with loud, repeated
        // findings and, for four channels, a size at the limit. Rows with default settings show
        // that detection starts switched on and stripping switched off.
        bool empty, clipped, duplicate, large, rateChange, depthChange;
    } cases[] = {
        { "no reader", nullptr, 10, loud, {}, C::Unreadable, false, false, false, false, false, false },
        { "four channels", &quad, largeFileBytes, loud, {}, C::MultiChannel, false, false, false, false, false, false },
        { "no channels", &none, 10, {}, {}, C::MultiChannel, false, false, false, false, false, false },
        { "silent mono", &mono, 10, silent, {}, C::Mono, true, false, false, false, false, false },
        { "loud repeated mono", &mono, 10, loud, {}, C::Mono, false, true, true, false, false, false },
        { "detection off", &mono, 10, loud, noDetection, C::Mono, false, false, false, false, false, false },
        { "pair member", &mono, largeFileBytes, pairSilent, depth16, C::PairMember, false, false, false, true, true, true },
        { "one-sided and dual", &stereo, largeFileBytes - 1, oneSidedDual, strip, C::OneSidedStereo, false, false, false, false, false, false },
        { "one-sided, stripping off", &stereo, 10, oneSidedDual, {}, C::DualMono, false, false, false, false, false, false },
        { "dual before panned", &stereo, 10, dualAndPanned, {}, C::DualMono, false, false, false, false, false, false },
        { "panned", &stereo, 10, panned, depth16, C::PannedMono, false, false, false, false, true, true },
        { "stereo", &stereo, 10, {}, {}, C::Stereo, false, false, false, false, false, false },
    };

    for (const auto& c : cases)
    {
        // Adds the row's name to every failure below. The checks do not stop the test, so one run
        // shows all the wrong flags of a row.
        SCOPED_TRACE (c.name);
        const auto r = classify (c.facts, c.size, c.findings, c.settings);
        EXPECT_EQ (r.category, c.category);
        EXPECT_EQ (r.flags.empty, c.empty);
        EXPECT_EQ (r.flags.clipped, c.clipped);
        EXPECT_EQ (r.flags.duplicate, c.duplicate);
        EXPECT_EQ (r.flags.large, c.large);
        EXPECT_EQ (r.flags.sampleRateChange, c.rateChange);
        EXPECT_EQ (r.flags.bitDepthChange, c.depthChange);
    }
}
