#pragma once

#include "ui/lookandfeel/ConfirmContent.h"
#include "ui/lookandfeel/EmbeddedDialogHost.h"
#include "ui/lookandfeel/EmbeddedDialogParent.h"

#include <functional>
#include <memory>

namespace OrvDialog
{
    using MakeContent = std::function<std::unique_ptr<OrvModalContent>()>;
    using CloseFunction = std::function<void (int)>;
    using OnCreated = std::function<void (OrvModalContent&, EmbeddedDialogHost&, const CloseFunction&)>;
    using OnResult = std::function<void (OrvModalContent&, int)>;

    // Builds a dialog panel with `makeContent`, wraps it in a host and hands the
    // host to the dialog parent (`parent` itself or its nearest ancestor that is an
    // EmbeddedDialogParent). `onCreated` receives the panel, the host and the close
    // function; closing with a result first calls `onResult` (while the panel
    // exists), then removes the host. A null parent, no dialog parent or no panel
    // shows nothing and calls nothing.
    void presentEmbeddedDialog (juce::Component* parent, MakeContent makeContent,
                                OnCreated onCreated, OnResult onResult);

    // A message (empty cancelText: one button) or confirmation in the window.
    // onResult receives 1 for the confirm button, 0 for the cancel button.
    void showConfirmDialog (juce::Component* parent, const juce::String& title, const juce::String& message,
                            const juce::String& confirmText, const juce::String& cancelText,
                            std::function<void (int)> onResult);
}
