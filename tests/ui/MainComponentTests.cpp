// The real main component, driven in-process with its real worker threads: the
// controls and their settings, the layout, what the window shows of a run from
// start to end, the commands, the dialogs and SAVE LOG. The run controller's own
// transitions are tested without a window in tests/runs.

#include "ui/lookandfeel/ConfirmContent.h"
#include "ui/lookandfeel/EmbeddedDialogHost.h"
#include "ui/MainCommands.h"
#include "ui/MainComponent.h"
#include "ui/terminal/TerminalText.h"
#include "preflight/PreflightRun.h"
#include "TestAudio.h"
#include "TestFolders.h"
#include "UiTestSupport.h"

#include <functional>

using namespace chanfold;

using testaudio::TempFolder;
using uitest::pumpUntil;

namespace
{
    // Lets whatever is already queued (and a little more) run.
    void pumpFor (int milliseconds)
    {
        // The test runs on the message thread, so messages posted by the workers are delivered
        // while the loop is pumped here or in pumpUntil, not in between.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    juce::String status (MainComponent& c)
    {
        return c.getStatusLabel().getText();
    }

    // A target folder with a dual-mono file, a true-stereo file and a mono file.
    void writeLibrary (const TempFolder& folder)
    {
        const auto tone = testaudio::sine (22050, 440.0, 0.5);
        // The same samples in both channels make this file dual mono, while the two noise channels
        // of the next file differ. A run therefore puts the first under Mono Files and the second
        // under Stereo Files.
        testaudio::writeAudio (folder.file ("Kick.wav"), { tone, tone });
        testaudio::writeAudio (folder.file ("Pad.wav"), { testaudio::noise (22050, 0.5, 1), testaudio::noise (22050, 0.5, 2) });
        testaudio::writeAudio (folder.file ("Hat.aif"), { testaudio::sine (11025, 3000.0, 0.3) });
    }

    // `count` tiny files in ten subfolders: enough for runs that last a while.
    void writeTinyLibrary (const TempFolder& folder, int count)
    {
        const auto tone = testaudio::sine (64, 440.0, 0.5);

        // The folder follows the last digit of the index: number 23 becomes "Set 3/Take 23.wav".
        for (int i = 0; i < count; ++i)
            testaudio::writeAudio (folder.file ("Set " + juce::String (i % 10) + "/Take " + juce::String (i) + ".wav"),
                                   { tone }, 44100.0, 16);
    }

    // The message of the newest dialog, or "" without one.
    juce::String topDialogMessage (MainComponent& c)
    {
        // Also gives "" when the newest dialog is some other component, such as the plain ones
        // pushed by the stacking test, because both casts then yield null.
        if (auto* host = dynamic_cast<OrvDialog::EmbeddedDialogHost*> (c.getTopDialog()))
            if (auto* content = dynamic_cast<OrvDialog::ConfirmContent*> (host->getContent()))
                return content->messageLabel.getText();

        return {};
    }

    // Looks at the direct children of the target, where each run makes a folder whose name starts
    // with "cfd". The order of the result is not fixed, so tests check that there is one entry
    // before they use the first.
    juce::Array<juce::File> outputFolders (const juce::File& target)
    {
        return target.findChildFiles (juce::File::findDirectories, false, "cfd*");
    }

    // Gives each test its own settings file and library folder, so no test sees the saved settings
    // or outputs of another.
    struct MainComponentFixture : public ::testing::Test
    {
        // Has to be declared before settingsFile, whose initialiser uses it: members are built in
        // the order of declaration.
        TempFolder settingsFolder;
        TempFolder library;
        juce::File settingsFile = settingsFolder.file ("Orvane/Chanfold.settings");

        // Call this before building the component, which reads the file in its constructor.
        // PropertiesFile loads an existing file first, so keys not listed here keep what an
        // earlier component saved. The ASSERT leaves this helper alone, not the calling test.
        void writeSettings (const std::vector<std::pair<const char*, juce::var>>& values)
        {
            juce::PropertiesFile file (settingsFile, settingsFileOptions());

            for (const auto& [key, value] : values)
                file.setValue (key, value);

            ASSERT_TRUE (file.save());
        }

        // A component whose preflight of the library has finished with files.
        std::unique_ptr<MainComponent> componentWithFilesReady()
        {
            // Files that a test adds to the library before this call are part of the preflight
            // too. The checks are EXPECT because ASSERT cannot be used in a function that returns
            // a value.
            writeLibrary (library);
            auto c = std::make_unique<MainComponent> (settingsFile);
            c->onFolderSelected (library.path());
            EXPECT_TRUE (pumpUntil ([&] { return ! c->getRunController().isPreflightRunning(); }));
            EXPECT_EQ (status (*c), "Files ready\nClick on START to start the process");
            return c;
        }
    };
}

TEST_F (MainComponentFixture, FirstStartShowsTheDefaultsAndTheInitialState)
{
    {
        // The inner block destroys the component before the file is read below, since its
        // destructor does the saving.
        MainComponent c (settingsFile);

        EXPECT_EQ (c.getWidth(), 1128);
        EXPECT_EQ (c.getHeight(), 840);
        // Combo box IDs start at 1, as JUCE keeps 0 for "nothing selected". ID 1 is the entry that
        // preserves the source's value.
        EXPECT_EQ (c.getSampleRateBox().getSelectedId(), 1);
        EXPECT_EQ (c.getSampleRateBox().getText(), "     Preserve");
        EXPECT_EQ (c.getBitDepthBox().getSelectedId(), 1);
        EXPECT_FALSE (c.getOptionToggle (MainComponent::prefixRow).getToggleState());
        EXPECT_TRUE (c.getOptionToggle (MainComponent::skipRow).getToggleState());
        EXPECT_FALSE (c.getOptionToggle (MainComponent::sameFolderRow).getToggleState());
        EXPECT_FALSE (c.getOptionToggle (MainComponent::normaliseRow).getToggleState());
        EXPECT_DOUBLE_EQ (c.getNormaliseTargetSlider().getValue(), -3.0);
        EXPECT_EQ (c.getNormaliseTargetBox().getText(), "-3.0");
        // The label shows a number once normalising is on; while it is off the text ends in dots,
        // although the slider already holds -3.0.
        EXPECT_EQ (c.getOptionLabel (MainComponent::normaliseRow).getText(), "Normalise to...");
        EXPECT_DOUBLE_EQ (c.getAnalysisSlider (0).getValue(), 0.99);
        EXPECT_DOUBLE_EQ (c.getAnalysisSlider (3).getValue(), 0.0);

        EXPECT_EQ (status (c), "Set target folder to begin.");
        EXPECT_EQ (c.getStartStopButton().getButtonText(), "START");
        EXPECT_FALSE (c.getShowFolderButton().isEnabled());
        EXPECT_FALSE (c.getSaveLogButton().isVisible());
        EXPECT_FALSE (c.getSettingsOverlay().isVisible());
        EXPECT_EQ (c.getDialogCount(), 0);

        // The splash plays over a black curtain first.
        EXPECT_TRUE (c.getStartupCurtain().isVisible());
        EXPECT_TRUE (c.getStartupSplash().isVisible());

        EXPECT_FALSE (settingsFile.exists()) << "loading must not write the file";
    }

    // Closing saves every key.
    juce::PropertiesFile saved (settingsFile, settingsFileOptions());
    // A setting that is added to or taken from the saved ones changes this count.
    EXPECT_EQ (saved.getAllProperties().size(), 17);
    EXPECT_EQ (saved.getIntValue ("sampleRateId"), 1);
    EXPECT_TRUE (saved.getBoolValue ("skipEmptyAndDup"));
    EXPECT_DOUBLE_EQ (saved.getDoubleValue ("normaliseTargetDb"), -3.0);
}

TEST_F (MainComponentFixture, LoadingClampsStoredValuesAndNeverSavesOrCountsAChange)
{
    // The first pair is what the file holds, the second what the boxes must show after loading.
    struct Case { int sampleRateId, bitDepthId, expectedRate, expectedDepth; };

    // Rate IDs run from 1 to 6 and depth IDs from 1 to 4: 9 becomes 6, 5 becomes 4 and 0 becomes
    // 1. The last case is in range and must come through unchanged.
    for (const auto& k : { Case { 9, 0, 6, 1 }, Case { 0, 5, 1, 4 }, Case { 3, 2, 3, 2 } })
    {
        // The target of -40 dB lies below the slider's range and ends at -24, and the difference
        // of 30 dB ends at 24.
        writeSettings ({ { "sampleRateId", k.sampleRateId }, { "bitDepthId", k.bitDepthId },
                         { "normaliseOn", true }, { "normaliseTargetDb", -40.0 },
                         { "pannedMonoMaxDiffDb", 30.0 }, { "detectDupEmpty", false } });
        // The whole text is kept, so any rewrite of the file during loading shows up, even one
        // that stores the clamped values.
        const auto before = settingsFile.loadFileAsString();

        MainComponent c (settingsFile);

        SCOPED_TRACE (k.sampleRateId);
        EXPECT_EQ (c.getSampleRateBox().getSelectedId(), k.expectedRate);
        EXPECT_EQ (c.getBitDepthBox().getSelectedId(), k.expectedDepth);
        EXPECT_DOUBLE_EQ (c.getNormaliseTargetSlider().getValue(), -24.0);
        EXPECT_EQ (c.getNormaliseTargetBox().getText(), "-24.0");
        EXPECT_EQ (c.getOptionLabel (MainComponent::normaliseRow).getText(), "Normalise to -24.0 dBFS");
        EXPECT_DOUBLE_EQ (c.getAnalysisSlider (3).getValue(), 24.0);

        // Detection off: the skip toggle keeps its state but is disabled and dimmed.
        EXPECT_TRUE (c.getOptionToggle (MainComponent::skipRow).getToggleState());
        EXPECT_FALSE (c.getOptionToggle (MainComponent::skipRow).isEnabled());
        // JUCE stores a component's alpha in eight bits, so 0.45 comes back as 115 / 255 = 0.451.
        // Hence the tolerance here and in the other alpha checks.
        EXPECT_NEAR (c.getOptionLabel (MainComponent::skipRow).getAlpha(), 0.45f, 0.005f);
        // The toggle is still on, but without detection there is nothing to skip by, so the
        // captured run settings say false.
        EXPECT_FALSE (c.captureRunSettings().skipEmptyAndDup);

        // Filling the controls from the file must not look like a change by the user, or a list
        // would count as stale without cause.
        EXPECT_EQ (c.getRunController().getSettingsVersion(), 0);
        EXPECT_EQ (settingsFile.loadFileAsString(), before);
    }
}

TEST_F (MainComponentFixture, AChangedSettingIsSavedAtOnceAndMarksTheListStale)
{
    MainComponent c (settingsFile);
    // The synchronous notification runs the change handler before this call returns, so the
    // results can be checked without pumping messages.
    c.getBitDepthBox().setSelectedId (3, juce::sendNotificationSync);

    EXPECT_EQ (c.getRunController().getSettingsVersion(), 1);
    EXPECT_TRUE (c.getRunController().isPreflightStale());
    EXPECT_EQ (status (c), "Set target folder to begin.") << "no folder yet: the status stays";

    // The component is still alive here, so the value found was written by the change itself and
    // not by the save on closing.
    juce::PropertiesFile saved (settingsFile, settingsFileOptions());
    EXPECT_EQ (saved.getIntValue ("bitDepthId"), 3);
    // Box ID 3 stands for 24 bits; the run settings hold the depth, not the ID.
    EXPECT_EQ (c.captureRunSettings().targetBitDepth, 24);
}

TEST_F (MainComponentFixture, NormalisationAndSkipControlsFollowTheirRules)
{
    MainComponent c (settingsFile);
    auto& slider = c.getNormaliseTargetSlider();
    auto& normalise = c.getOptionToggle (MainComponent::normaliseRow);

    EXPECT_NEAR (slider.getAlpha(), 0.45f, 0.005f);

    // Touching the slider switches normalisation on.
    slider.onDragStart();
    EXPECT_TRUE (normalise.getToggleState());
    EXPECT_FLOAT_EQ (slider.getAlpha(), 1.0f);
    EXPECT_EQ (c.getOptionLabel (MainComponent::normaliseRow).getText(), "Normalise to -3.0 dBFS");

    slider.setValue (-6.5, juce::sendNotificationSync);
    EXPECT_EQ (c.getNormaliseTargetBox().getText(), "-6.5");
    EXPECT_EQ (c.getOptionLabel (MainComponent::normaliseRow).getText(), "Normalise to -6.5 dBFS");

    c.setControlsEnabled (false);
    // Normalising is on by now, so the slider was at full alpha. Disabling all controls dims it to
    // 0.35, a lower level than the 0.45 it has when normalising is merely off.
    EXPECT_NEAR (slider.getAlpha(), 0.35f, 0.005f);
    EXPECT_FALSE (c.getSampleRateBox().isEnabled());
    EXPECT_NEAR (c.getOptionLabel (MainComponent::prefixRow).getAlpha(), 0.45f, 0.005f);
    EXPECT_FALSE (c.getOptionToggle (MainComponent::skipRow).isEnabled());

    c.setControlsEnabled (true);
    // Enabling the controls restores the skip toggle because detection is on. With detection off
    // it stays disabled, as the steps below show.
    EXPECT_TRUE (c.getOptionToggle (MainComponent::skipRow).isEnabled());

    // Detection off dims the skip toggle without changing it; on again restores it.
    auto& detect = c.getSettingsOverlay().getToggle (AdvancedOverlayComponent::detectDupEmptyRow);
    detect.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (c.getOptionToggle (MainComponent::skipRow).isEnabled());
    EXPECT_TRUE (c.getOptionToggle (MainComponent::skipRow).getToggleState());
    detect.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (c.getOptionToggle (MainComponent::skipRow).isEnabled());
    EXPECT_FLOAT_EQ (c.getOptionToggle (MainComponent::skipRow).getAlpha(), 1.0f);
}

TEST_F (MainComponentFixture, ControlsSitAtTheirLayoutRectangles)
{
    MainComponent c (settingsFile);
    using R = juce::Rectangle<int>;

    // The terminal lies 12 pixels inside its panel at the left, right and bottom. At the top it
    // starts at 104, which is 8 below the lower edge of SAVE LOG at 64 + 32 = 96. Moving one of
    // these means moving the others.
    const std::vector<std::pair<juce::Component*, R>> table = {
        { &c.getSettingsAreaButton(), R (24, 36, 384, 72) },
        { &c.getDropZone(), R (48, 132, 336, 144) },
        { &c.getStatusLabel(), R (66, 728, 300, 56) },
        { &c.getTerminal(), R (444, 104, 624, 676) },   // below SAVE LOG
        { &c.getSaveLogButton(), R (952, 64, 112, 32) },
        { &c.getProgressLogo(), R (48, 672, 336, 24) },
        { &c.getStartStopButton(), R (48, 600, 144, 48) },
        { &c.getShowFolderButton(), R (216, 600, 168, 48) },
        { &c.getNormaliseTargetSlider(), R (42, 536, 348, 60) },
        { &c.getOptionToggle (0), R (48, 408, 24, 24) },
        { &c.getOptionLabel (3), R (84, 516, 300, 24) },
        { &c.getSampleRateBox(), R (48, 306, 168, 36) },
        { &c.getSampleRateLabel(), R (228, 304, 144, 36) },
        { &c.getBitDepthBox(), R (48, 354, 168, 36) },
        { &c.getBitDepthLabel(), R (228, 352, 144, 36) },
        { &c.getSettingsOverlay(), R (0, 0, 1128, 840) },
        { &c.getClickFlash(), R (0, 0, 1128, 840) },
    };

    for (const auto& [component, bounds] : table)
        EXPECT_EQ (component->getBounds(), bounds) << component->getName();

    // These two are areas painted by the main component, not child components, so they have
    // accessors of their own instead of a row in the table.
    EXPECT_EQ (c.getStatusPanel(), R (48, 720, 336, 72));
    EXPECT_EQ (c.getTerminalPanel(), R (432, 48, 648, 744));

    // The click flash is always the top child.
    EXPECT_EQ (c.getChildComponent (c.getNumChildComponents() - 1), &c.getClickFlash());

    // The painted panels: black inside, the outline 1.5 pixels inside the rectangle.
    c.getStartupCurtain().setVisible (false);
    // The curtain and the splash cover the window at the start and would hide the panels in the
    // snapshot.
    c.getStartupSplash().setVisible (false);
    const auto image = uitest::snapshot (c);
    EXPECT_TRUE (uitest::coloursNear (image.getPixelAt (58, 740), juce::Colours::black));
    // The panels begin at x = 48 and x = 432, so the columns 50 and 434 both lie two pixels in, on
    // the outline.
    EXPECT_TRUE (uitest::coloursNear (image.getPixelAt (50, 756), juce::Colour (0xffd366ac), 40));
    EXPECT_TRUE (uitest::coloursNear (image.getPixelAt (434, 400), juce::Colour (0xff4c4c4c), 40));
}

TEST_F (MainComponentFixture, ChoosingAFolderRunsThePreflightToFilesReady)
{
    auto c = componentWithFilesReady();

    EXPECT_EQ (c->getRunController().getPreflightFiles().size(), 3u);
    EXPECT_FALSE (c->getRunController().isPreflightStale());
    EXPECT_EQ (c->getStartStopButton().getButtonText(), "START");
    EXPECT_TRUE (c->getSaveLogButton().isVisible());
    EXPECT_TRUE (c->getTerminal().getPlainText().contains ("Preflight summary:"));
    EXPECT_TRUE (c->getTerminal().getPlainText().contains ("Kick.wav"));

    // A change once the list is ready says so, and START will refresh.
    c->getOptionToggle (MainComponent::prefixRow).setToggleState (true, juce::sendNotificationSync);
    // The same kind of change left the status alone when no folder had been chosen. With a
    // finished list it has to tell the user that the list no longer fits the settings.
    EXPECT_EQ (status (*c), "Settings changed. Click START to refresh preflight and process.");
    EXPECT_TRUE (c->getRunController().isPreflightStale());
}

TEST_F (MainComponentFixture, StartProcessesIntoDoneWithTheCompletionDialog)
{
    auto c = componentWithFilesReady();

    // This one handler both starts and stops: it starts a run when none is going and ends the one
    // that is running.
    c->onStartClicked();
    EXPECT_TRUE (c->getRunController().isProcessingRunning());
    EXPECT_EQ (c->getStartStopButton().getButtonText(), "STOP");
    // The run ends on a worker thread and its result arrives as a message, so the loop has to be
    // pumped until the controller has taken it in. Status, dialog and progress are then already up
    // to date.
    ASSERT_TRUE (pumpUntil ([&] { return ! c->getRunController().isProcessingRunning(); }));

    EXPECT_EQ (status (*c), "3 output files completed successfully from 3 source files.");
    EXPECT_EQ (c->getStartStopButton().getButtonText(), "START");
    EXPECT_TRUE (c->getShowFolderButton().isEnabled());
    EXPECT_EQ (c->getDialogCount(), 1);
    EXPECT_DOUBLE_EQ (c->getProgress(), 1.0);

    const auto outputs = outputFolders (library.path());
    ASSERT_EQ (outputs.size(), 1);
    EXPECT_EQ (topDialogMessage (*c), "3 output files completed successfully from 3 source files.\n\nOutput folder: "
                                          + outputs[0].getFullPathName())
        << "the completion dialog names the output folder";
    ASSERT_EQ (outputs.size(), 1);
    EXPECT_EQ (c->getRunController().getLastOutputFolder(), outputs[0]);
    EXPECT_TRUE (c->getRunController().getLastLogFile().existsAsFile());
    // The library's dual-mono file comes out as mono and the true-stereo one stays stereo.
    EXPECT_TRUE (outputs[0].getChildFile ("Mono Files/Kick.wav").existsAsFile());
    EXPECT_TRUE (outputs[0].getChildFile ("Stereo Files/Pad.wav").existsAsFile());
    EXPECT_TRUE (c->getTerminal().getPlainText().contains ("Processed: 001"));

    // Commands are swallowed but ignored while the dialog is open.
    EXPECT_TRUE (MainCommands::perform (c.get(), MainCommands::settingsCommand));
    EXPECT_FALSE (c->getSettingsOverlay().isVisible());
    EXPECT_TRUE (MainCommands::perform (c.get(), MainCommands::openFolderCommand));
    EXPECT_FALSE (c->hasFolderChooser());

    // OK closes the dialog; the commands work again.
    c->removeEmbeddedDialog (c->getTopDialog());
    EXPECT_EQ (c->getDialogCount(), 0);
    EXPECT_TRUE (MainCommands::perform (c.get(), MainCommands::settingsCommand));
    EXPECT_TRUE (c->getSettingsOverlay().isVisible());
    // The command is a switch: performed a second time it closes the overlay it opened.
    EXPECT_TRUE (MainCommands::perform (c.get(), MainCommands::settingsCommand));
    EXPECT_FALSE (c->getSettingsOverlay().isVisible());

    // START again processes the same list into a new output folder.
    c->onStartClicked();
    ASSERT_TRUE (pumpUntil ([&] { return ! c->getRunController().isProcessingRunning(); }));
    // The second run makes a folder of its own next to the first and leaves the earlier output in
    // place.
    EXPECT_EQ (outputFolders (library.path()).size(), 2);
}

// Compares the terminal with the log file of the same run, so a line that is lost, doubled or out
// of order between the worker and the window makes the texts differ.
TEST_F (MainComponentFixture, TheTerminalShowsEveryLogLineInOrderThoughTheyArriveInBatches)
{
    // Enough files that the log lines reach the terminal in many batches.
    writeTinyLibrary (library, 1500);
    MainComponent c (settingsFile);

    c.onFolderSelected (library.path());
    ASSERT_TRUE (pumpUntil ([&] { return ! c.getRunController().isPreflightRunning(); }, 60000));
    // Taken between the preflight and START: it marks where the report ends and the run's lines
    // begin.
    const auto reportLines = c.getTerminal().getNumLines();
    c.onStartClicked();
    ASSERT_TRUE (pumpUntil ([&] { return ! c.getRunController().isProcessingRunning(); }, 60000));

    // Shown at the latest with the completion dialog: the terminal below the
    // report is the run log, line for line (wrapped as the terminal wraps).
    juce::StringArray shown;
    shown.addLines (c.getTerminal().getPlainText());
    shown.removeRange (0, reportLines);
    juce::StringArray logged;

    // The terminal breaks long lines, the file does not. Passing each file line through the same
    // wrapping function makes the two lists comparable.
    for (const auto& line : juce::StringArray::fromLines (c.getRunController().getLastLogFile().loadFileAsString()))
        logged.addArray (wrapTerminalLine (line));

    // Empty lines at the end are dropped on both sides, since a final line break may count as one
    // more line in one text and not in the other.
    while (shown.size() > 0 && shown[shown.size() - 1].isEmpty())
        shown.remove (shown.size() - 1);

    while (logged.size() > 0 && logged[logged.size() - 1].isEmpty())
        logged.remove (logged.size() - 1);

    // Guards against a comparison of two nearly empty texts: 1500 files have to give more than
    // 6000 lines.
    ASSERT_GT (logged.size(), 1500 * 4);
    EXPECT_EQ (shown.joinIntoString ("\n"), logged.joinIntoString ("\n"));
}

TEST_F (MainComponentFixture, StopDuringProcessingKeepsTheListAndIgnoresTheRunsEnd)
{
    auto c = componentWithFilesReady();

    c->onStartClicked();
    ASSERT_TRUE (c->getRunController().isProcessingRunning());
    // No message is delivered between the two clicks, so whatever the run posts reaches the
    // component after the stop. This is the case in which late messages have to be dropped.
    c->onStartClicked();

    EXPECT_FALSE (c->getRunController().isProcessingRunning());
    // Gives the stopped run time to deliver its remaining messages. Without this wait the checks
    // for no dialog and no progress would pass before anything could go wrong.
    pumpFor (300);

    EXPECT_EQ (status (*c), "Stopped.\nFiles ready\nClick on START to start the process");
    EXPECT_EQ (c->getStartStopButton().getButtonText(), "START");
    // SHOW FOLDER opens what the stopped run wrote, once it has an output folder.
    const auto partial = outputFolders (library.path());
    // How far the worker came before it noticed the stop depends on timing, so both outcomes are
    // accepted as long as the button agrees with the disk.
    EXPECT_EQ (c->getShowFolderButton().isEnabled(), ! partial.isEmpty());

    if (! partial.isEmpty())
    {
        EXPECT_EQ (c->getRunController().getLastOutputFolder(), partial[0]);
    }

    EXPECT_EQ (c->getDialogCount(), 0) << "the stopped run's finished message must be dropped";
    EXPECT_EQ (c->getProgress(), 0.0) << "progress of the abandoned run must not come back";
    EXPECT_FALSE (c->getRunController().isPreflightStale());

    // No partial output: no temporary file is left, and every output reads back.
    EXPECT_TRUE (library.path().findChildFiles (juce::File::findFiles, true, "*cfdtmp*").isEmpty());

    for (const auto& f : library.path().findChildFiles (juce::File::findFiles, true, "*.wav;*.aif"))
    {
        // The search is recursive and finds the source files as well. Those lie directly in the
        // library folder and are passed over, which leaves the run's output.
        if (f.getParentDirectory() != library.path())
        {
            EXPECT_FALSE (testaudio::readAll (f).empty()) << f.getFullPathName();
        }
    }

    // START processes the same list again without a new preflight.
    c->onStartClicked();
    // The run begins within the click. A stale list would have been refreshed by a preflight
    // first.
    EXPECT_TRUE (c->getRunController().isProcessingRunning());
    ASSERT_TRUE (pumpUntil ([&] { return ! c->getRunController().isProcessingRunning(); }));
    EXPECT_EQ (c->getDialogCount(), 1);
}

TEST_F (MainComponentFixture, AnOutputFolderThatCannotBeMadeShowsTheErrorAndKeepsTheList)
{
    auto c = componentWithFilesReady();

    // A target that takes no new entries.
    testfolders::LockedFolder locked (library.path());
    // Whether a folder can be made to refuse entries depends on the system and the user's rights.
    // Where it cannot, the run would succeed and the test would say nothing.
    if (! locked.isLocked())
        GTEST_SKIP() << "no way to make a folder refuse new entries here";

    c->onStartClicked();
    ASSERT_TRUE (pumpUntil ([&] { return ! c->getRunController().isProcessingRunning(); }));

    // The status and the dialog name the folder and say why.
    const auto message = status (*c);
    // The reason in brackets comes from the system and varies, so the text is checked up to the
    // bracket and again at its end.
    EXPECT_TRUE (message.startsWith ("Could not create the output folder "
                                     + library.path().getChildFile ("cfd").getFullPathName() + " (")) << message;
    EXPECT_TRUE (message.endsWith (").")) << message;
    EXPECT_EQ (c->getStartStopButton().getButtonText(), "START");
    EXPECT_FALSE (c->getShowFolderButton().isEnabled());
    EXPECT_FALSE (c->getDropZone().isBusy()) << "nothing runs: no busy animation";
    // The drop zone goes back to the state after a finished preflight, which matches the list that
    // is still there for another try.
    EXPECT_EQ (c->getDropZone().getTopLine().getMode(), DropZoneComponent::DropZoneTopLine::preflightDone);
    EXPECT_EQ (c->getDialogCount(), 1);
    EXPECT_EQ (topDialogMessage (*c), message + "\n\nPlease check folder permissions, disk access, "
                                                "or whether the folder is locked by another app.");
    EXPECT_EQ (c->getRunController().getPreflightFiles().size(), 3u);

    // Once the way is clear, START retries with the same list.
    c->removeEmbeddedDialog (c->getTopDialog());
    // The folder must accept entries again before START, as the run makes its output folder right
    // at the beginning.
    locked.unlock();
    c->onStartClicked();
    ASSERT_TRUE (pumpUntil ([&] { return ! c->getRunController().isProcessingRunning(); }));
    EXPECT_EQ (status (*c), "3 output files completed successfully from 3 source files.");
}

// The button remembers which label was drawn at what time. A click counts when the label seen at
// the moment of the press is also the one the button has now.
TEST_F (MainComponentFixture, AClickPressedBeforeTheLabelChangedNeverStartsARun)
{
    auto c = componentWithFilesReady();
    auto& button = c->getStartStopButton();
    // Taken once, so the drawing and press times below keep their distances however long the test
    // runs.
    const auto now = juce::Time::getCurrentTime();
    const auto seconds = [] (double n) { return juce::RelativeTime::seconds (n); };

    // The user pressed STOP; the click arrives after the preflight finished and
    // the button shows START.
    button.labelDrawn ("STOP", now - seconds (3));
    // STOP was on screen from 3 seconds ago until 1 second ago, START since then. A press 2
    // seconds ago therefore hit STOP, and one made now hits START.
    button.labelDrawn ("START", now - seconds (1));

    struct Case
    {
        const char* name;
        // Empty for a click without a mouse press, such as one from the keyboard. There is no time
        // to compare, so the click goes by the current label.
        std::optional<juce::Time> press;
        const char* labelNowShown;
        bool starts;
    };

    const Case cases[] = {
        { "pressed while STOP was shown", now - seconds (2), "START", false },
        { "pressed on START, but the label changed before it was drawn", now, "STOP", false },
        { "pressed on the START the user sees", now, "START", true },
        { "a keyboard click", std::nullopt, "START", true },
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        button.setButtonText (k.labelNowShown);
        button.setPressOfClick (k.press);
        button.onClick();
        // Cleared after each click, so the press time of one case cannot decide the next.
        button.setPressOfClick ({});

        EXPECT_EQ (c->getRunController().isProcessingRunning(), k.starts);

        if (c->getRunController().isProcessingRunning())
        {
            // The case has started a real run, which changes the button. Stopping it and drawing
            // both labels again restores the timeline that the next case relies on.
            c->onStartClicked(); // STOP it again for the next case
            button.labelDrawn ("STOP", now - seconds (3));
            button.labelDrawn ("START", now - seconds (1));
        }
    }

    pumpFor (300);
    EXPECT_EQ (c->getDialogCount(), 0);
}

TEST_F (MainComponentFixture, ChoosingAFolderDuringProcessingEndsThatRunLikeStop)
{
    // Enough files that processing is still running when the next folder is chosen
    // (the preflight's measurements spare it most reads), on a fast disk too.
    writeTinyLibrary (library, 12000);
    TempFolder other;
    writeLibrary (other);
    MainComponent c (settingsFile);

    c.onFolderSelected (library.path());
    ASSERT_TRUE (pumpUntil ([&] { return ! c.getRunController().isPreflightRunning(); }, 60000));
    c.onStartClicked();
    // Progress above zero shows that the run is really at work, so there is an output folder and a
    // log to look at afterwards.
    ASSERT_TRUE (pumpUntil ([&] { return c.getProgress() > 0.0; }));
    // If the run were already over, choosing the next folder would interrupt nothing and the rest
    // of the test would be empty.
    ASSERT_TRUE (c.getRunController().isProcessingRunning());

    c.onFolderSelected (other.path());
    // The switch happens within the call: the controller lets go of the old run and starts the new
    // preflight, although the old worker may still be winding down.
    EXPECT_FALSE (c.getRunController().isProcessingRunning());
    EXPECT_TRUE (c.getRunController().isPreflightRunning());

    // Both conditions are needed. The abandoned thread writes its log footer and removes its
    // temporary file while it ends, so the disk can be checked once no ending thread is left.
    ASSERT_TRUE (pumpUntil ([&] { return c.getRunController().getNumEndingThreads() == 0 && ! c.getRunController().isPreflightRunning(); }));
    EXPECT_EQ (status (c), "Files ready\nClick on START to start the process");
    EXPECT_EQ (c.getRunController().getTargetFolder(), other.path());

    // The abandoned run wrote its log's footer and left no temporary file.
    const auto outputs = outputFolders (library.path());
    ASSERT_EQ (outputs.size(), 1);
    const auto logs = outputs[0].findChildFiles (juce::File::findFiles, false, "cfd log *.txt");
    ASSERT_EQ (logs.size(), 1);
    EXPECT_TRUE (logs[0].loadFileAsString().trimEnd().endsWith ("Orvane Chanfold | Process complete."));
    EXPECT_TRUE (library.path().findChildFiles (juce::File::findFiles, true, "*.cfdtmp-*").isEmpty());

    // The terminal shows the new folder's report only.
    const auto text = c.getTerminal().getPlainText();
    EXPECT_TRUE (text.contains (other.path().getFullPathName()));
    // Lines of this kind come from processing. One of them here would mean that the old run still
    // wrote into the terminal after the folder had changed.
    EXPECT_FALSE (text.contains ("Processed:"));
}

TEST_F (MainComponentFixture, MessagesArrivingAfterTheComponentIsGoneAreDropped)
{
    writeLibrary (library);

    for (int i = 0; i < 5; ++i)
    {
        auto c = std::make_unique<MainComponent> (settingsFile);
        c->onFolderSelected (library.path());
        // Waits 0, 5, 10, 15 and 20 milliseconds in turn, so the component is destroyed at
        // different stages of the preflight.
        pumpFor (i * 5);
        c.reset();
        // Messages still queued for the destroyed component are delivered here; handling one as if
        // it were alive would touch freed memory.
        pumpFor (50);
    }

    // There is no value to compare: the test passes by getting here without a crash.
    SUCCEED();
}

TEST_F (MainComponentFixture, DialogsStackAndTheCountNeverGoesNegative)
{
    MainComponent c (settingsFile);

    // The component takes over the dialog, and the returned pointer merely names it for later
    // calls.
    auto* first = c.pushEmbeddedDialog (std::make_unique<juce::Component>());
    auto* second = c.pushEmbeddedDialog (std::make_unique<juce::Component>());
    // A null dialog is refused and not counted, which is why the count below is 2 after three
    // calls.
    EXPECT_EQ (c.pushEmbeddedDialog (nullptr), nullptr);
    EXPECT_EQ (c.getDialogCount(), 2);
    EXPECT_EQ (c.getTopDialog(), second);
    EXPECT_EQ (second->getBounds(), c.getLocalBounds());
    EXPECT_EQ (c.getChildComponent (c.getNumChildComponents() - 1), &c.getClickFlash());
    // JUCE paints the last child on top. The newest dialog sits directly below the click flash, so
    // it covers the controls but not the flash.
    EXPECT_EQ (c.getChildComponent (c.getNumChildComponents() - 2), second);

    juce::Component stranger;
    // A component that was never pushed is ignored and must not lower the count.
    c.removeEmbeddedDialog (&stranger);
    EXPECT_EQ (c.getDialogCount(), 2);

    c.removeEmbeddedDialog (second);
    EXPECT_EQ (c.getTopDialog(), first);
    c.removeEmbeddedDialog (first);
    // The repeated call finds nothing to remove, so the count stays at 0 instead of going to -1.
    c.removeEmbeddedDialog (first);
    EXPECT_EQ (c.getDialogCount(), 0);
    EXPECT_EQ (c.getTopDialog(), nullptr);
}

TEST_F (MainComponentFixture, ClicksFlashTheirControlAndHoverSkipsDisabledOnes)
{
    MainComponent c (settingsFile);
    auto& box = c.getSampleRateBox();

    // The combo box's inner label leads to the combo box itself.
    auto* innerLabel = box.getChildComponent (0);
    ASSERT_NE (innerLabel, nullptr);
    EXPECT_EQ (c.findHoverTarget (innerLabel), &box);
    EXPECT_EQ (c.findHoverTarget (&c.getOptionLabel (0)), &c.getOptionLabel (0));
    EXPECT_EQ (c.findHoverTarget (&c.getAnalysisSlider (0)), nullptr);
    EXPECT_EQ (c.findHoverTarget (&c.getNormaliseTargetSlider()), &c.getNormaliseTargetSlider());

    c.getShowFolderButton().setEnabled (false);
    EXPECT_EQ (c.findHoverTarget (&c.getShowFolderButton()), nullptr);

    c.flashClick (&box);
    // The flash covers the window from (0, 0), so the control's bounds can be used without
    // conversion. For the box the area is drawn in by 1.5 pixels, for a label by 0.5.
    EXPECT_EQ (c.getClickFlash().getArea(), box.getBounds().toFloat().reduced (1.5f));

    c.flashClick (&c.getOptionLabel (1));
    EXPECT_EQ (c.getClickFlash().getArea(), c.getOptionLabel (1).getBounds().toFloat().reduced (0.5f));

    // The following three controls have no flash. The area must stay where the last label left it.
    const auto before = c.getClickFlash().getArea();
    c.flashClick (&c.getSettingsAreaButton());
    c.flashClick (&c.getTerminal());
    c.flashClick (&c.getNormaliseTargetSlider());
    EXPECT_EQ (c.getClickFlash().getArea(), before);
}

TEST (MainCommandsTable, TheTwoCommandsWithTheirKeys)
{
    // The order matters here: Open comes before Settings although its ID is the higher one.
    EXPECT_EQ (MainCommands::allCommands(), (juce::Array<juce::CommandID> { 0x2001, 0x2000 }));

    struct Case { juce::CommandID id; const char* name; const char* description; const char* category; juce::juce_wchar key; };

    for (const auto& k : { Case { 0x2001, "Open...", "Select input folder", "File", 'o' },
                           Case { 0x2000, "Settings...", "Open or close Settings", "Application", ',' } })
    {
        juce::ApplicationCommandInfo info (k.id);
        MainCommands::fillCommandInfo (k.id, info);
        EXPECT_EQ (info.shortName, k.name);
        EXPECT_EQ (info.description, k.description);
        EXPECT_EQ (info.categoryName, k.category);
        EXPECT_EQ (info.flags, 0);
        ASSERT_EQ (info.defaultKeypresses.size(), 1);
        // commandModifier is the command key on macOS and the control key on other systems.
        EXPECT_EQ (info.defaultKeypresses[0], juce::KeyPress (k.key, juce::ModifierKeys::commandModifier, 0));
    }

    // Without a component the command is not taken at all, unlike the call during an open dialog,
    // which returns true.
    EXPECT_FALSE (MainCommands::perform (nullptr, 0x2000));
}

TEST_F (MainComponentFixture, SavingTheLogWritesTheTerminalAsItWasAndSaysWhetherItWorked)
{
    auto c = componentWithFilesReady();
    c->onStartClicked();
    ASSERT_TRUE (pumpUntil ([&] { return ! c->getRunController().isProcessingRunning(); }));
    // The completion dialog has to go first, because the wait below takes a count of 1 as the sign
    // that the save has answered.
    c->removeEmbeddedDialog (c->getTopDialog());

    const auto shown = c->getTerminal().getPlainText();
    ASSERT_TRUE (shown.contains ("Processed: 001"));

    TempFolder folder;
    const auto target = folder.file ("run.txt");
    c->saveLogLinesTo (target, c->getTerminal().getDisplayLines());
    c->getTerminal().clear(); // the lines were taken when SAVE LOG was clicked
    ASSERT_TRUE (pumpUntil ([&] { return c->getDialogCount() == 1; }));
    EXPECT_EQ (topDialogMessage (*c), "Log saved");
    // The terminal joins its lines with a line feed, while the file has a carriage return before
    // each one.
    EXPECT_EQ (target.loadFileAsString(), shown.replace ("\n", "\r\n"));
    c->removeEmbeddedDialog (c->getTopDialog());

    // The parent folder does not exist and is not created for the user, so the write fails and the
    // other message has to appear.
    c->saveLogLinesTo (folder.path().getChildFile ("missing/run.txt"), { "line" });
    ASSERT_TRUE (pumpUntil ([&] { return c->getDialogCount() == 1; }));
    EXPECT_EQ (topDialogMessage (*c), "Could not save log");
}

TEST_F (MainComponentFixture, SavingTheReportWritesTheLastPreflightsRecordsAsCsvOrJson)
{
    // SAVE LOG offers the text and the two report forms.
    const auto menu = saveLogMenu();
    juce::StringArray items;
    for (juce::PopupMenu::MenuItemIterator i (menu); i.next();)
        items.add (i.getItem().text);
    EXPECT_EQ (items, juce::StringArray ({ "Log (text)", "Preflight report (CSV)", "Preflight report (JSON)" }));

    struct Case { SaveLogChoice choice; ReportFormat format; const char* chosen; const char* written; };
    // The form's extension is added when the chosen name has none, so "kit" becomes "kit.json". A
    // name with an extension is kept, even "kit.txt" for JSON.
    for (const auto& k : { Case { SaveLogChoice::reportCsv, ReportFormat::csv, "kit", "kit.csv" },
                           Case { SaveLogChoice::reportJson, ReportFormat::json, "kit", "kit.json" },
                           Case { SaveLogChoice::reportJson, ReportFormat::json, "kit.txt", "kit.txt" } })
    {
        EXPECT_EQ (reportFormatOf (k.choice), k.format);
        EXPECT_EQ (fileForSaveLogChoice (library.file (k.chosen), k.choice), library.file (k.written));
    }

    auto c = componentWithFilesReady();
    ASSERT_NE (c->getRunController().getPreflightReport(), nullptr);

    // The records are the engine's own for the same folder and settings.
    const auto settings = captureRunSettings (ControlValues());
    // Built by hand from a second preflight on the test's own thread. Default control values match
    // the component's because no settings file exists in this test.
    CollectedReport expected;
    expected.header = { library.path(), settings };
    expected.summary = ReportSummary::forSettings (settings);
    PreflightRun preflight (settings, library.path(), {}, {}, {});
    // The callback has to be in place before run(), which reports the records while it works.
    preflight.setRecordCallback ([&] (const FileRecord& r) { expected.files.push_back (r); expected.summary.add (r); });
    ASSERT_TRUE (preflight.run());
    // Adding records fills the other totals; the number of files found is set here from the
    // records collected.
    expected.summary.filesFound = (int) expected.files.size();

    TempFolder folder;

    for (const auto format : { ReportFormat::csv, ReportFormat::json })
    {
        const auto target = folder.file (format == ReportFormat::csv ? "report.csv" : "report.json");
        c->saveReportTo (target, format);
        ASSERT_TRUE (pumpUntil ([&] { return c->getDialogCount() == 1; }));
        EXPECT_EQ (topDialogMessage (*c), "Report saved");
        // Left open, this dialog would satisfy the next round's wait at once, before the second
        // file was written.
        c->removeEmbeddedDialog (c->getTopDialog());

        std::string written;
        expected.writeTo (format, [&] (const char* d, size_t n) { written.append (d, n); });
        juce::MemoryBlock bytes;
        // Read as raw bytes, so differences in line breaks or encoding count too, which loading as
        // text might hide.
        ASSERT_TRUE (target.loadFileAsData (bytes));
        EXPECT_EQ (bytes.toString().toStdString(), written);
    }

    EXPECT_TRUE (folder.file ("report.csv").loadFileAsString().startsWith ("entry,number,path,"));
    EXPECT_TRUE (folder.file ("report.json").loadFileAsString().contains ("\"path\":\"Kick.wav\""));

    c->saveReportTo (folder.path().getChildFile ("missing/report.csv"), ReportFormat::csv);
    ASSERT_TRUE (pumpUntil ([&] { return c->getDialogCount() == 1; }));
    EXPECT_EQ (topDialogMessage (*c), "Could not save report");
    c->removeEmbeddedDialog (c->getTopDialog());

    // A new preflight's report replaces the last one only once it has finished.
    c->onFolderSelected (library.path());
    // From the choice of a folder until its preflight ends there is no report at all, not even the
    // previous one.
    EXPECT_EQ (c->getRunController().getPreflightReport(), nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return ! c->getRunController().isPreflightRunning(); }));
    EXPECT_NE (c->getRunController().getPreflightReport(), nullptr);
}

