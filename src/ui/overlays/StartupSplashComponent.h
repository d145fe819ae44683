#pragma once

#include "ui/widgets/AnimationClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The start-up splash over the whole window: black, with the logo fading in
// (500 ms), held (1000 ms) and fading out (500 ms); then it hides itself.
class StartupSplashComponent : public juce::Component,
                               public juce::Timer
{
public:
    enum class SplashState { hidden, fadingIn, holding, fadingOut };

    StartupSplashComponent();
    ~StartupSplashComponent() override;

    void setImages (const juce::Image& splash);

    // onShown: once, when the logo is fully shown. onFinished: after the splash
    // has faded out and hidden itself.
    void start (std::function<void()> onShown, std::function<void()> onFinished);

    void paint (juce::Graphics&) override;
    void timerCallback() override;

    void setClock (MillisecondClock newClock) { clock = std::move (newClock); }

    SplashState getState() const noexcept { return state; }
    float getAlpha() const noexcept { return alpha; }

    static constexpr float fadeMs = 500.0f;
    static constexpr juce::uint32 holdMs = 1000;

private:
    void enterState (SplashState newState);
    void notifyShown();

    juce::Image splashImage;
    std::function<void()> onShown;
    std::function<void()> onFinished;
    SplashState state = SplashState::hidden;
    juce::uint32 stateStartMs = 0;
    float alpha = 0.0f;
    float fadeFrom = 1.0f;
    bool shownNotified = false;

    MillisecondClock clock { systemMilliseconds };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StartupSplashComponent)
};
