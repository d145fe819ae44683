/*
 * Builds the application's window and commands and takes them down again. initialise() registers
 * the commands, creates the window, attaches the key mappings to it and then acts on the launch
 * request. A key press goes from those mappings through the command manager to perform(), which
 * hands it to the window's main component. The mappings belong to the command manager, so the
 * window is destroyed before the manager.
 */
#include "app/ChanfoldApplication.h"

#include "app/WindowPlacement.h"

#include "model/Version.h"
#include "ui/MainCommands.h"
#include "ui/MainComponent.h"
#include "ui/lookandfeel/EmbeddedDialogs.h"

using namespace chanfold;

ChanfoldApplication::ChanfoldApplication (LaunchRequest launchRequest)
    : launch (std::move (launchRequest)),
      commandManager (std::make_unique<juce::ApplicationCommandManager>())
{
}

ChanfoldApplication::~ChanfoldApplication()
{
    mainWindow.reset();
    commandManager.reset();
}

const juce::String ChanfoldApplication::getApplicationVersion()
{
    return versionString();
}

void ChanfoldApplication::initialise (const juce::String&)
{
    commandManager->registerAllCommandsForTarget (this);
    commandManager->setFirstCommandTarget (this);
    // The default keys come from the registered commands, so this has to follow the registration.
    commandManager->getKeyMappings()->resetToDefaultMappings();

    mainWindow = std::make_unique<MainWindow> (getApplicationName());
    mainWindow->addKeyListener (commandManager->getKeyMappings());

    if (auto* main = dynamic_cast<MainComponent*> (mainWindow->getContentComponent()))
    {
        if (launch.folder != juce::File())
            main->onFolderSelected (launch.folder);

        if (launch.message.isNotEmpty())
            OrvDialog::showConfirmDialog (main, getApplicationName(), launch.message, "OK", {}, nullptr);
    }
}

void ChanfoldApplication::shutdown()
{
    if (mainWindow != nullptr)
        mainWindow->removeKeyListener (commandManager->getKeyMappings());

    mainWindow.reset();
}

void ChanfoldApplication::systemRequestedQuit()
{
    quit();
}

void ChanfoldApplication::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    commands.addArray (MainCommands::allCommands());
}

void ChanfoldApplication::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    MainCommands::fillCommandInfo (id, info);
}

bool ChanfoldApplication::perform (const InvocationInfo& info)
{
    // Without a window, before initialise() makes it or after shutdown(), the command is reported
    // as not handled.
    if (mainWindow == nullptr)
        return false;

    return MainCommands::perform (dynamic_cast<MainComponent*> (mainWindow->getContentComponent()), info.commandID);
}

//==============================================================================
namespace
{
    juce::Colour windowBackgroundColour()
    {
        auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();

        // findColour() asserts in debug builds for a colour that was never set, so the
        // look-and-feel is asked first.
        if (lookAndFeel.isColourSpecified (juce::ResizableWindow::backgroundColourId))
            return lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId);

        return juce::Colours::black;
    }
}

ChanfoldApplication::MainWindow::MainWindow (const juce::String& name)
    : DocumentWindow (name, windowBackgroundColour(), DocumentWindow::allButtons, true)
{
    setUsingNativeTitleBar (true);
    // Takes ownership of the component and sizes the window to it. placeOnScreen() reads that
    // size, so it comes later, but still before the window is shown.
    setContentOwned (new MainComponent(), true);
    setResizable (false, false);
    placeOnScreen();
    setVisible (true);
}

void ChanfoldApplication::MainWindow::placeOnScreen()
{
    using namespace WindowPlacement;

    // The window manager's title bar is not known before the window is shown.
    const juce::BorderSize<int> frame (assumedTitleBarHeight, 0, 0, 0);
    const auto fit = fitWindow ({ getWidth(), getHeight() }, frame, readWorkArea(), wantedScale (readScaleHints()));

    // The scale goes first, so that the bounds are applied under it.
    juce::Desktop::getInstance().setGlobalScaleFactor ((float) fit.scale);
    setBounds (fit.bounds);
}

void ChanfoldApplication::MainWindow::focusGained (FocusChangeType)
{
    // A component that is not showing cannot take the focus, and JUCE asserts on the attempt.
    if (auto* content = getContentComponent(); content != nullptr && content->isShowing())
        content->grabKeyboardFocus();
}

void ChanfoldApplication::MainWindow::closeButtonPressed()
{
    if (auto* app = juce::JUCEApplication::getInstance())
        app->systemRequestedQuit();
}
