/*
 * Keeps the lines as coloured runs and draws them in a content component that a viewport scrolls.
 * A change to the lines or the font first resizes the content, then repaints it. Drawing and
 * sizing share lineHeight, so each line takes the same height whatever it holds.
 */
#include "ui/RichTerminal.h"

#include "ui/lookandfeel/EmbeddedFonts.h"

#include <cmath>

RichTerminal::ContentComponent::ContentComponent (RichTerminal& owner) : terminal (owner)
{
}

void RichTerminal::ContentComponent::paint (juce::Graphics& g)
{
    g.fillAll (terminal.backgroundColour);
    g.setFont (terminal.font);

    const auto clip = g.getClipBounds();
    const auto width = getWidth();
    const auto lineHeight = terminal.lineHeight;
    int y = 4;

    for (const auto& line : terminal.lines)
    {
        // Lines outside the clip region would draw nothing.
        if (y + lineHeight > clip.getY() && y < clip.getBottom())
        {
            // Kept as a float so that rounding happens per run when it is drawn and does not add
            // up along the line.
            float x = 4.0f;

            for (const auto& run : line)
            {
                g.setColour (run.colour);
                g.drawText (run.text, juce::Rectangle<int> (juce::roundToInt (x), y, width, lineHeight),
                            juce::Justification::topLeft, false);
                x += terminal.font.getStringWidthFloat (run.text);
            }
        }

        y += lineHeight;
    }
}

RichTerminal::RichTerminal()
    : content (std::make_unique<ContentComponent> (*this))
{
    viewport.setScrollBarsShown (true, false);
    // False leaves the content owned by the unique_ptr; the destructor detaches it before that
    // pointer deletes it.
    viewport.setViewedComponent (content.get(), false);
    addAndMakeVisible (viewport);
    setFont (monoFont (15.0f));
}

RichTerminal::~RichTerminal()
{
    viewport.setViewedComponent (nullptr, false);
}

void RichTerminal::appendLine (const TerminalLine& line)
{
    lines.push_back (line);
    // The size comes first: scrollToBottom() works from the content's new height.
    updateContentSize();
    scrollToBottom();
    content->repaint();
}

void RichTerminal::clear()
{
    lines.clear();
    updateContentSize();
    content->repaint();
}

void RichTerminal::setFont (const juce::Font& newFont)
{
    font = newFont;
    // A font height of 15 gives 18.75, rounded up to 19.
    lineHeight = juce::jmax (1, (int) std::ceil (font.getHeight() * 1.25f));
    updateContentSize();
    content->repaint();
}

void RichTerminal::setBackgroundColour (juce::Colour colour)
{
    backgroundColour = colour;
    content->repaint();
}

juce::String RichTerminal::getPlainText() const
{
    juce::String text;

    for (const auto& line : lines)
    {
        for (const auto& run : line)
            text << run.text;

        text << "\n";
    }

    return text;
}

void RichTerminal::resized()
{
    viewport.setBounds (getLocalBounds());
    updateContentSize();
}

void RichTerminal::updateContentSize()
{
    if (content == nullptr)
        return;

    // The 8 covers the 4 pixels above the first line and 4 below the last: 10 lines of 19 need
    // 198. The content is at least as tall as the viewport, so the background fills the view.
    content->setSize (juce::jmax (1, viewport.getWidth()),
                      juce::jmax (viewport.getHeight(), (int) lines.size() * lineHeight + 8));
}

void RichTerminal::scrollToBottom()
{
    viewport.setViewPosition (0, juce::jmax (0, content->getHeight() - viewport.getHeight()));
}
