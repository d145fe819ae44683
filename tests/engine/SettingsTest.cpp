/*
 * Checks the settings path in three steps: control values are saved as text into a property store,
 * loaded back over a set of current controls, and captured into the settings a run works with.
 * Loading and capturing treat bad input differently, and the tests pin both: loading clamps an
 * out-of-range number to the nearest limit, while capturing turns an unknown item id into 0, no
 * choice. The stores are in-memory property sets, so these steps touch no settings file. The last
 * tests cover the bit depth chosen for a source and target, and the options that place the real
 * file.
 */
#include "model/RunSettings.h"
#include "model/SettingsStore.h"

#include <gtest/gtest.h>

#include <functional>

using namespace chanfold;

namespace
{
    // Every persisted key as an ordered list, the order saving must follow.
    const juce::StringArray persistedKeyOrder {
        "sampleRateId", "bitDepthId", "prefixSequential", "skipEmptyAndDup", "keepSameFolder", "normaliseOn",
        "normaliseTargetDb", "corrThreshold", "midSideTrigger", "chunkSeconds", "pannedMonoMaxDiffDb",
        "appendMono", "detectDupEmpty", "detectClipped", "includeSubfolders", "joinLRMonoPairs",
        "stripSilentStereoSide"
    };

    // Control values that differ from every default.
    ControlValues unusualControls()
    {
        ControlValues c;
        // The numbers differ from the defaults but stay inside the limits applied on load (ids 1
        // to 6 and 1 to 4, target -24 to 0 dB, difference 0 to 24 dB). A value outside them would
        // come back clamped and break the round-trip test.
        c.sampleRateId = 4;
        c.bitDepthId = 3;
        c.prefixSequential = true;
        c.skipEmptyAndDup = false;
        c.keepSameFolder = true;
        c.normaliseOn = true;
        c.normaliseTargetDb = -12.3;
        c.corrThreshold = 0.8765;
        c.midSideTrigger = -33.3;
        c.chunkSeconds = 0.37;
        // A whole number on purpose: the save test uses it to see that a double keeps its decimal
        // point as text.
        c.pannedMonoMaxDiffDb = 9.0;
        c.appendMono = true;
        c.detectDupEmpty = false;
        c.detectClipped = false;
        c.includeSubfolders = false;
        c.joinLRMonoPairs = true;
        c.stripSilentStereoSide = true;
        return c;
    }

    // Doubles are compared exactly, so saving as text must not lose a digit. A field added to
    // ControlValues has to be added here by hand, or the round trip won't notice it.
    void expectSameControls (const ControlValues& a, const ControlValues& b)
    {
        EXPECT_EQ (a.sampleRateId, b.sampleRateId);
        EXPECT_EQ (a.bitDepthId, b.bitDepthId);
        EXPECT_EQ (a.prefixSequential, b.prefixSequential);
        EXPECT_EQ (a.skipEmptyAndDup, b.skipEmptyAndDup);
        EXPECT_EQ (a.keepSameFolder, b.keepSameFolder);
        EXPECT_EQ (a.normaliseOn, b.normaliseOn);
        EXPECT_EQ (a.normaliseTargetDb, b.normaliseTargetDb);
        EXPECT_EQ (a.corrThreshold, b.corrThreshold);
        EXPECT_EQ (a.midSideTrigger, b.midSideTrigger);
        EXPECT_EQ (a.chunkSeconds, b.chunkSeconds);
        EXPECT_EQ (a.pannedMonoMaxDiffDb, b.pannedMonoMaxDiffDb);
        EXPECT_EQ (a.appendMono, b.appendMono);
        EXPECT_EQ (a.detectDupEmpty, b.detectDupEmpty);
        EXPECT_EQ (a.detectClipped, b.detectClipped);
        EXPECT_EQ (a.includeSubfolders, b.includeSubfolders);
        EXPECT_EQ (a.joinLRMonoPairs, b.joinLRMonoPairs);
        EXPECT_EQ (a.stripSilentStereoSide, b.stripSilentStereoSide);
    }
}

