// A whole run from the keyboard alone, with real key presses from the X server:
// Ctrl+O and the folder chooser, Tab to START, Space, the completion message
// closed with Escape.

#include "WindowSupport.h"

#include "TestAudio.h"

using namespace windowtest;
using uitest::pumpUntil;

namespace
{
    void writeLibrary (const testaudio::TempFolder& folder)
    {
        const auto tone = testaudio::sine (22050, 440.0, 0.5);
        testaudio::writeAudio (folder.file ("Kick.wav"), { tone, tone });
        testaudio::writeAudio (folder.file ("Pad.wav"), { testaudio::noise (22050, 0.5, 1), testaudio::noise (22050, 0.5, 2) });
        testaudio::writeAudio (folder.file ("Hat.aif"), { testaudio::sine (11025, 3000.0, 0.3) });
    }

    // Presses a key and lets the window answer.
    void press (SyntheticInput& input, const char* key, std::initializer_list<const char*> modifiers = {})
    {
        input.pressKey (key, modifiers);
        RunningApplication::settle (150);
    }

    juce::Component* focused() { return juce::Component::getCurrentlyFocusedComponent(); }

    juce::String describe (juce::Component* c)
    {
        if (c == nullptr)
            return "nothing";

        return juce::String (typeid (*c).name()) + " \"" + c->getName() + "\" " + c->getBounds().toString();
    }

    juce::Array<juce::File> outputFolders (const juce::File& target)
    {
        return target.findChildFiles (juce::File::findDirectories, false, "cfd*");
    }
}

TEST (KeyboardWalk, AWholeRunFromTheKeyboardAlone)
{
    SyntheticInput input;
    ASSERT_TRUE (input.isAvailable());

    testaudio::TempFolder library;
    writeLibrary (library);

    RunningApplication running;
    ASSERT_NE (running.main, nullptr);
    auto& c = *running.main;

    // The window has the keyboard (a window manager gives it to a new window).
    running.window->toFront (true);
    RunningApplication::settle();
    ASSERT_TRUE (pumpUntil ([&] { return c.hasKeyboardFocus (true); }, 3000)) << describe (focused());

    // Ctrl+O: the folder chooser; the folder's path typed, Return twice (into the
    // folder, then its OK button).
    press (input, "o", { "Control_L" });
    ASSERT_TRUE (pumpUntil ([&] { return c.hasFolderChooser() && juce::TopLevelWindow::getNumTopLevelWindows() > 1; }, 5000));
    RunningApplication::settle();

    // The chooser opens with the keyboard in its file name box: the folder's path,
    // Tab to its OK button, Return.
    const auto isNameBox = [] (juce::Component* f) { return dynamic_cast<juce::TextEditor*> (f) != nullptr; };
    ASSERT_TRUE (pumpUntil ([&] { return isNameBox (focused()); }, 3000)) << describe (focused());
    input.type (library.path().getFullPathName().toStdString());

    const auto isOkButton = [] (juce::Component* f)
    {
        auto* b = dynamic_cast<juce::TextButton*> (f);
        return b != nullptr && b->getButtonText() != "Cancel" && ! b->getButtonText().containsIgnoreCase ("folder");
    };

    for (int i = 0; i < 15 && ! isOkButton (focused()); ++i)
        press (input, "Tab");

    ASSERT_TRUE (isOkButton (focused())) << describe (focused());
    press (input, "Return");
    ASSERT_TRUE (pumpUntil ([&] { return juce::TopLevelWindow::getNumTopLevelWindows() == 1; }, 3000));

    // As a window manager does, the window gets the keyboard back.
    running.window->toFront (true);
    ASSERT_TRUE (pumpUntil ([&] { return c.hasKeyboardFocus (true); }, 3000)) << describe (focused());

    ASSERT_EQ (c.getRunController().getTargetFolder(), library.path()) << describe (focused());
    ASSERT_TRUE (pumpUntil ([&] { return c.getRunController().view().phase == chanfold::RunPhase::ready; }));

    // Tab to START: the focus ring goes from control to control.
    for (int i = 0; i < 20 && focused() != &c.getStartStopButton(); ++i)
    {
        press (input, "Tab");
        ASSERT_TRUE (c.isParentOf (focused())) << describe (focused());
        EXPECT_TRUE (c.getFocusRing().isVisible());
    }

    ASSERT_EQ (focused(), &c.getStartStopButton());
    EXPECT_TRUE (c.getFocusRing().getRingedArea().contains (c.getStartStopButton().getBounds()));

    // Space: the run, to its completion message.
    press (input, "space");
    ASSERT_TRUE (pumpUntil ([&] { return c.getRunController().view().phase == chanfold::RunPhase::finished
                                         && c.getDialogCount() == 1; }, 60000));
    EXPECT_EQ (outputFolders (library.path()).size(), 1);

    // Escape closes it; the focus is back on START.
    press (input, "Escape");
    EXPECT_TRUE (pumpUntil ([&] { return c.getDialogCount() == 0; }, 3000));
    EXPECT_EQ (c.getRunController().view().prompt, chanfold::FolderPrompt::newFolder);
    EXPECT_EQ (focused(), &c.getStartStopButton()) << describe (focused());
}
