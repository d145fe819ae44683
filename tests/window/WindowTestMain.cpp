// Runs the window tests inside one JUCE GUI initialisation. Under xvfb-run there is
// no window manager; without an application instance JUCE would leave X errors
// to Xlib's default handler, which exits the process.

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <csignal>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // JUCE's Linux message queue is a socket pair whose read end is closed before
    // its write end at shutdown; a message posted in between (its write result is
    // ignored) would otherwise end the process with SIGPIPE.
    std::signal (SIGPIPE, SIG_IGN);

    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
    juce::ScopedJuceInitialiser_GUI gui;

    return RUN_ALL_TESTS();
}
