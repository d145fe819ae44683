#include "UiTestSupport.h"

#include "ui/lookandfeel/EmbeddedFonts.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/RichTerminal.h"
#include "ui/TerminalText.h"

namespace
{
    juce::String repeated (const char* piece, int times)
    {
        return juce::String::repeatedString (piece, times);
    }

    // A path of `length` characters made of words separated by single spaces.
    juce::String wordyPath (int length)
    {
        juce::String s = "/Volumes/Library";

        for (int i = 0; s.length() < length; ++i)
            s << (i % 3 == 0 ? " " : "/") << "part" << i;

        return s.substring (0, length);
    }

    struct Run
    {
        juce::String text;
        juce::Colour colour;
    };

    void expectRuns (const juce::String& line, std::vector<Run> expected)
    {
        const auto runs = styleTerminalLine (line);
        ASSERT_EQ (runs.size(), expected.size()) << line;

        for (size_t i = 0; i < runs.size(); ++i)
        {
            EXPECT_EQ (runs[i].text, expected[i].text) << line << " run " << i;
            EXPECT_EQ (runs[i].colour, expected[i].colour) << line << " run " << i;
        }
    }
}

TEST (TerminalWrapping, ShortLinesStayWholeAndLongOnesBreak)
{
    const auto exactly75 = repeated ("abcd ", 15);
    ASSERT_EQ (exactly75.length(), 75);
    EXPECT_EQ (wrapTerminalLine (exactly75), juce::StringArray (exactly75));

    const auto line76 = repeated ("abcd ", 15) + "x";
    const auto wrapped = wrapTerminalLine (line76);
    ASSERT_EQ (wrapped.size(), 2);
    EXPECT_EQ (wrapped[0], repeated ("abcd ", 15).trimEnd());
    EXPECT_EQ (wrapped[1], "x");

    EXPECT_EQ (wrapTerminalLine (""), juce::StringArray (""));
}

TEST (TerminalWrapping, AWordLongerThanALineIsBrokenHard)
{
    const auto word = repeated ("w", 200);
    const auto wrapped = wrapTerminalLine (word);

    ASSERT_EQ (wrapped.size(), 3);
    EXPECT_EQ (wrapped[0].length(), 75);
    EXPECT_EQ (wrapped[1].length(), 75);
    EXPECT_EQ (wrapped[2].length(), 50);
    EXPECT_EQ (wrapped.joinIntoString (""), word);
}

TEST (TerminalWrapping, LabelledLinesHangTheirContinuationUnderTheValue)
{
    struct Case { const char* label; int pathLength; };
    const Case cases[] = { { "Path: ", 150 }, { "Output (Stereo): ", 190 }, { "Log file: ", 120 } };

    for (const auto& c : cases)
    {
        const juce::String label (c.label);
        const auto path = wordyPath (c.pathLength);
        const auto wrapped = wrapTerminalLine (label + path);
        const auto indent = juce::String::repeatedString (" ", label.length());

        ASSERT_GE (wrapped.size(), 3) << c.label;
        EXPECT_TRUE (wrapped[0].startsWith (label));

        juce::String rebuilt;

        for (int i = 0; i < wrapped.size(); ++i)
        {
            const auto& l = wrapped[i];
            EXPECT_LE (l.length(), 75) << l;
            EXPECT_FALSE (juce::CharacterFunctions::isWhitespace (l.getLastCharacter())) << "'" << l << "'";

            const auto body = l.substring (label.length());
            EXPECT_FALSE (juce::CharacterFunctions::isWhitespace (body[0])) << "'" << l << "'";

            if (i > 0)
            {
                EXPECT_TRUE (l.startsWith (indent)) << "'" << l << "'";
            }

            rebuilt << (rebuilt.isEmpty() ? "" : " ") << body;
        }

        // Nothing but the break points' white space is lost.
        EXPECT_EQ (rebuilt.removeCharacters (" /"), path.removeCharacters (" /"));
    }
}

TEST (TerminalWrapping, UnlabelledContinuationStartsAtTheMargin)
{
    const auto line = "Skipped " + wordyPath (140);
    const auto wrapped = wrapTerminalLine (line);

    ASSERT_GE (wrapped.size(), 2);
    EXPECT_FALSE (wrapped[1].startsWithChar (' '));
}

TEST (TerminalWrapping, CountsCharactersNotBytes)
{
    // 75 two-byte characters fit one line; 76 do not.
    const auto wide75 = juce::String::repeatedString (juce::String::charToString (0x00e9), 75);
    ASSERT_EQ (wide75.getNumBytesAsUTF8(), (size_t) 150);
    EXPECT_EQ (wrapTerminalLine (wide75).size(), 1);

    const auto wide76 = wide75 + juce::String::charToString (0x4e2d);
    const auto wrapped = wrapTerminalLine (wide76);
    ASSERT_EQ (wrapped.size(), 2);
    EXPECT_EQ (wrapped[0], wide75);
    EXPECT_EQ (wrapped[1], juce::String::charToString (0x4e2d));
}

