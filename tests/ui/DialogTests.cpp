/*
 * Checks the embedded dialogs from the stack that holds them down to their buttons and text
 * layout. The Dialogs tests show dialogs on TestDialogParent, which owns them and keeps their
 * order, and look at what is painted, reported and left on the stack. The other tests use
 * ConfirmContent, BarButton and wrapText without a parent. Clicks, key presses, mouse events and
 * timer ticks are direct calls, and the hover test runs on a fake clock, so the tests wait for
 * neither real input nor real time.
 */
#include "UiTestSupport.h"

#include "ui/lookandfeel/EmbeddedDialogs.h"
#include "ui/lookandfeel/EmbeddedFonts.h"
#include "ui/lookandfeel/Palette.h"

using namespace OrvDialog;
using uitest::coloursNear;

namespace
{
    // The dialog stack as the main window keeps it.
    struct TestDialogParent : juce::Component, EmbeddedDialogParent
    {
        // The expected positions in the tests follow from this size: a panel of 480 x 180 is
        // centred at (160, 210).
        TestDialogParent() { setSize (800, 600); }

        // Takes the dialogs down from the top through the normal removal, so each is detached from
        // this component before it is deleted. The loop ends because the stack holds no null
        // entries, which removeEmbeddedDialog would ignore.
        ~TestDialogParent() override
        {
            while (! stack.empty())
                removeEmbeddedDialog (stack.back().get());
        }

        // The stack owns the dialog; the component tree and the returned pointer merely refer to
        // it. A null dialog is refused and does not count.
        juce::Component* pushEmbeddedDialog (std::unique_ptr<juce::Component> dialog) override
        {
            if (dialog == nullptr)
                return nullptr;

            // The plain pointer is taken before the move, which leaves `dialog` empty.
            auto* d = dialog.get();
            stack.push_back (std::move (dialog));
            addAndMakeVisible (d);
            d->setBounds (getLocalBounds());
            top = d;
            ++count;
            return d;
        }

        // A null or unknown dialog is ignored, so removing the same one twice does no harm.
        void removeEmbeddedDialog (juce::Component* dialog) override
        {
            auto it = std::find_if (stack.begin(), stack.end(), [dialog] (auto& p) { return p.get() == dialog; });

            if (dialog == nullptr || it == stack.end())
                return;

            // The order matters: the look-and-feel and the parent let go of the dialog first,
            // because erasing its entry deletes it and `dialog` then points to nothing.
            dialog->setLookAndFeel (nullptr);
            removeChildComponent (dialog);
            stack.erase (it);
            count = juce::jmax (0, count - 1);
            // The dialog underneath, if there is one, becomes the top one again.
            top = stack.empty() ? nullptr : stack.back().get();
        }

        int getDialogCount() const override { return count; }

        // Null on an empty stack, since a dynamic_cast of a null pointer gives null.
        EmbeddedDialogHost* topHost() const { return dynamic_cast<EmbeddedDialogHost*> (top.getComponent()); }
        // Also null when the top dialog holds other content, such as CountingContent.
        ConfirmContent* topConfirm() const { return topHost() != nullptr ? dynamic_cast<ConfirmContent*> (topHost()->getContent()) : nullptr; }

        std::vector<std::unique_ptr<juce::Component>> stack;
        // A SafePointer becomes null by itself if the component is deleted.
        juce::Component::SafePointer<juce::Component> top;
        int count = 0;
    };

    // Content that counts the clicks reported from outside its panel. Its size puts it at (250,
    // 200) in the 800 x 600 parent.
    struct CountingContent : OrvModalContent
    {
        CountingContent() { setSize (300, 200); }
        void outsideClicked() override { ++outsideClicks; }
        int outsideClicks = 0;
    };

    const juce::Colour barGrey { 0xff2d2d2d };
}

