/*
 * Follows a line of text to the screen: it is wrapped at 75 characters, split by its kind into
 * grey and pink runs, kept as display lines in a RichTerminal and painted. The later tests change
 * a report step by step with applyReportUpdate, directly or by way of a RunMailbox, and compare
 * the terminal with others that get the whole report at once. A KindedLines model, cut and
 * extended by the same updates, supplies that whole report. Where the mailbox delivers in slices,
 * a last delivery without a near deadline has to come before the comparison, because lines may
 * still be waiting.
 */
#include "UiTestSupport.h"

#include "ui/lookandfeel/EmbeddedFonts.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/terminal/RichTerminal.h"
#include "runs/RunMailbox.h"
#include "ui/terminal/TerminalStyle.h"
#include "ui/terminal/TerminalText.h"
#include "TestAudio.h"

using chanfold::KindedLines;
using chanfold::LineKind;

namespace
{
    juce::String repeated (const char* piece, int times)
    {
        return juce::String::repeatedString (piece, times);
    }

    // A path of `length` characters made of words separated by single spaces.
    juce::String wordyPath (int length)
    {
        // The start has 16 characters; then come " part0", "/part1", "/part2", " part3" and so on,
        // so a space stands before every third part and never two in a row. The last piece usually
        // runs past the length and is cut, perhaps inside a word.
        juce::String s = "/Volumes/Library";

        for (int i = 0; s.length() < length; ++i)
            s << (i % 3 == 0 ? " " : "/") << "part" << i;

        return s.substring (0, length);
    }

    // One expected stretch of a display line in a single colour.
    struct Run
    {
        juce::String text;
        juce::Colour colour;
    };

    // Checks the runs in order, text and colour. The ASSERT on the count leaves only this helper,
    // not the calling test, and keeps the loop from reading past the end of expected.
    void expectRuns (LineKind kind, const juce::String& line, std::vector<Run> expected, bool continuation = false)
    {
        const auto runs = styleTerminalLine (kind, line, continuation);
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
    // The 75 characters include a space at the end. A line that fits is returned untouched, with
    // that space.
    const auto exactly75 = repeated ("abcd ", 15);
    ASSERT_EQ (exactly75.length(), 75);
    EXPECT_EQ (wrapTerminalLine (exactly75), juce::StringArray (exactly75));

    // One character too many: the line breaks at the last space, which is dropped, so the first
    // piece has 74 characters and "x" stands alone.
    const auto line76 = repeated ("abcd ", 15) + "x";
    const auto wrapped = wrapTerminalLine (line76);
    ASSERT_EQ (wrapped.size(), 2);
    EXPECT_EQ (wrapped[0], repeated ("abcd ", 15).trimEnd());
    EXPECT_EQ (wrapped[1], "x");

    // An empty line still gives one piece. With none, blank lines of a report would vanish from
    // the terminal.
    EXPECT_EQ (wrapTerminalLine (""), juce::StringArray (""));
}

TEST (TerminalWrapping, AWordLongerThanALineIsBrokenHard)
{
    // There is no space to break at, so the cuts fall at exactly 75 characters: 75 + 75 + 50.
    // Joining the pieces without a separator has to give the word back, as no white space was
    // there to drop.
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
    // The paths are long enough for at least two continuation lines. After "Path: " 69 characters
    // fit, so two lines hold 138 of the 150.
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

            // The same cut takes the label off the first line and the indent off the others, as
            // both have the same width. If the next character were a space, the continuation would
            // hang too deep.
            const auto body = l.substring (label.length());
            EXPECT_FALSE (juce::CharacterFunctions::isWhitespace (body[0])) << "'" << l << "'";

            if (i > 0)
            {
                EXPECT_TRUE (l.startsWith (indent)) << "'" << l << "'";
            }

            // The pieces are joined with a space whatever stood at the break. The comparison below
            // therefore leaves spaces and slashes out on both sides and checks the remaining
            // characters and their order.
            rebuilt << (rebuilt.isEmpty() ? "" : " ") << body;
        }