TEST (TerminalStyling, EachRuleAndItsFallThrough)
{
    const auto grey = textGrey;
    const auto pink = accentPink;

    // Rules 1 to 5: fixed headings.
    for (auto heading : { "Deets", "Orvane Chanfold | Process complete.", "Orvane Chanfold run log",
                          "Target folder path:", "Preflight summary:" })
        expectRuns (heading, { { heading, pink } });

    expectRuns ("Deets ", { { "Deets ", grey } });

    // Rule 6.
    expectRuns ("Processed: 007 kick.wav -> Mono Files/kick.wav",
                { { "Processed: 007 ", grey }, { "kick.wav", pink }, { " -> Mono Files/kick.wav", grey } });
    expectRuns ("Processed: kick.wav -> out.wav",
                { { "Processed: ", grey }, { "kick.wav", pink }, { " -> out.wav", grey } });
    expectRuns ("Processed: kick.wav", { { "Processed: kick.wav", grey } });

    // Rule 7.
    expectRuns ("Path: /Users/me/Samples/kick.wav",
                { { "Path: /Users/me/Samples/", grey }, { "kick.wav", pink } });
    expectRuns ("Output (Mono): Mono Files/kick.wav",
                { { "Output (Mono): Mono Files/", grey }, { "kick.wav", pink } });
    expectRuns ("Path: /Users/me/Samples/", { { "Path: /Users/me/Samples/", grey } });
    expectRuns ("Path: kick.wav", { { "Path: kick.wav", grey } });

    // Rule 8.
    expectRuns ("012 snare.wav (dual mono)",
                { { "012 ", grey }, { "snare.wav", pink }, { " (dual mono)", grey } });
    expectRuns ("012 snare.wav", { { "012 ", grey }, { "snare.wav", pink } });
    expectRuns ("012  (note)", { { "012 ", grey }, { " (note)", pink } });
    expectRuns ("12 snare.wav", { { "12 snare.wav", grey } });

    // Rule 9.
    expectRuns ("Found 12 audio files in Drums:",
                { { "Found 12 audio files in ", grey }, { "Drums", pink }, { ":", grey } });
    expectRuns ("Found 12 audio files in Drums", { { "Found 12 audio files in Drums", grey } });

    // Rule 10, and continuation lines (they start with spaces).
    expectRuns ("", { { "", grey } });
    expectRuns ("      continued/kick.wav", { { "      continued/kick.wav", grey } });
}

TEST (TerminalStyling, FileLinesOfEveryNumberWidthAndSentencesThatStartWithACount)
{
    const auto grey = textGrey;
    const auto pink = accentPink;

    struct Case
    {
        const char* line;
        std::vector<::Run> runs;
    };

    const Case cases[] = {
        // File lines: the number and its space grey, the name pink, the remark grey.
        { "001 Kick.wav (mono, size 0.2MB)", { { "001 ", grey }, { "Kick.wav", pink }, { " (mono, size 0.2MB)", grey } } },
        { "1000 Kick.wav (mono, size 0.2MB)", { { "1000 ", grey }, { "Kick.wav", pink }, { " (mono, size 0.2MB)", grey } } },
        { "12345 Sub/Kick.wav (stereo, size 1MB)", { { "12345 ", grey }, { "Sub/Kick.wav", pink }, { " (stereo, size 1MB)", grey } } },
        { "100000 Kick.wav", { { "100000 ", grey }, { "Kick.wav", pink } } },
        { "1005 Snare L.wav + Snare R.wav -> Snare_ST.wav", { { "1005 ", grey }, { "Snare L.wav + Snare R.wav -> Snare_ST.wav", pink } } },
        { "Processed: 1000 Kick.wav -> Mono Files/Kick.wav",
          { { "Processed: 1000 ", grey }, { "Kick.wav", pink }, { " -> Mono Files/Kick.wav", grey } } },
        { "Processed: 12345 Kick.wav -> Copied", { { "Processed: 12345 ", grey }, { "Kick.wav", pink }, { " -> Copied", grey } } },

        // Not file numbers: fewer than three digits, or no space after them.
        { "12 Kick.wav", { { "12 Kick.wav", grey } } },
        { "1000Kick.wav", { { "1000Kick.wav", grey } } },

        // Summary sentences that start with a count, whatever its width.
        { "490 files will be converted from stereo to mono (dual-mono detected):",
          { { "490 files will be converted from stereo to mono (dual-mono detected):", grey } } },
        { "12345 files will be converted from stereo to mono (silent side stripped):",
          { { "12345 files will be converted from stereo to mono (silent side stripped):", grey } } },
        { "1000 files will be converted from stereo to mono (panned mono detected):",
          { { "1000 files will be converted from stereo to mono (panned mono detected):", grey } } },
        { "250 files will be skipped because they are multi-channel files:",
          { { "250 files will be skipped because they are multi-channel files:", grey } } },
        { "120 mono L/R pairs will be joined into stereo:", { { "120 mono L/R pairs will be joined into stereo:", grey } } },
        { "12 mono L/R pairs will be joined into stereo:", { { "12 mono L/R pairs will be joined into stereo:", grey } } },
        { "3 files are over 512MB. If resampling is enabled, these files will be",
          { { "3 files are over 512MB. If resampling is enabled, these files will be", grey } } },
        { "300 files are over 512MB. If resampling is enabled, these files will be",
          { { "300 files are over 512MB. If resampling is enabled, these files will be", grey } } },

        // A file whose name merely starts like a sentence is still a file.
        { "490 files will be.wav (mono, size 0MB)", { { "490 ", grey }, { "files will be.wav", pink }, { " (mono, size 0MB)", grey } } },
    };

    for (const auto& c : cases)
        expectRuns (c.line, c.runs);
}

