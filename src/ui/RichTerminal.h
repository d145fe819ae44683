#pragma once

#include "ui/TerminalLine.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The read-only, scrolling report view: display lines of coloured runs in the
// terminal font. Every appended line scrolls the view to the newest line.
class RichTerminal : public juce::Component
{
public:
    RichTerminal();
    ~RichTerminal() override;

    void appendLine (const TerminalLine& line);
    void clear();
    void setFont (const juce::Font& font);
    void setBackgroundColour (juce::Colour colour);

    // Every line's text followed by "\n".
    juce::String getPlainText() const;

    void resized() override;

    int getNumLines() const noexcept { return (int) lines.size(); }
    const TerminalLine& getLine (int index) const { return lines[(size_t) index]; }
    int getLineHeight() const noexcept { return lineHeight; }
    const juce::Font& getFont() const noexcept { return font; }
    juce::Colour getBackgroundColour() const noexcept { return backgroundColour; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::Component& getContent() noexcept { return *content; }

    // Draws the lines; the viewport's viewed component.
    class ContentComponent : public juce::Component
    {
    public:
        explicit ContentComponent (RichTerminal& owner);
        void paint (juce::Graphics&) override;

    private:
        RichTerminal& terminal;
    };

private:
    void updateContentSize();
    void scrollToBottom();

    juce::Viewport viewport;
    std::unique_ptr<ContentComponent> content;
    std::vector<TerminalLine> lines;
    juce::Font font;
    juce::Colour backgroundColour { 0x00000000 };
    int lineHeight = 18;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RichTerminal)
};
