/*
 * Runs the splash as a small state machine driven by a 16 ms timer: fadingIn, holding, fadingOut,
 * hidden. start resets the state and timerCallback moves it on, with enterState restarting the
 * clock for each phase. paint only reads alpha, so what is seen depends on the last tick.
 */
#include "ui/overlays/StartupSplashComponent.h"

StartupSplashComponent::StartupSplashComponent()
{
    setOpaque (true);
}

StartupSplashComponent::~StartupSplashComponent()
{
    stopTimer();
}

void StartupSplashComponent::setImages (const juce::Image& splash)
{
    splashImage = splash;
}

void StartupSplashComponent::enterState (SplashState newState)
{
    state = newState;
    stateStartMs = clock();
}

void StartupSplashComponent::notifyShown()
{
    // Both fadingIn and holding call this; the flag lets onShown run once per start, and it is set
    // first so a nested call does nothing.
    if (shownNotified)
        return;

    shownNotified = true;

    if (onShown != nullptr)
        onShown();
}

void StartupSplashComponent::start (std::function<void()> shown, std::function<void()> finished)
{
    onShown = std::move (shown);
    onFinished = std::move (finished);
    shownNotified = false;
    alpha = 0.0f;
    fadeFrom = 1.0f;
    enterState (SplashState::fadingIn);
    setVisible (true);
    startTimer (16);
    repaint();
}

void StartupSplashComponent::timerCallback()
{
    const auto now = clock();
    const auto p = elapsedFraction (now, stateStartMs, fadeMs);

    switch (state)
    {
        case SplashState::fadingIn:
            alpha = smoothstep (p);

            if (p >= 1.0f)
            {
                alpha = 1.0f;
                enterState (SplashState::holding);
                notifyShown();
            }

            repaint();
            break;

        case SplashState::holding:
            notifyShown();

            // Unsigned subtraction stays right when the counter wraps: from 4294967000 to 704 is
            // 1000 ms.
            if (now - stateStartMs >= holdMs)
            {
                fadeFrom = alpha;
                enterState (SplashState::fadingOut);
            }
            break;

        case SplashState::fadingOut:
            alpha = (1.0f - smoothstep (p)) * fadeFrom;

            if (p >= 1.0f)
            {
                alpha = 0.0f;
                enterState (SplashState::hidden);
                stopTimer();
                setVisible (false);

                // The splash is already hidden and its timer stopped when the callback runs. The
                // component must outlive the call, since repaint follows.
                if (auto finished = onFinished)
                    finished();
            }

            repaint();
            break;

        case SplashState::hidden:
        default:
            stopTimer();
            break;
    }
}

void StartupSplashComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);

    const auto a = juce::jlimit (0.0f, 1.0f, alpha);

    if (a > 0.001f && splashImage.isValid())
    {
        g.setOpacity (a);
        g.drawImage (splashImage, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    }
}
