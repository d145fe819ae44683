/*
 * Drives the custom widgets and overlays without a window: events go straight to the mouse
 * handlers, and drawing is judged by the pixels of snapshots. The animated components are given a
 * fake clock, and each step moves that clock and then calls timerCallback() by hand. Those tests
 * never run the message loop in between, so no real timer tick can add a step of its own. Only the
 * click test on the label pumps messages, because it checks a result that may arrive later.
 */
#include "UiTestSupport.h"

#include "ui/widgets/AlphaFadeInAnimator.h"
#include "ui/overlays/ClickFlashOverlay.h"
#include "ui/lookandfeel/EmbeddedImages.h"
#include "ui/widgets/HoverAnimator.h"
#include "ui/widgets/HoverToggleLabel.h"
#include "ui/widgets/OrvFineSlider.h"
#include "ui/lookandfeel/OrvLookAndFeel.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/widgets/ProgressLogoComponent.h"
#include "ui/overlays/StartupSplashComponent.h"

using uitest::coloursNear;

namespace
{
    juce::Image solid (int w, int h, juce::Colour colour)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        image.clear (image.getBounds(), colour);
        return image;
    }

    // Runs the loop for a fixed time. Unlike pumpUntil it waits for no condition, so it also suits
    // a check that nothing has happened.
    void pumpMessages (int ms = 50)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
    }
}

TEST (ProgressLogo, RevealsPinkFromTheLeftInProportion)
{
    // The logo is given a pointer to this variable, so it is declared first and destroyed last.
    // Later writes to it are what the next snapshot shows.
    double progress = 0.0;
    ProgressLogoComponent logo (&progress);
    logo.setImages (solid (448, 30, juce::Colours::white), solid (448, 30, accentPink));
    logo.setBounds (0, 0, 448, 30);

    // The pink columns are the progress times the width of 448, so 0.5 gives 224. Values outside 0
    // to 1 count as the nearer end, and 0.001 comes to 0.448 of a column, which must show no pink.
    const struct { double progress; int pinkColumns; } cases[] = { { 0.0, 0 }, { 0.5, 224 }, { 1.0, 448 }, { 1.7, 448 }, { -0.3, 0 }, { 0.001, 0 } };

    for (const auto& c : cases)
    {
        progress = c.progress;
        const auto image = uitest::snapshot (logo);
        // The two counts add up to the full width at a tolerance of 2, so a blended column at the
        // border between the colours would fail one of them.
        EXPECT_EQ (uitest::countPixelsNear (image, 15, accentPink, 2), c.pinkColumns) << c.progress;
        EXPECT_EQ (uitest::countPixelsNear (image, 15, juce::Colours::white, 2), 448 - c.pinkColumns) << c.progress;
    }

    // With the embedded word marks, no pink ink lies right of the half-way mark at 0.5.
    logo.setImages (EmbeddedImages::progressLogoWhite(), EmbeddedImages::progressLogoPink());
    progress = 0.5;
    const auto image = uitest::snapshot (logo);
    // The word mark's letters cover only part of the area, so the left half gets a lower bound
    // instead of an exact count. The wider tolerance of 40 also takes in pixels slightly off the
    // pure pink.
    int pinkLeft = 0, pinkRight = 0;

    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 448; ++x)
            if (coloursNear (image.getPixelAt (x, y), accentPink, 40))
                (x < 224 ? pinkLeft : pinkRight) += 1;

    EXPECT_GT (pinkLeft, 200);
    EXPECT_EQ (pinkRight, 0);
}

TEST (HoverAnimatorTest, GlidesThePropertyAndDropsDeletedComponents)
{
    uitest::FakeClock clock;
    HoverAnimator animator;
    animator.setClock (clock.function());

    juce::Component a;
    auto b = std::make_unique<juce::Component>();

    // A null component is ignored and must not start the timer.
    animator.animateTo (nullptr, 1.0f);
    EXPECT_FALSE (animator.isTimerRunning());

    animator.animateTo (&a, 1.0f);
    animator.animateTo (b.get(), 1.0f);
    // The fallback of -1 tells a missing property from a real 0: animateTo has to write the
    // starting value at once, before any tick.
    EXPECT_FLOAT_EQ (getHoverAmount (&a, -1.0f), 0.0f);
    EXPECT_EQ (animator.getNumAnimating(), 2);

    // 75 ms is half of the glide, hence 0.5. The reversal below sets out from 0.5 and again takes
    // 150 ms, so its own half-way point is 0.25.
    clock.advance (75);
    animator.timerCallback();
    EXPECT_NEAR (getHoverAmount (&a, -1.0f), 0.5f, 1.0e-4f);

    // Reverse from where it stands; the second component disappears mid-way.
    animator.animateTo (&a, 0.0f);
    // Deleted while still animating: the next tick has to notice this and drop the entry, leaving
    // one.
    b.reset();
    clock.advance (75);
    animator.timerCallback();
    EXPECT_NEAR (getHoverAmount (&a, -1.0f), 0.25f, 1.0e-4f);
    EXPECT_EQ (animator.getNumAnimating(), 1);

    clock.advance (75);
    animator.timerCallback();
    EXPECT_FLOAT_EQ (getHoverAmount (&a, -1.0f), 0.0f);
    EXPECT_EQ (animator.getNumAnimating(), 0);
    EXPECT_FALSE (animator.isTimerRunning());
}

