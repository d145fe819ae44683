#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// The millisecond counter that the animated components read. It is JUCE's
// Time::getMillisecondCounter unless a component is given another one (tests
// drive animations with a clock of their own).
using MillisecondClock = std::function<juce::uint32()>;

inline juce::uint32 systemMilliseconds()
{
    return juce::Time::getMillisecondCounter();
}

// p * p * (3 - 2p) for p clamped to 0..1.
inline float smoothstep (float p)
{
    p = juce::jlimit (0.0f, 1.0f, p);
    return p * p * (3.0f - 2.0f * p);
}

// The fraction of `durationMs` that has passed since `startMs`, clamped to 0..1.
inline float elapsedFraction (juce::uint32 nowMs, juce::uint32 startMs, float durationMs)
{
    return juce::jlimit (0.0f, 1.0f, (float) (nowMs - startMs) / durationMs);
}
