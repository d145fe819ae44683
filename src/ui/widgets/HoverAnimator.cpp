/*
 * Runs the glides of any number of components on one 16 ms timer: animateTo notes where a glide
 * starts, each tick writes the eased amount into the component's property, and the timer stops
 * with the last glide.
 */
#include "ui/widgets/HoverAnimator.h"

#include "ui/lookandfeel/Palette.h"

HoverAnimator::~HoverAnimator()
{
    stopTimer();
}

void HoverAnimator::animateTo (juce::Component* component, float target)
{
    if (component == nullptr)
        return;

    const auto current = getHoverAmount (component, pressedFallback (*component));

    auto& entry = entries[component];
    entry.target = component;
    entry.from = entry.current = current;
    entry.to = juce::jlimit (0.0f, 1.0f, target);
    entry.startMs = clock();

    startTimer (16);
    component->getProperties().set (hoverAmountProperty, current);
    component->repaint();
}

void HoverAnimator::timerCallback()
{
    const auto now = clock();

    for (auto it = entries.begin(); it != entries.end();)
    {
        auto& entry = it->second;

        // The safe pointer turns null when its component is deleted mid-glide; the map key then
        // dangles, so it is never dereferenced.
        if (entry.target == nullptr)
        {
            it = entries.erase (it);
            continue;
        }

        const auto p = elapsedFraction (now, entry.startMs, durationMs);
        // Computed from the start amount and the time passed, so a late tick does not slow the
        // glide.
        entry.current = entry.from + (entry.to - entry.from) * smoothstep (p);
        entry.target->getProperties().set (hoverAmountProperty, entry.current);
        entry.target->repaint();

        if (p >= 1.0f)
            it = entries.erase (it);
        else
            ++it;
    }

    if (entries.empty())
        stopTimer();
}