TEST (Settings, FirstStartSnapshotHoldsTheControlDefaults)
{
    // No settings file yet: loading an empty store over fresh controls changes nothing.
    juce::PropertySet empty;
    // Some keys fall back to fixed values instead of the controls passed in. Those fixed values
    // equal the control defaults, which is why an empty store changes nothing here.
    const auto controls = loadControlValues (empty, ControlValues {});
    const auto s = captureRunSettings (controls);

    EXPECT_EQ (s.chunkSeconds, 3.0);
    EXPECT_EQ (s.corrThreshold, 0.99);
    EXPECT_EQ (s.midSideTrigger, -50.0);
    EXPECT_EQ (s.pannedMonoMaxDiffDb, 0.0);
    EXPECT_EQ (s.targetSampleRate, 0);
    EXPECT_EQ (s.targetBitDepth, 0);
    EXPECT_FALSE (s.normaliseOn);
    EXPECT_EQ (s.normaliseTargetDb, -3.0);
    EXPECT_TRUE (s.detectDupEmpty);
    EXPECT_TRUE (s.detectClipped);
    EXPECT_TRUE (s.skipEmptyAndDup);
    EXPECT_TRUE (s.includeSubfolders);
    EXPECT_FALSE (s.appendMono);
    EXPECT_FALSE (s.prefixSequential);
    EXPECT_FALSE (s.keepSameFolder);
    EXPECT_FALSE (s.joinLRMonoPairs);
    EXPECT_FALSE (s.stripSilentStereoSide);

    // Id 1 is the item that captures 0, matching the two zero targets above.
    EXPECT_EQ (controls.sampleRateId, 1);
    EXPECT_EQ (controls.bitDepthId, 1);
}

TEST (Settings, EveryComboItemCapturesItsValue)
{
    // Walks the item table itself, so an item added there is covered without a change here.
    for (const auto& item : sampleRateItems)
    {
        ControlValues c;
        c.sampleRateId = item.itemId;
        EXPECT_EQ (captureRunSettings (c).targetSampleRate, item.value) << item.caption;
    }

    // An id no item has stands for no choice: the file's own rate is kept.
    for (int id : { 0, 7, -1 })
    {
        // The id is set directly, bypassing the clamp on load. Id 7 therefore captures 0 here,
        // whereas a stored 7 would first become 6.
        ControlValues c;
        c.sampleRateId = id;
        EXPECT_EQ (captureRunSettings (c).targetSampleRate, 0) << "item id " << id;
    }

    // Ids 1 to 4 are the real items; 0, 5 and -1 have none and give 0 bits.
    const struct { int id; int bits; } depths[] = { { 1, 0 }, { 2, 16 }, { 3, 24 }, { 4, 32 }, { 0, 0 }, { 5, 0 }, { -1, 0 } };

    for (const auto& d : depths)
    {
        ControlValues c;
        c.bitDepthId = d.id;
        EXPECT_EQ (captureRunSettings (c).targetBitDepth, d.bits) << "item id " << d.id;
    }
}

TEST (Settings, SkippingNeedsDuplicateDetection)
{
    // All four combinations. The second row is the one that matters: the toggle is on, but without
    // detection the captured value is off.
    const struct { bool toggle, detect, expected; } cases[] = {
        { true, true, true }, { true, false, false }, { false, true, false }, { false, false, false },
    };

    for (const auto& c : cases)
    {
        ControlValues controls;
        controls.skipEmptyAndDup = c.toggle;
        controls.detectDupEmpty = c.detect;
        const auto s = captureRunSettings (controls);
        EXPECT_EQ (s.skipEmptyAndDup, c.expected) << "toggle " << c.toggle << " detect " << c.detect;
        // The dependency runs one way: detection is captured as set, whatever the skip toggle
        // says.
        EXPECT_EQ (s.detectDupEmpty, c.detect);
    }
}

TEST (Settings, SavingWritesSeventeenKeysInOrderAsText)
{
    // The starting values have skipping off, so it is switched on to get the pair where the raw
    // toggle and the captured setting disagree.
    auto controls = unusualControls();
    controls.skipEmptyAndDup = true;        // the raw toggle, saved even with detection off
    controls.detectDupEmpty = false;

    juce::PropertySet store;
    saveControlValues (store, controls);

    // The property set keeps keys in the order they were first set, so comparing the joined names
    // checks count, spelling and order at once.
    const auto& props = store.getAllProperties();
    EXPECT_EQ (props.getAllKeys().joinIntoString (","), persistedKeyOrder.joinIntoString (","));

    // Ties the declared key table to the list in this test: a new or moved key must change in
    // both.
    juce::StringArray declared;
    for (auto* key : settingsKeys)
        declared.add (key);
    EXPECT_EQ (declared.joinIntoString (","), persistedKeyOrder.joinIntoString (","));

    EXPECT_EQ (props["sampleRateId"], "4");
    EXPECT_EQ (props["bitDepthId"], "3");
    EXPECT_EQ (props["skipEmptyAndDup"], "1");
    EXPECT_EQ (props["detectDupEmpty"], "0");
    EXPECT_EQ (props["prefixSequential"], "1");
    EXPECT_EQ (props["includeSubfolders"], "0");
    // Numbers are parsed back before comparing, so the test fixes the value and not the exact
    // digits written.
    EXPECT_EQ (props["normaliseTargetDb"].getDoubleValue(), -12.3);
    EXPECT_EQ (props["corrThreshold"].getDoubleValue(), 0.8765);
    EXPECT_TRUE (props["chunkSeconds"].containsChar ('.')) << props["chunkSeconds"];
    EXPECT_TRUE (props["pannedMonoMaxDiffDb"].containsChar ('.')) << "a double, not an int: " << props["pannedMonoMaxDiffDb"];

    // The snapshot still skips nothing.
    EXPECT_FALSE (captureRunSettings (controls).skipEmptyAndDup);
}

