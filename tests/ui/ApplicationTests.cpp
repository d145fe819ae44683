// The application object and its window, with the home folder moved to a
// temporary folder so the user's settings file is never touched.

#include "app/ChanfoldApplication.h"
#include "ui/MainComponent.h"
#include "TestAudio.h"
#include "UiTestSupport.h"


using namespace chanfold;
using uitest::ScopedHome;

namespace
{
    juce::ApplicationCommandTarget::InvocationInfo invocation (juce::CommandID id)
    {
        return juce::ApplicationCommandTarget::InvocationInfo (id);
    }
}

TEST (Application, OpensOneFixedWindowAndRoutesItsCommands)
{
    testaudio::TempFolder home;
    // The home folder is moved before the application exists, so no settings path can be taken
    // from the real one. It is put in place before `app` is declared, so it also outlives it.
    ScopedHome scopedHome (home.path());

    auto app = std::make_unique<ChanfoldApplication>();
    EXPECT_EQ (app->getApplicationName(), "Chanfold");
    EXPECT_EQ (app->getApplicationVersion(), "1.0.5");
    EXPECT_TRUE (app->moreThanOneInstanceAllowed());
    EXPECT_TRUE (app->getMenuBarNames().isEmpty());

    juce::Array<juce::CommandID> commands;
    app->getAllCommands (commands);
    // The comparison covers the order of the commands too.
    EXPECT_EQ (commands, (juce::Array<juce::CommandID> { 0x2001, 0x2000 }));

    app->initialise ({});

    ASSERT_EQ (juce::TopLevelWindow::getNumTopLevelWindows(), 1);
    auto* window = dynamic_cast<juce::DocumentWindow*> (juce::TopLevelWindow::getTopLevelWindow (0));
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (window->getName(), "Chanfold");
    EXPECT_FALSE (window->isResizable());
    EXPECT_TRUE (window->isUsingNativeTitleBar());
    EXPECT_EQ (window->getMenuBarComponent(), nullptr);

    auto* main = dynamic_cast<MainComponent*> (window->getContentComponent());
    ASSERT_NE (main, nullptr);
    EXPECT_EQ (main->getBounds().getWidth(), 1128);
    EXPECT_EQ (main->getBounds().getHeight(), 840);

    // The same command works as a switch: the first call opens the settings, the second closes
    // them, and both report the command as handled.
    EXPECT_TRUE (app->perform (invocation (0x2000)));
    EXPECT_TRUE (main->getSettingsOverlay().isVisible());
    EXPECT_TRUE (app->perform (invocation (0x2000)));
    EXPECT_FALSE (main->getSettingsOverlay().isVisible());
    // An unknown command is reported as not handled.
    EXPECT_FALSE (app->perform (invocation (0x1234)));

    // With a dialog open both commands are swallowed and ignored.
    main->pushEmbeddedDialog (std::make_unique<juce::Component>());
    // The result is true although nothing happens, so the checks on the overlay and the folder
    // chooser are what show that the commands had no effect.
    EXPECT_TRUE (app->perform (invocation (0x2000)));
    EXPECT_TRUE (app->perform (invocation (0x2001)));
    EXPECT_FALSE (main->getSettingsOverlay().isVisible());
    EXPECT_FALSE (main->hasFolderChooser());

    // Closing the window saves the settings into the (temporary) home folder.
    app->shutdown();
    EXPECT_EQ (juce::TopLevelWindow::getNumTopLevelWindows(), 0);
    EXPECT_TRUE (home.path().getChildFile ("Orvane/Chanfold.settings").existsAsFile());
    // After shutdown even a known command is reported as not handled.
    EXPECT_FALSE (app->perform (invocation (0x2000)));

    // The application is destroyed while the temporary home is still in place.
    app.reset();
}
