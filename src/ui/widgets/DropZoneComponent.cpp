/*
 * Draws a rounded drop target with a headline and a hint, and turns clicks, Return or Space, and
 * dropped paths into two callbacks. One timer serves both the hover glow and the dots of the busy
 * text; the flags animating and busy decide whether it runs and how fast. Pointer and drag events
 * start a glow, while the show methods swap the texts and either begin the busy state or leave it
 * through showIdle. timerCallback advances whichever is active and stops the timer once neither
 * is.
 */
#include "ui/widgets/DropZoneComponent.h"

#include "ui/lookandfeel/EmbeddedFonts.h"
#include "ui/lookandfeel/Palette.h"

//==============================================================================
void DropZoneComponent::DropZoneTopLine::showPrompt (bool preflightIsDone)
{
    mode = preflightIsDone ? preflightDone : prompt;
    text.clear();
    repaint();
}

void DropZoneComponent::DropZoneTopLine::setText (const juce::String& newText)
{
    mode = customText;
    text = newText;
    repaint();
}

// Measures each piece in the font paint draws it with, then centres the two as one text. With a
// width of 400 and pieces of 120 and 80, x is 100 and the second box starts at 220.
std::pair<juce::Rectangle<float>, juce::Rectangle<float>> DropZoneComponent::DropZoneTopLine::preflightDoneBoxes() const
{
    const auto w1 = mediumFont (18.0f).getStringWidthFloat (doneText);
    const auto w2 = boldFont (18.0f).getStringWidthFloat (startText);
    const auto x = (float) (getWidth() / 2) - (w1 + w2) * 0.5f;
    const auto h = (float) getHeight();

    return { { x, 0.0f, w1, h }, { x + w1, 0.0f, w2, h } };
}

void DropZoneComponent::DropZoneTopLine::paint (juce::Graphics& g)
{
    g.setColour (opaqueWhite);

    if (mode == preflightDone)
    {
        const auto [first, second] = preflightDoneBoxes();
        g.setFont (mediumFont (18.0f));
        g.drawText (doneText, first, juce::Justification::centredLeft, true);
        g.setFont (boldFont (18.0f));
        g.drawText (startText, second, juce::Justification::centredLeft, true);
        return;
    }

    g.setFont (mediumFont (18.0f));
    g.drawText (mode == prompt ? juce::String (promptText) : text, getLocalBounds(), juce::Justification::centred, true);
}

//==============================================================================
DropZoneComponent::DropZoneComponent (std::function<void (const juce::StringArray&)> pathsDropped, std::function<void()> clicked)
    : onPathsDropped (std::move (pathsDropped)), onClicked (std::move (clicked))
{
    setWantsKeyboardFocus (true);

    topLine.showPrompt (false);
    // Both children let the mouse through, so the zone itself gets the clicks, and moving onto the
    // text does not count as leaving it.
    topLine.setInterceptsMouseClicks (false, false);
    subLabel.setInterceptsMouseClicks (false, false);

    subLabel.setText (clickHintText, juce::dontSendNotification);
    subLabel.setJustificationType (juce::Justification::centred);
    subLabel.setColour (juce::Label::textColourId, accentPink);

    addAndMakeVisible (topLine);
    addAndMakeVisible (subLabel);
}

DropZoneComponent::~DropZoneComponent()
{
    stopTimer();
    onPathsDropped = nullptr;
    onClicked = nullptr;
}

void DropZoneComponent::showIdle()
{
    busy = false;

    // A glow still under way needs the timer; with busy now false, timerCallback stops it when the
    // glow ends.
    if (! animating)
        stopTimer();
}

void DropZoneComponent::showStartPrompt()
{
    topLine.showPrompt (false);
    subLabel.setText (clickHintText, juce::dontSendNotification);
    showIdle();
}

void DropZoneComponent::showReadyToStart()
{
    topLine.showPrompt (true);
    subLabel.setText (newFolderHintText, juce::dontSendNotification);
    showIdle();
}

void DropZoneComponent::showNewFolderPrompt()
{
    topLine.setText (newFolderPromptText);
    subLabel.setText (newFolderHintText, juce::dontSendNotification);
    showIdle();
}

void DropZoneComponent::showNotice (const juce::String& headline, const juce::String& hint)
{
    topLine.setText (headline);
    subLabel.setText (hint, juce::dontSendNotification);
    showIdle();
}

void DropZoneComponent::showBusyText()
{
    topLine.setText (busyText + juce::String::repeatedString (".", dotCount));
}

void DropZoneComponent::showBusy (const juce::String& text)
{
    busy = true;
    busyText = text;
    dotCount = 1;
    // Counts the first dot's second from now, so the second dot does not appear early.
    lastDotMs = now();
    showBusyText();
    subLabel.setText ({}, juce::dontSendNotification);
    // Ticks come faster than the dots change, so a dot is at most about one tick late.
    startTimer (100);
}

void DropZoneComponent::showPreflightBusy()
{
    showBusy (preflightBusyText);
}

