#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// X events that Xlib has read from the display connection but nobody handles.
//
// JUCE handles X events when the connection's socket has data to read. Some of
// its own calls read that socket outside the handler: the repaint path looking
// for the completion of its last shared-memory blit (at every display refresh
// while one is pending), pointer and modifier queries, XSync. Whatever else they
// read (a mouse move, a key, a click) waits in Xlib's queue, with the socket
// empty, until the next X data arrives. In a window that repaints rarely (a
// large folder being listed shows only its busy dots, once a second) that is a
// pointer left unanswered for a second or more.
//
// A watch hands such events to JUCE's handler at the next display refresh of
// the component's window.
class StrandedXEventsWatch
{
public:
    explicit StrandedXEventsWatch (juce::Component& component);

    // Events read from the display connection and not handled yet (0 without X).
    static int count();

    // Hands them to JUCE's event handler now.
    static void handle();

private:
    juce::VBlankAttachment refresh;
    bool handlingPosted = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (StrandedXEventsWatch)
    JUCE_DECLARE_NON_COPYABLE (StrandedXEventsWatch)
};
