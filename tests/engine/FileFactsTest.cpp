#include "model/FileFacts.h"

#include <gtest/gtest.h>

using namespace chanfold;

TEST (FileFacts, DisplayNameFollowsTheSubfolderSwitch)
{
    const juce::File target ("/library/Target");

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

        if (! c.subfolders)
        {
            EXPECT_FALSE (name.containsAnyOf ("/\\")) << name;
        }
    }
}

TEST (FileFacts, FileNumbersHaveAtLeastThreeDigits)
{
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
    EXPECT_EQ (channelClassName (0), "multi");
    EXPECT_EQ (channelClassName (6), "multi");
}

TEST (FileFacts, SampleRateChangeNeedsATargetAndAKnownDifferentRate)
{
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
    EXPECT_TRUE (isLargeFile (536870912));
    EXPECT_FALSE (isLargeFile (536870911));
    EXPECT_FALSE (isLargeFile (500000000));   // 500 MB is below 512 MiB
    EXPECT_FALSE (isLargeFile (0));
    EXPECT_TRUE (isLargeFile ((juce::int64) 5 * 1024 * 1024 * 1024));
}