TEST (Dialogs, AMessageHasOneCentredOkButton)
{
    TestDialogParent parent;
    // With both button texts empty, the first falls back to "OK" and the second button is left
    // out.
    showConfirmDialog (&parent, "Chanfold", "All done.", "", "", nullptr);

    ASSERT_EQ (parent.getDialogCount(), 1);
    auto* content = parent.topConfirm();
    ASSERT_NE (content, nullptr);

    EXPECT_EQ (content->getBounds(), juce::Rectangle<int> (160, 210, 480, 180));
    EXPECT_EQ (content->confirmButton.getButtonText(), "OK");
    // The single button is centred in the panel: (480 - 128) / 2 = 176.
    EXPECT_EQ (content->confirmButton.getBounds(), juce::Rectangle<int> (176, 136, 128, 32));
    EXPECT_FALSE (content->cancelButton.isVisible());
    EXPECT_EQ (content->headerLabel.getText(), "Orvane  |");
    EXPECT_EQ (content->titleLabel.getText(), "Chanfold");

    // Painted: the OK bar in the middle, nothing where a second button would be,
    // and the veil darkening the parent's white background by half.
    auto image = juce::Image (juce::Image::ARGB, 800, 600, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::white);
        parent.paintEntireComponent (g, false);
    }

    // Both points lie on the bar, which runs from x = 176 to 304 in the panel, and near its upper
    // edge, away from the text. The next two, at 120 and 340, lie where a two-button dialog has
    // its bars.
    EXPECT_TRUE (coloursNear (image.getPixelAt (160 + 190, 210 + 142), barGrey));
    EXPECT_TRUE (coloursNear (image.getPixelAt (160 + 290, 210 + 142), barGrey));
    EXPECT_FALSE (coloursNear (image.getPixelAt (160 + 120, 210 + 142), barGrey, 6));
    EXPECT_FALSE (coloursNear (image.getPixelAt (160 + 340, 210 + 142), barGrey, 6));
    // Half of white, 255 / 2, is 127, or 7f. The point is in the corner, far from the panel.
    EXPECT_TRUE (coloursNear (image.getPixelAt (5, 5), juce::Colour (0xff7f7f7f), 2));

    // Somewhere on the OK bar there is white text.
    int textPixels = 0;
    // Row 152 is the middle of the bar, which starts at 136 and is 32 high. The wide tolerance of
    // 40 lets softened edges of the letters count as white.
    for (int x = 160 + 176; x < 160 + 304; ++x)
        textPixels += coloursNear (image.getPixelAt (x, 210 + 152), juce::Colours::white, 40) ? 1 : 0;
    EXPECT_GT (textPixels, 2);
}

TEST (Dialogs, AConfirmationHasTwoButtonsInCapitals)
{
    TestDialogParent parent;
    showConfirmDialog (&parent, "Chanfold", "Replace?", "Yes please", "no", nullptr);

    auto* content = parent.topConfirm();
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (content->confirmButton.getButtonText(), "YES PLEASE");
    // The capitals are for show: the button's name keeps the text as it was given.
    EXPECT_EQ (content->confirmButton.getName(), "Yes please");
    EXPECT_EQ (content->cancelButton.getButtonText(), "NO");
    EXPECT_TRUE (content->cancelButton.isVisible());
    // The two bars and the gap of 20 between them are 276 wide together, so they start at (480 -
    // 276) / 2 = 102 and the second follows at 102 + 128 + 20 = 250.
    EXPECT_EQ (content->confirmButton.getBounds(), juce::Rectangle<int> (102, 136, 128, 32));
    EXPECT_EQ (content->cancelButton.getBounds(), juce::Rectangle<int> (250, 136, 128, 32));
}

TEST (Dialogs, ButtonsReportTheirResultAndCloseTheDialog)
{
    // The loop value is both the choice of button and the result expected from it: 1 for confirm,
    // 0 for cancel.
    for (const int which : { 1, 0 })
    {
        TestDialogParent parent;
        std::vector<int> results;
        showConfirmDialog (&parent, "Chanfold", "Sure?", "OK", "Cancel", [&results] (int r) { results.push_back (r); });

        auto* content = parent.topConfirm();
        ASSERT_NE (content, nullptr);
        auto& button = which == 1 ? content->confirmButton : content->cancelButton;
        // The click takes the dialog off the stack that owns it, so `button` and `content` must
        // not be used after this line. The checks below look at the parent and the results alone.
        button.onClick();

        EXPECT_EQ (results, std::vector<int> { which });
        EXPECT_EQ (parent.getDialogCount(), 0);
        EXPECT_EQ (parent.getNumChildComponents(), 0);
    }
}

