// Hover, click and focus feedback, and the keyboard.

#include "ui/MainComponent.h"

#include "ui/lookandfeel/EmbeddedDialogHost.h"

#include <algorithm>

using namespace chanfold;

namespace
{
    // Turns mouse and keyboard events into hover fades, click flashes and a focus ring, and
    // decides where the focus goes. Mouse events are first resolved to a target by
    // findHoverTarget, which the fades and the flash share. The ring depends on keyboardInUse,
    // which key presses set and mouse presses clear. Focus movement is confined to the front
    // layer: a dialog, else the settings overlay, else the main controls. A layer's opener calls
    // rememberFocusBeforeLayer before the focus moves, and focusLayerClosed gives it back once no
    // layer is left.
    bool isInsideOrIs (const juce::Component& outer, const juce::Component* c)
    {
        return c == &outer || outer.isParentOf (c);
    }

    bool takesMouseClicks (const juce::Component& c)
    {
        // JUCE reports two flags, one for the component and one for its children; only the first
        // matters here.
        bool self = false, children = false;
        c.getInterceptsMouseClicks (self, children);
        return self;
    }

    template <typename Type>
    bool is (const juce::Component* c)
    {
        return dynamic_cast<const Type*> (c) != nullptr;
    }

    juce::TextEditor* findEditableText (juce::Component& parent)
    {
        // Depth first: a child is tested, then its whole subtree, before the next sibling.
        // Read-only and hidden editors are passed over, and null means there was no match.
        for (auto* child : parent.getChildren())
        {
            if (auto* editor = dynamic_cast<juce::TextEditor*> (child); editor != nullptr && ! editor->isReadOnly()
                                                                          && editor->isShowing())
                return editor;

            if (auto* inner = findEditableText (*child))
                return inner;
        }

        return nullptr;
    }
}

