// The settings overlay, the embedded dialog stack, SAVE LOG's appearance and
// the order of the top layers.

#include "ui/MainComponent.h"

void MainComponent::toggleSettingsOverlay()
{
    if (settingsOverlay.isVisible())
    {
        settingsOverlay.setVisible (false);
        repaint();
        focusLayerClosed();
    }
    else
    {
        rememberFocusBeforeLayer();
        settingsOverlay.setBounds (getLocalBounds());
        settingsOverlay.setVisible (true);
        settingsOverlay.toFront (false);
        restackOverlays();
        repaint();
        focusLayerOpened();
    }
}

juce::Component* MainComponent::pushEmbeddedDialog (std::unique_ptr<juce::Component> dialog)
{
    if (dialog == nullptr)
        return nullptr;

    // Before the dialog is brought to the front, which takes the focus.
    rememberFocusBeforeLayer();

    auto* d = dialog.get();
    dialogStack.push_back (std::move (dialog));

    d->setVisible (true);
    addAndMakeVisible (d);
    d->setBounds (getLocalBounds());

    topDialog = d;

    restackOverlays();

    // Focus needs a window; a component not (yet) on screen cannot take it.
    focusLayerOpened();

    return d;
}

void MainComponent::removeEmbeddedDialog (juce::Component* dialog)
{
    if (dialog == nullptr)
        return;

    const auto it = std::find_if (dialogStack.begin(), dialogStack.end(),
                                  [dialog] (const auto& entry) { return entry.get() == dialog; });

    if (it == dialogStack.end())
        return;

    // A host may have switched itself to its panel's look-and-feel.
    dialog->setLookAndFeel (nullptr);

    removeChildComponent (dialog);
    dialogStack.erase (it);

    topDialog = dialogStack.empty() ? nullptr : dialogStack.back().get();
    restackOverlays();
    focusLayerClosed();
}

void MainComponent::restackOverlays()
{
    const auto whole = getLocalBounds();

    saveLogButton.toFront (false);

    if (settingsOverlay.isVisible())
        settingsOverlay.toFront (false);

    if (startupCurtain.isVisible())
    {
        startupCurtain.setBounds (whole);
        startupCurtain.toFront (false);
    }

    if (startupSplash.isVisible())
    {
        startupSplash.setBounds (whole);
        startupSplash.toFront (false);
    }

    if (auto* dialog = topDialog.getComponent())
    {
        dialog->setBounds (whole);
        dialog->toFront (dialog->isShowing());
    }

    updateFocusRing();

    clickFlash.setBounds (whole);
    clickFlash.toFront (false);
}

void MainComponent::showSaveLogButton()
{
    if (saveLogButtonShown)
        return;

    saveLogButtonShown = true;
    saveLogButton.setEnabled (true);
    saveLogFader.start (saveLogButton, 150);
}
