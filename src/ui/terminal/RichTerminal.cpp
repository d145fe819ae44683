/*
 * Shows a long, coloured, scrollable text by keeping plain display lines and styling only those
 * being painted. Logical lines may span several display lines, and logicalLineStarts holds the
 * index of the first one for each. Changes to the text go through replaceLogicalLinesFrom, which
 * cuts the tail, appends the new lines and lets linesChanged resize, scroll and repaint in that
 * order. Large cut tails move to linesToFree, which freeSomeDiscardedLines empties bit by bit.
 */
#include "ui/terminal/RichTerminal.h"

#include "ui/terminal/TerminalStyle.h"
#include "ui/lookandfeel/EmbeddedFonts.h"

#include <cmath>
#include <string>

RichTerminal::ContentComponent::ContentComponent (RichTerminal& owner) : terminal (owner)
{
}

void RichTerminal::ContentComponent::paint (juce::Graphics& g)
{
    if (! terminal.backgroundColour.isTransparent())
        g.fillAll (terminal.backgroundColour);

    g.setFont (terminal.font);

    const auto clip = g.getClipBounds();
    const auto width = getWidth();
    const auto lineHeight = terminal.lineHeight;
    const auto numLines = (int) terminal.lines.size();

    // Only the lines inside the clip region are walked.
    const auto first = juce::jlimit (0, numLines, (clip.getY() - topMargin) / lineHeight);
    const auto end = juce::jlimit (0, numLines, (clip.getBottom() - topMargin) / lineHeight + 1);

    for (int index = first; index < end; ++index)
    {
        // Each line is drawn from an origin at its top, which keeps the text's
        // coordinates small however tall the content grows.
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin ({ 0, topMargin + index * lineHeight });

        float x = 4.0f;

        for (const auto& run : terminal.getLine (index))
        {
            g.setColour (run.colour);
            g.drawText (run.text, juce::Rectangle<int> (juce::roundToInt (x), 0, width, lineHeight),
                        juce::Justification::topLeft, false);
            // x adds up unrounded widths and is rounded only for drawing, so rounding errors do
            // not build up along the line.
            x += terminal.font.getStringWidthFloat (run.text);
        }
    }
}

//==============================================================================
RichTerminal::RichTerminal()
    : content (std::make_unique<ContentComponent> (*this))
{
    viewport.setScrollBarsShown (true, false);
    // false leaves ownership with the unique_ptr; the viewport must not delete the content.
    viewport.setViewedComponent (content.get(), false);
    addAndMakeVisible (viewport);
    setFont (monoFont (15.0f));
    setWantsKeyboardFocus (true);
}

RichTerminal::~RichTerminal()
{
    viewport.setViewedComponent (nullptr, false);
}

// The styled runs are made anew on each call and not stored. The index is not checked, so it must
// be within lines.
TerminalLine RichTerminal::getLine (int index) const
{
    const auto& line = lines[(size_t) index];
    return styleTerminalLine (line.kind, line.text, line.continuation);
}

std::vector<juce::String> RichTerminal::getDisplayLines() const
{
    std::vector<juce::String> texts;
    texts.reserve (lines.size());

    for (const auto& line : lines)
        texts.push_back (line.text);

    return texts;
}

void RichTerminal::appendLogicalLines (LogicalLines newLines)
{
    replaceLogicalLinesFrom (getNumLogicalLines(), std::move (newLines));
}

void RichTerminal::replaceLogicalLinesFrom (int firstLogicalLine, LogicalLines newLines)
{
    // This has to be read before the lines change, as the new content height would alter the
    // answer.
    const bool follow = isScrolledToBottom();
    const auto first = (size_t) juce::jlimit (0, getNumLogicalLines(), firstLogicalLine);
    const auto firstDisplayLine = first < logicalLineStarts.size() ? (size_t) logicalLineStarts[first] : lines.size();

    discardLinesFrom (firstDisplayLine);
    logicalLineStarts.resize (first);

    const auto base = (int) lines.size();

    // The incoming starts count from 0 within the new lines, so they are shifted: with 2 lines
    // kept, starts 0 and 3 become 2 and 5.
    for (auto start : newLines.starts)
        logicalLineStarts.push_back (base + start);

    for (auto& displayLine : newLines.displayLines)
        lines.push_back (std::move (displayLine));

    linesChanged ((int) firstDisplayLine, follow);
}

