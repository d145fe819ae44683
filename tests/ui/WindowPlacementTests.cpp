// The main window's scale and place for a desktop: fitting on small screens,
// the desktop's scale on high-density ones, and the hints it is read from.

#include "app/WindowPlacement.h"

#include <gtest/gtest.h>

using namespace WindowPlacement;

TEST (WindowPlacement, TheWindowFitsTheWorkAreaAndIsNeverAboveItsTop)
{
    const juce::Point<int> content (1128, 840);
    const juce::BorderSize<int> titleBar (assumedTitleBarHeight, 0, 0, 0);

    struct Case
    {
        const char* name;
        juce::Rectangle<int> work;
        double wanted;
        double scale;       // expected, to 1e-3
    };

    const Case cases[] = {
        { "large screen, scale 1: unchanged", { 0, 0, 1920, 1080 }, 1.0, 1.0 },
        { "1280 x 1024", { 0, 0, 1280, 1024 }, 1.0, 1.0 },
        { "1366 x 768", { 0, 0, 1366, 768 }, 1.0, (768.0 - 32.0) / 841.0 },
        { "1280 x 720", { 0, 0, 1280, 720 }, 1.0, (720.0 - 32.0) / 841.0 },
        { "1366 x 768 less a 27-pixel panel", { 0, 27, 1366, 741 }, 1.0, (741.0 - 32.0) / 841.0 },
        { "scale 2 on a 4K screen", { 0, 0, 3840, 2160 }, 2.0, 2.0 },
        { "scale 2 on a 2560 x 1440 screen: as large as fits", { 0, 0, 2560, 1440 }, 2.0, (1440.0 - 32.0) / 841.0 },
        { "scale 1.5 on a 1920 x 1200 screen", { 0, 0, 1920, 1200 }, 1.5, (1200.0 - 32.0) / 841.0 },
        { "a second screen to the right", { 1920, 0, 1366, 768 }, 1.0, (768.0 - 32.0) / 841.0 },
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        const auto fit = fitWindow (content, titleBar, k.work, k.wanted);
        EXPECT_NEAR (fit.scale, juce::jmin (k.wanted, k.scale), 1.0e-3);

        // The layout does not change: the content keeps its size, drawn at the scale.
        EXPECT_EQ (fit.bounds.getWidth(), 1128);
        EXPECT_EQ (fit.bounds.getHeight(), 840);

        // In display pixels: the title bar and the window inside the work area.
        const auto s = fit.scale;
        const auto left = fit.bounds.getX() * s, top = fit.bounds.getY() * s;
        const auto right = left + 1128 * s, bottom = top + 840 * s;
        EXPECT_GE (top - titleBar.getTop(), k.work.getY() - 1.0);
        EXPECT_GE (left, k.work.getX() - 1.0);
        EXPECT_LE (right, k.work.getRight() + 1.0);
        EXPECT_LE (bottom, k.work.getBottom() + 1.0);
    }

    // Scale 1 on a large screen is the window as it always was: centred, not scaled.
    const auto large = fitWindow (content, {}, { 0, 0, 1920, 1200 }, 1.0);
    EXPECT_EQ (large.scale, 1.0);
    EXPECT_EQ (large.bounds, juce::Rectangle<int> (396, 180, 1128, 840));
}

TEST (WindowPlacement, TheDesktopsScaleComesFromGdkScaleOrXftDpiOnTopOfJucesOwn)
{
    struct Case { ScaleHints hints; double wanted; };

    const Case cases[] = {
        { { 0, 0.0, 1.0 }, 1.0 },
        { { 2, 0.0, 1.0 }, 2.0 },
        { { 0, 192.0, 1.0 }, 2.0 },
        { { 0, 144.0, 1.0 }, 1.5 },
        { { 2, 96.0, 1.0 }, 2.0 },
        { { 0, 192.0, 2.0 }, 1.0 },   // JUCE already draws at 2
        { { 0, 72.0, 1.0 }, 1.0 },    // never smaller than the layout
        { { 0, 0.0, 1.5 }, 1.0 },
    };

    for (const auto& k : cases)
        EXPECT_DOUBLE_EQ (wantedScale (k.hints), k.wanted)
            << k.hints.gdkScale << " " << k.hints.xftDpi << " " << k.hints.displayScale;
}

TEST (WindowPlacement, XftDpiIsReadFromTheXResources)
{
    EXPECT_DOUBLE_EQ (xftDpiFromResources ("Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n"), 192.0);
    EXPECT_DOUBLE_EQ (xftDpiFromResources ("Xft.dpi: 144.5"), 144.5);
    EXPECT_DOUBLE_EQ (xftDpiFromResources ("Xcursor.size:\t24\n"), 0.0);
    EXPECT_DOUBLE_EQ (xftDpiFromResources ("Xft.dpi:\tlarge\n"), 0.0);
    EXPECT_DOUBLE_EQ (xftDpiFromResources ("Xft.dpi:\t-96\n"), 0.0);
    EXPECT_DOUBLE_EQ (xftDpiFromResources (""), 0.0);
}