TEST (AlphaFadeIn, RaisesAlphaAlongTheCurveAndStops)
{
    uitest::FakeClock clock;
    AlphaFadeInAnimator fader;
    fader.setClock (clock.function());

    auto button = std::make_unique<juce::TextButton> ("SAVE LOG");
    // Disabled and hidden beforehand, so that the checks below prove start() changes both.
    button->setEnabled (false);
    button->setVisible (false);

    fader.start (*button);
    EXPECT_TRUE (button->isEnabled());
    EXPECT_TRUE (button->isVisible());
    EXPECT_FLOAT_EQ (button->getAlpha(), 0.0f);

    clock.advance (75);
    fader.timerCallback();
    // A component keeps its alpha in 8 bits, so 0.5 can be stored half a step of 1/255 away; the
    // tolerance allows for just that.
    EXPECT_NEAR (button->getAlpha(), 0.5f, 0.5f / 255.0f + 1.0e-4f);
    EXPECT_TRUE (fader.isTimerRunning());

    clock.advance (75);
    fader.timerCallback();
    EXPECT_FLOAT_EQ (button->getAlpha(), 1.0f);
    EXPECT_FALSE (fader.isTimerRunning());

    // A second fade whose button is deleted before the first tick: the callback must stop the
    // timer without touching the button.
    fader.start (*button);
    button.reset();
    fader.timerCallback();
    EXPECT_FALSE (fader.isTimerRunning());
}

TEST (HoverToggleLabelTest, AClickTogglesButADragDoesNot)
{
    juce::ToggleButton toggle;
    int clicks = 0;
    toggle.onClick = [&] { ++clicks; };

    HoverToggleLabel label;
    label.setTarget (&toggle);
    label.setBounds (0, 0, 300, 24);

    // Released 50 pixels from where it was pressed and marked as dragged. The second event keeps
    // the defaults, pressed and released at one point, and counts as a click.
    label.mouseUp (uitest::mouseEvent (label, { 60.0f, 12.0f }, {}, 1, true, juce::Point<float> (10.0f, 12.0f)));
    pumpMessages();
    EXPECT_FALSE (toggle.getToggleState());
    EXPECT_EQ (clicks, 0);

    label.mouseUp (uitest::mouseEvent (label, { 10.0f, 12.0f }));
    pumpMessages();
    EXPECT_TRUE (toggle.getToggleState());
    EXPECT_EQ (clicks, 1);
}

TEST (HoverToggleLabelTest, GlowsWhileHovered)
{
    OrvLookAndFeel lookAndFeel;
    HoverToggleLabel label;
    label.setLookAndFeel (&lookAndFeel);
    label.setText ("Append _MONO", juce::dontSendNotification);
    label.setBounds (0, 0, 300, 24);

    // x = 290 lies well right of the short text, so this pixel shows the glow alone.
    EXPECT_EQ (uitest::snapshot (label).getPixelAt (290, 12).getAlpha(), 0);
    label.mouseEnter (uitest::mouseEvent (label, { 5.0f, 5.0f }));
    EXPECT_TRUE (coloursNear (uitest::snapshot (label).getPixelAt (290, 12), juce::Colours::white.withAlpha ((juce::uint8) 77)));

    // The animator's property wins over the hover flag.
    label.getProperties().set (hoverAmountProperty, 0.0f);
    EXPECT_EQ (uitest::snapshot (label).getPixelAt (290, 12).getAlpha(), 0);
    label.setLookAndFeel (nullptr);
}

TEST (ClickFlash, FadesOutAndRestartsFromFullStrength)
{
    uitest::FakeClock clock;
    ClickFlashOverlay flash;
    flash.setClock (clock.function());
    flash.setBounds (0, 0, 200, 100);

    // Both start as true, so the false values must come from the call.
    bool clicks = true, childClicks = true;
    flash.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_FALSE (childClicks);

    // The area spans x 10 to 60 and y 10 to 40: (35, 25) is its centre and (100, 60) lies outside.
    flash.flash ({ 10.0f, 10.0f, 50.0f, 30.0f }, 6.0f);
    EXPECT_TRUE (coloursNear (uitest::snapshot (flash).getPixelAt (35, 25), juce::Colours::white.withAlpha ((juce::uint8) 204)));
    EXPECT_EQ (uitest::snapshot (flash).getPixelAt (100, 60).getAlpha(), 0);

    clock.advance (75);
    flash.timerCallback();
    EXPECT_NEAR (flash.getAmount(), 0.5f, 1.0e-4f);

    // Flashed again half-way through the fade: the amount returns to 1 and the area moves. The
    // pixel checked is one in from the new corner, and with a second argument of 0 it has full
    // strength too.
    flash.flash ({ 100.0f, 50.0f, 40.0f, 40.0f }, 0.0f);
    EXPECT_FLOAT_EQ (flash.getAmount(), 1.0f);
    EXPECT_TRUE (coloursNear (uitest::snapshot (flash).getPixelAt (101, 51), juce::Colours::white.withAlpha ((juce::uint8) 204)));

    clock.advance (150);
    flash.timerCallback();
    EXPECT_FLOAT_EQ (flash.getAmount(), 0.0f);
    EXPECT_FALSE (flash.isTimerRunning());
    EXPECT_EQ (uitest::snapshot (flash).getPixelAt (110, 60).getAlpha(), 0);
}

