#include "ui/overlays/FocusRing.h"

#include "ui/lookandfeel/Palette.h"

FocusRing::FocusRing()
{
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
    setVisible (false);
}

void FocusRing::surround (juce::Rectangle<int> area, float cornerRadius)
{
    ringed = area;
    radius = cornerRadius;

    // The ring and its rim just fit inside the bounds.
    setBounds (area.expanded (gap + 2));
    repaint();
}

void FocusRing::paint (juce::Graphics& g)
{
    const auto ring = getLocalBounds().toFloat().reduced (2.0f + thickness / 2.0f);
    const auto r = radius + (float) gap;

    // A black rim each side keeps the white line clear of light pixels beneath.
    g.setColour (opaqueBlack.withAlpha ((juce::uint8) 160));
    g.drawRoundedRectangle (ring, r, thickness + 2.0f);
    g.setColour (opaqueWhite);
    g.drawRoundedRectangle (ring, r, thickness);
}
