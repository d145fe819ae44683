// JUCE declares its X11 window system only for code that asks for the X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "app/WindowPlacement.h"

#include <cmath>
#include <cstdlib>

namespace WindowPlacement
{
    // Looks at each line in turn and takes the first usable value, so a malformed Xft.dpi line
    // does not hide a good one after it. "Xft.dpi: 144" gives 144.
    double xftDpiFromResources (const juce::String& resources)
    {
        juce::StringArray lines;
        lines.addLines (resources);

        for (const auto& line : lines)
        {
            const auto trimmed = line.trim();

            if (! trimmed.startsWith ("Xft.dpi:"))
                continue;

            const auto value = trimmed.fromFirstOccurrenceOf (":", false, false).trim();

            // getDoubleValue would read 120 from "120x", so the characters are checked first. An
            // empty value reads as 0 and is passed over.
            if (value.containsOnly ("0123456789.") && value.getDoubleValue() > 0.0)
                return value.getDoubleValue();
        }

        return 0.0;
    }

    double wantedScale (const ScaleHints& hints)
    {
        // With GDK_SCALE 2 and Xft.dpi 120 this is max (1, 2, 1.25) = 2. A display scale of 2 then
        // leaves a factor of 1, a display scale of 1 leaves 2.
        const auto desktop = juce::jmax (1.0, (double) hints.gdkScale, hints.xftDpi / 96.0);
        const auto display = hints.displayScale > 0.0 ? hints.displayScale : 1.0;
        return juce::jmax (1.0, desktop / display);
    }

    // Example: content 999 x 599, a 32-pixel title bar, a work area of 1500 x 632 and a wanted
    // scale of 2. The width allows 1500 / 1000 = 1.5, the height 600 / 600 = 1, so the scale is 1.
    // Centring gives (250.5, 32.5), rounded up to (251, 33), and the bottom edge lands exactly on
    // 632.
    Fit fitWindow (juce::Point<int> contentSize, juce::BorderSize<int> frame, juce::Rectangle<int> workArea, double wanted)
    {
        Fit fit;

        const auto outerWidth = (double) (contentSize.x + frame.getLeftAndRight());
        const auto outerHeight = (double) (contentSize.y + frame.getTopAndBottom());

        // With nothing to fit into, the scale stays 1 and the content sits at the origin.
        if (workArea.isEmpty() || outerWidth <= 0.0 || outerHeight <= 0.0)
        {
            fit.bounds = { contentSize.x, contentSize.y };
            return fit;
        }

        // The frame keeps its size; the content scales, with a pixel to spare for
        // placing it on whole pixels.
        const auto widthScale = (workArea.getWidth() - frame.getLeftAndRight()) / (double) (contentSize.x + 1);
        const auto heightScale = (workArea.getHeight() - frame.getTopAndBottom()) / (double) (contentSize.y + 1);
        // The floor of 0.25 also catches a frame larger than the work area, which makes the other
        // factors negative.
        fit.scale = juce::jmax (0.25, juce::jmin (wanted, widthScale, heightScale));

        // Where it goes, in coordinates at the new scale.
        const auto s = fit.scale;
        const auto area = juce::Rectangle<double> (workArea.getX() / s, workArea.getY() / s,
                                                   workArea.getWidth() / s, workArea.getHeight() / s);
        // The frame does not scale, so it shrinks in these coordinates: 32 pixels are 16 units at
        // scale 2.
        const auto top = frame.getTop() / s, left = frame.getLeft() / s;
        const auto outerW = contentSize.x + frame.getLeftAndRight() / s;
        const auto outerH = contentSize.y + frame.getTopAndBottom() / s;

        auto x = area.getX() + (area.getWidth() - outerW) / 2.0 + left;
        auto y = area.getY() + (area.getHeight() - outerH) / 2.0 + top;
        // Matters when the 0.25 floor leaves the window larger than the area: the overflow then
        // goes right and down, and the title bar stays reachable.
        x = juce::jmax (area.getX() + left, x);
        y = juce::jmax (area.getY() + top, y);

        // Rounding up cannot cross the left or top limit; the spare pixel in the scales above
        // absorbs the shift.
        fit.bounds = { (int) std::ceil (x), (int) std::ceil (y), contentSize.x, contentSize.y };
        return fit;
    }