        // Nothing but the break points' white space is lost.
        EXPECT_EQ (rebuilt.removeCharacters (" /"), path.removeCharacters (" /"));
    }
}

TEST (TerminalWrapping, UnlabelledContinuationStartsAtTheMargin)
{
    // "Skipped " has no colon and so is no label: the path's second line gets no indent, although
    // the text before the path looks much like one.
    const auto line = "Skipped " + wordyPath (140);
    const auto wrapped = wrapTerminalLine (line);

    ASSERT_GE (wrapped.size(), 2);
    EXPECT_FALSE (wrapped[1].startsWithChar (' '));
}

TEST (TerminalWrapping, CountsCharactersNotBytes)
{
    // 75 two-byte characters fit one line; 76 do not.
    const auto wide75 = juce::String::repeatedString (juce::String::charToString (0x00e9), 75);
    // Proves that the sample tells the two ways of counting apart: 150 bytes would need two lines,
    // 75 characters need one.
    ASSERT_EQ (wide75.getNumBytesAsUTF8(), (size_t) 150);
    EXPECT_EQ (wrapTerminalLine (wide75).size(), 1);

    // The 76th character takes three bytes in UTF-8. With no space in the line the break falls
    // right before it, and it has to arrive whole on the second line.
    const auto wide76 = wide75 + juce::String::charToString (0x4e2d);
    const auto wrapped = wrapTerminalLine (wide76);
    ASSERT_EQ (wrapped.size(), 2);
    EXPECT_EQ (wrapped[0], wide75);
    EXPECT_EQ (wrapped[1], juce::String::charToString (0x4e2d));
}

