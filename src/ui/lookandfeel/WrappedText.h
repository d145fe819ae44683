#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The lines a text takes in a font at a width: broken at line feeds, then
// between words, and a word wider than the width (a long path) inside itself,
// after a "/" where one fits, else where the width ends. No line is wider than
// the width, unless one character is.
juce::StringArray wrapText (const juce::String& text, const juce::Font& font, float width);

// A label that shows all of its text: wrapped to its width and drawn line by
// line, centred, never squeezed or cut with an ellipsis as long as it is as tall
// as heightFor says.
class WrappedLabel : public juce::Label
{
public:
    WrappedLabel() = default;

    // The height all lines of the text take at a width.
    int heightFor (int width) const;

    int lineHeight() const;

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WrappedLabel)
};