    //==============================================================================
#if JUCE_LINUX || JUCE_BSD
    namespace
    {
        ::Display* display()
        {
            // Asks without creating, so reading the hints never starts the window system itself.
            if (auto* system = juce::XWindowSystem::getInstanceWithoutCreating())
                return system->getDisplay();

            return nullptr;
        }

        juce::String rootResources()
        {
            auto* d = display();

            if (d == nullptr)
                return {};

            juce::XWindowSystemUtilities::ScopedXLock lock;
            auto* x = juce::X11Symbols::getInstance();
            const auto atom = juce::XWindowSystemUtilities::Atoms::getIfExists (d, "RESOURCE_MANAGER");

            if (atom == None)
                return {};

            // The length counts 32-bit units, so up to 4 MiB of resources are read. The property
            // is left in place.
            juce::XWindowSystemUtilities::GetXProperty prop (d, x->xRootWindow (d, x->xDefaultScreen (d)), atom, 0, 1 << 20,
                                                             false, XA_STRING);

            if (! prop.success || prop.data == nullptr || prop.actualFormat != 8)
                return {};

            return juce::String::fromUTF8 (reinterpret_cast<const char*> (prop.data), (int) prop.numItems);
        }

        juce::Rectangle<int> rootWorkArea()
        {
            auto* d = display();

            if (d == nullptr)
                return {};

            juce::XWindowSystemUtilities::ScopedXLock lock;
            auto* x = juce::X11Symbols::getInstance();
            const auto atom = juce::XWindowSystemUtilities::Atoms::getIfExists (d, "_NET_WORKAREA");

            if (atom == None)
                return {};

            juce::XWindowSystemUtilities::GetXProperty prop (d, x->xRootWindow (d, x->xDefaultScreen (d)), atom, 0, 4,
                                                             false, XA_CARDINAL);

            if (! prop.success || prop.data == nullptr || prop.actualFormat != 32 || prop.numItems < 4)
                return {};

            // Xlib hands over 32-bit items as an array of long, whatever the size of long. The
            // first four are the first desktop's x, y, width and height.
            const auto* values = reinterpret_cast<const long*> (prop.data);
            return { (int) values[0], (int) values[1], (int) values[2], (int) values[3] };
        }
    }
#endif

    ScaleHints readScaleHints()
    {
        ScaleHints hints;

        if (const auto* gdk = std::getenv ("GDK_SCALE"))
            hints.gdkScale = juce::jmax (0, juce::String (gdk).getIntValue());

#if JUCE_LINUX || JUCE_BSD
        hints.xftDpi = xftDpiFromResources (rootResources());
#endif

        // The display's scale includes the global factor this window sets, so that is divided out:
        // 3 at a global 1.5 gives 2. Otherwise the window's own scaling would be counted as the
        // display's.
        if (const auto* main = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
            hints.displayScale = main->scale / juce::Desktop::getInstance().getGlobalScaleFactor();

        return hints;
    }

    juce::Rectangle<int> readWorkArea()
    {
        const auto* main = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();

        if (main == nullptr)
            return {};

        // The displays' areas are in coordinates at the present global scale.
        const auto global = (double) juce::Desktop::getInstance().getGlobalScaleFactor();
        auto area = main->userArea.toDouble() * global;

#if JUCE_LINUX || JUCE_BSD
        // _NET_WORKAREA is in display pixels; the displays' areas are those over JUCE's display scale.
        const auto displayScale = main->scale / global;
        const auto work = rootWorkArea().toDouble() / displayScale;

        // The property can span several monitors, so it only trims the main display's area. When
        // it is absent the display's own area stands.
        if (! work.isEmpty())
            area = area.getIntersection (work);
#endif

        return area.toNearestInt();
    }
}
