/*
 * Draws panels, blurs and widgets into off-screen images and checks single pixels against the
 * colours they should have. The blur is compared with a slow reference written here, the panel
 * tests also watch the size of the shadow cache, and the widget tests call OrvLookAndFeel methods
 * directly on components that have no parent. Those components carry state into the drawing, such
 * as a name, a toggle state or a hover amount kept in their properties. Images start out
 * transparent unless a background is given, so alpha 0 means that nothing was painted at that
 * pixel.
 */
#include "UiTestSupport.h"

#include "ui/lookandfeel/EmbeddedFonts.h"
#include "ui/lookandfeel/GlassPanel.h"
#include "ui/lookandfeel/OrvLookAndFeel.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/lookandfeel/StackBlur.h"

using uitest::coloursNear;

namespace
{
    // Straightforward triangle-weighted mean with repeated edges, quantised the
    // same way (multiply, shift, truncate), one pass per axis.
    juce::Image referenceBlur (const juce::Image& source, int radius)
    {
        // A plain juce::Image copy shares its pixels with the original, so a deep copy is needed:
        // the caller blurs the source itself afterwards and must find it unchanged.
        auto image = source.createCopy();
        // The weights of one window add up to (radius + 1) squared, and mul / 2^shr is close to
        // the inverse of that. Radius 2 has the total 9 and 456 / 4096 = 0.1113, so a row of alpha
        // 255 gives 2295 * 456 >> 12 = 255.
        const auto mul = (juce::uint64) StackBlur::multiplier (radius);
        const auto shr = StackBlur::shift (radius);

        const auto pass = [&] (bool horizontal)
        {
            // Reads come from this snapshot while results go into image. Reading image itself
            // would mix pixels already blurred in this pass into their neighbours' sums.
            const auto copy = image.createCopy();
            const auto w = image.getWidth(), h = image.getHeight();

            for (int y = 0; y < h; ++y)
            {
                for (int x = 0; x < w; ++x)
                {
                    juce::uint64 sum = 0;

                    for (int i = -radius; i <= radius; ++i)
                    {
                        // Clamping repeats the edge pixel, so the weight total stays the same at
                        // the borders. At x = 0 with radius 2 the columns read are 0, 0, 0, 1, 2.
                        const auto sx = horizontal ? juce::jlimit (0, w - 1, x + i) : x;
                        const auto sy = horizontal ? y : juce::jlimit (0, h - 1, y + i);
                        sum += (juce::uint64) copy.getPixelAt (sx, sy).getAlpha() * (juce::uint64) (radius + 1 - std::abs (i));
                    }

                    // The shift drops the fraction after each pass, and the clamp keeps a
                    // multiplier that was rounded upwards from passing 255.
                    image.setPixelAt (x, y, juce::Colour ((juce::uint8) 0, 0, 0, (juce::uint8) juce::jmin<juce::uint64> (255, (sum * mul) >> shr)));
                }
            }
        };

        // The truncation between the passes makes their order count: vertical first could differ
        // by a step, and the test asks for equal values.
        pass (true);
        pass (false);
        return image;
    }

    juce::Image blank (int w, int h, juce::Colour background = juce::Colours::transparentBlack)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        image.clear (image.getBounds(), background);
        return image;
    }
}

TEST (StackBlur, TablesFollowThePublishedValues)
{
    // The index is the radius. Each pair encodes roughly 1 / (r + 1)^2; for r = 3 that is 512 /
    // 2^13 = 1/16 exactly.
    const int mul[] = { 512, 512, 456, 512, 328, 456, 335, 512, 405, 328, 271 };
    const int shr[] = { 9, 11, 12, 13, 13, 14, 14, 15, 15, 15, 15 };

    for (int r = 0; r < 11; ++r)
    {
        EXPECT_EQ (StackBlur::multiplier (r), mul[r]) << r;
        EXPECT_EQ (StackBlur::shift (r), shr[r]) << r;
    }

    EXPECT_EQ (StackBlur::multiplier (254), 259);
    EXPECT_EQ (StackBlur::shift (254), 24);
}