TEST (TerminalStyling, EachKindAndItsFallThrough)
{
    const auto grey = textGrey;
    const auto pink = accentPink;

    struct Case
    {
        LineKind kind;
        const char* line;
        // Inside a TEST body plain Run would find the member function Run of testing::Test, hence
        // the leading colons.
        std::vector<::Run> runs;
    };

    // The kind picks the rule and the text only decides where to split. A line that does not fit
    // the rule of its kind stays one grey run: "12 snare.wav" has fewer than three digits,
    // "1000Kick.wav" no space after them, and the last file count no colon. The runs of a line
    // always join to the full line, so styling never changes its text. An empty line keeps one
    // empty run.
    const Case cases[] = {
        // Headings: all accent, whatever they say.
        { LineKind::heading, "Deets", { { "Deets", pink } } },
        { LineKind::heading, "Orvane Chanfold | Process complete.", { { "Orvane Chanfold | Process complete.", pink } } },
        { LineKind::heading, "Preflight summary:", { { "Preflight summary:", pink } } },
        { LineKind::heading, "Summary of the preflight", { { "Summary of the preflight", pink } } },

        // A run-log entry's headline: the name between the number and the arrow.
        { LineKind::entryHeadline, "Processed: 007 kick.wav -> Mono Files/kick.wav",
          { { "Processed: 007 ", grey }, { "kick.wav", pink }, { " -> Mono Files/kick.wav", grey } } },
        { LineKind::entryHeadline, "Processed: 1000 Kick.wav -> Mono Files/Kick.wav",
          { { "Processed: 1000 ", grey }, { "Kick.wav", pink }, { " -> Mono Files/Kick.wav", grey } } },
        { LineKind::entryHeadline, "Processed: 12345 Kick.wav -> Copied",
          { { "Processed: 12345 ", grey }, { "Kick.wav", pink }, { " -> Copied", grey } } },
        { LineKind::entryHeadline, "Processed: kick.wav -> out.wav",
          { { "Processed: ", grey }, { "kick.wav", pink }, { " -> out.wav", grey } } },
        { LineKind::entryHeadline, "Done: 007 kick.wav -> Copied",
          { { "Done: 007 ", grey }, { "kick.wav", pink }, { " -> Copied", grey } } },
        { LineKind::entryHeadline, "Processed: kick.wav", { { "Processed: kick.wav", grey } } },

        // Labelled paths: what follows the last slash.
        { LineKind::entryPath, "Path: /Users/me/Samples/kick.wav", { { "Path: /Users/me/Samples/", grey }, { "kick.wav", pink } } },
        { LineKind::entryPath, "Output (Mono): Mono Files/kick.wav",
          { { "Output (Mono): Mono Files/", grey }, { "kick.wav", pink } } },
        { LineKind::entryPath, "Path: /Users/me/Samples/", { { "Path: /Users/me/Samples/", grey } } },
        { LineKind::entryPath, "Path: kick.wav", { { "Path: kick.wav", grey } } },

        // File lines: the number and its space grey, the name pink, the remark grey.
        { LineKind::fileLine, "012 snare.wav (dual mono)", { { "012 ", grey }, { "snare.wav", pink }, { " (dual mono)", grey } } },
        { LineKind::fileLine, "012 snare.wav", { { "012 ", grey }, { "snare.wav", pink } } },
        { LineKind::fileLine, "012  (note)", { { "012 ", grey }, { " (note)", pink } } },
        { LineKind::fileLine, "1000 Kick.wav (mono, size 0.2MB)", { { "1000 ", grey }, { "Kick.wav", pink }, { " (mono, size 0.2MB)", grey } } },
        { LineKind::fileLine, "12345 Sub/Kick.wav (stereo, size 1MB)",
          { { "12345 ", grey }, { "Sub/Kick.wav", pink }, { " (stereo, size 1MB)", grey } } },
        { LineKind::fileLine, "1005 Snare L.wav + Snare R.wav -> Snare_ST.wav",
          { { "1005 ", grey }, { "Snare L.wav + Snare R.wav -> Snare_ST.wav", pink } } },
        { LineKind::fileLine, "490 files will be.wav (mono, size 0MB)",
          { { "490 ", grey }, { "files will be.wav", pink }, { " (mono, size 0MB)", grey } } },
        { LineKind::fileLine, "12 snare.wav", { { "12 snare.wav", grey } } },
        { LineKind::fileLine, "1000Kick.wav", { { "1000Kick.wav", grey } } },

        // The count of files: the folder's name.
        { LineKind::fileCount, "Found 12 audio files in Drums:", { { "Found 12 audio files in ", grey }, { "Drums", pink }, { ":", grey } } },
        { LineKind::fileCount, "12 files found in Drums in Spain:",
          { { "12 files found in ", grey }, { "Drums in Spain", pink }, { ":", grey } } },
        { LineKind::fileCount, "Found 12 audio files in Drums", { { "Found 12 audio files in Drums", grey } } },

        // Sentences, counts and footers are grey, however they start.
        { LineKind::countSentence, "490 files will be converted from stereo to mono (dual-mono detected):",
          { { "490 files will be converted from stereo to mono (dual-mono detected):", grey } } },
        { LineKind::countSentence, "120 mono L/R pairs will be joined into stereo:", { { "120 mono L/R pairs will be joined into stereo:", grey } } },
        { LineKind::text, "001 Kick.wav (mono)", { { "001 Kick.wav (mono)", grey } } },
        { LineKind::text, "Deets", { { "Deets", grey } } },
        { LineKind::footer, "  Errors: 0", { { "  Errors: 0", grey } } },
        { LineKind::text, "", { { "", grey } } },
    };

    for (const auto& c : cases)
        expectRuns (c.kind, c.line, c.runs);
}

