#include "preflight/PreflightRun.h"

#include "preflight/FolderDiscovery.h"
#include "preflight/PairMatching.h"
#include "analysis/Fingerprint.h"
#include "analysis/LevelChecks.h"
#include "analysis/StereoField.h"
#include "model/DisplayText.h"
#include "model/FileFacts.h"
#include "audiofile/AudioReading.h"

#include <cmath>

namespace chanfold
{

namespace
{
    juce::String terminalText (const juce::StringArray& lines)
    {
        juce::String text;
        text.preallocateBytes ((size_t) lines.size() * 48);

        // Names may hold control characters; a line stays one line.
        for (const auto& line : lines)
            text << escapeControlCharacters (line) << "\n";

        return text;
    }
}

PreflightRun::PreflightRun (const RunSettings& s, const juce::File& folder,
                            ProgressCallback progress, FinishedCallback finished, TextCallback text,
                            StopCheck stop, Clock c)
    : settings (s), targetFolder (folder),
      onProgress (std::move (progress)), onFinished (std::move (finished)), onText (std::move (text)),
      shouldStop (std::move (stop)),
      clock (c != nullptr ? std::move (c) : Clock ([] { return juce::Time::getMillisecondCounter(); }))
{
    registerAudioFormats (formats);
}

void PreflightRun::flushText (bool force)
{
    if (onText == nullptr)
        return;

    const auto now = clock();

    if (! force && lastFlushMs != 0 && now - lastFlushMs < textIntervalMs)
        return;

    lastFlushMs = now;
    onText (terminalText (lines));
}

bool PreflightRun::run()
{
    auto discovered = discoverAudioFiles (targetFolder, settings.includeSubfolders);
    auto files = std::move (discovered.files);
    notRead = std::move (discovered.problems);
    sortFileList (files, targetFolder);
    const auto total = (int) files.size();

    lines.add ("Target folder path:");
    lines.add (targetFolder.getFullPathName());
    lines.add ({});
    lines.add ("Found " + juce::String (total) + " audio files in " + targetFolder.getFileName() + ":");
    lines.add ({});
    flushText (true);

    if (total == 0)
    {
        lines.add ("No supported audio files found.");
        lines.add ({});
        appendNotReadSection (lines, notRead);
        flushText (true);

        if (onFinished != nullptr)
            onFinished (std::move (files));

        return true;
    }

    if (settings.joinLRMonoPairs)
    {
        for (const auto& pair : matchLRPairs (formats, files).pairs)
        {
            pairMembers.insert (pair.left.getFullPathName());
            pairMembers.insert (pair.right.getFullPathName());

            findings.pairs.push_back (formatFileNumber (pair.leftIndex + 1) + " "
                                      + displayName (pair.left, targetFolder, settings.includeSubfolders) + " + "
                                      + displayName (pair.right, targetFolder, settings.includeSubfolders) + " -> "
                                      + pair.baseName + "_ST" + pair.left.getFileExtension());
        }
    }

    for (int i = 0; i < total; ++i)
    {
        if (stopped())
            return false;

        if (onProgress != nullptr)
            onProgress (i + 1, total, files[(size_t) i]);

        if (! examineFile (files[(size_t) i], i))
            return false;
    }

    lines.add ({});
    lines.add ("Preflight summary:");
    lines.add ({});
    appendNotReadSection (lines, notRead);

    if (settings.detectDupEmpty)
    {
        findings.duplicateGroups = duplicates.duplicateGroupCount();
        findings.duplicateFiles = duplicates.duplicateFileCount();
    }

    appendSummaryBody (lines, findings, settings);
    flushText (true);

    if (onFinished != nullptr)
        onFinished (std::move (files));

    return true;
}

bool PreflightRun::examineFile (const juce::File& file, int index)
{
    const auto isPairMember = pairMembers.count (file.getFullPathName()) > 0;

    const auto number = formatFileNumber (index + 1);
    const auto name = displayName (file, targetFolder, settings.includeSubfolders);

    const auto lineIndex = lines.size();
    lines.add ("Reading " + name + "...");
    flushText (false);

    const auto bytes = file.getSize();
    const auto size = formatSizeMB (bytes);
    ReaderProblem problem;
    auto reader = openAudioReader (formats, file, problem);

    if (reader == nullptr)
    {
        // Damaged content is "corrupt"; a file that could not be used at all says why.
        const auto kind = problem.corrupt ? juce::String ("corrupt") : "unreadable: " + problem.reason;
        lines.set (lineIndex, number + " " + name + " (" + kind + ", size " + size + ")");
        flushText (false);
        return true;
    }

    const auto channels = (int) reader->numChannels;
    lines.set (lineIndex, number + " " + name + " (" + channelClassName (channels) + ", size " + size + ")");
    flushText (false);

    if (channels != 1 && channels != 2)
    {
        findings.multiChannel.push_back (number + " " + name);
        return true;
    }

    ++findings.monoOrStereo;

    if (settings.detectDupEmpty && ! isPairMember)
    {
        const auto fingerprint = contentFingerprint (file, shouldStop);

        if (stopped())
            return false;

        duplicates.add (fingerprint, name);
    }

    if (isLargeFile (bytes))
        findings.large.push_back (number + " " + name + " (" + size + ")");

    if (! isPairMember && (settings.detectDupEmpty || settings.detectClipped))
    {
        const auto peak = measurePeak (*reader, channels, shouldStop);

        if (stopped())
            return false;

        if (settings.detectDupEmpty && isEmptyPeak (peak))
            findings.empty.push_back (number + " " + name);

        if (settings.detectClipped && isClippedPeak (peak))
            findings.clipped.push_back (number + " " + name);
    }

    const auto sampleRate = (int) std::lround (reader->sampleRate);
    const auto bits = (int) reader->bitsPerSample;
    reader.reset();

    if (needsSampleRateChange (sampleRate, settings.targetSampleRate))
        findings.sampleRateChange.push_back (number + " " + name);

    if (needsBitDepthChange (bits, settings.targetBitDepth))
        findings.bitDepthChange.push_back (number + " " + name);

    if (channels != 2)
        return true;

    if (settings.stripSilentStereoSide)
    {
        const auto side = detectSilentSide (formats, file, settings.chunkSeconds, shouldStop);

        if (stopped())
            return false;

        if (side.silentSideFound)
        {
            // A one-sided file is reported as such and nothing else, so its
            // stereo field need not be measured.
            findings.oneSided.push_back (number + " " + name + " -> mono from "
                                         + (side.keptSide == 0 ? "LEFT" : "RIGHT"));
            return true;
        }
    }

    const auto field = analyseStereoField (formats, file, settings.chunkSeconds, settings.corrThreshold,
                                           settings.midSideTrigger, settings.pannedMonoMaxDiffDb, false,
                                           shouldStop);
    if (stopped())
        return false;

    if (field.isDualMono)
        findings.dualMono.push_back (number + " " + name);
    else if (field.isPannedMono)
        findings.panned.push_back (number + " " + name + " -> _MONO_pan" + (field.panLeft ? "L" : "R")
                                   + juce::String (field.panPercent));

    return true;
}

} // namespace chanfold
