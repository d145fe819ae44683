// The window's keys and buttons with real input from the X server: the settings
// sheet from the keyboard, the order of Tab, the terminal's scrolling keys, the
// mouse buttons START answers to, and a tooltip for every control.

#include "WindowSupport.h"

#include "ui/terminal/TerminalText.h"

using namespace windowtest;
using uitest::pumpUntil;

namespace
{
    void press (SyntheticInput& input, const char* key, std::initializer_list<const char*> modifiers = {})
    {
        input.pressKey (key, modifiers);
        RunningApplication::settle (120);
    }

    juce::Component* focused() { return juce::Component::getCurrentlyFocusedComponent(); }

    // The application with the keyboard in its window.
    struct FocusedApplication : RunningApplication
    {
        FocusedApplication()
        {
            if (window == nullptr)
                return;

            window->toFront (true);
            pumpUntil ([this] { return main->hasKeyboardFocus (true); }, 3000);
        }
    };

    juce::Point<int> centreOnScreen (juce::Component& c)
    {
        return onScreen (c).getCentre();
    }
}

TEST (KeyboardAndMouse, TabGoesThroughTheControlsInReadingOrderAndShiftTabBack)
{
    SyntheticInput input;
    ASSERT_TRUE (input.isAvailable());
    FocusedApplication running;
    ASSERT_NE (running.main, nullptr);
    auto& c = *running.main;

    // SHOW FOLDER is disabled and SAVE LOG hidden before a run: Tab passes them by.
    const std::vector<juce::Component*> expected {
        &c.getSettingsAreaButton(), &c.getDropZone(), &c.getSampleRateBox(), &c.getBitDepthBox(),
        &c.getOptionToggle (0), &c.getOptionToggle (1), &c.getOptionToggle (2), &c.getOptionToggle (3),
        &c.getNormaliseTargetSlider(), &c.getStartStopButton(), &c.getTerminal(),
    };

    std::vector<juce::Component*> visited;

    for (size_t i = 0; i < expected.size(); ++i)
    {
        press (input, "Tab");
        visited.push_back (focused());
        EXPECT_TRUE (c.getFocusRing().isVisible());
    }

    EXPECT_EQ (visited, expected);

    // Round from the last to the first, and back with Shift+Tab.
    press (input, "Tab");
    EXPECT_EQ (focused(), expected.front());
    press (input, "Tab", { "Shift_L" });
    EXPECT_EQ (focused(), expected.back());
    press (input, "Tab", { "Shift_L" });
    EXPECT_EQ (focused(), expected[expected.size() - 2]);

    // The ring surrounds the focused control; a mouse press puts it away.
    EXPECT_TRUE (c.getFocusRing().getRingedArea().contains (c.getStartStopButton().getBounds()));
    const auto away = onScreen (*running.window).getBottomRight() - juce::Point<int> (20, 20);
    input.click (away.x, away.y);
    RunningApplication::settle();
    EXPECT_FALSE (c.getFocusRing().isVisible());
}

TEST (KeyboardAndMouse, TheSettingsSheetFromTheKeyboard)
{
    SyntheticInput input;
    ASSERT_TRUE (input.isAvailable());
    FocusedApplication running;
    ASSERT_NE (running.main, nullptr);
    auto& c = *running.main;
    auto& sheet = c.getSettingsOverlay();

    // Tab to the header, Space opens the sheet; the focus is on its first slider.
    for (int i = 0; i < 12 && focused() != &c.getSettingsAreaButton(); ++i)
        press (input, "Tab");

    ASSERT_EQ (focused(), &c.getSettingsAreaButton());
    press (input, "space");
    ASSERT_TRUE (sheet.isVisible());
    EXPECT_EQ (focused(), &sheet.getSlider (0));

    // The arrows move the slider by its step; the value beside it follows.
    const auto before = sheet.getSlider (0).getValue();
    press (input, "Left");
    EXPECT_NEAR (sheet.getSlider (0).getValue(), before - 0.01, 1.0e-9);
    EXPECT_EQ (sheet.getValueLabel (0).getText(), AdvancedOverlayComponent::readoutText (0, before - 0.01));
    EXPECT_NEAR (c.getRunController().getControlValues().corrThreshold, before - 0.01, 1.0e-9) << "a change like any other";

    // Space flips a toggle; Tab stays inside the sheet, round to its first control.
    for (int i = 0; i < 4; ++i)
        press (input, "Tab");

    ASSERT_EQ (focused(), &sheet.getToggle (0));
    const auto appendMono = sheet.getToggle (0).getToggleState();
    press (input, "space");
    EXPECT_NE (sheet.getToggle (0).getToggleState(), appendMono);

    for (int i = 0; i < 6; ++i)
        press (input, "Tab");

    EXPECT_EQ (focused(), &sheet.getCloseButton());
    press (input, "Tab");
    EXPECT_EQ (focused(), &sheet.getSlider (0));

    // Escape closes it; the focus is back on the header.
    press (input, "Escape");
    EXPECT_FALSE (sheet.isVisible());
    EXPECT_EQ (focused(), &c.getSettingsAreaButton());

    // Ctrl+, still opens and closes it.
    press (input, "comma", { "Control_L" });
    EXPECT_TRUE (sheet.isVisible());
    press (input, "comma", { "Control_L" });
    EXPECT_FALSE (sheet.isVisible());
}