TEST (TerminalStyling, OnlyTheFirstDisplayLineOfAWrappedLineIsColoured)
{
    const auto grey = textGrey;

    // The same text would be split at its slash if it were the first display line of an entryPath;
    // the continuation flag overrules the kind.
    for (auto kind : { LineKind::heading, LineKind::fileLine, LineKind::entryPath, LineKind::entryHeadline })
        expectRuns (kind, "      continued/kick.wav", { { "      continued/kick.wav", grey } }, true);

    // In the terminal: the first display line of a long line is coloured, its continuations grey.
    KindedLines lines;
    // This makes 6 + 100 + 9 = 115 characters, so the line's last slash lies beyond the first
    // display line. That display line still has two runs, which means it is split at the last
    // slash within itself.
    lines.add (LineKind::entryPath, "Path: " + wordyPath (100) + "/kick.wav");
    // With 88 characters it breaks before "May.wav", so the name goes on in the second display
    // line, where it is grey.
    lines.add (LineKind::fileLine, "001 A long name of a take recorded at the harbour on a windy morning in May.wav (stereo)");

    for (int i = 0; i < lines.size(); ++i)
    {
        RichTerminal terminal;
        terminal.setBounds (0, 0, 600, 200);
        KindedLines one;
        one.add (lines.kindOf (i), lines.texts[i]);
        appendTerminalLines (terminal, one);

        // The terminal has to hold as many display lines as the wrapping gives pieces; the loop
        // below relies on that count for its indices.
        const auto pieces = wrapTerminalLine (lines.texts[i]).size();
        ASSERT_GE (pieces, 2) << lines.texts[i];
        ASSERT_EQ (terminal.getNumLines(), pieces);
        EXPECT_EQ (terminal.getLine (0).size(), 2u) << "grey, then the name's beginning in pink";

        for (int line = 1; line < pieces; ++line)
        {
            ASSERT_EQ (terminal.getLine (line).size(), 1u);
            EXPECT_EQ (terminal.getLine (line)[0].colour, grey);
        }
    }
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

    // One line, one blank line and three pieces of the long word.
    EXPECT_EQ (terminal.getNumLines(), 5);
    // Every display line is read back with a line feed, so a wrapped line comes back in its
    // pieces, not as it was appended.
    EXPECT_EQ (terminal.getPlainText(),
               "Found 2 audio files in Drums:\n\n" + repeated ("w", 75) + "\n" + repeated ("w", 75) + "\n" + repeated ("w", 50) + "\n");
    // Five lines of 19 pixels and 8 more make 103, just over the 100 of the view. With less text
    // the content stays as high as the view, as after clear below.
    EXPECT_EQ (terminal.getContent().getHeight(), juce::jmax (100, 5 * 19 + 8));

    terminal.clear();
    EXPECT_EQ (terminal.getPlainText(), "");
    EXPECT_EQ (terminal.getContent().getHeight(), terminal.getViewport().getHeight());
}

TEST (RichTerminal, SetTextSplitsAtEveryKindOfLineBreak)
{
    RichTerminal terminal;
    terminal.setBounds (0, 0, 400, 100);

    // "\r\n" counts as one break and a lone "\r" as another. The last "\n" leaves an empty fourth
    // line, which reads back with a feed of its own.
    setTerminalText (terminal, "one\r\ntwo\rthree\n");
    EXPECT_EQ (terminal.getPlainText(), "one\ntwo\nthree\n\n");

    // Setting an empty text gives no lines at all, while appending an empty text adds a blank one.
    setTerminalText (terminal, "");
    EXPECT_EQ (terminal.getNumLines(), 0);
}