TEST (Dialogs, DialogsStackAndUnstack)
{
    TestDialogParent parent;
    std::vector<juce::String> closed;

    showConfirmDialog (&parent, "Chanfold", "first", "", "", [&] (int) { closed.push_back ("first"); });
    auto* first = parent.topHost();
    showConfirmDialog (&parent, "Chanfold", "second", "", "", [&] (int) { closed.push_back ("second"); });
    auto* second = parent.topHost();

    EXPECT_EQ (parent.getDialogCount(), 2);
    EXPECT_NE (first, second);
    // JUCE paints children with a higher index later, so index 1 lies over index 0.
    EXPECT_EQ (parent.getIndexOfChildComponent (second), 1); // above the first

    // A copy, because closing destroys the host that holds the original. It also allows the second
    // call below, after the host is gone.
    auto closeSecond = second->closeCallback;
    closeSecond (1);
    EXPECT_EQ (parent.getDialogCount(), 1);
    EXPECT_EQ (parent.topHost(), first);

    closeSecond (1); // its host is gone: nothing happens
    EXPECT_EQ (parent.getDialogCount(), 1);

    parent.topConfirm()->confirmButton.onClick();
    EXPECT_EQ (parent.getDialogCount(), 0);
    // Each callback ran once and in closing order; the repeated close added no second entry.
    EXPECT_EQ (closed, (std::vector<juce::String> { "second", "first" }));
}

TEST (Dialogs, PressingTheVeilReportsAnOutsideClickButDoesNotClose)
{
    TestDialogParent parent;
    CountingContent* content = nullptr;

    presentEmbeddedDialog (
        &parent,
        [&content] { auto c = std::make_unique<CountingContent>(); content = c.get(); return c; },
        nullptr, nullptr);

    ASSERT_NE (content, nullptr);
    auto* host = parent.topHost();
    ASSERT_NE (host, nullptr);
    EXPECT_EQ (content->getBounds(), juce::Rectangle<int> (250, 200, 300, 200));

    // The panel covers x from 250 to 550 and y from 200 to 400, so (10, 10) is on the veil and
    // (400, 300) in the middle of the panel.
    host->mouseDown (uitest::mouseEvent (*host, { 10.0f, 10.0f }));
    EXPECT_EQ (content->outsideClicks, 1);
    host->mouseDown (uitest::mouseEvent (*host, { 400.0f, 300.0f })); // on the panel
    EXPECT_EQ (content->outsideClicks, 1);
    EXPECT_EQ (parent.getDialogCount(), 1);

    // A confirmation ignores the veil too.
    showConfirmDialog (&parent, "Chanfold", "Sure?", "OK", "Cancel", nullptr);
    parent.topHost()->mouseDown (uitest::mouseEvent (*parent.topHost(), { 5.0f, 5.0f }));
    // Two, because the counting dialog is still open under the confirmation.
    EXPECT_EQ (parent.getDialogCount(), 2);
}

TEST (Dialogs, NothingIsShownWithoutAParentOrContent)
{
    // Shared by the three attempts that must show nothing: a null parent, a component that is no
    // dialog parent, and a factory that returns null. A dialog that was not shown must not report
    // a result either.
    bool called = false;
    showConfirmDialog (nullptr, "Chanfold", "x", "", "", [&] (int) { called = true; });

    juce::Component notADialogParent;
    showConfirmDialog (&notADialogParent, "Chanfold", "x", "", "", [&] (int) { called = true; });
    EXPECT_EQ (notADialogParent.getNumChildComponents(), 0);

    TestDialogParent parent;
    presentEmbeddedDialog (&parent, [] { return std::unique_ptr<OrvModalContent>(); }, nullptr,
                           [&] (OrvModalContent&, int) { called = true; });
    EXPECT_EQ (parent.getDialogCount(), 0);
    EXPECT_FALSE (called);

    // A child of the dialog parent finds it.
    juce::Component child;
    parent.addAndMakeVisible (child);
    // The dialog is asked for on the child but has to land on the parent's stack, so the search
    // goes up through the parents.
    showConfirmDialog (&child, "Chanfold", "x", "", "", nullptr);
    EXPECT_EQ (parent.getDialogCount(), 1);
}

