/*
 * Fades a component in on timer ticks that take alpha from the elapsed clock time, so a late tick
 * jumps ahead instead of lengthening the fade.
 */
#include "ui/widgets/AlphaFadeInAnimator.h"

AlphaFadeInAnimator::~AlphaFadeInAnimator()
{
    stopTimer();
}

void AlphaFadeInAnimator::start (juce::Component& component, int durationMilliseconds)
{
    target = &component;
    durationMs = durationMilliseconds;
    startMs = now();

    component.setEnabled (true);
    component.setVisible (true);
    component.setAlpha (0.0f);
    startTimer (16);
}

void AlphaFadeInAnimator::timerCallback()
{
    // The SafePointer becomes null if the component is deleted during the fade.
    if (target == nullptr)
    {
        stopTimer();
        return;
    }

    // At least 1 ms, so a zero duration never divides by zero.
    const auto p = elapsedFraction (now(), startMs, (float) juce::jmax (1, durationMs));
    target->setAlpha (smoothstep (p));

    if (p >= 1.0f)
        stopTimer();
}
