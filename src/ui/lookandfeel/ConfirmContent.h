#pragma once

#include "ui/lookandfeel/BarButton.h"
#include "ui/lookandfeel/OrvModalContent.h"

#include <functional>

namespace OrvDialog
{
    // A message or confirmation: "Orvane  |" and a title on the top row, the
    // message below, and one or two buttons at the bottom.
    class ConfirmContent : public OrvModalContent
    {
    public:
        ConfirmContent (const juce::String& title, const juce::String& message,
                        const juce::String& confirmText, const juce::String& cancelText);

        void resized() override;

        static constexpr const char* headerText = "Orvane  |";
        static constexpr int contentWidth = 480;
        static constexpr int contentHeight = 180;

        juce::Label headerLabel, titleLabel, messageLabel;
        BarButton confirmButton, cancelButton;

        std::function<void()> onConfirm, onCancel;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfirmContent)
    };
}