TEST (Dialogs, ClosingAfterTheParentIsGoneDoesNothing)
{
    // Declared outside the block so that the close function outlives the parent and the dialog it
    // belongs to.
    CloseFunction close;
    bool called = false;

    {
        TestDialogParent parent;
        presentEmbeddedDialog (
            &parent, [] { return std::make_unique<CountingContent>(); },
            [&close] (OrvModalContent&, EmbeddedDialogHost&, const CloseFunction& c) { close = c; },
            [&called] (OrvModalContent&, int) { called = true; });
    }

    // Ends the test here if no close function was handed out, so that an empty one is not called.
    ASSERT_TRUE (close != nullptr);
    // Parent, host and content are destroyed by now. The call must notice this and leave the
    // result callback alone.
    close (1);
    EXPECT_FALSE (called);
}

TEST (ConfirmContentLayout, HeaderClampAndMessageBox)
{
    ConfirmContent content ("Chanfold", juce::String::repeatedString ("A long message. ", 30), "", "");

    // The panel is as tall as its wrapped message needs, which shows whole.
    const auto messageHeight = content.messageLabel.heightFor (452);
    EXPECT_GT (messageHeight, 68);
    EXPECT_EQ (content.getHeight(), ConfirmContent::spaceAroundMessage + messageHeight);
    EXPECT_EQ (content.messageLabel.getBounds(), juce::Rectangle<int> (14, 46, 452, messageHeight));
    EXPECT_FALSE (content.isMessageScrolling());
    // Rounded up to whole pixels, so the last letter of the header is not cut off.
    const auto headerWidth = (int) std::ceil (boldFont (16.0f).getStringWidthFloat ("Orvane  |"));
    EXPECT_EQ (content.headerLabel.getBounds(), juce::Rectangle<int> (12, 6, headerWidth, 28));
    EXPECT_EQ (content.titleLabel.getX(), 12 + headerWidth);

    content.setSize (80, 100); // row width 56, narrower than the header
    // The header takes the whole row of 80 - 2 x 12 = 56, which leaves a width of 0 for the title
    // rather than a negative one.
    EXPECT_EQ (content.headerLabel.getWidth(), 56);
    EXPECT_EQ (content.titleLabel.getWidth(), 0);
    // The message keeps its margins of 14, so its width is 80 - 28 = 52.
    EXPECT_EQ (content.messageLabel.getBounds(), juce::Rectangle<int> (14, 46, 52, 48));

    content.setSize (200, 50); // h - top = 10: box height 0
    EXPECT_EQ (content.messageLabel.getHeight(), 0);
}

TEST (BarButtonHover, BlendsToPinkOver150MsAndBackFromWhereItStands)
{
    // Time moves only when the test advances it, which makes the hover amounts exact.
    uitest::FakeClock clock;
    BarButton button ("OK", mediumFont (16.0f));
    button.setClock (clock.function());
    button.setSize (128, 32);
    button.setButtonText ("OK");

    // Samples the button near its left edge at half its height, away from the label, where the
    // fill shows.
    const auto fill = [&] { return uitest::snapshot (button).getPixelAt (4, 16); };
    EXPECT_TRUE (coloursNear (fill(), barGrey));

    button.mouseEnter (uitest::mouseEvent (button, { 10.0f, 10.0f }));
    EXPECT_TRUE (button.isTimerRunning());
    // 75 of 150 ms is half the way, so the amount is 0.5 and the fill is halfway between grey and
    // pink.
    clock.advance (75);
    button.timerCallback();
    EXPECT_NEAR (button.getHoverAmount(), 0.5f, 1.0e-4f);
    EXPECT_TRUE (coloursNear (fill(), barGrey.interpolatedWith (accentPink, 0.5f)));

    // The glow has now run for 105 of 150 ms, about 0.7, so leaving starts from a partial value.
    clock.advance (30); // leave before the glow is complete
    button.timerCallback();
    const auto reached = button.getHoverAmount();
    button.mouseExit (uitest::mouseEvent (button, { -1.0f, 10.0f }));
    // No time has passed since the mouse left, so this tick must leave the amount where it was.
    button.timerCallback();
    EXPECT_FLOAT_EQ (button.getHoverAmount(), reached); // no jump

    // A full 150 ms is enough to get back to 0 from any amount, after which the timer has to stop.
    clock.advance (150);
    button.timerCallback();
    EXPECT_FLOAT_EQ (button.getHoverAmount(), 0.0f);
    EXPECT_FALSE (button.isTimerRunning());

    // The flag affects the painting alone: the amount still climbs to 1, but the fill stays grey.
    button.hoverGlowEnabled = false;
    button.mouseEnter (uitest::mouseEvent (button, { 10.0f, 10.0f }));
    clock.advance (150);
    button.timerCallback();
    EXPECT_FLOAT_EQ (button.getHoverAmount(), 1.0f);
    EXPECT_TRUE (coloursNear (fill(), barGrey));
}

