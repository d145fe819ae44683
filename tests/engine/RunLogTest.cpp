/*
 * Checks the run log's wording line by line, and how the log file behaves when it can and cannot
 * be written. The formatting functions are tested on their own first; the tests after them drive a
 * RunLog through LogFixture, which sets up the folders and collects the lines the log echoes. A
 * test opens the log, sets a file number where the headline needs one, writes header, entries or
 * footer, and compares the echoed lines with literal text. The later tests also compare the file
 * on disk with the echo. One fixed start time keeps dates and file names the same on each run.
 */
#include "processing/RunLog.h"

#include "TestAudio.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

using namespace chanfold;

namespace
{
    // Sixty characters. The file test relies on that length when it compares the first 61 bytes,
    // the rule and its line feed.
    const juce::String rule ("============================================================");

    // 7 March 2025, 14:05:09 local time.
    juce::Time runStart() { return juce::Time (2025, 2, 7, 14, 5, 9, 0, true); }

    // Reads the bytes as UTF-8. The plain const char* constructor of juce::String is meant for
    // ASCII, so names with accents or symbols have to go through here.
    juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

    // A target folder "Kit" with an output folder "cfd" inside, and a log whose echoed
    // lines are collected.
    struct LogFixture
    {
        // The members below are initialised in the order they are declared and build on each
        // other: target needs temp, output needs target and logFile needs output. Reordering them
        // would use a member before it exists.
        testaudio::TempFolder temp;
        juce::File target = temp.path().getChildFile ("Kit");
        juce::File output = target.getChildFile ("cfd");
        // A path and no more; the file itself appears when open() succeeds. Some tests use that to
        // put a file there first.
        juce::File logFile = runLogFile (output, runStart());
        juce::StringArray echoed;
        std::vector<LineKind> echoedKinds;
        // Declared last, so it is destroyed first, while the lists its echo writes to still exist.
        RunLog log;

        LogFixture()
        {
            // Creates Kit as well, since createDirectory makes missing parents. The source files
            // named in the tests are not created; the log entries work from their paths alone.
            output.createDirectory();
        }

        // Opens the log at a path of the test's choosing, with the usual target and output
        // folders. The echo keeps a pointer to this fixture, so the fixture must stay where it is
        // while the log is in use.
        void open (const juce::File& file)
        {
            log.open (file, target, output, [this] (const juce::String& line, LineKind kind)
                      {
                          echoed.add (line);
                          echoedKinds.push_back (kind);
                      });
        }

        void open() { open (logFile); }

        // The echoed lines from index first to the end, or an empty list if there are no lines
        // that far. Tests use it to skip the part of an entry they are not about.
        juce::StringArray linesFrom (int first) const
        {
            juce::StringArray tail;
            for (int i = first; i < echoed.size(); ++i)
                tail.add (echoed[i]);
            return tail;
        }
    };

    // Lets a test write its expected lines as one braced list, mixing literals with strings put
    // together from paths.
    juce::StringArray lines (std::initializer_list<juce::String> items)
    {
        juce::StringArray result;
        for (const auto& item : items)
            result.add (item);
        return result;
    }
}

//==============================================================================
TEST (RunLogText, OrdinalDates)
{
    struct Case { int day; const char* expected; };
    // 11, 12 and 13 take "th" although they end in 1, 2 and 3, while 21, 22 and 23 go back to
    // "st", "nd" and "rd".
    const Case cases[] = {
        { 1, "1st" }, { 2, "2nd" }, { 3, "3rd" }, { 4, "4th" }, { 11, "11th" }, { 12, "12th" },
        { 13, "13th" }, { 21, "21st" }, { 22, "22nd" }, { 23, "23rd" }, { 31, "31st" },
    };

    for (const auto& c : cases)
    {
        // juce::Time counts months from 0, so 2 is March and the 11 further down is December.
        const juce::Time time (2025, 2, c.day, 14, 5, 0, 0, true);
        EXPECT_EQ (formatRunDate (time), juce::String (c.expected) + " March 2025 at 14.05") << c.day;
    }

    // The last two digits decide, not the last one alone: 111 ends in 11 and takes "th", while 101
    // ends in 01 and takes "st".
    EXPECT_EQ (ordinalSuffix (111), "th");
    EXPECT_EQ (ordinalSuffix (112), "th");
    EXPECT_EQ (ordinalSuffix (101), "st");
    // The day has no leading zero, but hour and minute are padded to two digits.
    EXPECT_EQ (formatRunDate (juce::Time (2024, 11, 9, 8, 7, 0, 0, true)), "9th December 2024 at 08.07");
}

TEST (RunLogText, LogFileName)
{
    // Unlike the date in the log's text, the name uses year, month, day and goes down to the
    // second, so names sort by time and runs started in different seconds get different files.
    EXPECT_EQ (runLogFileName (runStart()), "cfd log 2025-03-07 14.05.09.txt");

    const juce::File folder ("/tmp/Kit/cfd_2");
    // Works on the path alone, so the folder does not need to exist. A numbered output folder does
    // not change the log's name.
    EXPECT_EQ (runLogFile (folder, runStart()), folder.getChildFile ("cfd log 2025-03-07 14.05.09.txt"));
}

