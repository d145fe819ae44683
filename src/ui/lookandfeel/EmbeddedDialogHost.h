#pragma once

#include "ui/lookandfeel/OrvModalContent.h"

#include <functional>
#include <memory>

namespace OrvDialog
{
    // The dark veil over the whole parent that shows one dialog panel centred.
    // It owns the panel and switches itself to the panel's look-and-feel.
    class EmbeddedDialogHost : public juce::Component
    {
    public:
        explicit EmbeddedDialogHost (std::unique_ptr<OrvModalContent> content);
        ~EmbeddedDialogHost() override;

        void paint (juce::Graphics&) override;
        void resized() override;
        void mouseDown (const juce::MouseEvent&) override;

        // The panel answers Escape and Return wherever the focus is in the dialog;
        // the focus given to the host goes on to the panel's default control.
        bool keyPressed (const juce::KeyPress&) override;
        void focusGained (FocusChangeType) override;

        // Space left around a panel that the host makes smaller to fit.
        static constexpr int margin = 24;

        OrvModalContent* getContent() const noexcept { return content.get(); }

        std::function<void (int)> closeCallback;
        float dimAmount = 1.0f;
        int yOffset = 0;

    private:
        std::unique_ptr<OrvModalContent> content;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmbeddedDialogHost)
    };
}
