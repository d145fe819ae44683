#include "reports/PlannedOutput.h"

#include "processing/OutputLayout.h"
#include "model/FileNames.h"

namespace chanfold
{

namespace
{
    FileAction actionFor (const FileRecord& record, const RunSettings& settings, const LRPair* pair)
    {
        // A pair is joined (or fails to join) whatever became of its halves' reads since.
        if (pair != nullptr && record.pair.has_value())
            return record.pair->isLeft ? FileAction::joinPair : FileAction::joinedWithPair;

        if (! record.readable || ! record.header.has_value())
            return FileAction::none;

        if (record.category == FileCategory::MultiChannel)
            return FileAction::skipMultiChannel;

        if (settings.skipEmptyAndDup && record.empty.value_or (false))
            return FileAction::skipEmpty;

        if (settings.skipEmptyAndDup && record.duplicate.value_or (false))
            return FileAction::skipDuplicate;

        switch (record.category)
        {
            case FileCategory::OneSidedStereo:
            case FileCategory::DualMono:
            case FileCategory::PannedMono:
                return FileAction::convertToMono;

            case FileCategory::Mono:
            case FileCategory::Stereo:
                break;

            case FileCategory::Unreadable:
            case FileCategory::MultiChannel:
            case FileCategory::PairMember:
                return FileAction::none;
        }

        const auto& header = *record.header;

        if (needsResampling (header.sampleRate, settings))
            return FileAction::resample;

        if (needsRewriting (header.bitsPerSample, record.clipped.value_or (false), settings))
            return FileAction::rewrite;

        return FileAction::copy;
    }

    // What getChildFile gives for a plain name (no separator, not "." or ".."), without
    // parsing the whole path again: this runs for every file of a report.
    juce::File plainChild (const juce::File& folder, const char* name)
    {
        return juce::File::createFileWithoutCheckingPath (juce::File::addTrailingSeparator (folder.getFullPathName()) + name);
    }
}

void planOutput (FileRecord& record, const juce::File& targetFolder,
                 const RunSettings& settings, const LRPair* pair)
{
    record.plannedAction = actionFor (record, settings, pair);
    record.outputName = {};

    // The layout a run makes, with the output folder's name left out.
    const auto outputFolder = plainChild (targetFolder, "cfd");
    const auto monoFolder = settings.keepSameFolder ? outputFolder : plainChild (outputFolder, "Mono Files");
    const auto stereoFolder = settings.keepSameFolder ? outputFolder : plainChild (outputFolder, "Stereo Files");

    // The source's place below the target, as mirroredPath gives it.
    const auto prefixed = [&] (const juce::File& root)
    {
        return applySequentialPrefix (root.getChildFile (record.path), record.number - 1, settings.prefixSequential);
    };

    juce::File output;

    switch (record.plannedAction)
    {
        case FileAction::copy:
        case FileAction::rewrite:
        case FileAction::resample:
            output = prefixed (record.category == FileCategory::Mono ? monoFolder : stereoFolder);
            break;

        case FileAction::convertToMono:
            if (record.category == FileCategory::PannedMono && record.stereoField.has_value())
                output = pannedMonoName (prefixed (monoFolder), record.stereoField->panLeft, record.stereoField->panPercent);
            else
                output = settings.appendMono ? appendMonoSuffix (prefixed (monoFolder)) : prefixed (monoFolder);
            break;

        case FileAction::joinPair:
        case FileAction::joinedWithPair:
            output = pairOutputName (*pair, targetFolder, stereoFolder, settings.prefixSequential);
            break;

        case FileAction::none:
        case FileAction::skipEmpty:
        case FileAction::skipDuplicate:
        case FileAction::skipMultiChannel:
            return;
    }

    record.outputName = pathBelow (output, outputFolder);
}

} // namespace chanfold