TEST (RunLogText, Durations)
{
    struct Case { double seconds; const char* expected; };
    // Fractions of a second are cut off, not rounded: 5.4 gives 05 and 7.6 gives 7. Leading units
    // that are zero are left out, and a unit is padded to two digits once a larger one stands
    // before it, as in 3m05s and 1h02m05s. Negative input counts as zero.
    const Case cases[] = {
        { 3600.0 + 120.0 + 5.4, "1h02m05s" },
        { 185.0, "3m05s" },
        { 7.6, "7s" },
        { 0.4, "0s" },
        { 0.0, "0s" },
        { -12.0, "0s" },
        { 59.9996, "1m00s" },       // rounds to whole milliseconds first
        { 3600.0, "1h00m00s" },
        { 36000.0 + 59.0, "10h00m59s" },
        { 60.0, "1m00s" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (formatDuration (c.seconds), c.expected) << c.seconds;
}

TEST (RunLogText, OutputSampleRates)
{
    struct Case { int rate; const char* expected; };
    // Shown in thousands with at most one decimal, which is dropped when it is zero: 48000 gives
    // 48k, 44100 gives 44.1k, and 22050, being 22.05, rounds up to 22.1k. Zero and negative rates
    // stand for no resampling.
    const Case cases[] = {
        { 48000, "48k" }, { 96000, "96k" }, { 192000, "192k" }, { 44100, "44.1k" },
        { 88200, "88.2k" }, { 22050, "22.1k" }, { 0, "preserved original" }, { -1, "preserved original" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (formatOutputSampleRate (c.rate), c.expected) << c.rate;
}

TEST (RunLogText, OutputBitDepths)
{
    struct Case { std::vector<int> depths; const char* expected; };
    // No depths give n/a, depths that all agree give that one, and a single one that differs is
    // enough for mixed. The position of the odd one makes no difference.
    const Case cases[] = {
        { {}, "n/a" },
        { { 24 }, "24bit" },
        { { 16, 16, 16 }, "16bit" },
        { { 32, 32 }, "32bit" },
        { { 16, 24 }, "mixed" },
        { { 24, 24, 16 }, "mixed" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (formatOutputBitDepth (c.depths), c.expected);
}

TEST (RunLogText, DisplayPaths)
{
    const juce::File base ("/srv/Audio");
    const auto target = base.getChildFile ("Kit");

    struct Case { juce::File file; juce::String expected; };
    // Inside the target, the path starts at the target's own name and drops what lies above it.
    // Outside, the full path is kept. Whether a file is inside has to be decided by whole folder
    // names, or Kit2 would be taken for a part of Kit.
    const Case cases[] = {
        { target, "/Kit" },
        { base.getChildFile ("KIT"), "/Kit" },                      // the target, in other letter case
        { target.getChildFile ("k1.wav"), "/Kit/k1.wav" },
        { target.getChildFile ("Drums/Kicks/k1.wav"), "/Kit/Drums/Kicks/k1.wav" },
        { target.getChildFile ("cfd/Mono Files/Drums/k1.wav"), "/Kit/cfd/Mono Files/Drums/k1.wav" },
        { base.getChildFile ("Other/x.wav"), "/srv/Audio/Other/x.wav" },
        { base.getChildFile ("Kit2/x.wav"), "/srv/Audio/Kit2/x.wav" },  // shares the target's name as a prefix
        { base, "/srv/Audio" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (displayPath (c.file, target), c.expected) << c.file.getFullPathName();
}

//==============================================================================
TEST (RunLogEntries, FullEntry)
{
    LogFixture f;
    f.open();
    // The number belongs to the log and not to the entry, so it has to be set before the entry is
    // written.
    f.log.setFileNumber (7);

    FileEntry entry;
    entry.source = f.target.getChildFile ("Pads/warm pad.wav");
    entry.sampleRate = 48000;
    entry.bitsPerSample = 24;
    entry.channels = 2;
    // 185.2 seconds are 3 minutes and 5.2 seconds, shown as 3m05s.
    entry.durationSeconds = 185.2;
    entry.correlation = 0.99;
    entry.sideMidDb = -50.0;
    // The three counts are printed as given: 60 active and 2 silent chunks make the total of 62.
    entry.activeChunks = 60;
    entry.silentChunks = 2;
    entry.totalChunks = 62;
    entry.decision = "Dual mono -> Converted to mono";
    entry.monoOutput = f.output.getChildFile ("Mono Files/Pads/warm pad.wav");

    f.log.writeFileEntry (entry);

    // The two empty strings at the end are part of the entry and set it apart from the next one.
    // They are echoed as lines of their own and count in the sizes that other tests check.
    EXPECT_EQ (f.linesFrom (0), lines ({
        "Processed: 007 warm pad.wav -> Dual mono -> Converted to mono",
        "Path: /Kit/Pads/warm pad.wav",
        "Sample Rate: 48000 | Bit Depth: 24 | Channels: 2 | Duration: 3m05s",
        "Measured correlation: 0.9900 | Median Side/Mid: -50.00 dB | Active chunks: 60 | Ignored silent chunks: 2 | Total chunks: 62",
        "Decision: Dual mono -> Converted to mono",
        "Output (Mono): /Kit/cfd/Mono Files/Pads/warm pad.wav",
        "",
        "",
    }));

    // Each line says what it is: the headline, the two paths, the rest text.
    using K = LineKind;
    EXPECT_EQ (f.echoedKinds, (std::vector<LineKind> { K::entryHeadline, K::entryPath, K::text, K::text, K::text,
                                                        K::entryPath, K::text, K::text }));
}

TEST (RunLogEntries, ProcessedNumbers)
{
    struct Case { int number; const char* expected; };
    // Padded to three digits with zeros. Longer numbers are printed in full and not cut, and a
    // negative number is shown as 000.
    const Case cases[] = {
        { 7, "Processed: 007 k.wav -> Mono -> Copied" },
        { 42, "Processed: 042 k.wav -> Mono -> Copied" },
        { 999, "Processed: 999 k.wav -> Mono -> Copied" },
        { 1234, "Processed: 1234 k.wav -> Mono -> Copied" },
        { -3, "Processed: 000 k.wav -> Mono -> Copied" },
    };

    for (const auto& c : cases)
    {
        LogFixture f;
        f.open();
        f.log.setFileNumber (c.number);

        FileEntry entry;
        entry.source = f.target.getChildFile ("k.wav");
        entry.decision = "Mono -> Copied";
        f.log.writeFileEntry (entry);

        ASSERT_FALSE (f.echoed.isEmpty());
        EXPECT_EQ (f.echoed[0], c.expected);
    }
}

TEST (RunLogEntries, FactsAndAnalysisLines)
{
    // The bit depth drives the facts line and the other numbers drive the analysis line. Both are
    // in one table because each case writes a whole entry.
    struct Case
    {
        int bits;
        double correlation, sideMidDb;
        int active, silent, total;
        const char* factsLine;
        const char* analysisLine;
    };

    // A total of 0 means no analysis was made and gives n/a, even in the third row, where the
    // other numbers are filled in. Chunks without an active one give "no active chunks", because
    // there is nothing to take a median of. Otherwise the correlation has four decimals, so
    // 0.123456 becomes 0.1235, and the level two, so -12.3456 becomes -12.35. A bit depth of 0 or
    // less is shown as Unknown.
    const Case cases[] = {
        { 16, 0.0, 0.0, 0, 0, 0,
          "Sample Rate: 44100 | Bit Depth: 16 | Channels: 2 | Duration: 7s",
          "Analysis: n/a" },
        { 0, 0.0, 0.0, 0, 0, 0,
          "Sample Rate: 44100 | Bit Depth: Unknown | Channels: 2 | Duration: 7s",
          "Analysis: n/a" },
        { -1, 0.5, -3.0, 3, 0, 0,
          "Sample Rate: 44100 | Bit Depth: Unknown | Channels: 2 | Duration: 7s",
          "Analysis: n/a" },
        { 24, 0.0, 0.0, 0, 4, 4,
          "Sample Rate: 44100 | Bit Depth: 24 | Channels: 2 | Duration: 7s",
          "Analysis: no active chunks | Active chunks: 0 | Ignored silent chunks: 4 | Total chunks: 4" },
        { 24, 0.123456, -12.3456, 3, 1, 4,
          "Sample Rate: 44100 | Bit Depth: 24 | Channels: 2 | Duration: 7s",
          "Measured correlation: 0.1235 | Median Side/Mid: -12.35 dB | Active chunks: 3 | Ignored silent chunks: 1 | Total chunks: 4" },
        { 32, -0.5, 2.0, 1, 0, 1,
          "Sample Rate: 44100 | Bit Depth: 32 | Channels: 2 | Duration: 7s",
          "Measured correlation: -0.5000 | Median Side/Mid: 2.00 dB | Active chunks: 1 | Ignored silent chunks: 0 | Total chunks: 1" },
    };

    for (const auto& c : cases)
    {
        LogFixture f;
        f.open();

        FileEntry entry;
        entry.source = f.target.getChildFile ("s.wav");
        entry.sampleRate = 44100;
        entry.bitsPerSample = c.bits;
        entry.channels = 2;
        entry.durationSeconds = 7.6;
        entry.correlation = c.correlation;
        entry.sideMidDb = c.sideMidDb;
        entry.activeChunks = c.active;
        entry.silentChunks = c.silent;
        entry.totalChunks = c.total;
        entry.decision = "Stereo -> Copied";
        f.log.writeFileEntry (entry);

        // Headline, path, facts, analysis, decision and two blank lines. No output was set, so
        // there is no output line, and the indexes below are fixed.
        ASSERT_EQ (f.echoed.size(), 7);
        EXPECT_EQ (f.echoed[2], c.factsLine);
        EXPECT_EQ (f.echoed[3], c.analysisLine);
        EXPECT_EQ (f.echoed[4], "Decision: Stereo -> Copied");
    }
}

TEST (RunLogEntries, OutputLines)
{
    // tail holds what must follow the decision line: the output lines, if there are any, and the
    // two blank lines.
    struct Case { bool mono, stereo; std::vector<juce::String> tail; };
    const Case cases[] = {
        { false, false, { "", "" } },
        { true, false, { "Output (Mono): /Kit/cfd/Mono Files/a.wav", "", "" } },
        { false, true, { "Output (Stereo): /Kit/cfd/Stereo Files/a.wav", "", "" } },
        { true, true, { "Output (Mono): /Kit/cfd/Mono Files/a.wav", "Output (Stereo): /Kit/cfd/Stereo Files/a.wav", "", "" } },
    };

    for (const auto& c : cases)
    {
        LogFixture f;
        f.open();

        FileEntry entry;
        entry.source = f.target.getChildFile ("a.wav");
        entry.decision = "Stereo -> Copied";
        // An output that is not set leaves an empty juce::File in the entry, and that is what
        // makes its line disappear. With both set, mono comes before stereo.
        if (c.mono)   entry.monoOutput = f.output.getChildFile ("Mono Files/a.wav");
        if (c.stereo) entry.stereoOutput = f.output.getChildFile ("Stereo Files/a.wav");
        f.log.writeFileEntry (entry);

        // The five lines before this are the headline, path, facts, analysis and decision.
        EXPECT_EQ (f.linesFrom (5), juce::StringArray (c.tail.data(), (int) c.tail.size()));
    }
}

TEST (RunLogEntries, OutputOutsideTargetShowsFullPath)
{
    LogFixture f;
    f.open();

    // Next to Kit and not below it, so there is no short form that starts at the target's name.
    const auto elsewhere = f.temp.path().getChildFile ("Elsewhere/a.wav");

    FileEntry entry;
    entry.source = f.target.getChildFile ("a.wav");
    entry.decision = "Stereo -> Copied";
    entry.stereoOutput = elsewhere;
    f.log.writeFileEntry (entry);

    // One line more than an entry without outputs, which has seven.
    ASSERT_EQ (f.echoed.size(), 8);
    EXPECT_EQ (f.echoed[5], "Output (Stereo): " + elsewhere.getFullPathName());
}

// A file that could not be opened has no facts and no analysis, so its entry goes from the path
// straight to the decision. The two blank lines at the end stay, as in a full entry.
TEST (RunLogEntries, UnreadableEntry)
{
    LogFixture f;
    f.open();
    f.log.setFileNumber (12);
    f.log.writeUnreadableEntry (f.target.getChildFile ("Drums/broken.aif"), "Error: could not create audio reader");

    EXPECT_EQ (f.linesFrom (0), lines ({
        "Processed: 012 broken.aif -> Read FAILED",
        "Path: /Kit/Drums/broken.aif",
        "Decision: Error: could not create audio reader",
        "",
        "",
    }));
}

//==============================================================================
TEST (RunLogHeader, DefaultSettings)
{
    LogFixture f;
    f.open();
    f.log.writeHeader (RunSettings {}, runStart());

    // Fifteen lines, and the last is blank. SettingLines refers to these by index, so a line added
    // or moved here means renumbering its table.
    EXPECT_EQ (f.linesFrom (0), lines ({
        rule,
        "Orvane Chanfold run log",
        "Started: 7th March 2025 at 14.05",
        ("cfd folder path: " + f.output.getFullPathName()),
        "Correlation threshold: 0.9900",
        "Side/Mid dB threshold: -50.0",
        "Chunk seconds: 3.00",
        "Panned mono detection: OFF",
        "Join L/R mono pairs: OFF",
        "Strip silent stereo side: OFF",
        "Target sample rate: preserve original",
        "Target bit depth: preserve original",
        "Normalise OFF",
        rule,
        "",
    }));
}

TEST (RunLogHeader, SettingLines)
{
    // Each case changes the defaults and names the header line (0-based) it expects.
    struct Case { std::function<void (RunSettings&)> change; int line; const char* expected; };
    // Shows the rounding too: 5.6 dB becomes 6dB, -0.05 becomes -0.1 and 0.95555 becomes 0.9556. A
    // bit depth that is not 16, 24 or 32, such as 8, is reported as preserving the original. The
    // normalise target appears when normalising is on and is left out when it is off, even if it
    // was changed.
    const Case cases[] = {
        { [] (RunSettings& s) { s.pannedMonoMaxDiffDb = 6.0; }, 7, "Panned mono detection: 6dB max L/R RMS difference" },
        { [] (RunSettings& s) { s.pannedMonoMaxDiffDb = 5.6; }, 7, "Panned mono detection: 6dB max L/R RMS difference" },
        { [] (RunSettings& s) { s.pannedMonoMaxDiffDb = 24.0; }, 7, "Panned mono detection: 24dB max L/R RMS difference" },
        { [] (RunSettings& s) { s.joinLRMonoPairs = true; }, 8, "Join L/R mono pairs: ON" },
        { [] (RunSettings& s) { s.stripSilentStereoSide = true; }, 9, "Strip silent stereo side: ON" },
        { [] (RunSettings& s) { s.targetSampleRate = 44100; }, 10, "Target sample rate: 44100Hz" },
        { [] (RunSettings& s) { s.targetSampleRate = 192000; }, 10, "Target sample rate: 192000Hz" },
        { [] (RunSettings& s) { s.targetBitDepth = 16; }, 11, "Target bit depth: 16-bit" },
        { [] (RunSettings& s) { s.targetBitDepth = 24; }, 11, "Target bit depth: 24-bit" },
        { [] (RunSettings& s) { s.targetBitDepth = 32; }, 11, "Target bit depth: 32-bit float" },
        { [] (RunSettings& s) { s.targetBitDepth = 8; }, 11, "Target bit depth: preserve original" },
        { [] (RunSettings& s) { s.normaliseOn = true; }, 12, "Normalise ON, with target of -3.0dBFS peak" },
        { [] (RunSettings& s) { s.normaliseOn = true; s.normaliseTargetDb = -0.05; }, 12, "Normalise ON, with target of -0.1dBFS peak" },
        { [] (RunSettings& s) { s.normaliseTargetDb = -12.0; }, 12, "Normalise OFF" },
        { [] (RunSettings& s) { s.corrThreshold = 0.95555; }, 4, "Correlation threshold: 0.9556" },
        { [] (RunSettings& s) { s.midSideTrigger = -1.0; }, 5, "Side/Mid dB threshold: -1.0" },
        { [] (RunSettings& s) { s.chunkSeconds = 0.5; }, 6, "Chunk seconds: 0.50" },
    };

    for (const auto& c : cases)
    {
        // Starts from the defaults in each case, so a changed line can come from that case's
        // change alone.
        RunSettings settings;
        c.change (settings);

        LogFixture f;
        f.open();
        f.log.writeHeader (settings, runStart());

        // A setting changes the text of its line but does not add or remove one. If it did, the
        // index below would point at another line.
        ASSERT_EQ (f.echoed.size(), 15);
        EXPECT_EQ (f.echoed[c.line], c.expected);
    }
}

//==============================================================================
TEST (RunLogFooter, AllLines)
{
    LogFixture f;
    f.open();

    // Each printed counter gets a different value, so two counters that were swapped in the footer
    // would show. outputsWritten is set to 99 to make it stand out if it were printed, as the
    // footer has no line for it.
    RunCounters counters;
    counters.dualMonoConverted = 1;
    counters.pairsJoined = 2;
    counters.silentSideConverted = 3;
    counters.pannedMonoConverted = 4;
    counters.filesRewritten = 5;
    counters.monoCopied = 6;
    counters.stereoCopied = 7;
    counters.emptySkipped = 8;
    counters.duplicatesSkipped = 9;
    counters.multiChannelSkipped = 10;
    counters.errors = 11;
    counters.outputsWritten = 99;

    // Rate and depth are passed in as finished text, so the caller formats them first. The depths
    // 16 and 24 differ and give "mixed".
    f.log.writeFooter (counters, formatOutputSampleRate (44100), formatOutputBitDepth ({ 16, 24 }),
                       juce::Time (2025, 2, 22, 9, 30, 0, 0, true));
    f.log.close();

    const auto expected = lines ({
        rule,
        "Deets",
        "  File converted to mono: 1",
        "  L/R mono pairs joined: 2",
        "  Silent-side stereo converted: 3",
        "  Panned-mono stereo converted: 4",
        "  Files rewritten: 5",
        "  Mono files copied: 6",
        "  Stereo files copied: 7",
        "  Empty files skipped: 8",
        "  Duplicate files skipped: 9",
        "  Multi-channel skipped: 10",
        "  Errors: 11",
        "  Output sample rate: 44.1k",
        "  Output bitrate: mixed",
        "Finished: 22nd March 2025 at 09.30",
        rule,
        ("cfd path: " + f.output.getFullPathName()),
        ("Log file: " + f.logFile.getFullPathName()),
        rule,
        "Orvane Chanfold | Process complete.",
    });

    EXPECT_EQ (f.echoed.size(), 21);
    EXPECT_EQ (f.echoed, expected);

    // The footer's title and closing line are headings, its counters footer lines.
    using K = LineKind;
    // Thirteen footer lines, which are the eleven counters and the two lines for rate and depth,
    // stand between the Deets heading and the five text lines that start with "Finished".
    const std::vector<LineKind> kinds { K::text, K::heading, K::footer, K::footer, K::footer, K::footer, K::footer,
                                        K::footer, K::footer, K::footer, K::footer, K::footer, K::footer, K::footer,
                                        K::footer, K::text, K::text, K::text, K::text, K::text, K::heading };
    EXPECT_EQ (f.echoedKinds, kinds);

    // The file ends with the last line's own line feed and nothing after it.
    EXPECT_TRUE (f.logFile.loadFileAsString().endsWith ("\nOrvane Chanfold | Process complete.\n"));
}

TEST (RunLogFooter, NoOutputsAndPreservedRate)
{
    LogFixture f;
    f.open();
    // A run that wrote nothing still gets the complete footer, with zeros for the counters and n/a
    // for the depth. No line is left out for being zero.
    f.log.writeFooter (RunCounters {}, formatOutputSampleRate (0), formatOutputBitDepth ({}), runStart());

    ASSERT_EQ (f.echoed.size(), 21);
    EXPECT_EQ (f.echoed[2], "  File converted to mono: 0");
    EXPECT_EQ (f.echoed[12], "  Errors: 0");
    EXPECT_EQ (f.echoed[13], "  Output sample rate: preserved original");
    EXPECT_EQ (f.echoed[14], "  Output bitrate: n/a");
}

//==============================================================================
namespace
{
    // Writes a short but complete run, with a header, one converted file, one unreadable file and
    // the footer. It takes the log as an argument, so the same run can go to two logs and be
    // compared. Opening and closing are left to the caller, and the log must have been opened
    // before.
    void writeWholeRun (RunLog& log, const juce::File& target, const juce::File& output)
    {
        RunSettings settings;
        settings.targetSampleRate = 48000;
        log.writeHeader (settings, runStart());

        log.setFileNumber (1);
        FileEntry entry;
        // An accented letter and a symbol that take two and three bytes in UTF-8, so a log written
        // in another encoding would not match.
        entry.source = target.getChildFile (utf8 ("Pads/Caf\xc3\xa9 \xe2\x99\xaf pad.wav"));
        entry.sampleRate = 44100;
        entry.bitsPerSample = 24;
        entry.channels = 2;
        entry.durationSeconds = 4.0;
        entry.decision = "Stereo -> Resampled/Rewritten";
        entry.stereoOutput = output.getChildFile (utf8 ("Stereo Files/Pads/Caf\xc3\xa9 \xe2\x99\xaf pad.wav"));
        log.writeFileEntry (entry);

        log.setFileNumber (2);
        log.writeUnreadableEntry (target.getChildFile ("bad.wav"), "Error: could not create audio reader");

        RunCounters counters;
        counters.filesRewritten = 1;
        counters.errors = 1;
        log.writeFooter (counters, formatOutputSampleRate (48000), formatOutputBitDepth ({ 24 }), runStart());
    }

    void writeWholeRun (LogFixture& f) { writeWholeRun (f.log, f.target, f.output); }
}

// The echo and the file are two copies of the same log. What a user saw on screen must be what the
// file holds, byte for byte.
TEST (RunLogFile, ContentEqualsEchoedLines)
{
    LogFixture f;
    f.open();
    ASSERT_TRUE (f.log.hasFile());
    writeWholeRun (f);
    // Closed before the file is read back, so the comparison covers the finished log.
    f.log.close();

    // Loaded as raw bytes and not as text, because reading it as a string could hide a byte-order
    // mark or carriage returns.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (f.logFile.loadFileAsData (bytes));
    const std::string raw (static_cast<const char*> (bytes.getData()), bytes.getSize());

    // Joining puts line feeds between the lines; the one added here belongs to the last line,
    // which ends in a line feed like the others.
    const auto joined = f.echoed.joinIntoString ("\n") + "\n";
    EXPECT_EQ (raw, joined.toStdString());

    // UTF-8 without a byte-order mark and without carriage returns.
    EXPECT_NE (raw.find ("Caf\xc3\xa9 \xe2\x99\xaf pad.wav"), std::string::npos);
    EXPECT_NE (raw.substr (0, 3), "\xef\xbb\xbf");
    EXPECT_EQ (raw.find ('\r'), std::string::npos);
    EXPECT_EQ (raw.substr (0, 61), rule.toStdString() + "\n");
}

TEST (RunLogFile, EveryLineIsOnDiskAtOnce)
{
    // The log stays open for the whole test. Closing it would write out whatever was still
    // buffered, and the test would prove nothing.
    LogFixture f;
    f.open();

    // Far less than the stream's buffer: only a flush per line puts these on disk.
    f.log.writeLine (LineKind::text, "first");
    EXPECT_EQ (f.logFile.loadFileAsString(), "first\n");

    f.log.writeLine (LineKind::text, "second");
    EXPECT_EQ (f.logFile.loadFileAsString(), "first\nsecond\n");
}

TEST (RunLogFile, CreatesMissingParentFolder)
{
    LogFixture f;
    // Neither "later" nor "made" exists yet, so open() has to create both before the file.
    const auto nested = f.output.getChildFile ("later/made/cfd log.txt");
    f.open (nested);

    EXPECT_TRUE (f.log.hasFile());
    f.log.writeLine (LineKind::text, "x");
    EXPECT_EQ (nested.loadFileAsString(), "x\n");
    // Creating the folders is not reported: the echo holds the one written line and no warning.
    EXPECT_EQ (f.echoed, lines ({ "x" }));
}

// A log that cannot be created must not cost the user the messages on screen. The same run is
// written to a log without a file and to one with a file, and their echoes are compared line by
// line.
TEST (RunLogFile, UnwritablePathStillEchoesEverything)
{
    LogFixture f;

    // The log's parent "folder" is a plain file, so nothing can be created beneath it.
    const auto blocker = f.output.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("not a folder", false, false, "\n"));
    // The path lies below a plain file, so it fails whatever the permissions of the user running
    // the test are.
    const auto unwritable = blocker.getChildFile ("cfd log.txt");

    f.open (unwritable);
    EXPECT_FALSE (f.log.hasFile());
    writeWholeRun (f);

    // The same run logged to a writable file.
    juce::StringArray reference;
    RunLog written;
    // f.logFile is still free, because the fixture's own log was opened at the other path.
    written.open (f.logFile, f.target, f.output, [&reference] (const juce::String& line, LineKind) { reference.add (line); });
    ASSERT_TRUE (written.hasFile());
    writeWholeRun (written, f.target, f.output);

    ASSERT_GT (f.echoed.size(), 1);
    EXPECT_EQ (f.echoed[0], "WARNING: Could not create log file: " + unwritable.getFullPathName());

    // After the warning, the same lines; only "Log file:" names the log's own path.
    ASSERT_EQ (f.echoed.size(), reference.size() + 1);
    for (int i = 0; i < reference.size(); ++i)
    {
        if (reference[i].startsWith ("Log file: "))
        {
            EXPECT_EQ (f.echoed[i + 1], "Log file: " + unwritable.getFullPathName());
        }
        else
        {
            EXPECT_EQ (f.echoed[i + 1], reference[i]) << i;
        }
    }

    EXPECT_EQ (f.echoed[f.echoed.size() - 1], "Orvane Chanfold | Process complete.");
    // The failed attempt must leave nothing behind, and the file that was in the way must keep its
    // contents.
    EXPECT_FALSE (unwritable.exists());
    EXPECT_EQ (blocker.loadFileAsString(), "not a folder");
}

// A file already at the log's path is treated like one that cannot be created: there is a warning,
// the lines go to the echo and the older file is left as it was.
TEST (RunLogFile, ExistingFileIsNeverAppendedTo)
{
    LogFixture f;
    ASSERT_TRUE (f.logFile.replaceWithText ("earlier run\n", false, false, "\n"));

    f.open();
    EXPECT_FALSE (f.log.hasFile());
    f.log.writeLine (LineKind::text, "new line");

    EXPECT_EQ (f.echoed, lines ({ ("WARNING: Could not create log file: " + f.logFile.getFullPathName()),
                                  "new line" }));
    EXPECT_EQ (f.logFile.loadFileAsString(), "earlier run\n");
}

TEST (RunLogFile, NoEchoIsAllowed)
{
    testaudio::TempFolder temp;
    const auto file = temp.path().getChildFile ("log.txt");

    RunLog log;
    // The null echo is allowed and just means that the lines go to the file alone.
    log.open (file, temp.path(), temp.path(), nullptr);
    log.writeLine (LineKind::text, "only on disk");
    log.close();

    EXPECT_EQ (file.loadFileAsString(), "only on disk\n");
}

//==============================================================================
TEST (RunLogReasons, FailuresAndWhatWasNotReadCarryTheirReason)
{
    LogFixture f;
    f.open();

    f.log.setFileNumber (12);
    // With a reason given, it is added in brackets to the headline and to the decision. Without
    // one, as in UnreadableEntry, both lines end where the bracket would begin.
    f.log.writeUnreadableEntry (f.target.getChildFile ("Drums/locked.aif"), "Error: could not create audio reader",
                                "permission denied");
    // The flag says whether the entry is a folder, which decides between "unreadable folder" and
    // "unreadable". The name is relative to the target, and the log puts the target's own name in
    // front.
    f.log.writeNotReadEntry ("Drums/Locked", true, "permission denied");
    f.log.writeNotReadEntry ("bad\\xFF.wav", false, "the name is not valid UTF-8");
    // One and three cover singular and plural. Each of these lines is followed by a blank one,
    // whereas a stop line is not.
    f.log.writeLeftoversLine (1);
    f.log.writeLeftoversLine (3);
    // Here "file" or "files" goes by the total and not by the number done, so the second call
    // gives "0 of 1 file".
    f.log.writeStopLine (2, 5);
    f.log.writeStopLine (0, 1);

    EXPECT_EQ (f.echoed, lines ({
        "Processed: 012 locked.aif -> Read FAILED (permission denied)",
        "Path: /Kit/Drums/locked.aif",
        "Decision: Error: could not create audio reader (permission denied)",
        "",
        "",
        "Not read: /Kit/Drums/Locked -> Read FAILED (unreadable folder: permission denied)",
        "",
        "",
        "Not read: /Kit/bad\\xFF.wav -> Read FAILED (unreadable: the name is not valid UTF-8)",
        "",
        "",
        "Removed 1 temporary file left in earlier output folders by a run that did not finish.",
        "",
        "Removed 3 temporary files left in earlier output folders by a run that did not finish.",
        "",
        "Run stopped by the user after 2 of 5 files.",
        "Run stopped by the user after 0 of 1 file." }));

    // The space in front belongs to the result, so callers can append it directly. An empty reason
    // gives an empty string and leaves no stray space behind.
    EXPECT_EQ (withReason ({}), "");
    EXPECT_EQ (withReason ("no space left on device"), " (no space left on device)");
}

// A file name may contain a line feed or an escape sequence. Written as it is, it would break one
// entry over several lines or change the terminal's display, so the log spells such characters
// out.
TEST (RunLogReasons, ControlCharactersInNamesNeverSplitALine)
{
    LogFixture f;
    f.open();

    FileEntry entry;
    // A line feed, and the escape character that begins a terminal command. The first is shown as
    // \n and the second by its code, \x1B; the printable characters after it stay as they are.
    entry.source = f.target.getChildFile ("one\ntwo\x1b[2J.wav");
    entry.decision = "Mono -> Copied";
    entry.monoOutput = f.output.getChildFile ("Mono Files/one\ntwo\x1b[2J.wav");
    f.log.writeFileEntry (entry);
    f.log.close();

    // 000 because this test does not set a file number.
    EXPECT_EQ (f.echoed[0], "Processed: 000 one\\ntwo\\x1B[2J.wav -> Mono -> Copied");
    EXPECT_EQ (f.echoed[1], "Path: /Kit/one\\ntwo\\x1B[2J.wav");
    EXPECT_EQ (f.echoed[5], "Output (Mono): /Kit/cfd/Mono Files/one\\ntwo\\x1B[2J.wav");

    // The file holds the same escaped lines: one line each.
    EXPECT_EQ (f.logFile.loadFileAsString(), f.echoed.joinIntoString ("\n") + "\n");
}

TEST (RunLogReasons, ABackslashIsPartOfANameOnThisPlatform)
{
    // The backslash has to come through as one character of the name, neither read as a folder
    // separator nor doubled by the escaping that control characters get.
    const juce::File target ("/srv/Audio/Kit");
    EXPECT_EQ (displayPath (target.getChildFile ("Drums/back\\slash.wav"), target), "/Kit/Drums/back\\slash.wav");
}

TEST (RunLogReasons, ALogTheDiskCannotTakeSaysWhyAndStopsWhereItFailed)
{
    LogFixture f;
    f.open();
    ASSERT_TRUE (f.log.isComplete());

    {
        // Nothing has been written yet, so the limit comes to 100 bytes. A line is 7 characters of
        // text, 30 x and a line feed, 38 bytes in all, so two lines take 76 and the third would
        // reach 114. The limit ends with this block.
        testfolders::FileSizeLimit limited ((rlim_t) f.logFile.getSize() + 100);

        for (int i = 0; i < 10; ++i)
            f.log.writeLine (LineKind::text, "line " + juce::String (i) + " " + juce::String::repeatedString ("x", 30));
    }

    // There is room again by now, but the log has already failed. Writing this line to the file
    // would leave a gap in the middle that nobody could see.
    f.log.writeLine (LineKind::text, "after the disk filled");
    f.log.close();

    EXPECT_FALSE (f.log.isComplete());
    // The reason comes from the first failure and is still there after close(), so it can be shown
    // at the end of a run.
    EXPECT_EQ (f.log.getProblem(), "writing the log failed: file too large");
    // The ten lines and the one after them. The echo goes on in full when the file has stopped.
    EXPECT_EQ (f.echoed.size(), 11);

    // What reached the file is the beginning of the log, nothing after the failure.
    const auto onDisk = f.logFile.loadFileAsString();
    // Compared as a beginning and not line by line, because the file may end in the middle of the
    // line that reached the limit.
    EXPECT_TRUE ((f.echoed.joinIntoString ("\n") + "\n").startsWith (onDisk));
    EXPECT_TRUE (onDisk.startsWith ("line 0 "));
    EXPECT_FALSE (onDisk.contains ("after the disk filled"));
}

TEST (RunLogReasons, ALogThatCannotBeCreatedIsIncomplete)
{
    LogFixture f;
    ASSERT_TRUE (f.logFile.replaceWithText ("earlier run\n", false, false, "\n"));

    // Here the log fails while it is being opened and not while writing. Both kinds of failure
    // show in isComplete() and getProblem(), so a caller can ask in one place, and the text says
    // which step went wrong.
    f.open();
    EXPECT_FALSE (f.log.isComplete());
    EXPECT_EQ (f.log.getProblem(), "could not create the log file: file exists");
}
