/*
 * Checks the wording, order and line kinds of the preflight summary. The tests fill
 * PreflightFindings and RunSettings by hand, so no audio is read, and compare the text with exact
 * sentences. findingsSentence and outputSettingsSentence are tested alone first, then
 * appendSummaryBody, which puts such sentences together with the file lists. Some checks use fixed
 * line positions, so adding or moving a summary line means updating them.
 */
#include "preflight/PreflightReport.h"

#include <gtest/gtest.h>

using namespace chanfold;

namespace
{
    // Makes lines such as "001 f1.wav", with the suffix added at the end. A count of zero gives an
    // empty list, which stands for nothing found.
    std::vector<juce::String> numbered (int count, const juce::String& suffix = {})
    {
        std::vector<juce::String> lines;
        for (int i = 1; i <= count; ++i)
            lines.push_back (juce::String (i).paddedLeft ('0', 3) + " f" + juce::String (i) + ".wav" + suffix);
        return lines;
    }

    // Keeps only the texts; the test about line kinds calls appendSummaryBody itself to see both.
    juce::StringArray summaryOf (const PreflightFindings& findings, const RunSettings& settings)
    {
        KindedLines lines;
        appendSummaryBody (lines, findings, settings);
        return lines.texts;
    }

    juce::String joined (const juce::StringArray& lines)
    {
        return lines.joinIntoString ("\n");
    }
}

// One row of the table below: three switches, three counts and the exact sentence they must give.
// The duplicates are a plain number in the findings, while the other two counts become lists of
// that length.
struct FindingsCase
{
    bool detectDupEmpty, detectClipped, skip;
    int duplicates, empties, clipped;
    const char* expected;
};

class FindingsSentence : public ::testing::TestWithParam<FindingsCase> {};

TEST_P (FindingsSentence, FollowsTheDetectionSwitchesAndCounts)
{
    const auto& c = GetParam();
    RunSettings s;
    s.detectDupEmpty = c.detectDupEmpty;
    s.detectClipped = c.detectClipped;
    s.skipEmptyAndDup = c.skip;

    PreflightFindings f;
    f.duplicateFiles = c.duplicates;
    f.empty = numbered (c.empties);
    f.clipped = numbered (c.clipped);

    EXPECT_EQ (findingsSentence (f, s), juce::String (c.expected));
}

// Counts are ignored when their detection is off, as in the first row with its 3 duplicates and 2
// clipped files. The skip switch adds a closing remark only when there is something to skip, and
// its wording depends on whether duplicates, empty files or both were found. Clipped files never
// lead to such a remark.
INSTANTIATE_TEST_SUITE_P (Rows, FindingsSentence, ::testing::Values (
    FindingsCase { false, false, true, 3, 0, 2, "Duplicate/empty and clipped-file detection disabled." },
    FindingsCase { false, true, true, 0, 0, 0, "Duplicate/empty detection disabled. No clipped files detected." },
    FindingsCase { false, true, true, 0, 0, 1, "Duplicate/empty detection disabled. Found 1 clipped file." },
    FindingsCase { false, true, false, 0, 0, 4, "Duplicate/empty detection disabled. Found 4 clipped files." },
    FindingsCase { true, true, true, 0, 0, 0, "No duplicate, empty, or clipped files detected." },
    FindingsCase { true, true, true, 1, 0, 0, "Found 1 duplicate file; only the first copy will be kept. No empty or clipped files detected." },
    FindingsCase { true, true, false, 2, 0, 0, "Found 2 duplicate files. No empty or clipped files detected." },
    FindingsCase { true, true, true, 2, 1, 3, "Found 2 duplicate files, 1 empty file and 3 clipped files. Duplicates/empty files will be skipped." },
    FindingsCase { true, true, true, 0, 2, 0, "No duplicate files detected. Found 2 empty files. Empty files will be skipped." },
    FindingsCase { true, true, true, 0, 0, 1, "No duplicate files detected. Found 1 clipped file." },
    FindingsCase { true, true, true, 1, 0, 1, "Found 1 duplicate file and 1 clipped file. Only the first copy will be kept." },
    FindingsCase { true, true, false, 0, 1, 1, "No duplicate files detected. Found 1 empty file and 1 clipped file." },
    FindingsCase { true, false, true, 0, 0, 5, "No duplicate or empty files detected. Clipped-file detection disabled." },
    FindingsCase { true, false, true, 2, 1, 0, "Found 2 duplicate files and 1 empty file. Duplicates/empty files will be skipped. Clipped-file detection disabled." },
    FindingsCase { true, false, false, 0, 3, 0, "Found 3 empty files. Clipped-file detection disabled." }));