void RichTerminal::discardLinesFrom (size_t firstDisplayLine)
{
    const auto count = lines.size() - juce::jmin (firstDisplayLine, lines.size());

    if (count < linesFreedLater)
    {
        lines.erase (lines.begin() + (std::ptrdiff_t) firstDisplayLine, lines.end());
        return;
    }

    // Freeing a long report's lines at once (a million strings after a large
    // run) would keep the message thread busy for a noticeable time, and so
    // would the allocator's tidying after freeing them on another thread: they
    // are set aside and freed a slice at a time.
    if (firstDisplayLine == 0 && linesToFree.empty())
    {
        // The swap moves no strings and leaves lines empty, but it fits only when all lines go and
        // none are still waiting; otherwise the tail is moved over behind those waiting.
        linesToFree.swap (lines);
    }
    else
    {
        linesToFree.insert (linesToFree.end(),
                            std::make_move_iterator (lines.begin() + (std::ptrdiff_t) firstDisplayLine),
                            std::make_move_iterator (lines.end()));
        lines.resize (firstDisplayLine);
    }

    lineFreeing.startTimer (20);
}

void RichTerminal::freeSomeDiscardedLines()
{
    linesToFree.resize (linesToFree.size() - juce::jmin (linesToFree.size(), linesFreedPerSlice));

    if (linesToFree.empty())
    {
        // A deque that is merely shrunk may keep its memory; swapping it with a temporary releases
        // it.
        std::deque<DisplayLine>().swap (linesToFree);
        lineFreeing.stopTimer();
    }
}

void RichTerminal::clear()
{
    replaceLogicalLinesFrom (0, {});
}

void RichTerminal::setFont (const juce::Font& newFont)
{
    font = newFont;
    // The minimum of 1 protects paint, which divides by lineHeight. A font height of 15 gives
    // 18.75, rounded up to 19.
    lineHeight = juce::jmax (1, (int) std::ceil (font.getHeight() * 1.25f));
    updateContentSize();
    content->repaint();
}

void RichTerminal::setBackgroundColour (juce::Colour colour)
{
    backgroundColour = colour;
    content->repaint();
}

void RichTerminal::setUnderlayColour (juce::Colour colour)
{
    underlayColour = colour;
    // An opaque component must fill its whole area, so this condition has to match the one in
    // paint.
    setOpaque (colour.isOpaque());
    repaint();
}

void RichTerminal::paint (juce::Graphics& g)
{
    if (underlayColour.isOpaque())
        g.fillAll (underlayColour);
}

juce::String RichTerminal::getPlainText() const
{
    // Gathered as UTF-8 in one buffer and made a String once: appending to a
    // String grows it to the exact size each time, which is quadratic.
    std::string text;

    for (const auto& line : lines)
    {
        text.append (line.text.toRawUTF8(), line.text.getNumBytesAsUTF8());
        // The last line gets a line feed too, and breaks between display lines are kept.
        text.push_back ('\n');
    }

    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

bool RichTerminal::isScrolledToBottom() const
{
    // Content that fits the viewport counts as being at the bottom, since the content is at least
    // as tall as the viewport; new lines are therefore followed from the start.
    return viewport.getViewPositionY() >= content->getHeight() - viewport.getHeight();
}

bool RichTerminal::keyPressed (const juce::KeyPress& key)
{
    // Combinations with a modifier are passed on, so shortcuts reach the parent.
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;

    const auto top = viewport.getViewPositionY();
    const auto bottom = juce::jmax (0, content->getHeight() - viewport.getHeight());
    // A page leaves one line of overlap: a 300 pixel viewport with 19 pixel lines moves by 281.
    const auto page = juce::jmax (lineHeight, viewport.getHeight() - lineHeight);
    const auto code = key.getKeyCode();
    int target = top;

    if (code == juce::KeyPress::upKey)              target = top - lineHeight;
    else if (code == juce::KeyPress::downKey)       target = top + lineHeight;
    else if (code == juce::KeyPress::pageUpKey)     target = top - page;
    else if (code == juce::KeyPress::pageDownKey)   target = top + page;
    else if (code == juce::KeyPress::homeKey)       target = 0;
    else if (code == juce::KeyPress::endKey)        target = bottom;
    else                                            return false;

    viewport.setViewPosition (0, juce::jlimit (0, bottom, target));
    // A scroll key counts as handled even when the view is already at its limit.
    return true;
}

void RichTerminal::resized()
{
    viewport.setBounds (getLocalBounds());
    updateContentSize();
}

void RichTerminal::linesChanged (int firstChangedLine, bool followNewLines)
{
    // The size comes first, because scrollToBottom computes its target from the content's new
    // height.
    updateContentSize();

    if (followNewLines)
        scrollToBottom();

    // The changed lines and everything below them; the viewport limits it to
    // what is on screen.
    const auto top = topMargin + firstChangedLine * lineHeight;
    content->repaint (0, top, content->getWidth(), juce::jmax (0, content->getHeight() - top));
}

void RichTerminal::updateContentSize()
{
    if (content == nullptr)
        return;

    content->setSize (juce::jmax (1, viewport.getWidth()),
                      juce::jmax (viewport.getHeight(), (int) lines.size() * lineHeight + 2 * topMargin));
}

void RichTerminal::scrollToBottom()
{
    viewport.setViewPosition (0, juce::jmax (0, content->getHeight() - viewport.getHeight()));
}