TEST (RichTerminal, FollowsNewLinesOnlyWhileScrolledToTheBottom)
{
    RichTerminal terminal;
    terminal.setBounds (0, 0, 400, 100);
    auto& viewport = terminal.getViewport();
    // The largest scroll position. It is worked out anew at each call, because the content's
    // height changes with every line added or cut.
    const auto bottom = [&] { return terminal.getContent().getHeight() - viewport.getHeight(); };

    // At the bottom (where it starts) it follows.
    for (int i = 0; i < 40; ++i)
        appendTerminalText (terminal, "line " + juce::String (i));

    EXPECT_TRUE (terminal.isScrolledToBottom());
    EXPECT_EQ (viewport.getViewPositionY(), bottom());

    // Scrolled up, it stays where the user left it, whatever is added or replaced.
    viewport.setViewPosition (0, 57);

    // The 40 lines are 768 pixels high, so the bottom is at 668 and 57 is clearly above it. All
    // three ways of changing the text have to leave the position alone.
    appendTerminalText (terminal, "newest");
    appendTerminalLines (terminal, KindedLines::ofText ({ "one", "two", "three" }));
    // Cuts the 44 lines to 30 and adds two and a closing blank one. The content shrinks to 33 * 19
    // + 8 = 635 pixels, which still leaves room for position 57.
    applyReportUpdate (terminal, 30, KindedLines::ofText ({ "replaced", "and more" }));
    EXPECT_EQ (viewport.getViewPositionY(), 57);
    EXPECT_FALSE (terminal.isScrolledToBottom());

    // Back at the bottom, it follows again.
    viewport.setViewPosition (0, bottom());
    appendTerminalLines (terminal, KindedLines::ofText ({ "four", "five" }));
    EXPECT_EQ (viewport.getViewPositionY(), bottom());
    EXPECT_TRUE (terminal.getPlainText().endsWith ("four\nfive\n"));

    // Clearing leaves nothing to scroll: the next lines are followed.
    viewport.setViewPosition (0, 0);
    terminal.clear();
    EXPECT_TRUE (terminal.isScrolledToBottom());

    for (int i = 0; i < 40; ++i)
        appendTerminalText (terminal, "again " + juce::String (i));

    EXPECT_EQ (viewport.getViewPositionY(), bottom());
}

TEST (RichTerminal, LongReportsAreCutAndClearedWhole)
{
    RichTerminal terminal;
    terminal.setBounds (0, 0, 400, 100);

    juce::StringArray many;

    for (int i = 0; i < 30000; ++i)
        many.add ("line " + juce::String (i));

    // Cutting a long tail (its lines are freed elsewhere) leaves exactly the head.
    appendTerminalLines (terminal, KindedLines::ofText (many));
    // Three lines stay, then come "new" and the empty line that closes a report: five display
    // lines, 103 pixels high. A wrong cut among 30000 lines would show in either check.
    applyReportUpdate (terminal, 3, KindedLines::ofText ({ "new" }));
    EXPECT_EQ (terminal.getPlainText(), "line 0\nline 1\nline 2\nnew\n\n");
    EXPECT_EQ (terminal.getContent().getHeight(), juce::jmax (100, 5 * 19 + 8));

    appendTerminalLines (terminal, KindedLines::ofText (many));
    // The 5 lines left by the cut and 30000 new ones, so appending goes on behind the closing
    // blank line.
    EXPECT_EQ (terminal.getNumLines(), 30005);
    terminal.clear();
    EXPECT_EQ (terminal.getNumLines(), 0);
    EXPECT_EQ (terminal.getPlainText(), "");

    appendTerminalLines (terminal, KindedLines::ofText (many));
    // Replacing a long text must drop all of it first; the feed at the end gives the second, empty
    // line.
    setTerminalText (terminal, "stopped\n");
    EXPECT_EQ (terminal.getPlainText(), "stopped\n\n");
}

TEST (RichTerminal, FontSetsTheLineHeight)
{
    RichTerminal terminal;
    // The line height has to follow each change of font and come back to 19, the value that the
    // content heights in the other tests are worked out from.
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
    KindedLines line;
    // A row of wide letters leaves plenty of pink to count. The number and its space stay grey, so
    // each colour has its own stretch of the line.
    line.add (LineKind::fileLine, "012 " + repeated ("M", 20));
    appendTerminalLines (terminal, line);

    const auto image = uitest::snapshot (terminal);

    // Background where no text is, pink ink in the name, grey ink in the number.
    EXPECT_TRUE (uitest::coloursNear (image.getPixelAt (400, 50), juce::Colour (0xff101010)));

    // The text starts at x = 4, so the name starts this many pixels further on.
    const auto digitsWidth = juce::roundToInt (monoFont (15.0f).getStringWidthFloat ("012 "));
    int pinkInk = 0, greyInk = 0;

    // Rows 4 to 22 are the 19 pixels of the first line. The columns leave out a few pixels around
    // the border between number and name, where blended edges could count for the wrong side.
    for (int y = 4; y < 23; ++y)
    {
        for (int x = 4; x < 4 + digitsWidth - 2; ++x)
            greyInk += uitest::coloursNear (image.getPixelAt (x, y), textGrey, 30) ? 1 : 0;

        for (int x = 4 + digitsWidth + 1; x < 200; ++x)
            pinkInk += uitest::coloursNear (image.getPixelAt (x, y), accentPink, 30) ? 1 : 0;
    }

    // Only pixels close to the full colour count, and thin strokes have few of those, hence the
    // low limits.
    EXPECT_GT (greyInk, 10);
    EXPECT_GT (pinkInk, 50);
}

