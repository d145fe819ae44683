// The window on screens of several sizes and desktop scales (ctest runs this file
// once per screen): its title bar and its whole content on the screen, START, the
// header and the status box drawn where they belong, and the scale the desktop
// asks for when the screen has room for it.

#include "WindowSupport.h"

#include "app/WindowPlacement.h"
#include "ui/lookandfeel/Palette.h"

#include <cstdlib>

using namespace windowtest;

namespace
{
    // Sets the X resources' Xft.dpi when the test's environment asks for one, as a
    // desktop with a scale set does.
    void applyTestXftDpi (SyntheticInput& input)
    {
        if (const auto* dpi = std::getenv ("CHANFOLD_TEST_XFT_DPI"))
            input.setRootProperty ("RESOURCE_MANAGER", "Xft.dpi:\t" + std::string (dpi) + "\n");
    }

    double desktopScaleAskedFor()
    {
        double scale = 1.0;

        if (const auto* dpi = std::getenv ("CHANFOLD_TEST_XFT_DPI"))
            scale = juce::jmax (scale, std::atof (dpi) / 96.0);

        if (const auto* gdk = std::getenv ("GDK_SCALE"))
            scale = juce::jmax (scale, (double) std::atoi (gdk));

        return scale;
    }

    // Pixels of an image near a colour.
    int pixelsNear (const juce::Image& image, juce::Colour colour, int tolerance = 40)
    {
        int count = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto p = image.getPixelAt (x, y);

                if (std::abs (p.getRed() - colour.getRed()) <= tolerance && std::abs (p.getGreen() - colour.getGreen()) <= tolerance
                    && std::abs (p.getBlue() - colour.getBlue()) <= tolerance)
                    ++count;
            }

        return count;
    }
}

TEST (WindowOnScreen, TheWholeWindowIsOnTheScreenAtTheDesktopsScaleOrAsLargeAsFits)
{
    SyntheticInput input;
    ASSERT_TRUE (input.isAvailable());
    applyTestXftDpi (input);

    RunningApplication running;
    ASSERT_NE (running.main, nullptr);
    auto& c = *running.main;
    const juce::Rectangle<int> screen (input.screenWidth(), input.screenHeight());
    const auto scale = displayScale();
    SCOPED_TRACE ("screen " + screen.toString().toStdString() + ", scale " + std::to_string (scale));

    // The scale: what the desktop asks for where it fits, else as large as fits.
    const auto wanted = desktopScaleAskedFor();
    const auto fitting = juce::jmin ((screen.getHeight() - WindowPlacement::assumedTitleBarHeight) / 841.0,
                                     screen.getWidth() / 1129.0);
    EXPECT_NEAR (scale, juce::jmin (wanted, fitting), 1.0e-3);

    // The layout is the same; the window is drawn larger or smaller as a whole.
    EXPECT_EQ (c.getWidth(), 1128);
    EXPECT_EQ (c.getHeight(), 840);

    // The window and room for a title bar above it lie on the screen.
    const auto window = onScreen (*running.window);
    EXPECT_TRUE (screen.contains (window)) << window.toString();
    EXPECT_GE (window.getY(), WindowPlacement::assumedTitleBarHeight);

    // START, the header (which opens the settings) and the status box, on screen
    // and drawn: START's white outline, the header's texts, the status box's pink outline.
    struct Part { const char* name; juce::Rectangle<int> area; juce::Colour colour; int atLeast; };

    const Part parts[] = {
        { "START", onScreen (c.getStartStopButton()), juce::Colours::white, 100 },
        { "header", onScreen (c, { 24, 36, 384, 72 }), juce::Colours::white, 100 },
        { "status box", onScreen (c, c.getStatusPanel()), accentPink, 300 },
    };

    for (const auto& part : parts)
    {
        SCOPED_TRACE (part.name);
        EXPECT_TRUE (screen.contains (part.area)) << part.area.toString();

        const auto image = grab (input, part.area.getIntersection (screen));
        ASSERT_TRUE (image.isValid());
        EXPECT_GE (pixelsNear (image, part.colour), part.atLeast * scale * scale * 0.5);
    }

    const auto size = juce::String (screen.getWidth()) + "x" + juce::String (screen.getHeight());
    const auto name = wanted <= 1.0              ? "window-" + size + ".png"
                      : scale >= wanted - 1.0e-3 ? "window-scale-" + juce::String (wanted) + ".png"
                                                 : "window-" + size + "-asked-scale-" + juce::String (wanted) + ".png";
    saveScreenshot (input, *running.window, name);
}
