#pragma once

#include "ui/TerminalLine.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>
#include <memory>
#include <vector>

// The read-only, scrolling report view: display lines of coloured runs in the
// terminal font.
//
// Display lines are grouped into logical lines, each the display lines one text
// became after wrapping, so a report can be replaced from any logical line on at
// the cost of what changes. While the view is at the bottom it follows new
// lines; once the user has scrolled up it stays where it is.
class RichTerminal : public juce::Component
{
public:
    // The display lines of one logical line.
    using LogicalLine = std::vector<TerminalLine>;

    RichTerminal();
    ~RichTerminal() override;

    // Appends one display line as a logical line of its own.
    void appendLine (const TerminalLine& line);

    // Appends logical lines; one layout and one repaint for all of them.
    void appendLogicalLines (std::vector<LogicalLine> newLines);

    // Removes every logical line from `firstLogicalLine` on (with its display
    // lines), then appends the new ones. Costs what is removed and added.
    void replaceLogicalLinesFrom (int firstLogicalLine, std::vector<LogicalLine> newLines);

    void clear();
    void setFont (const juce::Font& font);
    void setBackgroundColour (juce::Colour colour);

    // The opaque colour the terminal sits on (its parent's fill there). With one
    // set, the terminal paints it itself and is opaque, so a repaint of the
    // terminal does not repaint what lies behind it. Looks the same.
    void setUnderlayColour (juce::Colour colour);

    // Every display line's text followed by "\n".
    juce::String getPlainText() const;

    // The view shows the last line (or everything fits).
    bool isScrolledToBottom() const;

    void paint (juce::Graphics&) override;
    void resized() override;

    int getNumLines() const noexcept { return (int) lines.size(); }
    int getNumLogicalLines() const noexcept { return (int) logicalLineStarts.size(); }
    const TerminalLine& getLine (int index) const { return lines[(size_t) index]; }
    int getLineHeight() const noexcept { return lineHeight; }
    const juce::Font& getFont() const noexcept { return font; }
    juce::Colour getBackgroundColour() const noexcept { return backgroundColour; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::Component& getContent() noexcept { return *content; }

    // Top of a display line in the content, in pixels.
    static constexpr int topMargin = 4;

    // Draws the lines inside the clip region; the viewport's viewed component.
    class ContentComponent : public juce::Component
    {
    public:
        explicit ContentComponent (RichTerminal& owner);
        void paint (juce::Graphics&) override;

    private:
        RichTerminal& terminal;
    };

private:
    // After lines from `firstChangedLine` on changed: the content's size, the
    // view (kept at the bottom when it was there) and a repaint of what changed.
    void linesChanged (int firstChangedLine, bool followNewLines);
    void updateContentSize();
    void scrollToBottom();
    void discardLinesFrom (size_t firstDisplayLine);
    void freeSomeDiscardedLines();

    // Removing at least this many display lines frees them later, this many at
    // a time.
    static constexpr size_t linesFreedLater = 20000;
    static constexpr size_t linesFreedPerSlice = 10000;

    class LineFreeingTimer : public juce::Timer
    {
    public:
        explicit LineFreeingTimer (RichTerminal& t) : terminal (t) {}
        void timerCallback() override { terminal.freeSomeDiscardedLines(); }

    private:
        RichTerminal& terminal;
    };

    juce::Viewport viewport;
    std::unique_ptr<ContentComponent> content;
    // Deques: a vector of a million lines, grown by doubling, would move every line
    // on the message thread each time it outgrew its storage.
    std::deque<TerminalLine> lines;
    std::vector<int> logicalLineStarts;     // first display line of each logical line
    std::deque<TerminalLine> linesToFree;   // removed lines, freed a slice at a time
    LineFreeingTimer lineFreeing { *this };
    juce::Font font;
    juce::Colour backgroundColour { 0x00000000 };
    juce::Colour underlayColour { 0x00000000 };
    int lineHeight = 18;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RichTerminal)
};