//==============================================================================
namespace
{
    using ReportUpdate = chanfold::ReportUpdate;

    // The kind a report writer would give these sample lines.
    LineKind kindOfSample (const juce::String& line)
    {
        // The order matters: each test takes its lines from those after it. The kinds only have to
        // be plausible, since terminal and model get them from the same update and are compared
        // with each other.
        if (line.endsWith ("path:") || line.endsWith ("summary:")) return LineKind::heading;
        if (line.startsWith ("Found "))                              return LineKind::fileCount;
        if (line.startsWith ("Path: ") || line.startsWith ("Output")) return LineKind::entryPath;
        if (line.containsOnly ("0123456789") && line.isNotEmpty())  return LineKind::text;
        // Both start with a digit: "1 files will be converted..." is a sentence about a count,
        // "001 Hat.wav" a file line.
        if (juce::CharacterFunctions::isDigit (line[0]))             return line.contains ("files will") ? LineKind::countSentence
                                                                                                        : LineKind::fileLine;
        return LineKind::text;
    }

    // firstLine counts lines of the report, not display lines. With no lines the update only cuts
    // the report there.
    ReportUpdate update (int firstLine, const juce::StringArray& lines)
    {
        ReportUpdate u;
        u.firstLine = firstLine;

        for (const auto& line : lines)
            u.lines.add (kindOfSample (line), line);

        return u;
    }

    // What the receiver of the updates holds: its lines up to firstLine, then the new ones.
    void applyToModel (KindedLines& model, const ReportUpdate& u)
    {
        // The cut comes first: with a, b, c, d, e held, an update from 2 with "x" leaves a, b, x.
        // Adding before cutting would remove the new lines as well.
        model.removeFrom (u.firstLine);
        model.addRange (u.lines, 0, u.lines.size());
    }

    // The whole report as the engine writes it: every line followed by a line feed.
    juce::String wholeText (const juce::StringArray& lines)
    {
        juce::String text;

        // The last line gets a feed too, which is why a shown report ends in an empty display
        // line. A report without lines gives an empty text and no display line.
        for (const auto& line : lines)
            text << line << "\n";

        return text;
    }

    // The terminal shows the whole report: the plain text and display lines that
    // setTerminalText of its text shows, coloured run by run as one update of
    // every line from the first colours them.
    ::testing::AssertionResult showsWholeText (const RichTerminal& terminal, const KindedLines& report)
    {
        RichTerminal plain;
        plain.setBounds (0, 0, 600, 200);
        setTerminalText (plain, wholeText (report.texts));

        if (terminal.getPlainText() != plain.getPlainText())
            return ::testing::AssertionFailure() << "plain text\n[" << terminal.getPlainText() << "]\nexpected\n["
                                                 << plain.getPlainText() << "]";

        RichTerminal expected;
        expected.setBounds (0, 0, 600, 200);
        applyReportUpdate (expected, 0, report);

        if (terminal.getPlainText() != expected.getPlainText())
            return ::testing::AssertionFailure() << "plain text\n[" << terminal.getPlainText() << "]\nexpected\n["
                                                 << expected.getPlainText() << "]";

        // The count has to match before the loop asks both terminals for the same line numbers.
        if (terminal.getNumLines() != expected.getNumLines())
            return ::testing::AssertionFailure() << terminal.getNumLines() << " display lines, expected " << expected.getNumLines();

        for (int i = 0; i < terminal.getNumLines(); ++i)
        {
            const auto& a = terminal.getLine (i);
            const auto& b = expected.getLine (i);

            if (a.size() != b.size())
                return ::testing::AssertionFailure() << "line " << i << " has " << a.size() << " runs, expected " << b.size();

            // Texts are compared run by run, because the same plain text could be split into runs
            // at different places.
            for (size_t r = 0; r < a.size(); ++r)
                if (a[r].text != b[r].text || a[r].colour != b[r].colour)
                    return ::testing::AssertionFailure() << "line " << i << " run " << r << " '" << a[r].text << "'";
        }

        return ::testing::AssertionSuccess();
    }

