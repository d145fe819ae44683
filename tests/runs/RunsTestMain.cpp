// Runs the controller's tests inside JUCE's message-manager set-up (timers and
// posted calls need one), without any window or display.

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI messages;
    return RUN_ALL_TESTS();
}