//==============================================================================
juce::Component* MainComponent::findHoverTarget (juce::Component* component) const
{
    // Climbs from the component under the mouse towards the window, so a hit on an inner part
    // resolves to the control that holds it. The window itself is not a target.
    for (auto* c = component; c != nullptr && c != this; c = c->getParentComponent())
    {
        // A disabled part is passed over without ending the search, as an enabled ancestor may
        // still qualify.
        if (! c->isEnabled())
            continue;

        // A combo box shows its text in a child label; answering with the box makes the whole
        // control react instead of its text alone.
        if (is<juce::Label> (c) && ! is<HoverToggleLabel> (c) && is<juce::ComboBox> (c->getParentComponent()))
            return c->getParentComponent();

        if (is<DropZoneComponent> (c) || is<juce::ComboBox> (c) || is<juce::Button> (c))
            return c;

        if (is<juce::Slider> (c))
        {
            if (c->getName() == "normaliseTargetSlider")
                return c;

            // Other sliders do not react themselves, but the climb goes on to whatever contains
            // them.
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

    // The mouse is in use: the focus ring goes until the next key.
    setKeyboardInUse (false);

    // The test includes the slider's children, so a press on an inner part counts as well.
    if (isInsideOrIs (normaliseTargetSlider, e.eventComponent))
    {
        switchNormaliseOn();

        // Alt with a press resets the target to its default. Listeners are told synchronously, so
        // they have the new value before this handler goes on.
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

    // Controls inside the top dialog do not flash.
    if (auto* dialog = topDialog.getComponent(); dialog != nullptr && isInsideOrIs (*dialog, target))
        return;

    if (target == &terminal || target == &progressLogo || target == &normaliseTargetSlider
        || target == &normaliseTargetBox || is<juce::Slider> (target)
        || (is<juce::Button> (target) && target->getName() == OrvLookAndFeel::settingsAreaButtonName))
        return;

    // The bounds are relative to the target's parent, so they are converted to window coordinates:
    // with the parent at (200, 50), a target at (10, 20) flashes at (210, 70). The part outside
    // the window is cut off.
    auto r = getLocalArea (target->getParentComponent(), target->getBounds()).toFloat()
                 .getIntersection (getLocalBounds().toFloat());

    if (r.isEmpty())
        return;

    static const juce::StringArray roundButtons { OrvLookAndFeel::startStopButtonName,
                                                  OrvLookAndFeel::showFolderButtonName,
                                                  OrvLookAndFeel::advancedCloseButtonName,
                                                  OrvLookAndFeel::saveLogButtonName };

    float inset = 1.5f, radius = 0.0f;

    // The order matters: a ToggleButton is also a Button, so it has to be tested first. A target
    // matching no case keeps square corners.
    if (is<DropZoneComponent> (target))         radius = 12.0f;
    else if (is<HoverToggleLabel> (target))     { inset = 0.5f; radius = 6.0f; }
    else if (is<juce::ToggleButton> (target))   radius = 12.0f;
    else if (is<juce::ComboBox> (target))       radius = 6.0f;
    else if (is<juce::Button> (target))         radius = roundButtons.contains (target->getName()) ? 12.0f : 6.0f;

    r = r.reduced (inset);

    // The inset comes off both sides, so at 1.5 a width of 100 becomes 97, and a width of 3 or
    // less leaves nothing to draw.
    if (r.getWidth() <= 0.0f || r.getHeight() <= 0.0f)
        return;

    clickFlash.flash (r, radius);
}

//==============================================================================
MainComponent::FocusFollower::FocusFollower (MainComponent& c) : owner (c)
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

MainComponent::FocusFollower::~FocusFollower()
{
    // The desktop keeps only a plain pointer to its listeners, so the registration must not
    // outlive this object.
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void MainComponent::FocusFollower::globalFocusChanged (juce::Component* focused)
{
    // JUCE's own file chooser window (where the desktop offers none) takes the
    // focus itself, where Tab moves nowhere: it goes on to the file name box, so
    // a path can be typed at once and Tab reaches the rest.
    if (auto* chooser = dynamic_cast<juce::FileChooserDialogBox*> (focused))
        if (auto* nameBox = findEditableText (*chooser))
            nameBox->grabKeyboardFocus();

    // Reached for null as well, so the ring also disappears when nothing has the focus.
    owner.updateFocusRing();
}

std::vector<juce::Component*> MainComponent::focusOrder()
{
    std::vector<juce::Component*> order;

    if (auto* dialog = topDialog.getComponent())
    {
        // The dialog's buttons, left to right.
        std::vector<juce::Component*> buttons;

        // Buttons are looked for exactly two levels down, as children of the dialog's children.
        // One nested deeper or placed directly on the dialog is not reached by Tab.
        for (auto* c : dialog->getChildren())
            for (auto* inner : c->getChildren())
                if (is<juce::Button> (inner))
                    buttons.push_back (inner);

        // getX is relative to each button's own parent, so this gives left to right for buttons
        // sharing a panel.
        std::sort (buttons.begin(), buttons.end(),
                   [] (juce::Component* a, juce::Component* b) { return a->getX() < b->getX(); });
        order = buttons;
    }
    else if (settingsOverlay.isVisible())
    {
        order = settingsOverlay.focusOrder();
    }
    else
    {
        // The left column top to bottom, then the right one.
        order = { &settingsAreaButton, &dropZone, &sampleRateBox, &bitDepthBox };

        for (auto* toggle : optionToggles)
            order.push_back (toggle);

        for (auto* c : std::initializer_list<juce::Component*> { &normaliseTargetSlider, &startStopButton,
                                                                &showFolderButton, &saveLogButton, &terminal })
            order.push_back (c);
    }

    // Hidden and disabled controls drop out on each call, so the list can be empty and callers
    // have to check for that.
    order.erase (std::remove_if (order.begin(), order.end(),
                                 [] (juce::Component* c) { return ! c->isShowing() || ! c->isEnabled(); }),
                 order.end());
    return order;
}

void MainComponent::moveFocus (bool forward)
{
    const auto order = focusOrder();

    if (order.empty())
        return;

    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    // A focused inner child counts as the entry that contains it. With no focus at all, nothing
    // matches.
    const auto at = std::find_if (order.begin(), order.end(),
                                  [focused] (juce::Component* c) { return c == focused || c->isParentOf (focused); });

    juce::Component* next = nullptr;

    // From outside the list, Tab enters at the first entry and Shift+Tab at the last. Inside it,
    // both ends wrap: with four entries, forward from the fourth gives the first, and backward
    // from the first gives the fourth.
    if (at == order.end())
        next = forward ? order.front() : order.back();
    else if (forward)
        next = std::next (at) == order.end() ? order.front() : *std::next (at);
    else
        next = at == order.begin() ? order.back() : *std::prev (at);

    setKeyboardInUse (true);
    next->grabKeyboardFocus();
    updateFocusRing();
}

bool MainComponent::keyPressed (const juce::KeyPress& key)
{
    // Set for any key that arrives here, even one that goes on to be refused below.
    setKeyboardInUse (true);

    const auto mods = key.getModifiers();

    if (key.getKeyCode() == juce::KeyPress::tabKey && ! mods.isCommandDown() && ! mods.isAltDown())
    {
        moveFocus (! mods.isShiftDown());
        return true;
    }

    if (key == juce::KeyPress::escapeKey)
    {
        // Escape concerns the front layer only: with a dialog open above the settings overlay, the
        // overlay stays as it is.
        if (auto* host = dynamic_cast<OrvDialog::EmbeddedDialogHost*> (topDialog.getComponent()))
            return host->keyPressed (key);

        if (settingsOverlay.isVisible())
        {
            toggleSettingsOverlay();
            return true;
        }

        return false;
    }

    // Buttons take Return themselves; Space presses them (and flips toggles) too.
    if (key == juce::KeyPress::spaceKey)
    {
        if (auto* button = dynamic_cast<juce::Button*> (juce::Component::getCurrentlyFocusedComponent());
            button != nullptr && isParentOf (button) && button->isEnabled())
        {
            // triggerClick posts the click, so the button's action runs after this handler has
            // returned.
            button->triggerClick();
            return true;
        }
    }

    return false;
}

void MainComponent::setKeyboardInUse (bool inUse)
{
    if (keyboardInUse == inUse)
        return;

    keyboardInUse = inUse;
    updateFocusRing();
}

juce::Rectangle<int> MainComponent::focusAreaOf (juce::Component& focused, float& cornerRadius)
{
    // The result is in window coordinates, and cornerRadius is an output that is set on every
    // path.
    auto area = getLocalArea (focused.getParentComponent(), focused.getBounds());
    cornerRadius = 6.0f;

    if (is<juce::ToggleButton> (&focused))
    {
        // A toggle is ringed with the label that names it.
        for (auto* sibling : focused.getParentComponent()->getChildren())
            if (auto* label = dynamic_cast<HoverToggleLabel*> (sibling); label != nullptr && label->getTarget() == &focused)
                area = area.getUnion (getLocalArea (label->getParentComponent(), label->getBounds()));

        cornerRadius = 12.0f;
    }
    else if (is<DropZoneComponent> (&focused) || is<juce::TextButton> (&focused))
    {
        cornerRadius = 12.0f;
    }

    if (&focused == &settingsAreaButton)
        cornerRadius = 12.0f;

    return area;
}

void MainComponent::updateFocusRing()
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    // The window and a dialog host take the focus only as a fallback so that keys arrive
    // somewhere, so neither gets a ring.
    const bool shown = keyboardInUse && focused != nullptr && focused != this && isParentOf (focused)
                       && focused->isShowing() && ! is<OrvDialog::EmbeddedDialogHost> (focused);

    if (! shown)
    {
        focusRing.setVisible (false);
        return;
    }

    float radius = 0.0f;
    const auto area = focusAreaOf (*focused, radius);
    focusRing.surround (area, radius);
    focusRing.setVisible (true);
    // Passing false raises the ring without moving the focus. The flash is raised afterwards so
    // that it stays above the ring.
    focusRing.toFront (false);
    clickFlash.toFront (false);
}

void MainComponent::rememberFocusBeforeLayer()
{
    // Once a control is remembered it is kept, so a dialog opened over the overlay does not
    // replace it with a control of the overlay.
    if (focusBeforeLayer != nullptr)
        return;

    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    focusBeforeLayer = focused != nullptr && isParentOf (focused) ? focused : nullptr;
}

void MainComponent::focusLayerOpened()
{
    if (! isShowing())
        return;

    if (auto* host = topDialog.getComponent())
    {
        // The host takes the focus, not its first button, so no button is ringed until Tab is
        // pressed.
        host->grabKeyboardFocus();
        return;
    }

    const auto order = focusOrder();

    if (! order.empty())
        order.front()->grabKeyboardFocus();
}

void MainComponent::focusLayerClosed()
{
    // The closing layer must already be hidden or removed from topDialog by now, or it would be
    // given the focus again.
    if (topDialog != nullptr || settingsOverlay.isVisible())
    {
        focusLayerOpened(); // the layer beneath takes the focus
        return;
    }

    auto* before = focusBeforeLayer.getComponent();
    // Cleared before the early return below, so the next layer to open records its own starting
    // point.
    focusBeforeLayer = nullptr;

    if (! isShowing())
        return;

    // The remembered control may have been deleted, hidden or disabled meanwhile. The window then
    // takes the focus, so that keys still reach keyPressed.
    if (before != nullptr && before->isShowing() && before->isEnabled())
        before->grabKeyboardFocus();
    else
        grabKeyboardFocus();

    updateFocusRing();
}
