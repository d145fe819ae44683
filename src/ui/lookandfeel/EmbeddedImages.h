#pragma once

#include <juce_graphics/juce_graphics.h>

// The embedded pictures, decoded on demand through JUCE's ImageCache.
namespace EmbeddedImages
{
    juce::Image background();         // 1504 x 1120, the main window's background
    juce::Image splash();             // 1504 x 1120, the start-up splash
    juce::Image progressLogoWhite();  // 448 x 30, the word mark in white
    juce::Image progressLogoPink();   // 448 x 30, the word mark in the accent pink
}
