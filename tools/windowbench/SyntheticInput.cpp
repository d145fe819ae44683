/*
 * Sends fake mouse and keyboard events through XTEST, reads screen pixels back and sets root
 * window properties, all over one Xlib connection owned by the object. A null display pointer is
 * the one sign of unavailability: input calls then do nothing, sizes are 0 and grabs are empty.
 * Xlib buffers requests, so the public input methods end with a flush, which sends the events but
 * does not wait for the server to handle them.
 */
#include "SyntheticInput.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

struct SyntheticInput::Connection
{
    Display* display = nullptr;

    Connection()
    {
        display = XOpenDisplay (nullptr);

        int eventBase = 0, errorBase = 0, major = 0, minor = 0;

        // A display without XTEST is closed and nulled here, so later code needs to test only the
        // pointer.
        if (display != nullptr && ! XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor))
        {
            XCloseDisplay (display);
            display = nullptr;
        }
    }

    ~Connection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }
};

SyntheticInput::SyntheticInput() : connection (std::make_unique<Connection>())
{
}

// Defined here, where Connection is complete, because unique_ptr must see the whole type to delete
// it.
SyntheticInput::~SyntheticInput() = default;

bool SyntheticInput::isAvailable() const noexcept
{
    return connection->display != nullptr;
}

void SyntheticInput::moveTo (int x, int y)
{
    if (auto* display = connection->display)
    {
        XTestFakeMotionEvent (display, -1, x, y, CurrentTime);
        XFlush (display);
    }
}

void SyntheticInput::click (int x, int y, int button)
{
    if (auto* display = connection->display)
    {
        // Button events carry no position, so the pointer has to be moved first. The last argument
        // is a delay in milliseconds; CurrentTime is 0, meaning none.
        XTestFakeMotionEvent (display, -1, x, y, CurrentTime);
        XTestFakeButtonEvent (display, (unsigned int) button, True, CurrentTime);
        XTestFakeButtonEvent (display, (unsigned int) button, False, CurrentTime);
        XFlush (display);
    }
}

// Only queues the event; the caller flushes.
void SyntheticInput::key (unsigned long keysym, bool press)
{
    auto* display = connection->display;

    if (display == nullptr)
        return;

    const auto code = XKeysymToKeycode (display, (KeySym) keysym);

    // Code 0 means that no key in the keyboard map yields this keysym.
    if (code != 0)
        XTestFakeKeyEvent (display, code, press ? True : False, CurrentTime);
}

void SyntheticInput::pressKey (const char* keysymName, std::initializer_list<const char*> modifiers)
{
    auto* display = connection->display;

    if (display == nullptr)
        return;

    for (auto* modifier : modifiers)
        key (XStringToKeysym (modifier), true);

    const auto keysym = XStringToKeysym (keysymName);
    key (keysym, true);
    key (keysym, false);

    // The modifiers go up only after the key has, or the press would arrive without them.
    for (auto* modifier : modifiers)
        key (XStringToKeysym (modifier), false);

    XFlush (display);
}

void SyntheticInput::type (const std::string& text)
{
    auto* display = connection->display;

    if (display == nullptr)
        return;

    for (const auto c : text)
    {
        // Printable ASCII characters are their own keysyms.
        const auto keysym = (KeySym) (unsigned char) c;
        const auto code = XKeysymToKeycode (display, keysym);

        if (code == 0)
            continue;

        // Group 0, level 0 is what the key gives unshifted. For 'A' that is 'a' (0x61, not 0x41),
        // so Shift is held; for 'a' the two match.
        const bool shifted = XkbKeycodeToKeysym (display, code, 0, 0) != keysym;

        if (shifted)
            key (XK_Shift_L, true);

        XTestFakeKeyEvent (display, code, True, CurrentTime);
        XTestFakeKeyEvent (display, code, False, CurrentTime);

        if (shifted)
            key (XK_Shift_L, false);
    }

    XFlush (display);
}

int SyntheticInput::screenWidth() const
{
    auto* display = connection->display;
    return display != nullptr ? DisplayWidth (display, DefaultScreen (display)) : 0;
}

int SyntheticInput::screenHeight() const
{
    auto* display = connection->display;
    return display != nullptr ? DisplayHeight (display, DefaultScreen (display)) : 0;
}

std::vector<std::uint32_t> SyntheticInput::grab (int x, int y, int width, int height) const
{
    std::vector<std::uint32_t> pixels;
    auto* display = connection->display;

    // XGetImage raises an X error for an area reaching off the screen, so it is refused first: on
    // a 1920-pixel-wide screen, x 1900 with width 20 passes and width 21 does not.
    if (display == nullptr || width <= 0 || height <= 0 || x < 0 || y < 0
        || x + width > screenWidth() || y + height > screenHeight())
        return pixels;

    auto* image = XGetImage (display, DefaultRootWindow (display), x, y, (unsigned int) width, (unsigned int) height,
                             AllPlanes, ZPixmap);

    if (image == nullptr)
        return pixels;

    pixels.reserve ((size_t) width * (size_t) height);

    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            pixels.push_back (0xff000000u | (std::uint32_t) (XGetPixel (image, column, row) & 0xffffffu));

    // Frees the pixel data along with the image structure.
    XDestroyImage (image);
    return pixels;
}

void SyntheticInput::setRootProperty (const char* name, const std::string& text)
{
    auto* display = connection->display;

    if (display == nullptr)
        return;

    const auto property = XInternAtom (display, name, False);
    const auto root = DefaultRootWindow (display);

    if (text.empty())
        XDeleteProperty (display, root, property);
    else
        XChangeProperty (display, root, property, XA_STRING, 8, PropModeReplace,
                         reinterpret_cast<const unsigned char*> (text.data()), (int) text.size());

    // Waits until the server has processed the change, so a client that reads the property after
    // this returns sees it. False keeps queued events.
    XSync (display, False);
}
