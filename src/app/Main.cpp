#include "app/ChanfoldApplication.h"

#if JUCE_LINUX || JUCE_BSD

#include <cstdio>
#include <cstdlib>
#include <string>

#include <dlfcn.h>

namespace
{
    // Empty when an X display can be opened, else why not. Xlib is loaded and asked
    // the way JUCE loads it, before JUCE touches X11: JUCE 7 crashes in its start-up
    // when there is no display.
    std::string missingDisplay()
    {
        const char* name = std::getenv ("DISPLAY");

        if (name == nullptr || *name == 0)
            return "DISPLAY is not set";

        void* xlib = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);

        if (xlib == nullptr)
            return "the X11 library libX11.so.6 cannot be loaded";

        using OpenDisplay = void* (*) (const char*);
        using CloseDisplay = int (*) (void*);
        const auto openDisplay = reinterpret_cast<OpenDisplay> (::dlsym (xlib, "XOpenDisplay"));
        const auto closeDisplay = reinterpret_cast<CloseDisplay> (::dlsym (xlib, "XCloseDisplay"));

        if (openDisplay == nullptr || closeDisplay == nullptr)
            return "the X11 library libX11.so.6 cannot be used";

        auto* display = openDisplay (nullptr);

        if (display == nullptr)
            return std::string ("the display \"") + name + "\" cannot be opened";

        closeDisplay (display);
        return {};   // the library stays loaded: JUCE loads it again next
    }

    // What this launch's command line asks the window to open.
    LaunchRequest launch;

    juce::JUCEApplicationBase* createApplication()
    {
        return new ChanfoldApplication (launch);
    }
}

int main (int argc, char* argv[])
{
    LaunchArguments arguments;

    if (const auto status = arguments.parse (argc, argv))
        return *status;

    launch = launchRequestFor (arguments.arguments(), juce::File::getCurrentWorkingDirectory());

    if (launch.message.isNotEmpty())
        std::fprintf (stderr, "Chanfold: %s\n", launch.message.replaceCharacter ('\n', ' ').toRawUTF8());

    if (const auto why = missingDisplay(); ! why.empty())
    {
        std::fprintf (stderr, "Chanfold needs a graphical display (%s); for a terminal use chanfold-cli.\n", why.c_str());
        return 1;
    }

    juce::JUCEApplicationBase::createInstance = &createApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}

#else

START_JUCE_APPLICATION (ChanfoldApplication)

#endif
