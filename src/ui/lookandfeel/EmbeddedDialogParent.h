#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace OrvDialog
{
    // The component that hosts embedded dialogs (the main window's content). It
    // keeps them in a stack, newest on top, and counts them.
    class EmbeddedDialogParent
    {
    public:
        virtual ~EmbeddedDialogParent() = default;

        // Takes ownership of a dialog host, shows it over the whole parent as the
        // top dialog and gives it keyboard focus. Returns the host, or nullptr
        // when given none.
        virtual juce::Component* pushEmbeddedDialog (std::unique_ptr<juce::Component> dialog) = 0;

        // Removes and deletes a host that is in the stack; anything else is ignored.
        virtual void removeEmbeddedDialog (juce::Component* dialog) = 0;

        // The number of dialogs open.
        virtual int getDialogCount() const = 0;
    };
}