TEST (StackBlur, MatchesATriangleWeightedMean)
{
    juce::Random random (42);

    // Radius 13 reads 27 samples, more than the 23 rows of the image, so near the middle one
    // window runs over both the top and the bottom edge.
    for (const int radius : { 2, 5, 13 })
    {
        juce::Image image (juce::Image::SingleChannel, 37, 23, true);

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                image.setPixelAt (x, y, juce::Colour ((juce::uint8) 0, 0, 0, (juce::uint8) random.nextInt (256)));

        const auto expected = referenceBlur (image, radius);
        StackBlur::blurImage (image, radius);

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), expected.getPixelAt (x, y).getAlpha())
                    << "radius " << radius << " at " << x << ", " << y;
    }
}

TEST (GlassPanel, ShadowImagesAreCachedBySizeRadiusBlurAndColour)
{
    auto image = blank (400, 300);
    juce::Graphics g (image);
    PanelStyle style;
    style.cornerRadius = 12.0f;

    // Counts are taken relative to this value because earlier drawings in the same process may
    // have left entries. The size 211 by 97 appears in no other test here, which keeps its entries
    // new.
    const auto before = shadowCacheSize();
    drawPanel (g, { 20.0f, 20.0f, 211.0f, 97.0f }, style);
    EXPECT_EQ (shadowCacheSize(), before + 2);

    drawPanel (g, { 60.0f, 150.0f, 211.0f, 97.0f }, style); // same size elsewhere
    EXPECT_EQ (shadowCacheSize(), before + 2);

    // Colour is part of the key: the second shadow needs a new image while the first is found
    // again, so the count grows by one.
    style.shadow2Colour = juce::Colour (0x40000000);
    drawPanel (g, { 60.0f, 150.0f, 211.0f, 97.0f }, style);
    EXPECT_EQ (shadowCacheSize(), before + 3);

    style.shadow1Colour = juce::Colours::transparentBlack; // nothing to draw, nothing cached
    // The width 213 is new, so both shadows would miss the cache, yet the transparent one is
    // skipped and the count grows by one, not two.
    drawPanel (g, { 60.0f, 150.0f, 213.0f, 97.0f }, style);
    EXPECT_EQ (shadowCacheSize(), before + 4);
}

TEST (GlassPanel, DrawsInsideItsRoundedShapeWithALighterRim)
{
    auto image = blank (240, 160, juce::Colours::black);
    {
        juce::Graphics g (image);
        PanelStyle style;
        // With radius 12 the corner arc is centred on (32, 32). Pixel (20, 20) lies inside the
        // panel's rectangle but about 16 pixels from that centre, hence outside the rounded shape.
        style.cornerRadius = 12.0f;
        drawPanel (g, { 20.0f, 20.0f, 200.0f, 120.0f }, style);
    }

    // Outside the rounded corner nothing changes.
    EXPECT_TRUE (coloursNear (image.getPixelAt (20, 20), juce::Colours::black, 1));
    EXPECT_TRUE (coloursNear (image.getPixelAt (10, 80), juce::Colours::black, 1));

    // The outline row is lighter than the panel just inside it, top and side.
    EXPECT_GT (image.getPixelAt (120, 20).getBrightness(), image.getPixelAt (120, 24).getBrightness() + 0.05f);
    EXPECT_GT (image.getPixelAt (20, 80).getBrightness(), image.getPixelAt (24, 80).getBrightness() + 0.05f);

    // The top highlight makes the upper part lighter than the shaded bottom.
    EXPECT_GT (image.getPixelAt (120, 30).getBrightness(), image.getPixelAt (120, 130).getBrightness());
}

