#pragma once

#include "app/LaunchArguments.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The program's application object: one fixed window holding the main
// component, and the two keyboard commands (Ctrl+O, Ctrl+,). There is no menu
// bar and no document; every launch is an independent instance, which opens the
// folder of its launch request, if any.
class ChanfoldApplication : public juce::JUCEApplication,
                            public juce::MenuBarModel
{
public:
    explicit ChanfoldApplication (LaunchRequest launch = {});
    ~ChanfoldApplication() override;

    const juce::String getApplicationName() override { return "Chanfold"; }
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String&) override {}
    void systemRequestedQuit() override;

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override;
    bool perform (const InvocationInfo& info) override;

    // An empty menu-bar model, on purpose: the window has no menu bar.
    juce::StringArray getMenuBarNames() override { return {}; }
    juce::PopupMenu getMenuForIndex (int, const juce::String&) override { return {}; }
    void menuItemSelected (int, int) override {}

    // The fixed, non-resizable window; its content is the main component. It is
    // scaled as a whole to the desktop's scale and to fit the screen (see
    // WindowPlacement).
    class MainWindow : public juce::DocumentWindow
    {
    public:
        explicit MainWindow (const juce::String& name);
        void closeButtonPressed() override;

        // The keyboard focus the window is given goes on to its content, which
        // takes the keys (Tab, Escape, ...).
        void focusGained (FocusChangeType) override;

        // Sets the scale for the desktop and the screen, and the window's place.
        void placeOnScreen();

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
    };

private:
    LaunchRequest launch;
    std::unique_ptr<juce::ApplicationCommandManager> commandManager;
    std::unique_ptr<MainWindow> mainWindow;
};