    juce::String longPath (int length)
    {
        return wordyPath (length);
    }

    struct UpdateSequence
    {
        const char* name;
        std::vector<ReportUpdate> updates;
    };

    std::vector<UpdateSequence> updateSequences()
    {
        const juce::StringArray header { "Target folder path:", "/data/Samples/Drums", "", "Found 3 audio files in Drums:", "" };

        // The second sequence runs a,b,c,d,e; a,b,x; a,y,z,w,v; a,y,z,w; then starts again with
        // "only". In the third, "with\r\nbreak" is one report line but two display lines, so the
        // terminal has to find the display line where a report line begins. The last one goes from
        // nothing to one line and back.
        return {
            { "grows a file at a time, each reading line replaced by its file line",
              { update (0, header),
                update (5, { "Reading Hat.wav..." }),
                update (5, { "001 Hat.wav (stereo, size 1.2MB)", "Reading Kick.wav..." }),
                update (6, { "002 Kick.wav (mono, size 0.5MB)", "Reading Pad.aif...", }),
                update (7, { "003 Pad.aif (stereo, size 10MB)" }),
                update (8, { "", "Preflight summary:", "", "1 files will be converted from stereo to mono (dual-mono detected):",
                             "001 Hat.wav", "",
                             "Output settings: 48000 Hz, 24-bit, normalised to -3.0 dBFS peak, and a few more words to wrap.",
                             "", "No duplicate, empty, or clipped files detected.", "" }) } },

            { "edits in the middle, shrinks, restarts from the top",
              { update (0, { "a", "b", "c", "d", "e" }),
                update (2, { "x" }),
                update (1, { "y", "z", "w", "v" }),
                update (4, {}),
                update (0, { "only" }),
                update (1, { "" }),
                update (0, { "Found 1000 audio files in Big:", "1000 Kick.wav (mono, size 0MB)" }) } },

            { "lines that hold line breaks, and long wrapped lines",
              { update (0, { "Target folder path:", longPath (150), "" }),
                update (3, { "with\r\nbreak", "cr\ralone", "ends with cr\r", "ends with lf\n", "Path: " + longPath (160) }),
                update (4, { "\n", "", "\r\n\r\n", "Output (Stereo): " + longPath (190) }),
                update (2, { "" }) } },

            { "empty reports",
              { update (0, {}),
                update (0, { "a" }),
                update (1, {}),
                update (0, {}) } },
        };
    }
}

TEST (TerminalReport, UpdatesShowWhatTheWholeTextShows)
{
    for (const auto& sequence : updateSequences())
    {
        SCOPED_TRACE (sequence.name);
        RichTerminal terminal;
        terminal.setBounds (0, 0, 600, 200);
        KindedLines model;

        for (size_t i = 0; i < sequence.updates.size(); ++i)
        {
            const auto& u = sequence.updates[i];
            applyReportUpdate (terminal, u.firstLine, u.lines);
            applyToModel (model, u);

            EXPECT_TRUE (showsWholeText (terminal, model)) << "after update " << i;
        }
    }
}

