#include "model/SettingsStore.h"

namespace chanfold
{

void ControlValues::selectSampleRateItem (int itemId)
{
    for (const auto& item : sampleRateItems)
    {
        if (item.itemId == itemId)
        {
            sampleRateId = itemId;
            sampleRateText = comboItemText (item.caption);
            return;
        }
    }
}

RunSettings captureRunSettings (const ControlValues& c)
{
    RunSettings s;
    s.chunkSeconds = c.chunkSeconds;
    s.corrThreshold = c.corrThreshold;
    s.midSideTrigger = c.midSideTrigger;
    s.pannedMonoMaxDiffDb = c.pannedMonoMaxDiffDb;
    s.targetSampleRate = sampleRateFromComboText (c.sampleRateText);
    s.targetBitDepth = bitDepthFromItemId (c.bitDepthId);
    s.normaliseOn = c.normaliseOn;
    s.normaliseTargetDb = c.normaliseTargetDb;
    s.detectDupEmpty = c.detectDupEmpty;
    s.detectClipped = c.detectClipped;
    s.skipEmptyAndDup = c.skipEmptyAndDup && c.detectDupEmpty;
    s.includeSubfolders = c.includeSubfolders;
    s.appendMono = c.appendMono;
    s.prefixSequential = c.prefixSequential;
    s.keepSameFolder = c.keepSameFolder;
    s.joinLRMonoPairs = c.joinLRMonoPairs;
    s.stripSilentStereoSide = c.stripSilentStereoSide;
    return s;
}

const char* const settingsKeys[17] = {
    "sampleRateId", "bitDepthId",
    "prefixSequential", "skipEmptyAndDup", "keepSameFolder", "normaliseOn",
    "normaliseTargetDb", "corrThreshold", "midSideTrigger", "chunkSeconds", "pannedMonoMaxDiffDb",
    "appendMono", "detectDupEmpty", "detectClipped", "includeSubfolders", "joinLRMonoPairs",
    "stripSilentStereoSide",
};

void saveControlValues (juce::PropertySet& store, const ControlValues& c)
{
    store.setValue ("sampleRateId", c.sampleRateId);
    store.setValue ("bitDepthId", c.bitDepthId);
    store.setValue ("prefixSequential", c.prefixSequential);
    store.setValue ("skipEmptyAndDup", c.skipEmptyAndDup);
    store.setValue ("keepSameFolder", c.keepSameFolder);
    store.setValue ("normaliseOn", c.normaliseOn);
    store.setValue ("normaliseTargetDb", c.normaliseTargetDb);
    store.setValue ("corrThreshold", c.corrThreshold);
    store.setValue ("midSideTrigger", c.midSideTrigger);
    store.setValue ("chunkSeconds", c.chunkSeconds);
    store.setValue ("pannedMonoMaxDiffDb", c.pannedMonoMaxDiffDb);
    store.setValue ("appendMono", c.appendMono);
    store.setValue ("detectDupEmpty", c.detectDupEmpty);
    store.setValue ("detectClipped", c.detectClipped);
    store.setValue ("includeSubfolders", c.includeSubfolders);
    store.setValue ("joinLRMonoPairs", c.joinLRMonoPairs);
    store.setValue ("stripSilentStereoSide", c.stripSilentStereoSide);
}

ControlValues loadControlValues (const juce::PropertySet& store, const ControlValues& current)
{
    ControlValues c = current;

    c.selectSampleRateItem (juce::jlimit (1, 6, store.getIntValue ("sampleRateId", current.sampleRateId)));
    c.bitDepthId = juce::jlimit (1, 4, store.getIntValue ("bitDepthId", current.bitDepthId));

    c.prefixSequential = store.getBoolValue ("prefixSequential", current.prefixSequential);
    c.skipEmptyAndDup = store.getBoolValue ("skipEmptyAndDup", current.skipEmptyAndDup);
    c.keepSameFolder = store.getBoolValue ("keepSameFolder", current.keepSameFolder);
    c.normaliseOn = store.getBoolValue ("normaliseOn", false);

    c.normaliseTargetDb = SettingRanges::normaliseTargetDb.clamp (
        store.getDoubleValue ("normaliseTargetDb", current.normaliseTargetDb));

    // These three are limited by their sliders' ranges when the window sets them.
    c.corrThreshold = SettingRanges::corrThreshold.clamp (store.getDoubleValue ("corrThreshold", current.corrThreshold));
    c.midSideTrigger = SettingRanges::midSideTrigger.clamp (store.getDoubleValue ("midSideTrigger", current.midSideTrigger));
    c.chunkSeconds = SettingRanges::chunkSeconds.clamp (store.getDoubleValue ("chunkSeconds", current.chunkSeconds));

    c.pannedMonoMaxDiffDb = SettingRanges::pannedMonoMaxDiffDb.clamp (store.getDoubleValue ("pannedMonoMaxDiffDb", 0.0));

    c.appendMono = store.getBoolValue ("appendMono", current.appendMono);
    c.detectDupEmpty = store.getBoolValue ("detectDupEmpty", current.detectDupEmpty);
    c.detectClipped = store.getBoolValue ("detectClipped", current.detectClipped);
    c.includeSubfolders = store.getBoolValue ("includeSubfolders", true);
    c.joinLRMonoPairs = store.getBoolValue ("joinLRMonoPairs", false);
    c.stripSilentStereoSide = store.getBoolValue ("stripSilentStereoSide", false);

    return c;
}

juce::PropertiesFile::Options settingsFileOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Chanfold";
    options.filenameSuffix = "settings";
    options.folderName = "Orvane";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 0;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

} // namespace chanfold
