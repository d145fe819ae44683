#pragma once

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <functional>

namespace uitest
{
    // Points HOME at another folder while it lives, so the user's settings file and
    // home folder are never touched.
    class ScopedHome
    {
    public:
        explicit ScopedHome (const juce::File& home)
        {
            if (const auto* old = std::getenv ("HOME"))
                previous = old;

            ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        }

        ~ScopedHome()
        {
            if (previous.isNotEmpty())
                ::setenv ("HOME", previous.toRawUTF8(), 1);
            else
                ::unsetenv ("HOME");
        }

    private:
        juce::String previous;
    };

    // A clock the animated components read instead of the millisecond counter.
    struct FakeClock
    {
        juce::uint32 ms = 100000;

        std::function<juce::uint32()> function()
        {
            return [this] { return ms; };
        }

        void advance (juce::uint32 delta) { ms += delta; }
    };

    // Runs the message loop until the condition holds or the time is up.
    inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 30000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }

        return true;
    }

    inline juce::Image snapshot (juce::Component& component)
    {
        return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    }

    // A mouse event on `component` at a local position, from the main mouse source.
    inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position,
                                        juce::ModifierKeys mods = {}, int clicks = 1, bool dragged = false,
                                        std::optional<juce::Point<float>> downPosition = {})
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &component, &component, now, downPosition.value_or (position), now, clicks, dragged);
    }

    inline ::testing::AssertionResult coloursNear (juce::Colour actual, juce::Colour expected, int tolerance = 3)
    {
        const auto near = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };

        if (near (actual.getAlpha(), expected.getAlpha()) && near (actual.getRed(), expected.getRed())
            && near (actual.getGreen(), expected.getGreen()) && near (actual.getBlue(), expected.getBlue()))
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "colour " << actual.toDisplayString (true)
                                             << " is not near " << expected.toDisplayString (true);
    }

    // Number of pixels of a row whose colour is near `colour`.
    inline int countPixelsNear (const juce::Image& image, int y, juce::Colour colour, int tolerance = 24)
    {
        int count = 0;

        for (int x = 0; x < image.getWidth(); ++x)
            if (coloursNear (image.getPixelAt (x, y), colour, tolerance))
                ++count;

        return count;
    }
}
