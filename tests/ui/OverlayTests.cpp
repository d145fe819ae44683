/*
 * Checks the overlay's readout text, layout, mouse handling, disabled state, change reports and
 * painting. The readout formatter is tested as a plain static call; every other test gets a new
 * fixture with an overlay of fixed size, so exact pixel positions can be asserted, and a counter
 * of close requests. Mouse input goes straight into the handlers, so results can be read on the
 * next line. Toggle clicks are the exception: they need the message loop to run before their
 * effect is checked.
 */
#include "UiTestSupport.h"

#include "ui/overlays/AdvancedOverlayComponent.h"
#include "ui/widgets/OrvFineSlider.h"
#include "ui/lookandfeel/OrvLookAndFeel.h"
#include "ui/lookandfeel/Palette.h"

using uitest::coloursNear;

namespace
{
    // The overlay with its four label/slider rows.
    struct OverlayTest : ::testing::Test
    {
        OverlayTest()
        {
            overlay = std::make_unique<AdvancedOverlayComponent> ([this] { ++closes; });
            overlay->setLookAndFeel (&lookAndFeel);
            // All coordinates in the tests follow from this size. The 576 x 556 panel is centred:
            // (1128 - 576) / 2 = 276 and (840 - 556) / 2 = 142.
            overlay->setBounds (0, 0, 1128, 840);
        }

        ~OverlayTest() override
        {
            // JUCE expects a look-and-feel to be detached from its components before it is
            // destroyed.
            overlay->setLookAndFeel (nullptr);
        }

        void press (int row, juce::ModifierKeys mods = {}, int clicks = 1)
        {
            // The event is built for the slider but handed to the overlay's handler, so the test
            // exercises the overlay's reaction and not the slider's own dragging. The point is in
            // slider coordinates; y = 18 is the middle of a 36 pixel row.
            overlay->mouseDown (uitest::mouseEvent (slider (row), { 40.0f, 18.0f }, mods, clicks));
        }

        void release (int row)
        {
            overlay->mouseUp (uitest::mouseEvent (slider (row), { 40.0f, 18.0f }));
        }

        // Declared before the overlay, so it is destroyed after it. The same goes for the counter
        // that the close callback increments.
        OrvLookAndFeel lookAndFeel;
        OrvFineSlider& slider (int row) { return overlay->getSlider (row); }

        int closes = 0;
        std::unique_ptr<AdvancedOverlayComponent> overlay;
    };
}

