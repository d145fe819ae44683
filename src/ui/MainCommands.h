#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MainComponent;

// The application's two keyboard commands. The application object offers them;
// what they do is decided here, next to the component they act on.
namespace MainCommands
{
    enum CommandIDs : juce::CommandID
    {
        settingsCommand = 0x2000,
        openFolderCommand = 0x2001,
    };

    // Every command, in the order the application lists them.
    juce::Array<juce::CommandID> allCommands();

    // Name, description, category and default key of a command; unknown ids
    // leave the info untouched.
    void fillCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info);

    // Runs a command on the main component. Known commands are swallowed (true)
    // but do nothing while one of the component's dialogs is open; unknown
    // commands and a missing component give false.
    bool perform (MainComponent* component, juce::CommandID id);
}