TEST (GlassPanel, TinyPanelsStayInsideTheirBounds)
{
    // Even the faintest alpha outside the allowed area counts, so a spreading shadow is caught as
    // well as a stray outline.
    const auto inkOutside = [] (const juce::Image& image, juce::Rectangle<int> allowed)
    {
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (! allowed.contains (x, y) && image.getPixelAt (x, y).getAlpha() != 0)
                    ++count;
        return count;
    };

    // The sizes go down to an empty panel. The largest runs from 5 to 7.5 and so touches pixels 5,
    // 6 and 7, which gives the 3 by 3 area allowed below.
    for (auto size : { 0.0f, 1.0f, 2.5f })
    {
        auto image = blank (20, 20);
        {
            juce::Graphics g (image);
            drawPanel (g, { 5.0f, 5.0f, size, size }, PanelStyle());
        }

        EXPECT_EQ (inkOutside (image, { 5, 5, 3, 3 }), 0) << size;
    }
}

struct LookAndFeelTest : ::testing::Test
{
    OrvLookAndFeel lookAndFeel;

    // Runs draw before returning, so the lambdas passed in can capture the test's locals by
    // reference.
    template <typename Draw>
    juce::Image render (int w, int h, Draw&& draw)
    {
        auto image = blank (w, h);
        juce::Graphics g (image);
        draw (g);
        return image;
    }
};

TEST_F (LookAndFeelTest, ToggleIsAPinkRingFilledWhenOnWithTheGlowBeneath)
{
    juce::ToggleButton toggle;
    toggle.setBounds (0, 0, 24, 24);

    // The toggle is captured by reference, so each call draws its current state. Both mouse flags
    // stay false, which leaves the hover property as the source of the glow.
    const auto draw = [&] { return render (24, 24, [&] (juce::Graphics& g) { lookAndFeel.drawToggleButton (g, toggle, false, false); }); };

    auto off = draw();
    EXPECT_EQ (off.getPixelAt (12, 12).getAlpha(), 0);
    EXPECT_TRUE (coloursNear (off.getPixelAt (12, 2), accentPink)); // ring

    toggle.getProperties().set (hoverAmountProperty, 1.0f);
    auto hoveredOff = draw();
    EXPECT_TRUE (coloursNear (hoveredOff.getPixelAt (12, 12), juce::Colours::white.withAlpha ((juce::uint8) 77)));

    toggle.setToggleState (true, juce::dontSendNotification);
    auto hoveredOn = draw();
    EXPECT_TRUE (coloursNear (hoveredOn.getPixelAt (12, 12), accentPink));
    EXPECT_TRUE (coloursNear (hoveredOn.getPixelAt (12, 2), accentPink));
}

TEST_F (LookAndFeelTest, StartButtonStates)
{
    juce::TextButton button ("START");
    button.setName ("startStopButton");
    button.setBounds (0, 0, 144, 48);

    const auto draw = [&] (bool down) { return render (144, 48, [&] (juce::Graphics& g) { lookAndFeel.drawButtonBackground (g, button, {}, false, down); }); };

    // Pressed: full glow inside, outline white at alpha 166 over the glow.
    auto pressed = draw (true);
    // Where the outline crosses the glow both layers add up: white at 77 under white at 166 gives
    // an alpha near 193. The tolerance of 4 absorbs rounding in the blending.
    const auto glow = juce::Colours::white.withAlpha ((juce::uint8) 77);
    EXPECT_TRUE (coloursNear (pressed.getPixelAt (72, 2), glow.overlaidWith (juce::Colours::white.withAlpha ((juce::uint8) 166)), 4));
    EXPECT_TRUE (coloursNear (pressed.getPixelAt (72, 24), juce::Colours::white.withAlpha ((juce::uint8) 77)));

    // At rest without hover: only the white outline.
    auto rest = draw (false);
    EXPECT_TRUE (coloursNear (rest.getPixelAt (72, 2), juce::Colours::white));
    EXPECT_EQ (rest.getPixelAt (72, 24).getAlpha(), 0);

    // Disabled: faint white fill and a grey outline that reads at 3:1 on the window.
    button.setEnabled (false);
    auto disabled = draw (false);
    EXPECT_TRUE (coloursNear (disabled.getPixelAt (72, 24), juce::Colours::white.withAlpha ((juce::uint8) 13)));
    EXPECT_TRUE (coloursNear (disabled.getPixelAt (72, 2), juce::Colour::greyLevel ((float) dimmedOutlineLevel / 255.0f), 4));
}