TEST (OverlayReadouts, FormatEachRow)
{
    // Edge cases sit beside plain ones: 0.7349 rounds down to 73%, -49.95 rounds to -50dB, and in
    // row 3 a value of 0.4 still reads OFF, not 0dB.
    const struct { int row; double value; const char* text; } cases[] = {
        { 0, 0.99, "99%" }, { 0, 0.5, "50%" }, { 0, 0.7349, "73%" },
        { 1, -50.0, "-50dB" }, { 1, -49.95, "-50dB" }, { 1, -1.0, "-1dB" },
        { 2, 3.0, "3.00s" }, { 2, 0.5, "0.50s" }, { 2, 0.01, "0.01s" },
        { 3, 0.0, "OFF" }, { 3, 0.4, "OFF" }, { 3, 1.0, "1dB" }, { 3, 24.0, "24dB" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (AdvancedOverlayComponent::readoutText (c.row, c.value), c.text) << c.row << " " << c.value;
}

TEST_F (OverlayTest, LayoutOfTheFullSizePanel)
{
    EXPECT_FALSE (overlay->isVisible());
    EXPECT_EQ (overlay->getPanelBounds(), juce::Rectangle<int> (276, 142, 576, 556));

    // The first row starts 60 below the panel top (142 + 60 = 202) and rows follow every 36
    // pixels.
    const int rowTops[] = { 202, 238, 274, 310 };

    for (int k = 0; k < 4; ++k)
    {
        // The columns meet without gaps: 308 + 204 = 512, 512 + 236 = 748, 748 + 72 = 820, which
        // leaves 32 pixels to the panel edge on both sides. The name is 24 high, so an offset of 6
        // centres it in its row.
        EXPECT_EQ (overlay->getNameLabel (k).getBounds(), juce::Rectangle<int> (308, rowTops[k] + 6, 204, 24));
        // The value with its unit in a column of its own at the right, clear of the slider.
        EXPECT_EQ (slider (k).getBounds(), juce::Rectangle<int> (512, rowTops[k], 236, 36));
        EXPECT_EQ (overlay->getValueLabel (k).getBounds(), juce::Rectangle<int> (748, rowTops[k], 72, 36));
    }

    for (int j = 0; j < AdvancedOverlayComponent::numToggleRows; ++j)
    {
        EXPECT_EQ (overlay->getToggle (j).getBounds(), juce::Rectangle<int> (312, 362 + 36 * j, 24, 24));
        EXPECT_EQ (overlay->getToggleLabel (j).getBounds(), juce::Rectangle<int> (348, 362 + 36 * j, 472, 24));
    }

    // Centred in the panel: 276 + (576 - 112) / 2 = 508. Its bottom, 682, is 16 above the panel's.
    EXPECT_EQ (overlay->getCloseButton().getBounds(), juce::Rectangle<int> (508, 650, 112, 32));
    EXPECT_EQ (overlay->getVersionLabel().getBounds(), juce::Rectangle<int> (560, 650, 260, 32));
}

TEST_F (OverlayTest, ThePanelShrinksWithASmallWindow)
{
    overlay->setBounds (0, 0, 400, 300);
    // The full size no longer fits, so a margin of 24 remains on each side: 400 - 48 = 352 and 300
    // - 48 = 252.
    EXPECT_EQ (overlay->getPanelBounds(), juce::Rectangle<int> (24, 24, 352, 252));
    EXPECT_EQ (overlay->getCloseButton().getY(), 24 + 252);
}

TEST_F (OverlayTest, ControlsTextsAndInitialStates)
{
    // The index in this table is the toggle row, so a reordered or added row must be changed here
    // too.
    const struct { const char* text; bool on; } rows[] = {
        { "Append _MONO", false }, { "Join L/R mono pairs", false }, { "Strip silent stereo side", false },
        { "Detect duplicates and empty files", true }, { "Detect clipped files", true }, { "Scan and process subfolders", true },
    };

    for (int j = 0; j < 6; ++j)
    {
        EXPECT_EQ (overlay->getToggleLabel (j).getText(), rows[j].text);
        EXPECT_EQ (overlay->getToggle (j).getToggleState(), rows[j].on) << rows[j].text;
        EXPECT_EQ (overlay->getToggleLabel (j).getTarget(), &overlay->getToggle (j));
        EXPECT_TRUE (overlay->getToggle (j).getWantsKeyboardFocus()) << "Tab reaches every toggle";
        EXPECT_TRUE (overlay->getToggle (j).getTooltip().isNotEmpty());
    }

    EXPECT_EQ (overlay->getVersionLabel().getText(), "Chanfold v1.0.5");
    EXPECT_EQ (overlay->getCloseButton().getName(), "advancedCloseButton");
    EXPECT_EQ (overlay->getCloseButton().getButtonText(), "CLOSE");

    overlay->getCloseButton().onClick();
    EXPECT_EQ (closes, 1);
}

TEST_F (OverlayTest, AltClickOrDoubleClickResetsTheValue)
{
    // Set quietly, so only the press below can account for the value's return to 0.99.
    slider (0).setValue (0.6, juce::dontSendNotification);
    press (0, juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier));
    EXPECT_DOUBLE_EQ (slider (0).getValue(), 0.99);
    EXPECT_EQ (overlay->getValueLabel (0).getText(), "99%");

    slider (3).setValue (7.0, juce::dontSendNotification);
    press (3, {}, 2);
    EXPECT_DOUBLE_EQ (slider (3).getValue(), 0.0);
    EXPECT_EQ (overlay->getValueLabel (3).getText(), "OFF");

    // A plain press keeps the value.
    slider (2).setValue (0.5, juce::sendNotificationSync);
    // The notified set has already brought the readout to 0.50s, so the checks show that the press
    // changes neither value nor text.
    press (2);
    EXPECT_DOUBLE_EQ (slider (2).getValue(), 0.5);
    EXPECT_EQ (overlay->getValueLabel (2).getText(), "0.50s");
    EXPECT_EQ (closes, 0); // presses on sliders are inside the panel
}

TEST_F (OverlayTest, EachReadoutShowsItsValueBesideItsSliderAtAllTimes)
{
    // From the start, before any press.
    for (int row = 0; row < AdvancedOverlayComponent::numSliderRows; ++row)
    {
        auto& label = overlay->getValueLabel (row);
        EXPECT_TRUE (label.isVisible()) << row;
        EXPECT_FLOAT_EQ (label.getAlpha(), 1.0f) << row;
        // Compared with the formatter's result for the current value, so the starting values need
        // not be repeated here.
        EXPECT_EQ (label.getText(), AdvancedOverlayComponent::readoutText (row, slider (row).getValue())) << row;

        // Right of its slider, on the same row, inside the panel.
        EXPECT_GE (label.getX(), slider (row).getRight()) << row;
        EXPECT_EQ (label.getY(), slider (row).getY()) << row;
        EXPECT_TRUE (overlay->getPanelBounds().contains (label.getBounds())) << row;
    }

    // A move of any kind shows at once and stays.
    slider (1).setValue (-20.0, juce::sendNotificationSync);
    // A synchronous notification runs the listeners before setValue returns, so no message loop is
    // needed.
    EXPECT_EQ (overlay->getValueLabel (1).getText(), "-20dB");
    press (1);
    release (1);
    EXPECT_TRUE (overlay->getValueLabel (1).isVisible());

    // Values set quietly (from the settings file) show once the readouts are updated.
    slider (2).setValue (1.25, juce::dontSendNotification);
    overlay->updateReadouts();
    EXPECT_EQ (overlay->getValueLabel (2).getText(), "1.25s");

    // Disabled, a readout dims with its row but still shows.
    overlay->setControlsEnabled (false);
    EXPECT_TRUE (overlay->getValueLabel (2).isVisible());
}

TEST_F (OverlayTest, APressOnTheVeilClosesButNotOnThePanel)
{
    // Overlay coordinates: this point lies within the panel (x 276 to 852, y 142 to 698). The next
    // one is left of it and the last one below it.
    overlay->mouseDown (uitest::mouseEvent (*overlay, { 400.0f, 600.0f }));
    EXPECT_EQ (closes, 0);
    overlay->mouseDown (uitest::mouseEvent (*overlay, { 100.0f, 400.0f }));
    EXPECT_EQ (closes, 1);
    overlay->mouseDown (uitest::mouseEvent (*overlay, { 600.0f, 800.0f }));
    EXPECT_EQ (closes, 2);
}

TEST_F (OverlayTest, DisablingDimsLabelsAndSlidersOnly)
{
    overlay->setControlsEnabled (false);

    for (int j = 0; j < 6; ++j)
    {
        EXPECT_FALSE (overlay->getToggle (j).isEnabled());
        EXPECT_FLOAT_EQ (overlay->getToggle (j).getAlpha(), 1.0f);
        EXPECT_FALSE (overlay->getToggleLabel (j).isEnabled());
        // JUCE stores alpha in 8 bits, so 0.45 comes back as 115 / 255, about 0.451; the tolerance
        // covers that step.
        EXPECT_NEAR (overlay->getToggleLabel (j).getAlpha(), 0.45f, 0.003f);
    }

    for (int k = 0; k < 4; ++k)
    {
        EXPECT_FALSE (slider (k).isEnabled());
        EXPECT_NEAR (slider (k).getAlpha(), 0.45f, 0.003f);
        // Name labels keep full component alpha when disabled, unlike the sliders and toggle
        // labels.
        EXPECT_FLOAT_EQ (overlay->getNameLabel (k).getAlpha(), 1.0f);
    }

    overlay->setControlsEnabled (true);
    EXPECT_TRUE (slider (0).isEnabled());
    EXPECT_FLOAT_EQ (overlay->getToggleLabel (0).getAlpha(), 1.0f);
}

TEST_F (OverlayTest, ClickingAToggleOrItsLabelOrMovingASliderReportsTheChange)
{
    int changes = 0;
    overlay->onOptionChanged = [&] { ++changes; };

    overlay->getToggle (0).triggerClick();
    // triggerClick only posts a message; without running the loop the toggle would still be off
    // here.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_TRUE (overlay->getToggle (0).getToggleState());
    EXPECT_EQ (changes, 1);

    // Row 4 starts on, so a click on its label must turn it off.
    auto& label = overlay->getToggleLabel (4);
    label.mouseUp (uitest::mouseEvent (label, { 20.0f, 12.0f }));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_FALSE (overlay->getToggle (4).getToggleState());
    EXPECT_EQ (changes, 2);

    // The sliders are the overlay's too and report the same way, a reset included.
    slider (2).setValue (0.5, juce::sendNotificationSync);
    EXPECT_EQ (changes, 3);
    // The slider stands at 0.5, so the reset is a real change; a JUCE slider sends nothing when
    // set to the value it already has. The count must rise by exactly one.
    press (2, juce::ModifierKeys::altModifier);
    EXPECT_DOUBLE_EQ (slider (2).getValue(), 3.0);
    EXPECT_EQ (changes, 4);
}

TEST_F (OverlayTest, PaintsTheVeilThePanelAndItsTitle)
{
    overlay->setVisible (true);
    const auto image = uitest::snapshot (*overlay);

    // This corner is outside the panel, so it shows the veil alone: black at alpha 0x8c, about
    // 55%.
    EXPECT_TRUE (coloursNear (image.getPixelAt (5, 5), juce::Colour (0x8c000000), 2));

    int titleInk = 0;
    // Counts near-white pixels in the title area instead of comparing glyphs, so small differences
    // in font rendering do not matter.
    for (int y = 158; y < 206; ++y)
        for (int x = 480; x < 650; ++x)
            titleInk += coloursNear (image.getPixelAt (x, y), juce::Colours::white, 30) ? 1 : 0;
    EXPECT_GT (titleInk, 150);

    // The version text is pink, right-aligned in its box.
    int versionInk = 0;
    // Scans only the right 120 pixels of the version box, which ends at 820, so text aligned
    // elsewhere would not count. The close button ends at 620, clear of this area.
    for (int y = 650; y < 682; ++y)
        for (int x = 700; x < 820; ++x)
            versionInk += coloursNear (image.getPixelAt (x, y), accentPink, 40) ? 1 : 0;
    EXPECT_GT (versionInk, 50);
}