TEST (WrappedText, EveryLineFitsAndNothingIsLost)
{
    const auto font = mediumFont (16.0f);
    const juce::String path ("/home/sound/Libraries/Field Recordings 2024/Very long folder name without spaces_and_more/"
                             "cfd 2024-05-01 12.00.00");

    const struct { const char* name; juce::String text; float width; } cases[] = {
        { "words", juce::String::repeatedString ("A long message. ", 20).trim(), 300.0f },
        { "paragraphs", "First line.\nSecond line, a little longer than the first.\n\nAfter an empty line.", 200.0f },
        { "a path wider than the width", "Could not open:\n" + path, 240.0f },
        { "narrow", "Stop", 3.0f },
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        const auto lines = wrapText (k.text, font, k.width);

        for (const auto& line : lines)
            EXPECT_TRUE (font.getStringWidthFloat (line) <= k.width || line.length() == 1) << line;

        // The characters come back in their order; only spaces at breaks go.
        EXPECT_EQ (lines.joinIntoString ("").removeCharacters (" \n"), k.text.removeCharacters (" \n"));
    }

    // A path without spaces breaks after a slash where one fits.
    const auto pathLines = wrapText ("/home/sound/Libraries/FieldRecordings2024/Very_long_folder_name/cfd", font, 240.0f);
    // There must be a break at all before its place can be checked.
    ASSERT_GT (pathLines.size(), 1);
    EXPECT_TRUE (pathLines[0].endsWith ("/")) << pathLines[0];

    // The paragraphs' empty line stays.
    EXPECT_EQ (wrapText ("a\n\nb", font, 100.0f), juce::StringArray ({ "a", "", "b" }));
}

TEST (ConfirmContentLayout, AMessageTallerThanTheWindowScrollsInsteadOfBeingCut)
{
    ConfirmContent content ("Chanfold", juce::String::repeatedString ("Could not write the output file. ", 60), "OK", "");
    const auto needed = content.messageLabel.heightFor (452);
    EXPECT_EQ (content.getHeight(), ConfirmContent::spaceAroundMessage + needed);

    // The host gives it less: the message scrolls in its box, whole.
    content.setSize (480, 300);
    EXPECT_TRUE (content.isMessageScrolling());
    // The height is measured at the label's present width, which may differ from 452 while the
    // message scrolls. The label stays as tall as its text and is not cut to the box.
    EXPECT_GE (content.messageLabel.getHeight(), content.messageLabel.heightFor (content.messageLabel.getWidth()));

    // Back at the full height the scrolling must end, so the state follows the size in both
    // directions.
    content.setSize (480, ConfirmContent::spaceAroundMessage + needed);
    EXPECT_FALSE (content.isMessageScrolling());
    EXPECT_EQ (content.messageLabel.getHeight(), needed);
}

TEST (ConfirmContentKeys, ReturnConfirmsAndEscapeCancelsOrClosesAOneButtonMessage)
{
    int confirmed = 0, cancelled = 0;

    ConfirmContent two ("Chanfold", "Overwrite?", "OK", "Cancel");
    two.onConfirm = [&] { ++confirmed; };
    two.onCancel = [&] { ++cancelled; };
    EXPECT_TRUE (two.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (two.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    // Other keys are reported as not handled and change neither counter.
    EXPECT_FALSE (two.keyPressed (juce::KeyPress ('x')));
    EXPECT_EQ (confirmed, 1);
    EXPECT_EQ (cancelled, 1);
    EXPECT_EQ (two.getDefaultFocus(), &two.confirmButton);

    ConfirmContent one ("Chanfold", "Done.", "OK", "");
    // onCancel is left unset here, so Escape has to go through onConfirm. The counter already
    // stands at 1 from the first dialog, hence the 2 below.
    one.onConfirm = [&] { ++confirmed; };
    EXPECT_TRUE (one.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (confirmed, 2) << "Escape closes a message as its only button";
}
