/*
 * Wraps text greedily against measured string widths and draws the result as a centred block.
 * wrapText fills a line word by word and hands a word that is too wide to breakWord, whose last
 * piece becomes the line the next word may join. heightFor and paint both call wrapText with the
 * same font and lineHeight, so a label as tall as heightFor says has room for what paint draws.
 */
#include "ui/lookandfeel/WrappedText.h"

#include <cmath>

namespace
{
    // Splits a word wider than the width into pieces that fit, each ending after
    // its last "/" when it has one, else where the width ends.
    void breakWord (const juce::String& word, const juce::Font& font, float width, juce::StringArray& lines,
                    juce::String& rest)
    {
        auto remaining = word;

        while (font.getStringWidthFloat (remaining) > width && remaining.length() > 1)
        {
            // At least one character is taken per round, so the loop ends even when the width is
            // smaller than a single glyph.
            int fits = 1;

            while (fits < remaining.length() && font.getStringWidthFloat (remaining.substring (0, fits + 1)) <= width)
                ++fits;

            const auto slash = remaining.substring (0, fits).lastIndexOfChar ('/');
            // The slash stays with the piece before it: if 8 characters of "abc/defghij" fit,
            // slash is 3 and cut is 4, giving "abc/". A slash at index 0 does not count, as it
            // would leave a piece of only "/".
            const auto cut = slash > 0 ? slash + 1 : fits;

            lines.add (remaining.substring (0, cut));
            remaining = remaining.substring (cut);
        }

        rest = remaining;
    }
}

juce::StringArray wrapText (const juce::String& text, const juce::Font& font, float width)
{
    juce::StringArray lines;
    juce::StringArray paragraphs;
    paragraphs.addLines (text);

    for (const auto& paragraph : paragraphs)
    {
        juce::StringArray words;
        words.addTokens (paragraph, " ", {});
        words.removeEmptyStrings();

        juce::String line;

        for (const auto& word : words)
        {
            const auto candidate = line.isEmpty() ? word : line + " " + word;

            if (font.getStringWidthFloat (candidate) <= width)
            {
                line = candidate;
                continue;
            }

            if (line.isNotEmpty())
                lines.add (line);

            breakWord (word, font, width, lines, line);
        }

        // An empty paragraph adds an empty line here, which keeps blank lines in the text.
        lines.add (line);
    }

    return lines;
}

int WrappedLabel::lineHeight() const
{
    return (int) std::ceil (getFont().getHeight() * 1.25f);
}

int WrappedLabel::heightFor (int width) const
{
    return wrapText (getText(), getFont(), (float) width).size() * lineHeight();
}

void WrappedLabel::paint (juce::Graphics& g)
{
    const auto lines = wrapText (getText(), getFont(), (float) getWidth());
    const auto h = lineHeight();
    auto y = (getHeight() - lines.size() * h) / 2;

    g.setFont (getFont());
    g.setColour (findColour (juce::Label::textColourId));

    for (const auto& line : lines)
    {
        g.drawText (line, 0, y, getWidth(), h, juce::Justification::centred, false);
        y += h;
    }
}
