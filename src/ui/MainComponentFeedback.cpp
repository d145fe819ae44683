// Hover and click feedback.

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