TEST (RichTerminal, LinesAccumulateAndReadBackAsPlainText)
{
    RichTerminal terminal;
    terminal.setBounds (0, 0, 400, 100);

    EXPECT_EQ (terminal.getLineHeight(), 19); // monoFont 15
    EXPECT_EQ (terminal.getPlainText(), "");

    appendTerminalText (terminal, "Found 2 audio files in Drums:");
    appendTerminalText (terminal, "");
    appendTerminalText (terminal, repeated ("w", 200));

    EXPECT_EQ (terminal.getNumLines(), 5);
    EXPECT_EQ (terminal.getPlainText(),
               "Found 2 audio files in Drums:\n\n" + repeated ("w", 75) + "\n" + repeated ("w", 75) + "\n" + repeated ("w", 50) + "\n");
    EXPECT_EQ (terminal.getContent().getHeight(), juce::jmax (100, 5 * 19 + 8));

    terminal.clear();
    EXPECT_EQ (terminal.getPlainText(), "");
    EXPECT_EQ (terminal.getContent().getHeight(), terminal.getViewport().getHeight());
}

TEST (RichTerminal, SetTextSplitsAtEveryKindOfLineBreak)
{
    RichTerminal terminal;
    terminal.setBounds (0, 0, 400, 100);

    setTerminalText (terminal, "one\r\ntwo\rthree\n");
    EXPECT_EQ (terminal.getPlainText(), "one\ntwo\nthree\n\n");

    setTerminalText (terminal, "");
    EXPECT_EQ (terminal.getNumLines(), 0);
}

TEST (RichTerminal, AppendingBringsTheNewestLineIntoView)
{
    RichTerminal terminal;
    terminal.setBounds (0, 0, 400, 100);

    for (int i = 0; i < 40; ++i)
        appendTerminalText (terminal, "line " + juce::String (i));

    auto& viewport = terminal.getViewport();
    const auto bottom = terminal.getContent().getHeight() - viewport.getHeight();
    EXPECT_EQ (viewport.getViewPositionY(), bottom);

    viewport.setViewPosition (0, 0);
    appendTerminalText (terminal, "newest");
    EXPECT_EQ (viewport.getViewPositionY(), terminal.getContent().getHeight() - viewport.getHeight());
}

TEST (RichTerminal, FontSetsTheLineHeight)
{
    RichTerminal terminal;
    terminal.setFont (monoFont (20.0f));
    EXPECT_EQ (terminal.getLineHeight(), 25);
    terminal.setFont (monoFont (15.0f));
    EXPECT_EQ (terminal.getLineHeight(), 19);
}

TEST (RichTerminal, PaintsRunsInTheirColoursOverTheBackground)
{
    RichTerminal terminal;
    terminal.setBounds (0, 0, 420, 60);
    terminal.setBackgroundColour (juce::Colour (0xff101010));
    appendTerminalText (terminal, "012 " + repeated ("M", 20));

    const auto image = uitest::snapshot (terminal);

    // Background where no text is, pink ink in the name, grey ink in the number.
    EXPECT_TRUE (uitest::coloursNear (image.getPixelAt (400, 50), juce::Colour (0xff101010)));

    const auto digitsWidth = juce::roundToInt (monoFont (15.0f).getStringWidthFloat ("012 "));
    int pinkInk = 0, greyInk = 0;

    for (int y = 4; y < 23; ++y)
    {
        for (int x = 4; x < 4 + digitsWidth - 2; ++x)
            greyInk += uitest::coloursNear (image.getPixelAt (x, y), textGrey, 30) ? 1 : 0;

        for (int x = 4 + digitsWidth + 1; x < 200; ++x)
            pinkInk += uitest::coloursNear (image.getPixelAt (x, y), accentPink, 30) ? 1 : 0;
    }

    EXPECT_GT (greyInk, 10);
    EXPECT_GT (pinkInk, 50);
}
