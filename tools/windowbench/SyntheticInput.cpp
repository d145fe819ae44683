#include "SyntheticInput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

struct SyntheticInput::Connection
{
    Display* display = nullptr;

    Connection()
    {
        display = XOpenDisplay (nullptr);

        int eventBase = 0, errorBase = 0, major = 0, minor = 0;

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

void SyntheticInput::click (int x, int y)
{
    if (auto* display = connection->display)
    {
        XTestFakeMotionEvent (display, -1, x, y, CurrentTime);
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        XTestFakeButtonEvent (display, 1, False, CurrentTime);
        XFlush (display);
    }
}
