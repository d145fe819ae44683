/*
 * Paints a dialog's glass panel and passes Escape and Return to virtual handlers, whose result
 * tells JUCE whether the key was used.
 */
#include "ui/lookandfeel/OrvModalContent.h"

#include "ui/lookandfeel/GlassPanel.h"

namespace OrvDialog
{
    OrvModalContent::OrvModalContent()
    {
        // The panel has rounded corners and translucent fills, so JUCE must paint what lies behind
        // it first.
        setOpaque (false);
    }

    OrvModalContent::~OrvModalContent() = default;

    void OrvModalContent::paint (juce::Graphics& g)
    {
        PanelStyle style;
        style.cornerRadius = 12.0f;
        drawPanel (g, getLocalBounds().toFloat(), style);
    }

    void OrvModalContent::outsideClicked()
    {
    }

    bool OrvModalContent::keyPressed (const juce::KeyPress& key)
    {
        // The handlers may close the dialog and delete this content.
        if (key == juce::KeyPress::escapeKey)
            return escapePressed();

        if (key == juce::KeyPress::returnKey)
            return returnPressed();

        return false;
    }
}