TEST_F (LookAndFeelTest, GreyButtonsFollowTheHoverAmount)
{
    juce::TextButton button ("SAVE LOG");
    button.setName ("saveLogButton");
    button.setBounds (0, 0, 112, 32);

    const auto centre = [&] { return render (112, 32, [&] (juce::Graphics& g) { lookAndFeel.drawButtonBackground (g, button, {}, false, false); }).getPixelAt (56, 16); };

    EXPECT_EQ (centre().getAlpha(), 0);
    button.getProperties().set (hoverAmountProperty, 0.5f);
    EXPECT_TRUE (coloursNear (centre(), outlineGrey.withAlpha ((juce::uint8) 128)));
    button.getProperties().set (hoverAmountProperty, 1.0f);
    EXPECT_TRUE (coloursNear (centre(), outlineGrey));

    EXPECT_FLOAT_EQ (lookAndFeel.getTextButtonFont (button, 32).getHeight(), 17.0f);
    // The same button under another name gets 18 instead of 17, so the smaller font belongs to the
    // name.
    button.setName ("other");
    EXPECT_FLOAT_EQ (lookAndFeel.getTextButtonFont (button, 32).getHeight(), 18.0f);
}

TEST_F (LookAndFeelTest, SettingsAreaButtonIsInvisibleAtRest)
{
    juce::TextButton button;
    button.setName ("settingsAreaButton");
    button.setBounds (0, 0, 100, 40);

    const auto centre = [&] (bool highlighted) { return render (100, 40, [&] (juce::Graphics& g) { lookAndFeel.drawButtonBackground (g, button, {}, highlighted, false); }).getPixelAt (50, 20); };

    EXPECT_EQ (centre (false).getAlpha(), 0);
    EXPECT_TRUE (coloursNear (centre (true), juce::Colours::black.withAlpha ((juce::uint8) 128)));
}

TEST_F (LookAndFeelTest, LabelsUseMediumEighteenWhateverTheirFont)
{
    juce::Label label;
    label.setFont (juce::Font ("Serif", 40.0f, juce::Font::italic));
    const auto font = lookAndFeel.getLabelFont (label);

    EXPECT_FLOAT_EQ (font.getHeight(), 18.0f);
    EXPECT_EQ (font.getTypefacePtr().get(), mediumFont (18.0f).getTypefacePtr().get());
}

TEST_F (LookAndFeelTest, PopupItems)
{
    const juce::Rectangle<int> area (0, 0, 200, 30);
    const auto item = [&] (bool active, bool highlighted, bool ticked, const juce::String& text)
    {
        return render (200, 30, [&] (juce::Graphics& g) {
            lookAndFeel.drawPopupMenuItem (g, area, false, active, highlighted, ticked, false, text, {}, nullptr, nullptr);
        });
    };

    // A ticked item has the pink dot at (13, 10.5) with diameter 9.
    EXPECT_TRUE (coloursNear (item (true, false, true, "").getPixelAt (17, 15), accentPink));
    // The dot reaches from 13 to 22 across and from 10.5 to 19.5 down, so pixel (17, 15) is at its
    // middle.
    EXPECT_EQ (item (true, false, false, "").getPixelAt (17, 15).getAlpha(), 0);

    // Highlighted: the inner box is white at alpha 76.
    EXPECT_TRUE (coloursNear (item (true, true, false, "").getPixelAt (100, 15), juce::Colours::white.withAlpha ((juce::uint8) 76)));

    // Inactive text is drawn at half alpha: its strongest ink is about 128.
    const auto strongestInk = [] (const juce::Image& image)
    {
        // Antialiased edges are fainter than the strokes, so the maximum shows the alpha the text
        // was drawn with.
        int best = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                best = juce::jmax (best, (int) image.getPixelAt (x, y).getAlpha());
        return best;
    };

    EXPECT_GT (strongestInk (item (true, false, false, "MMMM")), 240);
    EXPECT_NEAR (strongestInk (item (false, false, false, "MMMM")), 128, 3);

    // Separator: a one-pixel pink line at mid height.
    const auto separator = render (200, 30, [&] (juce::Graphics& g) {
        lookAndFeel.drawPopupMenuItem (g, area, true, true, false, false, false, {}, {}, nullptr, nullptr);
    });
    EXPECT_TRUE (coloursNear (separator.getPixelAt (100, 15), accentPink.withAlpha ((juce::uint8) 89)));
    EXPECT_EQ (separator.getPixelAt (100, 17).getAlpha(), 0);
}

