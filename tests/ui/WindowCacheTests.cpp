// The window keeps its measurements in the user's measurement cache, and says in
// its status when the cache could not be used.

#include "ui/MainComponent.h"
#include "CacheTesting.h"
#include "TestAudio.h"
#include "UiTestSupport.h"
#include "cache/MeasurementCache.h"

using namespace chanfold;

using testaudio::TempFolder;
using uitest::pumpUntil;

namespace
{
    void writeLibrary (const TempFolder& folder)
    {
        const auto tone = testaudio::sine (22050, 440.0, 0.5);
        testaudio::writeAudio (folder.file ("Kick.wav"), { tone, tone });
        testaudio::writeAudio (folder.file ("Pad.wav"), { testaudio::noise (22050, 0.5, 1), testaudio::noise (22050, 0.5, 2) });
        testaudio::writeAudio (folder.file ("Hat.aif"), { testaudio::sine (11025, 3000.0, 0.3) });
    }

    // The report of a preflight of the folder in a fresh window, and the status once
    // its thread has ended and what it posted last (the cache's word) has arrived.
    std::pair<juce::String, juce::String> preflightInWindow (const juce::File& folder, const juce::File& settingsFile)
    {
        MainComponent c (settingsFile);
        c.onFolderSelected (folder);
        EXPECT_TRUE (pumpUntil ([&] { return ! c.getRunController().isPreflightRunning() && c.getRunController().getNumEndingThreads() == 0; }));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
        return { c.getTerminal().getPlainText(), c.getStatusLabel().getText() };
    }
}

TEST (WindowCache, ThePreflightKeepsItsMeasurementsInTheUsersCache)
{
    TempFolder library, settings;
    writeLibrary (library);
    filetimes::waitUntilSettled (library.path());

    const auto [report, status] = preflightInWindow (library.path(), settings.file ("Chanfold.settings"));
    EXPECT_EQ (status, "Files ready\nClick on START to start the process");

    MeasurementCache cache (defaultCacheFolder());
    std::vector<juce::String> recorded;
    for (const auto& path : cache.recordedPaths())
        if (juce::File (path).isAChildOf (library.path()))
            recorded.push_back (juce::File (path).getFileName());
    std::sort (recorded.begin(), recorded.end());
    EXPECT_EQ (recorded, (std::vector<juce::String> { "Hat.aif", "Kick.wav", "Pad.wav" }));

    // A second look says the same.
    EXPECT_EQ (preflightInWindow (library.path(), settings.file ("Chanfold.settings")).first, report);
}

TEST (WindowCache, ADamagedCacheIsSaidInTheStatusAndChangesNothingElse)
{
    TempFolder library, settings;
    writeLibrary (library);
    filetimes::waitUntilSettled (library.path());
    const auto [report, status] = preflightInWindow (library.path(), settings.file ("Chanfold.settings"));

    const auto db = defaultCacheFolder().getChildFile ("measurements.db");
    ASSERT_TRUE (db.replaceWithText ("not measurements"));

    const auto [damagedReport, damagedStatus] = preflightInWindow (library.path(), settings.file ("Chanfold.settings"));
    EXPECT_EQ (damagedReport, report);
    EXPECT_EQ (damagedStatus, "Measurement cache damaged\nIt was started anew");
}
