/*
 * Exercises a drop zone widget by calling its mouse, keyboard, drag and timer handlers directly
 * and reading back its state, so no event loop or real waiting is involved. The fixture owns a
 * temporary folder tree, a fake clock and two callbacks that record the dropped path lists and
 * count the clicks. Time moves through tick(), which advances the clock first and then runs the
 * timer callback. The tests cover which drops and clicks are taken, the hover glow, the messages
 * with their busy dots, the layout and the painted pixels.
 */
#include "UiTestSupport.h"

#include "ui/widgets/DropZoneComponent.h"
#include "ui/lookandfeel/EmbeddedFonts.h"
#include "ui/lookandfeel/OrvLookAndFeel.h"
#include "ui/lookandfeel/Palette.h"

using uitest::coloursNear;

namespace
{
    struct DropZoneTest : ::testing::Test
    {
        // Both callbacks write to members of this fixture, which are declared before the zone and
        // so are ready when it is built.
        DropZoneTest()
            : zone ([this] (const juce::StringArray& paths) { dropped.push_back (paths); }, [this] { ++clicks; })
        {
            zone.setClock (clock.function());
            zone.setLookAndFeel (&lookAndFeel);
            zone.setBounds (0, 0, 336, 144);

            folder.createDirectory();
            sub.createDirectory();
            // The content is no audio on purpose: the zone has to accept the path because it
            // exists, not because it can be decoded.
            sound.replaceWithText ("not really audio");
        }

        ~DropZoneTest() override
        {
            // JUCE expects a look-and-feel to have no users left when it is destroyed, so the zone
            // lets go of it first.
            zone.setLookAndFeel (nullptr);
            root.deleteRecursively();
        }

        void tick (juce::uint32 ms)
        {
            // The clock has to move before the callback, or the callback would still see the old
            // time.
            clock.advance (ms);
            zone.timerCallback();
        }

        // The name is chosen so that it does not exist yet, which keeps the recursive delete in
        // the destructor to what this fixture made. The paths below are built from root, so it has
        // to stay declared first.
        juce::File root { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("dropzone", "") };
        juce::File folder { root.getChildFile ("Drums") };
        juce::File sub { root.getChildFile ("Keys") };
        juce::File sound { sub.getChildFile ("c3.wav") };
        // Never created, so it stands for a path that has vanished by the time of the drop.
        juce::File gone { root.getChildFile ("deleted during the drag") };

        uitest::FakeClock clock;
        OrvLookAndFeel lookAndFeel;
        std::vector<juce::StringArray> dropped;
        int clicks = 0;
        // Declared last, so it is destroyed before the clock, look-and-feel and records it uses.
        DropZoneComponent zone;
    };
}

TEST_F (DropZoneTest, ADropWithAnExistingPathIsPassedOnWhole)
{
    // Which folder the paths stand for is the receiver's decision; the zone
    // passes every path of a drop it takes.
    const juce::StringArray cases[] = {
        { sound.getFullPathName() },
        { folder.getFullPathName(), sound.getFullPathName() },
        { gone.getFullPathName(), folder.getFullPathName() },
    };

    for (const auto& paths : cases)
    {
        dropped.clear();
        // One existing path is enough: the third case mixes a missing path with a folder, and both
        // must arrive, in the same order.
        EXPECT_TRUE (zone.isInterestedInFileDrag (paths));
        zone.filesDropped (paths, 10, 10);
        ASSERT_EQ (dropped.size(), 1u) << paths.joinIntoString (";");
        EXPECT_EQ (dropped.front(), paths);
    }

    dropped.clear();
    EXPECT_FALSE (zone.isInterestedInFileDrag ({ gone.getFullPathName() }));
    // The drop is delivered although interest was refused, so filesDropped has to check the paths
    // itself.
    zone.filesDropped ({ gone.getFullPathName() }, 10, 10);
    EXPECT_TRUE (dropped.empty());
}