TEST_F (MainComponentFixture, ARunWithFailuresSaysSoInTheStatusAndTheDialog)
{
    // Written before the preflight so that it is on the list: 4 sources, of which 3 give output
    // and 1 fails.
    library.file ("Broken.wav").replaceWithText ("not audio");
    auto c = componentWithFilesReady();

    c->onStartClicked();
    ASSERT_TRUE (pumpUntil ([&] { return ! c->getRunController().isProcessingRunning(); }));

    const juce::String expected ("3 output files completed successfully from 4 source files. 1 file failed; see the run log.");
    EXPECT_EQ (status (*c), expected);
    EXPECT_EQ (c->getDialogCount(), 1);
    EXPECT_TRUE (topDialogMessage (*c).startsWith (expected + "\n\nOutput folder: "));
}

TEST_F (MainComponentFixture, ShowFolderWithoutAFileManagerShowsTheFolderToOpenByHand)
{
    auto c = componentWithFilesReady();
    c->onStartClicked();
    ASSERT_TRUE (pumpUntil ([&] { return ! c->getRunController().isProcessingRunning(); }));
    c->removeEmbeddedDialog (c->getTopDialog());
    ASSERT_TRUE (c->getShowFolderButton().isEnabled());

    // No xdg-open to be found: opening the folder fails.
    TempFolder emptyPath;
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    const std::string previousPath = std::getenv ("PATH") != nullptr ? std::getenv ("PATH") : "";
    ::setenv ("PATH", emptyPath.path().getFullPathName().toRawUTF8(), 1);
    c->getShowFolderButton().triggerClick();
    // triggerClick posts the click, so the empty PATH has to stay until the opening has begun. The
    // result is not checked: the attempt may start and fail between two looks, and then the wait
    // simply runs out. PATH is restored before the next ASSERT, which could otherwise leave it
    // empty for later tests.
    pumpUntil ([&] { return c->isOpeningFolder(); }, 2000);
    ::setenv ("PATH", previousPath.c_str(), 1);

    ASSERT_TRUE (pumpUntil ([&] { return ! c->isOpeningFolder() && c->getDialogCount() == 1; }));
    EXPECT_EQ (topDialogMessage (*c), "The output folder could not be opened in a file manager. You can open it yourself:\n\n"
                                      + c->getRunController().getLastOutputFolder().getFullPathName());
}

