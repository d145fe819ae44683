// JUCE declares its X11 window system only for code that asks for the X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "ui/StrandedXEvents.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>

namespace
{
#if JUCE_LINUX || JUCE_BSD
    ::Display* jucesDisplay()
    {
        if (auto* system = juce::XWindowSystem::getInstanceWithoutCreating())
            return system->getDisplay();

        return nullptr;
    }
#endif
}

int StrandedXEventsWatch::count()
{
#if JUCE_LINUX || JUCE_BSD
    if (auto* display = jucesDisplay())
    {
        // QueuedAlready looks at the queue only: no reading, no round trip.
        juce::XWindowSystemUtilities::ScopedXLock lock;
        return juce::X11Symbols::getInstance()->xEventsQueued (display, QueuedAlready);
    }
#endif

    return 0;
}

void StrandedXEventsWatch::handle()
{
#if JUCE_LINUX || JUCE_BSD
    if (auto* display = jucesDisplay())
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (juce::X11Symbols::getInstance()->xConnectionNumber (display));
#endif
}

StrandedXEventsWatch::StrandedXEventsWatch (juce::Component& component)
    : refresh (&component, [this]
               {
                   // Handled from a message of its own, not inside the refresh
                   // callback: an event may close windows and their peers.
                   if (handlingPosted || count() == 0)
                       return;

                   handlingPosted = true;
                   juce::WeakReference<StrandedXEventsWatch> self (this);

                   juce::MessageManager::callAsync ([self]
                   {
                       if (auto* watch = self.get())
                       {
                           watch->handlingPosted = false;
                           handle();
                       }
                   });
               })
{
}
