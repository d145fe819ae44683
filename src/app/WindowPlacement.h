#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// How large the main window is drawn and where it goes. The window's layout is
// fixed; the whole window is scaled as one picture (JUCE's global scale factor,
// which scales its dialogs, menus and tooltips too): up to the desktop's scale,
// and down until it fits the work area with its title bar. It is never placed
// above the top of the work area or off its sides.
namespace WindowPlacement
{
    // What the desktop says about its scale.
    struct ScaleHints
    {
        int gdkScale = 0;           // GDK_SCALE, 0 when unset
        double xftDpi = 0.0;        // the X resource Xft.dpi, 0 when unset
        double displayScale = 1.0;  // the scale JUCE already draws the display at
    };

    // Xft.dpi in the text of the X resources (the root window's RESOURCE_MANAGER),
    // 0 when it is not there or not a positive number.
    double xftDpiFromResources (const juce::String& resources);

    // The factor the window is to be scaled by on top of JUCE's display scale for
    // the desktop's scale: GDK_SCALE or Xft.dpi / 96, whichever is larger, never
    // below 1 (JUCE's scale already counts).
    double wantedScale (const ScaleHints& hints);

    struct Fit
    {
        double scale = 1.0;             // the global scale factor to set
        juce::Rectangle<int> bounds;    // the window's content, in coordinates at that scale
    };

    // The scale and bounds of a window of `contentSize` (unscaled) with a frame of
    // `frame` around it (title bar, borders; it does not scale) in `workArea`
    // (all at scale 1): the wanted scale or less, so that the window and
    // its frame fit; centred, its title bar never above the work area.
    Fit fitWindow (juce::Point<int> contentSize, juce::BorderSize<int> frame, juce::Rectangle<int> workArea, double wanted);

    // The title bar a window manager adds above the window, when the window
    // cannot tell yet: room kept for it when fitting.
    constexpr int assumedTitleBarHeight = 32;

    // GDK_SCALE, Xft.dpi and JUCE's scale of the main display, as they are now.
    ScaleHints readScaleHints();

    // The main display's work area at scale 1: the display less what panels
    // take (the window manager's _NET_WORKAREA, when it sets one).
    juce::Rectangle<int> readWorkArea();
}