void DropZoneComponent::showProcessingBusy()
{
    showBusy (processingBusyText);
}

void DropZoneComponent::startGlow (float target)
{
    // Starts from the current amount, so a reversal midway does not jump: leaving at 0.4 fades
    // from 0.4 to 0.
    animFrom = hoverAmount;
    animTo = juce::jlimit (0.0f, 1.0f, target);
    animStartMs = now();
    animating = true;
    // Replaces the 100 ms busy rate for as long as the glow runs; timerCallback restores it
    // afterwards.
    startTimer (16);
    repaint();
}

void DropZoneComponent::mouseEnter (const juce::MouseEvent&)
{
    mouseOver = true;
    startGlow (1.0f);
}

void DropZoneComponent::mouseExit (const juce::MouseEvent&)
{
    mouseOver = false;
    // A file drag over the zone keeps the glow lit without the pointer state; fileDragExit and
    // filesDropped make the matching check on mouseOver.
    startGlow (dragHovering ? 1.0f : 0.0f);
}

void DropZoneComponent::mouseUp (const juce::MouseEvent& e)
{
    // A mouse-up carries the button that was released: only the left one clicks.
    if (e.mods.isLeftButtonDown() && ! e.mouseWasDraggedSinceMouseDown() && onClicked != nullptr)
        onClicked();
}

bool DropZoneComponent::keyPressed (const juce::KeyPress& key)
{
    // Returning false lets JUCE offer the key to the parent components.
    if (key != juce::KeyPress::returnKey && key != juce::KeyPress::spaceKey)
        return false;

    if (onClicked != nullptr)
        onClicked();

    return true;
}

// One existing file or folder is enough to accept the whole drag.
bool DropZoneComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    for (const auto& path : files)
    {
        const juce::File file (path);

        if (file.isDirectory() || file.existsAsFile())
            return true;
    }

    return false;
}

void DropZoneComponent::fileDragEnter (const juce::StringArray&, int, int)
{
    dragHovering = true;
    startGlow (1.0f);
}

void DropZoneComponent::fileDragExit (const juce::StringArray&)
{
    dragHovering = false;
    startGlow (mouseOver ? 1.0f : 0.0f);
}

void DropZoneComponent::filesDropped (const juce::StringArray& files, int, int)
{
    dragHovering = false;
    startGlow (mouseOver ? 1.0f : 0.0f);

    // The list is passed on unfiltered, so the callback must expect paths that do not exist beside
    // those that do.
    if (isInterestedInFileDrag (files) && onPathsDropped != nullptr)
        onPathsDropped (files);
}

void DropZoneComponent::timerCallback()
{
    // Read once, so the glow and the dots are judged at the same moment.
    const auto t = now();

    if (animating)
    {
        const auto p = elapsedFraction (t, animStartMs, 150.0f);
        // Going from 0.4 to 1, 75 ms gives p = 0.5, smoothstep 0.5 and an amount of 0.7.
        hoverAmount = animFrom + (animTo - animFrom) * smoothstep (p);

        if (p >= 1.0f)
        {
            animating = false;

            // The dots do not need 16 ms ticks, so the timer drops back to the busy rate.
            if (busy)
                startTimer (100);
        }

        repaint();
    }

    if (busy && t - lastDotMs >= 1000)
    {
        // Cycles 1, 2, 3, 1. Taking t as the new start means a long stall adds one step, not a
        // burst of missed ones.
        dotCount = dotCount % 3 + 1;
        lastDotMs = t;
        showBusyText();
    }

    if (! animating && ! busy)
        stopTimer();
}

void DropZoneComponent::paint (juce::Graphics& g)
{
    // The 3 pixel outline is centred on this edge, so an inset of 1.5 keeps it whole: at width 200
    // the edge runs from 1.5 to 198.5 and the stroke reaches 0 and 200. The clamp avoids a
    // negative size in a tiny component.
    const juce::Rectangle<float> r (1.5f, 1.5f, (float) juce::jmax (0, getWidth() - 3), (float) juce::jmax (0, getHeight() - 3));

    g.setColour (opaqueBlack);
    g.fillRoundedRectangle (r, 12.0f);

    // Painted over the black and under the outline, so the outline keeps its own colour at full
    // glow.
    if (hoverAmount > 0.001f)
    {
        g.setColour (glowColour (hoverAmount));
        g.fillRoundedRectangle (r, 12.0f);
    }

    g.setColour (outlineGrey);
    g.drawRoundedRectangle (r, 12.0f, 3.0f);
}

void DropZoneComponent::resized()
{
    const int w = juce::jmax (0, getWidth() - 24);
    const int h = juce::jmax (0, getHeight() - 24);
    const int half = h / 2;
    // The cap keeps the label's height, h - half - gap, from going negative: h = 1 gives half 0,
    // gap 1 and height 0.
    const int gap = juce::jmin (2, h - half);

    topLine.setBounds (12, 34, w, half);
    subLabel.setBounds (12, half - 10 + gap, w, h - half - gap);
}
