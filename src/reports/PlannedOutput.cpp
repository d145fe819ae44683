#include "reports/PlannedOutput.h"

#include "processing/OutputLayout.h"
#include "model/FileNames.h"

#include <string_view>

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

    // What folder.getChildFile (relative) gives, without its parsing where the joined
    // path is already in the form it would make: absolute, without an empty component
    // or one that begins with a dot (".", "..", hidden names), and not ending in a
    // separator. A path below the target is in that form unless a name in it begins
    // with a dot; any other is left to getChildFile.
    juce::File childFile (const juce::File& folder, const juce::String& relative)
    {
        const auto joined = juce::File::addTrailingSeparator (folder.getFullPathName()) + relative;
        const std::string_view path (joined.toRawUTF8());

        const bool plain = ! relative.isEmpty() && ! relative.startsWithChar ('~')
                           && path.front() == '/' && path.back() != '/'
                           && path.find ("//") == std::string_view::npos && path.find ("/.") == std::string_view::npos;

        return plain ? juce::File::createFileWithoutCheckingPath (joined) : folder.getChildFile (relative);
    }
}

OutputPlanner::OutputPlanner (const juce::File& target, const RunSettings& runSettings)
    : targetFolder (target), settings (runSettings), outputFolder (plainChild (target, "cfd")),
      monoFolder (settings.keepSameFolder ? outputFolder : plainChild (outputFolder, "Mono Files")),
      stereoFolder (settings.keepSameFolder ? outputFolder : plainChild (outputFolder, "Stereo Files"))
{
}

void OutputPlanner::plan (FileRecord& record, const LRPair* pair) const
{
    record.plannedAction = actionFor (record, settings, pair);
    record.outputName = {};

    // The source's place below the target, as mirroredPath gives it.
    const auto prefixed = [&] (const juce::File& root)
    {
        return applySequentialPrefix (childFile (root, record.path), record.number - 1, settings.prefixSequential);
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