TEST (OutputSettingsSentence, NamesRateDepthAndNormalisation)
{
    RunSettings s;
    EXPECT_EQ (outputSettingsSentence (s), "Output settings: preserve sample rate, preserve bit depth, no normalisation.");

    s.targetSampleRate = 48000;
    s.targetBitDepth = 24;
    s.normaliseOn = true;
    s.normaliseTargetDb = -3.0;
    EXPECT_EQ (outputSettingsSentence (s), "Output settings: 48000 Hz, 24-bit, normalised to -3.0 dBFS peak.");

    s.targetBitDepth = 32;
    // The level is shown with one decimal, so -6.04 reads as -6.0, and a depth of 32 is named as
    // float.
    s.normaliseTargetDb = -6.04;
    EXPECT_EQ (outputSettingsSentence (s), "Output settings: 48000 Hz, 32-bit float, normalised to -6.0 dBFS peak.");
}

TEST (SummaryBody, NothingToDoSaysNoChangesNeeded)
{
    // A folder of unreadable files fills no list and counts no mono or stereo file.
    const auto lines = summaryOf ({}, RunSettings {});

    // The text ends in a line break because the last line is empty. The findings sentence is
    // therefore the last line but one, which the next test relies on.
    EXPECT_EQ (joined (lines), "No changes needed. All files will be copied to the output folders as-is.\n"
                               "\n"
                               "Output settings: preserve sample rate, preserve bit depth, no normalisation.\n"
                               "\n"
                               "No duplicate, empty, or clipped files detected.\n");
}

TEST (SummaryBody, ChannelFormatSentenceAlternatives)
{
    // The sentence on the channel format, or the heading of a list that replaces it, is the first
    // line of the summary.
    const auto firstLine = [] (const PreflightFindings& f, const RunSettings& s) { return summaryOf (f, s)[0]; };
    const juce::String noChanges ("No changes needed. All files will be copied to the output folders as-is.");
    const juce::String alreadyMatch ("All files already match the target channel format.");

    RunSettings normalising;
    normalising.normaliseOn = true;
    PreflightFindings oneFile;
    oneFile.monoOrStereo = 1;
    // Normalising rules out "no changes" only when there is a mono or stereo file to apply it to.
    EXPECT_EQ (firstLine (oneFile, normalising), alreadyMatch);
    EXPECT_EQ (firstLine ({}, normalising), noChanges);   // nothing to normalise

    PreflightFindings duplicates;
    duplicates.monoOrStereo = 2;
    duplicates.duplicateFiles = 1;
    RunSettings keepAll;
    keepAll.skipEmptyAndDup = false;
    // With skipping off, the duplicate is still reported but is copied like any other file, so
    // nothing changes. Under the default settings below, the same findings do count as a change.
    const auto keptLines = summaryOf (duplicates, keepAll);
    EXPECT_EQ (keptLines[0], noChanges);
    EXPECT_EQ (keptLines[keptLines.size() - 2], "Found 1 duplicate file. No empty or clipped files detected.");
    EXPECT_EQ (firstLine (duplicates, RunSettings {}), alreadyMatch);

    PreflightFindings clipped;
    clipped.monoOrStereo = 1;
    clipped.clipped = numbered (1);
    // A clipped file is enough to rule out "no changes", even though no setting here alters it.
    EXPECT_EQ (firstLine (clipped, RunSettings {}), alreadyMatch);

    PreflightFindings rateChanges;
    rateChanges.sampleRateChange = numbered (1);
    EXPECT_EQ (firstLine (rateChanges, RunSettings {}), noChanges);   // no target rate set
    RunSettings resampling;
    resampling.targetSampleRate = 48000;
    // The same list of rate changes counts only once a target rate is set.
    EXPECT_EQ (firstLine (rateChanges, resampling), alreadyMatch);

    PreflightFindings multi;
    multi.multiChannel = numbered (1);
    EXPECT_EQ (firstLine (multi, RunSettings {}), alreadyMatch);

    // A conversion list, or any pair, suppresses the sentence altogether.
    PreflightFindings dual;
    dual.monoOrStereo = 2;
    dual.dualMono = numbered (1);
    EXPECT_EQ (firstLine (dual, RunSettings {}), "1 files will be converted from stereo to mono (dual-mono detected):");

    PreflightFindings pairs;
    // The pair alone is enough to replace the sentence: monoOrStereo is still zero here.
    pairs.pairs = { "001 a L.wav + a R.wav -> a_ST.wav" };
    EXPECT_EQ (firstLine (pairs, RunSettings {}), "1 mono L/R pairs will be joined into stereo:");
}