TEST (Settings, SavedValuesLoadBackUnchanged)
{
    const auto saved = unusualControls();
    juce::PropertySet store;
    saveControlValues (store, saved);

    // Loading over defaults exposes a key that isn't read back: its field would keep a default or
    // fallback, and each saved value differs from those.
    expectSameControls (loadControlValues (store, ControlValues {}), saved);

    // The other way round too: defaults saved over unusual controls restore the defaults.
    juce::PropertySet defaults;
    saveControlValues (defaults, ControlValues {});
    expectSameControls (loadControlValues (defaults, unusualControls()), ControlValues {});
}

TEST (Settings, StoredValuesAreClampedOnLoad)
{
    // Each row stores one key and reads one field through a function, widened to double so that
    // ids and decibel values share one table. Rows at or inside a limit, such as 6 or -7.5, show
    // that valid values pass unchanged.
    const struct
    {
        const char* key;
        const char* stored;
        std::function<double (const ControlValues&)> field;
        double expected;
    } cases[] = {
        { "sampleRateId", "9", [] (auto& c) { return (double) c.sampleRateId; }, 6 },
        { "sampleRateId", "7", [] (auto& c) { return (double) c.sampleRateId; }, 6 },
        { "sampleRateId", "6", [] (auto& c) { return (double) c.sampleRateId; }, 6 },
        { "sampleRateId", "0", [] (auto& c) { return (double) c.sampleRateId; }, 1 },
        { "sampleRateId", "-4", [] (auto& c) { return (double) c.sampleRateId; }, 1 },
        { "bitDepthId", "5", [] (auto& c) { return (double) c.bitDepthId; }, 4 },
        { "bitDepthId", "0", [] (auto& c) { return (double) c.bitDepthId; }, 1 },
        { "bitDepthId", "-2", [] (auto& c) { return (double) c.bitDepthId; }, 1 },
        { "normaliseTargetDb", "-40", [] (auto& c) { return c.normaliseTargetDb; }, -24 },
        { "normaliseTargetDb", "3.5", [] (auto& c) { return c.normaliseTargetDb; }, 0 },
        { "normaliseTargetDb", "-7.5", [] (auto& c) { return c.normaliseTargetDb; }, -7.5 },
        { "pannedMonoMaxDiffDb", "30", [] (auto& c) { return c.pannedMonoMaxDiffDb; }, 24 },
        { "pannedMonoMaxDiffDb", "-1", [] (auto& c) { return c.pannedMonoMaxDiffDb; }, 0 },
        { "pannedMonoMaxDiffDb", "12", [] (auto& c) { return c.pannedMonoMaxDiffDb; }, 12 },
    };

    for (const auto& c : cases)
    {
        // A fresh store per row keeps an earlier row's key from affecting this one.
        juce::PropertySet store;
        store.setValue (c.key, c.stored);
        EXPECT_EQ (c.field (loadControlValues (store, ControlValues {})), c.expected)
            << c.key << " stored as " << c.stored;
    }

    // A clamped sample-rate id also shows its item, so the snapshot follows it.
    juce::PropertySet store;
    store.setValue ("sampleRateId", "9");
    const auto loaded = loadControlValues (store, ControlValues {});
    EXPECT_EQ (loaded.sampleRateId, 6);
    // Stored 9 becomes id 6, which captures 192000. Without the clamp, 9 would match no item and
    // capture 0.
    EXPECT_EQ (captureRunSettings (loaded).targetSampleRate, 192000);

    // Replaces the stored 9. The -1 is clamped to id 1, which captures 0; the current controls' id
    // 4 is not used, because the key is present.
    store.setValue ("sampleRateId", "-1");
    EXPECT_EQ (captureRunSettings (loadControlValues (store, unusualControls())).targetSampleRate, 0);

    store.setValue ("bitDepthId", "5");
    EXPECT_EQ (captureRunSettings (loadControlValues (store, ControlValues {})).targetBitDepth, 32);
}