TEST (StartupSplash, FadesInHoldsFadesOutAndHides)
{
    using State = StartupSplashComponent::SplashState;
    uitest::FakeClock clock;
    StartupSplashComponent splash;
    splash.setClock (clock.function());
    splash.setImages (solid (150, 112, juce::Colours::white));
    splash.setBounds (0, 0, 150, 112);

    int shown = 0, finished = 0;
    splash.start ([&] { ++shown; }, [&] { ++finished; });
    EXPECT_TRUE (splash.isVisible());
    EXPECT_EQ (splash.getState(), State::fadingIn);
    // Nothing of the white image shows yet, only the black behind it.
    EXPECT_TRUE (coloursNear (uitest::snapshot (splash).getPixelAt (75, 56), juce::Colours::black));

    clock.advance (250);
    splash.timerCallback();
    EXPECT_NEAR (splash.getAlpha(), 0.5f, 1.0e-4f);
    EXPECT_EQ (shown, 0);

    clock.advance (250);
    splash.timerCallback();
    EXPECT_EQ (splash.getState(), State::holding);
    EXPECT_EQ (shown, 1);
    EXPECT_TRUE (coloursNear (uitest::snapshot (splash).getPixelAt (75, 56), juce::Colours::white));

    // The hold lasts 1000 ms from the tick that ended the fade-in: at 999 it still holds, and one
    // more millisecond starts the fade-out.
    clock.advance (999);
    splash.timerCallback();
    EXPECT_EQ (splash.getState(), State::holding);
    clock.advance (1);
    splash.timerCallback();
    EXPECT_EQ (splash.getState(), State::fadingOut);

    clock.advance (250);
    splash.timerCallback();
    EXPECT_NEAR (splash.getAlpha(), 0.5f, 1.0e-4f);
    EXPECT_EQ (finished, 0);

    clock.advance (250);
    splash.timerCallback();
    EXPECT_EQ (splash.getState(), State::hidden);
    EXPECT_FALSE (splash.isVisible());
    EXPECT_FALSE (splash.isTimerRunning());
    EXPECT_EQ (shown, 1);
    EXPECT_EQ (finished, 1);
}

TEST (FineSlider, DragsFiveHundredPixelsPerRangeOrFourTimesFinerWithShift)
{
    // A drag of 250 pixels over the range of 0.49 gives 0.5 + 0.245 = 0.745, or 0.56125 with
    // Shift. The latter falls between two steps of 0.0001, which the tolerance of 1e-4 below
    // covers.
    const struct { juce::ModifierKeys mods; double expected; } cases[] = {
        { {}, 0.5 + 0.49 * 250.0 / 500.0 },
        { juce::ModifierKeys (juce::ModifierKeys::shiftModifier), 0.5 + 0.49 * 250.0 / 2000.0 },
    };

    for (const auto& c : cases)
    {
        // A new slider for each case, so no value or sensitivity carries over from the one before.
        OrvFineSlider slider;
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setRange (0.5, 0.99, 0.0001);
        slider.setValue (0.5, juce::dontSendNotification);
        slider.setBounds (0, 0, 300, 36);
        configureFineSlider (slider);

        EXPECT_FALSE (slider.getSliderSnapsToMousePosition());
        EXPECT_EQ (slider.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::DraggingHandCursor));

        const auto mods = c.mods.withFlags (juce::ModifierKeys::leftButtonModifier);
        // The press has to come first, as the drag is measured from it: 270 - 20 = 250 pixels.
        slider.mouseDown (uitest::mouseEvent (slider, { 20.0f, 18.0f }, mods));
        slider.mouseDrag (uitest::mouseEvent (slider, { 270.0f, 18.0f }, mods, 1, true, juce::Point<float> (20.0f, 18.0f)));

        EXPECT_NEAR (slider.getValue(), c.expected, 1.0e-4) << c.mods.isShiftDown();
        EXPECT_EQ (slider.getMouseDragSensitivity(), c.mods.isShiftDown() ? 2000 : 500);
        slider.mouseUp (uitest::mouseEvent (slider, { 270.0f, 18.0f }, {}, 1, true, juce::Point<float> (20.0f, 18.0f)));
    }
}
