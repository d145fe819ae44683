/*
 * Maps command ids to actions on the window, without any state of its own: a new command needs an
 * entry in allCommands(), a description in fillCommandInfo() and a case in perform().
 */
#include "ui/MainCommands.h"

#include "ui/MainComponent.h"

using namespace chanfold;

namespace MainCommands
{
    juce::Array<juce::CommandID> allCommands()
    {
        return { openFolderCommand, settingsCommand };
    }

    void fillCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
    {
        switch (id)
        {
            case openFolderCommand:
                info.setInfo ("Open...", "Select input folder", "File", 0);
                // commandModifier is Cmd on macOS and Ctrl elsewhere.
                info.addDefaultKeypress ('o', juce::ModifierKeys::commandModifier);
                break;

            case settingsCommand:
                info.setInfo ("Settings...", "Open or close Settings", "Application", 0);
                info.addDefaultKeypress (',', juce::ModifierKeys::commandModifier);
                break;

            default:
                break;
        }
    }

    bool perform (MainComponent* component, juce::CommandID id)
    {
        if (component == nullptr)
            return false;

        switch (id)
        {
            case openFolderCommand:
                if (component->getDialogCount() <= 0)
                    component->chooseTargetFolder();
                return true;

            case settingsCommand:
                // The settings sheet is not part of the dialog count, so the same key that opened
                // it can close it again.
                if (component->getDialogCount() <= 0)
                    component->toggleSettingsOverlay();
                return true;

            default:
                return false;
        }
    }
}