namespace
{
    // The contrast ratio of two opaque colours (relative luminance, sRGB).
    double contrastRatio (juce::Colour a, juce::Colour b)
    {
        const auto luminance = [] (juce::Colour c)
        {
            const auto channel = [] (juce::uint8 v)
            {
                // Scales the channel to 0 to 1 and undoes the sRGB curve, since the weights below
                // apply to linear light. They add up to 1, so white has luminance 1 and black 0.
                const auto s = v / 255.0;
                return s <= 0.03928 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
            };

            return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
        };

        const auto la = luminance (a), lb = luminance (b);
        // The lighter colour goes on top, so the order of the arguments does not matter. White on
        // black gives 1.05 / 0.05 = 21, and equal colours give 1.
        return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
    }

    // The brightest pixel of an area.
    juce::Colour brightestIn (const juce::Image& image, juce::Rectangle<int> area)
    {
        // Opaque black is the starting point and is returned when nothing in the area is brighter.
        // For light text this finds the full ink without knowing where the letters are.
        juce::Colour best (0xff000000);

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getPerceivedBrightness() > best.getPerceivedBrightness())
                    best = image.getPixelAt (x, y);

        return best;
    }
}

TEST_F (MainComponentFixture, DimmedAndDisabledPartsReadAtThreeToOneOnTheWindow)
{
    MainComponent c (settingsFile);
    c.getStartupCurtain().setVisible (false);
    c.getStartupSplash().setVisible (false);

    // Idle: SHOW FOLDER disabled, normalising off (its slider dimmed).
    ASSERT_FALSE (c.getShowFolderButton().isEnabled());
    // The expected dimming depends on these two states, so a changed default ends the test here
    // instead of measuring the wrong look.
    ASSERT_FALSE (c.getOptionToggle (MainComponent::normaliseRow).getToggleState());
    auto image = uitest::snapshot (c);

    const auto showFolder = c.getShowFolderButton().getBounds();
    const auto track = c.getNormaliseTargetSlider().getBounds();
    const auto trackY = track.getCentreY();
    // The thumb travels the slider's width less 12 pixels at each end, here 348 - 24 = 324. The
    // value's proportion of that travel gives its centre.
    const auto thumbX = track.getX() + 12
                        + juce::roundToInt ((track.getWidth() - 24)
                                            * c.getNormaliseTargetSlider().valueToProportionOfLength (c.getNormaliseTargetSlider().getValue()));
    const auto leftX = track.getX() + 60, rightX = thumbX + 20; // clear of the thumb and the track's ends
    // Both sample columns keep at least 20 pixels from the thumb or the track's end. If another
    // default value moved the thumb too far, this stops the test before it measures the wrong
    // part.
    ASSERT_LT (leftX, thumbX - 20);
    ASSERT_LT (rightX, track.getRight() - 20);

    struct Measure { const char* part; juce::Colour colour, against; };

    // Captures image by reference, so calling it again after the second snapshot measures the new
    // pixels at the same places.
    const auto measures = [&]
    {
        // Each part is measured against a neighbouring pixel: the text against the fill 10 pixels
        // inside the button, the outline against the window 6 pixels to its left, the track
        // against the background 10 pixels above it.
        return std::vector<Measure> {
            { "disabled SHOW FOLDER: its text on its fill", brightestIn (image, showFolder.reduced (30, 16)),
              image.getPixelAt (showFolder.getX() + 10, showFolder.getCentreY()) },
            { "disabled SHOW FOLDER: its outline on the window", image.getPixelAt (showFolder.getX() + 1, showFolder.getCentreY()),
              image.getPixelAt (showFolder.getX() - 6, showFolder.getCentreY()) },
            { "normalise slider: its track left of the thumb", image.getPixelAt (leftX, trackY),
              image.getPixelAt (leftX, trackY - 10) },
            { "normalise slider: its track right of the thumb", image.getPixelAt (rightX, trackY),
              image.getPixelAt (rightX, trackY - 10) },
        };
    };

    for (const auto& m : measures())
    {
        const auto ratio = contrastRatio (m.colour, m.against);
        // The ratios go to the test output even on success, which shows how much room is left
        // above 3:1.
        std::printf ("contrast %-50s %s on %s: %.2f:1\n", m.part, m.colour.toDisplayString (false).toRawUTF8(),
                     m.against.toDisplayString (false).toRawUTF8(), ratio);
        EXPECT_GE (ratio, 3.0) << m.part;
    }

    // Normalising on: the pink track, both sides of the thumb.
    c.getOptionToggle (MainComponent::normaliseRow).setToggleState (true, juce::sendNotificationSync);
    image = uitest::snapshot (c);

    for (const auto& m : measures())
    {
        // Switching normalising on changes the slider and not the button, so the button's rows are
        // passed over. The value is the same as before, so the sample columns still fit.
        if (juce::String (m.part).startsWith ("normalise"))
        {
            const auto ratio = contrastRatio (m.colour, m.against);
            std::printf ("contrast %-50s %s on %s: %.2f:1 (normalising on)\n", m.part, m.colour.toDisplayString (false).toRawUTF8(),
                         m.against.toDisplayString (false).toRawUTF8(), ratio);
            EXPECT_GE (ratio, 3.0) << m.part;
        }
    }
}
