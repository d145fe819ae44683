#pragma once

#include "app/ChanfoldApplication.h"
#include "ui/MainComponent.h"
#include "SyntheticInput.h"
#include "TestAudio.h"
#include "UiTestSupport.h"

#include <memory>

namespace windowtest
{
    // The application with its window on the display, its home folder (and so its
    // settings) in a temporary folder, once the start-up splash has gone.
    struct RunningApplication
    {
        testaudio::TempFolder home;
        uitest::ScopedHome scopedHome { home.path() };
        std::unique_ptr<ChanfoldApplication> app;
        juce::DocumentWindow* window = nullptr;
        MainComponent* main = nullptr;

        RunningApplication()
        {
            app = std::make_unique<ChanfoldApplication>();
            app->initialise ({});

            if (juce::TopLevelWindow::getNumTopLevelWindows() > 0)
                window = dynamic_cast<juce::DocumentWindow*> (juce::TopLevelWindow::getTopLevelWindow (0));

            if (window != nullptr)
                main = dynamic_cast<MainComponent*> (window->getContentComponent());

            if (main == nullptr)
                return;

            // The splash fades in and out; then the window is drawn on the screen.
            uitest::pumpUntil ([this] { return main->getStartupSplash().isVisible(); }, 2000);
            uitest::pumpUntil ([this] { return ! main->getStartupSplash().isVisible()
                                               && ! main->getStartupCurtain().isVisible(); }, 10000);
            settle();
        }

        // Lets the window draw what changed and the X server show it.
        static void settle (int milliseconds = 400)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
        }

        ~RunningApplication()
        {
            app->shutdown();
            app.reset();
            juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
        }
    };

    // Display pixels per component pixel of the window: the global scale times
    // JUCE's own scale of the display.
    inline double displayScale()
    {
        if (const auto* d = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
            return d->scale;

        return 1.0;
    }

    // A component's area on the screen, in display pixels.
    inline juce::Rectangle<int> onScreen (juce::Component& c)
    {
        return (c.getScreenBounds().toDouble() * displayScale()).toNearestInt();
    }

    inline juce::Rectangle<int> onScreen (juce::Component& parent, juce::Rectangle<int> area)
    {
        return ((area + parent.getScreenPosition()).toDouble() * displayScale()).toNearestInt();
    }

    // The screen's pixels of an area as an image.
    inline juce::Image grab (const SyntheticInput& input, juce::Rectangle<int> area)
    {
        const auto pixels = input.grab (area.getX(), area.getY(), area.getWidth(), area.getHeight());

        if (pixels.empty())
            return {};

        juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);

        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
                image.setPixelAt (x, y, juce::Colour (pixels[(size_t) (y * area.getWidth() + x)]));

        return image;
    }

    // Saves the window as it is on the screen into CHANFOLD_SCREENSHOT_DIR, when set.
    inline void saveScreenshot (const SyntheticInput& input, juce::Component& window, const juce::String& name)
    {
        const auto* dir = std::getenv ("CHANFOLD_SCREENSHOT_DIR");

        if (dir == nullptr || *dir == 0)
            return;

        const auto image = grab (input, onScreen (window).getIntersection ({ input.screenWidth(), input.screenHeight() }));
        const auto file = juce::File (dir).getChildFile (name);
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
}
