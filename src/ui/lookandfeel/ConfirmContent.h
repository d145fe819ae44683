#pragma once

#include "ui/lookandfeel/BarButton.h"
#include "ui/lookandfeel/OrvModalContent.h"
#include "ui/lookandfeel/WrappedText.h"

#include <functional>

namespace OrvDialog
{
    // A message or confirmation: "Orvane  |" and a title on the top row, the
    // message below, and one or two buttons at the bottom. The panel is as tall
    // as its message needs (180 pixels at least); a message taller than the
    // space the panel is given scrolls. Return confirms, Escape cancels (or
    // confirms, with one button); Tab moves between the buttons.
    class ConfirmContent : public OrvModalContent
    {
    public:
        ConfirmContent (const juce::String& title, const juce::String& message,
                        const juce::String& confirmText, const juce::String& cancelText);

        void resized() override;

        bool escapePressed() override;
        bool returnPressed() override;
        juce::Component* getDefaultFocus() override { return &confirmButton; }

        static constexpr const char* headerText = "Orvane  |";
        static constexpr int contentWidth = 480;
        static constexpr int contentHeight = 180;

        // What the panel takes above and below the message box.
        static constexpr int spaceAroundMessage = 112;

        juce::Label headerLabel, titleLabel;
        WrappedLabel messageLabel;
        BarButton confirmButton, cancelButton;

        std::function<void()> onConfirm, onCancel;

        // True while the message scrolls in a box smaller than it.
        bool isMessageScrolling() const noexcept { return messageViewport.isVisible(); }

    private:
        juce::Viewport messageViewport;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfirmContent)
    };
}