TEST_F (DropZoneTest, ALeftClickSpaceOrEnterOpensTheChooserButADragOrAnotherButtonDoesNot)
{
    // A mouse-up carries the button released.
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    zone.mouseUp (uitest::mouseEvent (zone, { 50.0f, 50.0f }, left));
    EXPECT_EQ (clicks, 1);

    // This release ends a drag, with its two points 40 pixels apart, so the count stays at 1.
    zone.mouseUp (uitest::mouseEvent (zone, { 90.0f, 50.0f }, left, 1, true, juce::Point<float> (50.0f, 50.0f)));
    EXPECT_EQ (clicks, 1);

    for (const auto other : { juce::ModifierKeys::rightButtonModifier, juce::ModifierKeys::middleButtonModifier })
        zone.mouseUp (uitest::mouseEvent (zone, { 50.0f, 50.0f }, juce::ModifierKeys (other)));

    EXPECT_EQ (clicks, 1);

    EXPECT_TRUE (zone.getWantsKeyboardFocus());
    // A true result tells JUCE the key was used. The two keys raise the count from 1 to 3, while
    // 'a' returns false and stays available to other components.
    EXPECT_TRUE (zone.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (zone.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (clicks, 3);
    EXPECT_FALSE (zone.keyPressed (juce::KeyPress ('a')));
    EXPECT_EQ (clicks, 3);
}

TEST_F (DropZoneTest, TheGlowEasesAndReversesFromWhereItStands)
{
    zone.mouseEnter (uitest::mouseEvent (zone, { 5.0f, 5.0f }));
    EXPECT_TRUE (zone.isAnimating());
    EXPECT_EQ (zone.getTimerInterval(), 16);

    // The whole fade takes 150 ms, so 75 ms is its midpoint and gives 0.5.
    tick (75);
    EXPECT_NEAR (zone.getHoverAmount(), 0.5f, 1.0e-4f);

    // Leaving starts a new 150 ms fade from the current 0.5 instead of jumping to 1 first. After
    // 75 ms it has reached 0.25, after 150 ms 0.
    zone.mouseExit (uitest::mouseEvent (zone, { -5.0f, 5.0f }));
    tick (75);
    EXPECT_NEAR (zone.getHoverAmount(), 0.25f, 1.0e-4f); // half-way from 0.5 to 0
    tick (75);
    EXPECT_FLOAT_EQ (zone.getHoverAmount(), 0.0f);
    EXPECT_FALSE (zone.isAnimating());
    // With the fade over and no busy message showing, nothing needs the timer any more.
    EXPECT_FALSE (zone.isTimerRunning());
}

TEST_F (DropZoneTest, LeavingDuringAFileDragKeepsTheGlow)
{
    // The drag starts before the mouse enters and leaves, so the exit arrives while the drag still
    // holds the glow at 1.
    zone.fileDragEnter ({ folder.getFullPathName() }, 5, 5);
    zone.mouseEnter (uitest::mouseEvent (zone, { 5.0f, 5.0f }));
    zone.mouseExit (uitest::mouseEvent (zone, { -5.0f, 5.0f }));
    tick (150);
    EXPECT_FLOAT_EQ (zone.getHoverAmount(), 1.0f);

    // The mouse has already left, so the end of the drag is what lets the glow fall to 0.
    zone.fileDragExit ({ folder.getFullPathName() });
    tick (150);
    EXPECT_FLOAT_EQ (zone.getHoverAmount(), 0.0f);
}

TEST_F (DropZoneTest, MessagesSetTheHeadlineAndHint)
{
    using Mode = DropZoneComponent::DropZoneTopLine::Mode;
    const struct { void (DropZoneComponent::*show)(); Mode mode; const char* text; const char* hint; bool busy; } cases[] = {
        { &DropZoneComponent::showPreflightBusy, Mode::customText, "Preflight in progress.", "", true },
        { &DropZoneComponent::showStartPrompt, Mode::prompt, "", "(or click to select your folder)", false },
        { &DropZoneComponent::showProcessingBusy, Mode::customText, "Processing your target files.", "", true },
        { &DropZoneComponent::showReadyToStart, Mode::preflightDone, "", "(or select a new target folder)", false },
        { &DropZoneComponent::showNewFolderPrompt, Mode::customText, "Drag & Drop a new target folder here", "(or select a new target folder)", false },
    };

    // The rows share one zone and run in order, so each message also has to replace what the one
    // before it left behind, such as a running timer.
    for (const auto& c : cases)
    {
        (zone.*c.show)();
        EXPECT_EQ (zone.getTopLine().getMode(), c.mode) << c.text;
        EXPECT_EQ (zone.getTopLine().getText(), c.text);
        EXPECT_EQ (zone.getSubLabel().getText(), c.hint);
        EXPECT_EQ (zone.isBusy(), c.busy);
        EXPECT_EQ (zone.isTimerRunning(), c.busy);

        if (c.busy)
        {
            EXPECT_EQ (zone.getTimerInterval(), 100);
        }
    }
}

TEST_F (DropZoneTest, BusyDotsCycleOnceASecondUntilANonBusyMessage)
{
    zone.showPreflightBusy();
    // The message itself starts with one dot, so the first change gives two. After three dots it
    // returns to one.
    const char* expected[] = { "Preflight in progress..", "Preflight in progress...", "Preflight in progress.", "Preflight in progress.." };

    for (auto* text : expected)
    {
        // 999 ms must not be enough and the next millisecond completes the second. Neighbouring
        // texts differ, so the inequality shows the old one is still up.
        tick (999);
        EXPECT_NE (zone.getTopLine().getText(), text);
        tick (1);
        EXPECT_EQ (zone.getTopLine().getText(), text);
    }

    // A glow during the busy state runs at 16 ms, then drops back to 100 ms.
    zone.mouseEnter (uitest::mouseEvent (zone, { 5.0f, 5.0f }));
    EXPECT_EQ (zone.getTimerInterval(), 16);
    tick (150);
    EXPECT_EQ (zone.getTimerInterval(), 100);

    zone.showStartPrompt();
    EXPECT_FALSE (zone.isTimerRunning());
    // A late timer callback, five dot steps on, must not bring the busy text back over the prompt.
    tick (5000);
    EXPECT_EQ (zone.getTopLine().getMode(), DropZoneComponent::DropZoneTopLine::prompt);
}

TEST_F (DropZoneTest, LayoutOfTheTwoLines)
{
    const auto* top = zone.getChildComponent (0);
    // The width is 336 less a margin of 12 on both sides. The two lines overlap vertically, from y
    // 52 to 94.
    EXPECT_EQ (top->getBounds(), juce::Rectangle<int> (12, 34, 312, 60));
    EXPECT_EQ (zone.getSubLabel().getBounds(), juce::Rectangle<int> (12, 52, 312, 58));
}

TEST_F (DropZoneTest, StartIsCentredWithItsPromptEvenWhenTooNarrow)
{
    for (const int width : { 312, 100 })
    {
        // The added 24 pixels are the two side margins, so the headline itself is exactly width
        // pixels wide.
        zone.setBounds (0, 0, width + 24, 144);
        zone.showReadyToStart();

        const auto [first, second] = zone.getTopLine().preflightDoneBoxes();
        // Both boxes keep the full width of their text, so nothing is squeezed. The gap before
        // START comes from the trailing space, as the boxes touch.
        EXPECT_FLOAT_EQ (first.getWidth(), mediumFont (18.0f).getStringWidthFloat ("Preflight done, click "));
        EXPECT_FLOAT_EQ (second.getWidth(), boldFont (18.0f).getStringWidthFloat ("START"));
        EXPECT_FLOAT_EQ (second.getX(), first.getRight());
        // The pair is centred on 156 or 50. When it is wider than the line, it sticks out equally
        // on both sides.
        EXPECT_NEAR ((first.getX() + second.getRight()) / 2.0f, (float) (width / 2), 1.0e-3f);
    }
}

TEST_F (DropZoneTest, PaintsABlackPanelWithAGreyRimAndTheGlow)
{
    auto image = uitest::snapshot (zone);
    EXPECT_TRUE (coloursNear (image.getPixelAt (168, 1), outlineGrey));
    EXPECT_TRUE (coloursNear (image.getPixelAt (1, 72), outlineGrey));
    EXPECT_TRUE (coloursNear (image.getPixelAt (30, 130), juce::Colours::black));
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);

    // The headline is white text in the upper half; the hint pink in the lower.
    int white = 0, pink = 0;
    // Pixels are counted rather than compared one by one, so small differences in glyph rendering
    // do not matter.
    for (int y = 40; y < 140; ++y)
        for (int x = 12; x < 324; ++x)
        {
            const auto c = image.getPixelAt (x, y);
            white += coloursNear (c, juce::Colours::white, 20) ? 1 : 0;
            pink += coloursNear (c, accentPink, 20) ? 1 : 0;
        }
    EXPECT_GT (white, 100);
    EXPECT_GT (pink, 100);

    zone.mouseEnter (uitest::mouseEvent (zone, { 5.0f, 5.0f }));
    tick (150);
    image = uitest::snapshot (zone);
    // The same pixel was black before the mouse entered. After the full 150 ms it has the grey of
    // the finished glow.
    EXPECT_TRUE (coloursNear (image.getPixelAt (30, 130), juce::Colour (0xff4d4d4d)));
}