TEST (Settings, BoolKeysAreTrueForNonZeroIntegerText)
{
    // The text is read as an integer and compared with zero, so the word "true" counts as 0 and
    // loads as false, while -1 loads as true.
    const struct { const char* stored; bool expected; } cases[] = {
        { "1", true }, { "0", false }, { "2", true }, { "-1", true }, { "true", false }, { "", false },
    };

    for (const auto& c : cases)
    {
        juce::PropertySet store;
        store.setValue ("joinLRMonoPairs", c.stored);
        EXPECT_EQ (loadControlValues (store, ControlValues {}).joinLRMonoPairs, c.expected) << "\"" << c.stored << "\"";
    }
}

TEST (Settings, AbsentKeysFallBackToTheCurrentControlsOrFixedValues)
{
    // These controls differ from the fixed fallbacks too, so each expectation below can tell a
    // kept value from a fallback. For example, the decibel difference shows 9 but loads as 0.
    const auto current = unusualControls();
    juce::PropertySet empty;
    const auto loaded = loadControlValues (empty, current);

    // Keys that keep what the controls show.
    EXPECT_EQ (loaded.sampleRateId, current.sampleRateId);
    EXPECT_EQ (loaded.bitDepthId, current.bitDepthId);
    EXPECT_EQ (loaded.prefixSequential, current.prefixSequential);
    EXPECT_EQ (loaded.skipEmptyAndDup, current.skipEmptyAndDup);
    EXPECT_EQ (loaded.keepSameFolder, current.keepSameFolder);
    EXPECT_EQ (loaded.normaliseTargetDb, current.normaliseTargetDb);
    EXPECT_EQ (loaded.corrThreshold, current.corrThreshold);
    EXPECT_EQ (loaded.midSideTrigger, current.midSideTrigger);
    EXPECT_EQ (loaded.chunkSeconds, current.chunkSeconds);
    EXPECT_EQ (loaded.appendMono, current.appendMono);
    EXPECT_EQ (loaded.detectDupEmpty, current.detectDupEmpty);
    EXPECT_EQ (loaded.detectClipped, current.detectClipped);

    // Keys with a fixed fallback, whatever the controls show.
    EXPECT_FALSE (loaded.normaliseOn);
    EXPECT_EQ (loaded.pannedMonoMaxDiffDb, 0.0);
    EXPECT_TRUE (loaded.includeSubfolders);
    EXPECT_FALSE (loaded.joinLRMonoPairs);
    EXPECT_FALSE (loaded.stripSilentStereoSide);
}

TEST (Settings, EffectiveBitDepth)
{
    // A non-zero target wins, even when lower than the source (32 with target 16 gives 16). With
    // target 0 the source depth is kept, and a source of 0 or -1 gives 24.
    const struct { int source, target, expected; } cases[] = {
        { 0, 0, 24 }, { 16, 0, 16 }, { 24, 32, 32 }, { 8, 0, 8 }, { -1, 0, 24 },
        { 32, 16, 16 }, { 16, 24, 24 }, { 0, 16, 16 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (effectiveBitDepth (c.source, c.target), c.expected) << c.source << " bits, target " << c.target;
}

TEST (Settings, SettingsFileIsChanfoldSettingsInAnOrvaneFolder)
{
    // Only the path is worked out from the options; nothing is read or written.
    const auto options = settingsFileOptions();
    const auto file = options.getDefaultFile();

    EXPECT_EQ (file.getFileName(), "Chanfold.settings");
    EXPECT_EQ (file.getParentDirectory().getFileName(), "Orvane");
    EXPECT_EQ (options.storageFormat, juce::PropertiesFile::storeAsXML);
    // Zero makes a JUCE properties file save on each change instead of after a delay.
    EXPECT_EQ (options.millisecondsBeforeSaving, 0);
    EXPECT_FALSE (options.ignoreCaseOfKeyNames);
    EXPECT_FALSE (options.commonToAllUsers);
    EXPECT_FALSE (options.doNotSave);
    EXPECT_EQ (options.processLock, nullptr);
}
