#pragma once

#include "ui/lookandfeel/OrvDialogLookAndFeel.h"

namespace OrvDialog
{
    // The panel of an embedded dialog. It owns the look-and-feel that its host
    // switches to while the dialog is shown.
    class OrvModalContent : public juce::Component
    {
    public:
        OrvModalContent();
        ~OrvModalContent() override;

        void paint (juce::Graphics&) override;

        // Called when the user presses on the veil outside the panel.
        virtual void outsideClicked();

        // Escape and Return close the dialog as its cancel (or only) button and
        // its confirm button would; true when the content used the key.
        bool keyPressed (const juce::KeyPress&) override;
        virtual bool escapePressed() { return false; }
        virtual bool returnPressed() { return false; }

        // What takes the keyboard focus when the dialog opens, or nothing.
        virtual juce::Component* getDefaultFocus() { return nullptr; }

        OrvDialogLookAndFeel& getDialogLookAndFeel() noexcept { return lookAndFeel; }

    private:
        OrvDialogLookAndFeel lookAndFeel;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvModalContent)
    };
}