TEST_F (LookAndFeelTest, ComboBoxDrawingAndTextPlacement)
{
    juce::ComboBox box;
    box.setBounds (0, 0, 168, 36);

    // The button rectangle is passed as zeros and the arrow still has to appear, so its place must
    // come from the box's width and height.
    const auto image = render (168, 36, [&] (juce::Graphics& g) { lookAndFeel.drawComboBox (g, 168, 36, false, 0, 0, 0, 0, box); });
    EXPECT_TRUE (coloursNear (image.getPixelAt (60, 18), juce::Colours::black));
    EXPECT_TRUE (coloursNear (image.getPixelAt (60, 2), accentPink));
    EXPECT_TRUE (coloursNear (image.getPixelAt (151, 16), juce::Colours::white)); // the arrow

    juce::Label label;
    lookAndFeel.positionComboBoxText (box, label);
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (2, 2, 129, 33));
    EXPECT_EQ (label.getBorderSize().getLeft(), juce::roundToInt (mediumFont (18.0f).getStringWidthFloat ("     ")));
    EXPECT_EQ (label.getBorderSize().getRight(), 0);
    // Both start as true, so a false must come from the call. With clicks refused by the label,
    // the mouse reaches the combo box instead.
    bool clicks = true, childClicks = true;
    label.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
}

TEST_F (LookAndFeelTest, NamedSlidersArePinkTracksWithAWhiteThumb)
{
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setName ("advancedCorrSlider");
    slider.setRange (0.0, 1.0);
    slider.setValue (0.5, juce::dontSendNotification);
    slider.setBounds (0, 0, 224, 36);

    const auto image = render (224, 36, [&] (juce::Graphics& g) {
        // The three position arguments are zero, so the thumb has to be placed from the slider's
        // own value: 12 + 0.5 * 200 = 112.
        lookAndFeel.drawLinearSlider (g, 0, 0, 224, 36, 0.0f, 0.0f, 0.0f, juce::Slider::LinearHorizontal, slider);
    });

    // Track from 12 to 212, value at 112: solid pink left of the thumb, fainter right.
    EXPECT_TRUE (coloursNear (image.getPixelAt (40, 18), accentPink));
    EXPECT_TRUE (coloursNear (image.getPixelAt (180, 18), accentTrackRest));
    EXPECT_TRUE (coloursNear (image.getPixelAt (112, 18), juce::Colours::white));
    EXPECT_TRUE (coloursNear (image.getPixelAt (112, 8), juce::Colours::white));
    EXPECT_EQ (image.getPixelAt (140, 8).getAlpha(), 0);
}

TEST_F (LookAndFeelTest, NormaliseBoxIsBlackWithAPinkOutline)
{
    juce::TextEditor editor;
    editor.setName ("normaliseTargetBox");

    const auto image = render (80, 36, [&] (juce::Graphics& g) {
        lookAndFeel.fillTextEditorBackground (g, 80, 36, editor);
        lookAndFeel.drawTextEditorOutline (g, 80, 36, editor);
    });

    EXPECT_TRUE (coloursNear (image.getPixelAt (40, 18), juce::Colours::black));
    EXPECT_TRUE (coloursNear (image.getPixelAt (40, 2), accentPink));
}