TEST (TerminalReport, WaitingUpdatesMergedAndDeliveredInSlicesShowTheSame)
{
    for (const auto& sequence : updateSequences())
    {
        // Slices of 1 hand over each line on its own; 1000 is more than ever waits here, so
        // updates go whole.
        for (int slice : { 1, 2, 1000 })
        {
            // 1 delivers after each update, 2 after every second one; 100 is more than any
            // sequence has, so everything merges before the last delivery.
            for (int deliverEvery : { 1, 2, 100 })
            {
                SCOPED_TRACE (juce::String (sequence.name) + ", slice " + juce::String (slice) + ", deliver every "
                              + juce::String (deliverEvery));
                RichTerminal terminal;
                terminal.setBounds (0, 0, 600, 200);
                KindedLines model;
                RunMailbox mailbox;

                RunMailbox::Receiver receiver;
                receiver.reportUpdate = [&] (int, const ReportUpdate& u) { applyReportUpdate (terminal, u.firstLine, u.lines); };

                for (size_t i = 0; i < sequence.updates.size(); ++i)
                {
                    mailbox.postReportUpdate (7, sequence.updates[i]);
                    // The model takes the update when it is posted, so it may be ahead of the
                    // terminal. With slices of 1, "a" is shown while b to e still wait, and the
                    // update from 2 then has to merge into that rest.
                    applyToModel (model, sequence.updates[i]);

                    // A deadline already passed: one slice is delivered.
                    if ((int) i % deliverEvery == deliverEvery - 1)
                        mailbox.deliver (receiver, 0.0, slice);
                }

                // Brings the terminal level with the model; before it the two may rightly differ.
                EXPECT_TRUE (mailbox.deliver (receiver, 1.0e300, slice));
                EXPECT_TRUE (showsWholeText (terminal, model));
            }
        }
    }
}

TEST (TerminalReport, ALivePreflightShowsItsFinalReport)
{
    testaudio::TempFolder library;

    for (int i = 0; i < 40; ++i)
    {
        const auto tone = testaudio::sine (400 + 10 * i, 200.0 + i, i % 7 == 0 ? 0.0 : 0.5);
        const auto name = "Set " + juce::String (i % 3) + "/Take " + juce::String (i) + (i % 4 == 0 ? ".aif" : ".wav");

        // The library gets files with one channel, with the same tone in both channels, and with a
        // tone beside noise, so that the report has different remarks to write.
        if (i % 3 == 0)
            testaudio::writeAudio (library.file (name), { tone });
        else
            testaudio::writeAudio (library.file (name), { tone, i % 3 == 1 ? tone : testaudio::noise (400, 0.5, (unsigned) i) });
    }

    // Text under an audio name, so the run also meets a file it cannot read as audio.
    library.file ("Set 1/broken.wav").replaceWithText ("not audio");

    // Every flush is due (the clock jumps a second at each look), so the run
    // sends an update at every line it writes or changes.
    juce::uint32 now = 1000;
    auto settings = chanfold::RunSettings {};
    // Every file lies in one of the "Set" folders, none at the top, so the run has to look into
    // subfolders to reach them.
    settings.includeSubfolders = true;

    RichTerminal terminal;
    terminal.setBounds (0, 0, 600, 200);
    RunMailbox mailbox;
    RunMailbox::Receiver receiver;
    receiver.reportUpdate = [&] (int, const ReportUpdate& u) { applyReportUpdate (terminal, u.firstLine, u.lines); };
    int updates = 0;

    // Each update waits in the mailbox, merging with what waits there, and one
    // slice of three lines is delivered after each.
    chanfold::PreflightRun preflight (settings, library.path(), {}, {}, {}, {}, [&now] { return now += 1000; });
    // The callback uses the counter, mailbox, receiver and terminal by reference; all of them are
    // declared before the run and so outlive it.
    preflight.setUpdateCallback ([&] (const ReportUpdate& u)
                                 {
                                     ++updates;
                                     mailbox.postReportUpdate (1, u);
                                     mailbox.deliver (receiver, 0.0, 3);
                                 });

    ASSERT_TRUE (preflight.run());
    // The library has 41 files, so more than 40 updates show that the report really came in steps.
    // One update at the end would pass the comparison without testing any merging.
    EXPECT_GT (updates, 40);

    EXPECT_TRUE (mailbox.deliver (receiver, 1.0e300, 3));
    // The run's own final lines stand in for the model here: the sum of all updates has to equal
    // what the run says it wrote.
    EXPECT_TRUE (showsWholeText (terminal, preflight.reportLines()));
}