TEST (SummaryBody, LongListsShowTenLinesAndTheRest)
{
    PreflightFindings f;
    f.monoOrStereo = 20;
    f.oneSided = numbered (12, " -> mono from LEFT");
    for (int i = 1; i <= 11; ++i)
        f.pairs.push_back ("pair " + juce::String (i));

    const auto lines = summaryOf (f, RunSettings {});

    ASSERT_EQ (lines[0], "11 mono L/R pairs will be joined into stereo:");
    EXPECT_EQ (lines[10], "pair 10");
    EXPECT_EQ (lines[11], "And 1 more pairs not shown here.");
    EXPECT_EQ (lines[12], "");
    EXPECT_EQ (lines[13], "12 files will be converted from stereo to mono (silent side stripped):");
    EXPECT_EQ (lines[14], "001 f1.wav -> mono from LEFT");
    EXPECT_EQ (lines[23], "010 f10.wav -> mono from LEFT");
    EXPECT_EQ (lines[24], "And 2 more files not shown here.");
    EXPECT_EQ (lines[25], "");
    EXPECT_FALSE (lines.contains ("011 f11.wav -> mono from LEFT"));
}

TEST (SummaryBody, AllStereoFilesDualMonoUsesTheAllSentence)
{
    PreflightFindings f;
    f.monoOrStereo = 2;
    f.dualMono = numbered (2);

    const auto lines = summaryOf (f, RunSettings {});
    EXPECT_EQ (lines[0], "All stereo files will be converted to mono (dual-mono detected).");
    EXPECT_EQ (lines[1], "");
    EXPECT_EQ (lines[2], "Output settings: preserve sample rate, preserve bit depth, no normalisation.");

    f.monoOrStereo = 3;   // one more file that is not dual mono: the list is shown
    EXPECT_EQ (summaryOf (f, RunSettings {})[0], "2 files will be converted from stereo to mono (dual-mono detected):");
}

TEST (SummaryBody, LargeFilesAreListedInFullUnderTheWarning)
{
    PreflightFindings f;
    f.monoOrStereo = 12;
    // Twelve entries are more than the ten that the other lists show, so finding the twelfth
    // proves that this list is not cut short.
    for (int i = 1; i <= 12; ++i)
        f.large.push_back (juce::String (i).paddedLeft ('0', 3) + " big" + juce::String (i) + ".wav (600MB)");

    const auto text = joined (summaryOf (f, RunSettings {}));

    EXPECT_TRUE (text.contains ("\n\nLarge file warning:\n12 files are over 512MB. If resampling is enabled, "
                                "these files will be loaded fully into RAM during processing:\n001 big1.wav (600MB)\n"));
    // Also fixes the place of the warning: one blank line after its last file comes the findings
    // sentence.
    EXPECT_TRUE (text.contains ("012 big12.wav (600MB)\n\nNo duplicate, empty, or clipped files detected.\n"));
}

TEST (SummaryBody, EachLineSaysWhatItIs)
{
    // A count sentence and the file lines under it look alike ("490 files will be
    // ..." and "490 Kick.wav"); their kinds tell them apart.
    PreflightFindings f;
    f.monoOrStereo = 14;
    // Twelve of fourteen files keeps the list form and also goes past ten lines, so a heading,
    // file lines and a remainder line all appear.
    f.dualMono = numbered (12);
    f.large = numbered (1, " (600MB)");

    KindedLines lines;
    appendSummaryBody (lines, f, RunSettings {});
    // The kinds run parallel to the texts, one for each line, and an index found in one is used in
    // the other.
    ASSERT_EQ (lines.kinds.size(), (size_t) lines.size());

    // Matches whole lines and takes the first one found, so "001 f1.wav" is not confused with its
    // "(600MB)" line, and the empty text checks only the first blank line.
    const auto kindOf = [&lines] (const juce::String& text)
    {
        const auto index = lines.texts.indexOf (text);
        EXPECT_GE (index, 0) << text;
        return lines.kindOf (index);
    };

    EXPECT_EQ (kindOf ("12 files will be converted from stereo to mono (dual-mono detected):"), LineKind::countSentence);
    EXPECT_EQ (kindOf ("001 f1.wav"), LineKind::fileLine);
    EXPECT_EQ (kindOf ("010 f10.wav"), LineKind::fileLine);
    EXPECT_EQ (kindOf ("And 2 more files not shown here."), LineKind::text);
    EXPECT_EQ (kindOf ("Large file warning:"), LineKind::text);
    EXPECT_EQ (kindOf ("001 f1.wav (600MB)"), LineKind::fileLine);
    EXPECT_EQ (kindOf (outputSettingsSentence (RunSettings {})), LineKind::text);
    EXPECT_EQ (kindOf (""), LineKind::text);
}