TEST (KeyboardAndMouse, TheTerminalScrollsWithItsKeysWhenFocused)
{
    SyntheticInput input;
    ASSERT_TRUE (input.isAvailable());
    FocusedApplication running;
    ASSERT_NE (running.main, nullptr);
    auto& c = *running.main;
    auto& terminal = c.getTerminal();

    chanfold::KindedLines lines;

    for (int i = 0; i < 500; ++i)
        lines.add (chanfold::LineKind::text, "line " + juce::String (i));

    replaceTerminalLines (terminal, lines);
    RunningApplication::settle();
    auto& view = terminal.getViewport();
    const auto bottom = view.getViewedComponent()->getHeight() - view.getHeight();
    ASSERT_GT (bottom, 0);
    EXPECT_EQ (view.getViewPositionY(), bottom) << "it follows new lines";

    terminal.grabKeyboardFocus();
    ASSERT_EQ (focused(), &terminal);

    press (input, "Home");
    EXPECT_EQ (view.getViewPositionY(), 0);
    press (input, "Down");
    EXPECT_EQ (view.getViewPositionY(), terminal.getLineHeight());
    press (input, "Next"); // Page Down
    EXPECT_EQ (view.getViewPositionY(), terminal.getLineHeight() + view.getHeight() - terminal.getLineHeight());
    press (input, "Prior"); // Page Up
    EXPECT_EQ (view.getViewPositionY(), terminal.getLineHeight());
    press (input, "Up");
    press (input, "Up");
    EXPECT_EQ (view.getViewPositionY(), 0);
    press (input, "End");
    EXPECT_EQ (view.getViewPositionY(), bottom);
    EXPECT_TRUE (terminal.isScrolledToBottom());
}

TEST (KeyboardAndMouse, OnlyTheLeftButtonPressesStart)
{
    SyntheticInput input;
    ASSERT_TRUE (input.isAvailable());

    testaudio::TempFolder library;
    const auto tone = testaudio::sine (4410, 440.0, 0.5);
    testaudio::writeAudio (library.file ("Kick.wav"), { tone, tone });

    FocusedApplication running;
    ASSERT_NE (running.main, nullptr);
    auto& c = *running.main;
    c.onFolderSelected (library.path());
    ASSERT_TRUE (pumpUntil ([&] { return c.getRunController().view().phase == chanfold::RunPhase::ready; }));

    const auto start = centreOnScreen (c.getStartStopButton());

    for (const int button : { 3, 2 })
    {
        input.click (start.x, start.y, button);
        RunningApplication::settle (300);
        EXPECT_EQ (c.getRunController().view().phase, chanfold::RunPhase::ready) << "button " << button;
    }

    input.click (start.x, start.y, 1);
    EXPECT_TRUE (pumpUntil ([&] { return c.getRunController().view().phase == chanfold::RunPhase::finished; }, 30000));
}

TEST (KeyboardAndMouse, EveryControlSaysWhatItDoes)
{
    FocusedApplication running;
    ASSERT_NE (running.main, nullptr);
    auto& c = *running.main;

    const auto tipOf = [] (juce::Component* control)
    {
        auto* client = dynamic_cast<juce::TooltipClient*> (control);
        return client != nullptr ? client->getTooltip() : juce::String();
    };

    std::vector<juce::Component*> controls {
        &c.getSettingsAreaButton(), &c.getDropZone(), &c.getSampleRateBox(), &c.getBitDepthBox(),
        &c.getNormaliseTargetSlider(), &c.getStartStopButton(), &c.getShowFolderButton(), &c.getSaveLogButton(),
        &c.getTerminal(),
    };

    for (int row = 0; row < MainComponent::numOptionRows; ++row)
        controls.push_back (&c.getOptionToggle (row));

    auto& sheet = c.getSettingsOverlay();

    for (auto* control : sheet.focusOrder())
        controls.push_back (control);

    for (int row = 0; row < AdvancedOverlayComponent::numSliderRows; ++row)
        controls.push_back (&sheet.getNameLabel (row));

    for (auto* control : controls)
    {
        const auto tip = tipOf (control);
        SCOPED_TRACE (control->getName().toStdString() + ": " + tip.toStdString());

        // One sentence.
        EXPECT_TRUE (tip.endsWith (".") || tip.endsWith (".)"));
        EXPECT_GE (tip.length(), 20);
        EXPECT_LE (tip.length(), 200);
        EXPECT_FALSE (tip.dropLastCharacters (1).containsAnyOf (".!?") && tip.contains (". "));
    }

    // The settings sheet explains its four sliders in a user's words.
    EXPECT_TRUE (tipOf (&sheet.getSlider (0)).contains ("channels"));
    EXPECT_TRUE (tipOf (&sheet.getSlider (1)).contains ("difference between the channels"));
    EXPECT_TRUE (tipOf (&sheet.getSlider (2)).contains ("pieces"));
    EXPECT_TRUE (tipOf (&sheet.getSlider (3)).contains ("panned"));

    // The pointer resting on a control shows its tip.
    SyntheticInput input;
    ASSERT_TRUE (input.isAvailable());
    // (Not where the last press was: JUCE shows no tip there.)
    const auto start = centreOnScreen (c.getStartStopButton()) + juce::Point<int> (7, 5);
    input.moveTo (start.x, start.y);
    auto& tooltip = c.getTooltipWindow();
    EXPECT_TRUE (pumpUntil ([&] { return tooltip.isVisible(); }, 5000));
    EXPECT_EQ (tooltip.getTipFor (c.getStartStopButton()), c.getStartStopButton().getTooltip());
}
