// Hover and click feedback, the embedded dialog stack and the order of the top
// layers.

#include "ui/MainComponent.h"

using namespace chanfold;

namespace
{
    bool isInsideOrIs (const juce::Component& outer, const juce::Component* c)
    {
        return c == &outer || outer.isParentOf (c);
    }

    bool takesMouseClicks (const juce::Component& c)
    {
        bool self = false, children = false;
        c.getInterceptsMouseClicks (self, children);
        return self;
    }

    template <typename Type>
    bool is (const juce::Component* c)
    {
        return dynamic_cast<const Type*> (c) != nullptr;
    }
}

//==============================================================================
juce::Component* MainComponent::findHoverTarget (juce::Component* component) const
{
    for (auto* c = component; c != nullptr && c != this; c = c->getParentComponent())
    {
        if (! c->isEnabled())
            continue;

        if (is<juce::Label> (c) && ! is<HoverToggleLabel> (c) && is<juce::ComboBox> (c->getParentComponent()))
            return c->getParentComponent();

        if (is<DropZoneComponent> (c) || is<juce::ComboBox> (c) || is<juce::Button> (c))
            return c;

        if (is<juce::Slider> (c))
        {
            if (c->getName() == "normaliseTargetSlider")
                return c;

            continue;
        }

        if (is<juce::TextEditor> (c) && c->getName() == OrvLookAndFeel::normaliseTargetBoxName)
            return c;

        if (is<juce::Label> (c) && takesMouseClicks (*c))
            return c;
    }

    return nullptr;
}

void MainComponent::mouseEnter (const juce::MouseEvent& e)
{
    if (auto* target = findHoverTarget (e.eventComponent))
        hoverAnimator.animateTo (target, 1.0f);
}

void MainComponent::mouseExit (const juce::MouseEvent& e)
{
    if (auto* target = findHoverTarget (e.eventComponent))
        hoverAnimator.animateTo (target, 0.0f);
}

void MainComponent::mouseDown (const juce::MouseEvent& e)
{
    if (! isShowing())
        return;

    if (isInsideOrIs (normaliseTargetSlider, e.eventComponent))
    {
        switchNormaliseOn();

        if (e.mods.isAltDown())
            normaliseTargetSlider.setValue (SettingRanges::normaliseTargetDb.defaultValue, juce::sendNotificationSync);
    }

    if (isInsideOrIs (*this, e.eventComponent))
    {
        if (auto* target = findHoverTarget (e.eventComponent))
        {
            flashClick (target);
            hoverAnimator.animateTo (target, 1.0f);
        }
    }
}

void MainComponent::flashClick (juce::Component* target)
{
    if (target == nullptr || target == this)
        return;

    if (auto* dialog = topDialog.getComponent(); dialog != nullptr && isInsideOrIs (*dialog, target))
        return;

    if (target == &terminal || target == &progressLogo || target == &normaliseTargetSlider
        || target == &normaliseTargetBox || is<juce::Slider> (target)
        || (is<juce::Button> (target) && target->getName() == OrvLookAndFeel::settingsAreaButtonName))
        return;

    auto r = getLocalArea (target->getParentComponent(), target->getBounds()).toFloat()
                 .getIntersection (getLocalBounds().toFloat());

    if (r.isEmpty())
        return;

    static const juce::StringArray roundButtons { OrvLookAndFeel::startStopButtonName,
                                                  OrvLookAndFeel::showFolderButtonName,
                                                  OrvLookAndFeel::advancedCloseButtonName,
                                                  OrvLookAndFeel::saveLogButtonName };

    float inset = 1.5f, radius = 0.0f;

    if (is<DropZoneComponent> (target))         radius = 12.0f;
    else if (is<HoverToggleLabel> (target))     { inset = 0.5f; radius = 6.0f; }
    else if (is<juce::ToggleButton> (target))   radius = 12.0f;
    else if (is<juce::ComboBox> (target))       radius = 6.0f;
    else if (is<juce::Button> (target))         radius = roundButtons.contains (target->getName()) ? 12.0f : 6.0f;

    r = r.reduced (inset);

    if (r.getWidth() <= 0.0f || r.getHeight() <= 0.0f)
        return;

    clickFlash.flash (r, radius);
}

//==============================================================================
juce::Component* MainComponent::pushEmbeddedDialog (std::unique_ptr<juce::Component> dialog)
{
    if (dialog == nullptr)
        return nullptr;

    auto* d = dialog.get();
    dialogStack.push_back (std::move (dialog));

    d->setVisible (true);
    addAndMakeVisible (d);
    d->setBounds (getLocalBounds());

    topDialog = d;
    dialogCount.fetch_add (1);

    restackOverlays();

    // Focus needs a window; a component not (yet) on screen cannot take it.
    if (d->isShowing())
        d->grabKeyboardFocus();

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

    if (dialogCount.fetch_sub (1) <= 1)
        dialogCount.store (0);

    topDialog = dialogStack.empty() ? nullptr : dialogStack.back().get();
    restackOverlays();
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
