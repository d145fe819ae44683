/*
 * Connects a panel, its host and the parent's dialog stack through one close function. The panel
 * is built first, wrapped in a host and pushed; only then does onCreated receive the close
 * function to attach to its controls. Closing reports the result while the panel still exists,
 * then asks the parent to remove the host, which deletes both. The confirmation dialog is this
 * same path with its two callbacks mapped to results 1 and 0.
 */
#include "ui/lookandfeel/EmbeddedDialogs.h"

namespace OrvDialog
{
    namespace
    {
        // The component itself is tested first, since the search for an ancestor starts at its
        // parent. A null component fails the cast and ends as nullptr.
        EmbeddedDialogParent* findDialogParent (juce::Component* component)
        {
            if (auto* direct = dynamic_cast<EmbeddedDialogParent*> (component))
                return direct;

            return component != nullptr ? component->findParentComponentOfClass<EmbeddedDialogParent>() : nullptr;
        }
    }

    void presentEmbeddedDialog (juce::Component* parent, MakeContent makeContent,
                                OnCreated onCreated, OnResult onResult)
    {
        if (parent == nullptr || makeContent == nullptr)
            return;

        auto* dialogParent = findDialogParent (parent);

        if (dialogParent == nullptr)
            return;

        auto content = makeContent();

        if (content == nullptr)
            return;

        // Taken before the move below, which leaves content empty.
        auto* contentPtr = content.get();
        auto host = std::make_unique<EmbeddedDialogHost> (std::move (content));

        // The close function can be kept and called after any of these three is gone, so it holds
        // pointers that turn null on deletion.
        juce::Component::SafePointer<juce::Component> safeParent (parent);
        juce::Component::SafePointer<OrvModalContent> safeContent (contentPtr);
        juce::Component::SafePointer<EmbeddedDialogHost> safeHost (host.get());

        // If the parent is gone, closing does nothing and onResult isn't called. A second call
        // after removal finds the panel and host null and also stops without a result.
        CloseFunction close = [safeParent, safeContent, safeHost, onResult] (int result)
        {
            if (safeParent == nullptr)
                return;

            if (onResult != nullptr && safeContent != nullptr)
                onResult (*safeContent, result);

            // Checked again because onResult may itself have deleted the parent or removed this
            // dialog.
            if (safeParent == nullptr || safeHost == nullptr)
                return;

            if (auto* owner = findDialogParent (safeParent.getComponent()))
                owner->removeEmbeddedDialog (safeHost.getComponent());
        };

        // Set before the push, so the host can already be closed when the parent shows it.
        host->closeCallback = close;
        auto* hostPtr = host.get();

        if (dialogParent->pushEmbeddedDialog (std::move (host)) == nullptr)
            return;

        // Pushing runs the parent's code, which could have closed the dialog already; the raw
        // pointers are used only if both objects still exist.
        if (onCreated != nullptr && safeContent != nullptr && safeHost != nullptr)
            onCreated (*contentPtr, *hostPtr, close);
    }

    void showConfirmDialog (juce::Component* parent, const juce::String& title, const juce::String& message,
                            const juce::String& confirmText, const juce::String& cancelText,
                            std::function<void (int)> onResult)
    {
        // The texts are captured by value, so the builder doesn't depend on the caller's strings.
        presentEmbeddedDialog (
            parent,
            [=] { return std::make_unique<ConfirmContent> (title, message, confirmText, cancelText); },
            [] (OrvModalContent& content, EmbeddedDialogHost& host, const CloseFunction& close)
            {
                if (auto* confirm = dynamic_cast<ConfirmContent*> (&content))
                {
                    // Each callback keeps its own copy of close, as the reference passed in is
                    // good only during this call.
                    confirm->onConfirm = [close] { close (1); };
                    confirm->onCancel = [close] { close (0); };
                    host.setLookAndFeel (&confirm->getDialogLookAndFeel());
                }
            },
            [onResult] (OrvModalContent&, int result)
            {
                if (onResult != nullptr)
                    onResult (result);
            });
    }
}
