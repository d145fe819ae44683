#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// One stretch of a terminal display line drawn in one colour.
struct TerminalRun
{
    juce::String text;
    juce::Colour colour;
};

// A display line: its runs, drawn left to right with no gap between them.
using TerminalLine = std::vector<TerminalRun>;
