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

        OrvDialogLookAndFeel& getDialogLookAndFeel() noexcept { return lookAndFeel; }

    private:
        OrvDialogLookAndFeel lookAndFeel;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvModalContent)
    };
}
