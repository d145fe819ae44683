#pragma once

#include "ui/terminal/TerminalLine.h"

#include "model/KindedLines.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>
#include <memory>
#include <vector>

// The read-only, scrolling report view: display lines in the terminal font,
// coloured by the kinds their writers gave the lines (TerminalStyle.h).
//
// A display line is kept as its text and kind and coloured when it is drawn, so
// a line costs one shared string however many runs it shows, and colouring
// costs the lines on screen. Display lines are grouped into logical lines, each the
// display lines one text became after wrapping, so a report can be replaced from
// any logical line on at the cost of what changes. While the view is at the
// bottom it follows new lines; once the user has scrolled up it stays where it
// is.
class RichTerminal : public juce::Component,
                     public juce::SettableTooltipClient
{
public:
    // One display line: its text, the kind of the line it belongs to, and
    // whether it continues a wrapped line.
    struct DisplayLine
    {
        juce::String text;
        chanfold::LineKind kind = chanfold::LineKind::text;
        bool continuation = false;
    };

    // Logical lines as one list of display lines and the index in it where each
    // logical line starts (no allocation per line).
    struct LogicalLines
    {
        std::vector<DisplayLine> displayLines;
        std::vector<int> starts;

        void startLogicalLine() { starts.push_back ((int) displayLines.size()); }
        void addDisplayLine (const juce::String& text, chanfold::LineKind kind, bool continuation)
        {
            displayLines.push_back ({ text, kind, continuation });
        }
    };

    RichTerminal();
    ~RichTerminal() override;

    // Appends logical lines; one layout and one repaint for all of them.
    void appendLogicalLines (LogicalLines newLines);

    // Removes every logical line from `firstLogicalLine` on (with its display
    // lines), then appends the new ones. Costs what is removed and added.
    void replaceLogicalLinesFrom (int firstLogicalLine, LogicalLines newLines);

    void clear();
    void setFont (const juce::Font& font);
    void setBackgroundColour (juce::Colour colour);

    // The opaque colour the terminal sits on (its parent's fill there). With one
    // set, the terminal paints it itself and is opaque, so a repaint of the
    // terminal does not repaint what lies behind it. Looks the same.
    void setUnderlayColour (juce::Colour colour);

    // Every display line's text followed by "\n".
    juce::String getPlainText() const;

    // Every display line's text, sharing the terminal's strings: a snapshot that
    // later changes to the terminal leave as it is.
    std::vector<juce::String> getDisplayLines() const;

    // The view shows the last line (or everything fits).
    bool isScrolledToBottom() const;

    void paint (juce::Graphics&) override;
    void resized() override;

    // With the keyboard focus: the arrows scroll a line, Page Up and Page Down a
    // view less one line, Home and End to the first and the last line.
    bool keyPressed (const juce::KeyPress&) override;

    int getNumLines() const noexcept { return (int) lines.size(); }
    int getNumLogicalLines() const noexcept { return (int) logicalLineStarts.size(); }
    // A display line's coloured runs, as it is drawn.
    TerminalLine getLine (int index) const;
    int getLineHeight() const noexcept { return lineHeight; }
    const juce::Font& getFont() const noexcept { return font; }
    juce::Colour getBackgroundColour() const noexcept { return backgroundColour; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::Component& getContent() noexcept { return *content; }

    // Top of a display line in the content, in pixels.
    static constexpr int topMargin = 4;

    // Draws the lines inside the clip region; the viewport's viewed component.
    class ContentComponent : public juce::Component,
                             public juce::TooltipClient
    {
    public:
        explicit ContentComponent (RichTerminal& owner);
        void paint (juce::Graphics&) override;
        juce::String getTooltip() override { return terminal.getTooltip(); } // under the pointer, it speaks for the terminal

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
    std::deque<DisplayLine> lines;
    std::vector<int> logicalLineStarts;     // first display line of each logical line
    std::deque<DisplayLine> linesToFree;    // removed lines, freed a slice at a time
    LineFreeingTimer lineFreeing { *this };
    juce::Font font;
    juce::Colour backgroundColour { 0x00000000 };
    juce::Colour underlayColour { 0x00000000 };
    int lineHeight = 18;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RichTerminal)
};
