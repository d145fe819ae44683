/*
 * Helpers shared by the drawing code: they read hover and press state from components and turn
 * strengths, sizes and grey levels into colours and rectangles.
 */
#include "ui/lookandfeel/Palette.h"

float getHoverAmount (const juce::Component* component, float fallback)
{
    if (component == nullptr)
        return fallback;

    if (const auto* value = component->getProperties().getVarPointer (hoverAmountProperty))
        return (float) static_cast<double> (*value);

    return fallback;
}

float pressedFallback (const juce::Component& component)
{
    for (auto& source : juce::Desktop::getInstance().getMouseSources())
    {
        auto* under = source.getComponentUnderMouse();

        if (under == nullptr || (under != &component && ! component.isParentOf (under)))
            continue;

        if (source.isDragging() || source.isTouch() || source.isPen())
            return 1.0f;
    }

    return 0.0f;
}

juce::Colour glowColour (float amount)
{
    // An amount of 0.5 gives 38.25, so an alpha of 38.
    const auto alpha = juce::jlimit (0, 255, juce::roundToInt (amount * 0.3f * 255.0f));
    return juce::Colours::white.withAlpha ((juce::uint8) alpha);
}

juce::Rectangle<float> insetDrawingBounds (int width, int height)
{
    // A stroke 3 pixels wide centred on this rectangle ends exactly at the component's edge and is
    // not clipped.
    return { 1.5f, 1.5f, (float) juce::jmax (0, width - 3), (float) juce::jmax (0, height - 3) };
}

juce::Colour greyShowingAs (int level, float opacity)
{
    // A component of opacity a draws c over the background b as b + (c - b) * a.
    const auto background = (float) windowBackground.getRed();
    // The lower limit prevents a division by zero. Level 108 at opacity 0.5 over the background of
    // 22 gives 22 + 86 / 0.5 = 194.
    const auto a = juce::jlimit (0.05f, 1.0f, opacity);
    const auto grey = juce::jlimit (0, 255, juce::roundToInt (background + ((float) level - background) / a));
    return juce::Colour ((juce::uint8) grey, (juce::uint8) grey, (juce::uint8) grey);
}
