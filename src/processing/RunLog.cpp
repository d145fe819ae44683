#include "processing/RunLog.h"

#include "audiofile/SystemError.h"
#include "model/DisplayText.h"
#include "model/FileFacts.h"
#include "processing/RunOutcome.h"

#include <cmath>

namespace chanfold
{

namespace
{
    const char* const ruleLine = "============================================================";

    juce::String onOff (bool on)
    {
        return on ? "ON" : "OFF";
    }

    juce::String twoDigits (juce::int64 value)
    {
        return juce::String (value).paddedLeft ('0', 2);
    }

    juce::String bitDepthSetting (int targetBitDepth)
    {
        switch (targetBitDepth)
        {
            case 16: return "16-bit";
            case 24: return "24-bit";
            case 32: return "32-bit float";
            default: return "preserve original";
        }
    }
}

//==============================================================================
juce::String runLogFileName (juce::Time startedAt)
{
    return "cfd log " + startedAt.formatted ("%Y-%m-%d %H.%M.%S") + ".txt";
}

juce::File runLogFile (const juce::File& outputFolder, juce::Time startedAt)
{
    return outputFolder.getChildFile (runLogFileName (startedAt));
}

juce::String withReason (const juce::String& reason)
{
    return reason.isEmpty() ? juce::String() : " (" + reason + ")";
}

juce::String displayPath (const juce::File& file, const juce::File& targetFolder)
{
    const auto root = "/" + targetFolder.getFileName();
    const auto separator = juce::File::getSeparatorChar();

    if (file.getFullPathName().equalsIgnoreCase (targetFolder.getFullPathName()))
        return root;

    if (file.isAChildOf (targetFolder))
        return root + "/" + file.getRelativePathFrom (targetFolder).replaceCharacter (separator, '/');

    return file.getFullPathName().replaceCharacter (separator, '/');
}

juce::String ordinalSuffix (int day)
{
    const auto lastTwo = day % 100;

    if (lastTwo == 11 || lastTwo == 12 || lastTwo == 13)
        return "th";

    switch (day % 10)
    {
        case 1:  return "st";
        case 2:  return "nd";
        case 3:  return "rd";
        default: return "th";
    }
}

juce::String formatRunDate (juce::Time time)
{
    const auto day = time.getDayOfMonth();
    return juce::String (day) + ordinalSuffix (day) + " " + time.formatted ("%B %Y at %H.%M");
}

juce::String formatDuration (double seconds)
{
    const auto ms = (juce::int64) std::llround (juce::jmax (0.0, seconds) * 1000.0);
    const auto h = ms / 3600000;
    const auto m = ms / 60000 - h * 60;
    const auto s = ms / 1000 - (ms / 60000) * 60;

    if (h > 0)
        return juce::String (h) + "h" + twoDigits (m) + "m" + twoDigits (s) + "s";

    if (m > 0)
        return juce::String (m) + "m" + twoDigits (s) + "s";

    return juce::String (s) + "s";
}

juce::String formatOutputSampleRate (int sampleRate)
{
    if (sampleRate <= 0)
        return "preserved original";

    const auto x = sampleRate / 1000.0;
    const auto whole = std::round (x);

    if (std::abs (x - whole) < 1e-6)
        return juce::String ((juce::int64) whole) + "k";

    return juce::String (x, 1) + "k";
}

juce::String formatOutputBitDepth (const std::vector<int>& bitDepths)
{
    if (bitDepths.empty())
        return "n/a";

    for (auto bits : bitDepths)
        if (bits != bitDepths.front())
            return "mixed";

    return juce::String (bitDepths.front()) + "bit";
}

//==============================================================================
RunLog::~RunLog()
{
    close();
}

void RunLog::open (const juce::File& newLogFile, const juce::File& newTargetFolder,
                   const juce::File& newOutputFolder, Echo newEcho)
{
    close();

    logFile = newLogFile;
    targetFolder = newTargetFolder;
    outputFolder = newOutputFolder;
    echo = std::move (newEcho);
    fileNumber = 0;
    bytesWritten = 0;
    problem = {};

    // A run's log is always a file of its own: never one that is already there.
    logFile.getParentDirectory().createDirectory();

    // No buffer of its own (size 0): each line reaches the file with a single write,
    // so the file is complete after every line without forcing it to disk line by
    // line (a sync per line costs milliseconds per file on a big batch). The file is
    // synced once, when the log is closed.
    int error = 0;
    stream = FileSink::createNew (logFile, 0, error);

    if (stream == nullptr)
        fail ("could not create the log file: " + systemErrorText (error));

    if (stream == nullptr && echo)
        echo ("WARNING: Could not create log file: " + logFile.getFullPathName());
}

void RunLog::fail (const juce::String& why)
{
    if (problem.isEmpty())
        problem = why;
}

void RunLog::close()
{
    if (stream == nullptr)
        return;

    if (! stream->sync())
        fail ("writing the log failed: " + systemErrorText (stream->getError()));

    // Asked of the open file: a log whose folder was moved during the run is whole there.
    const auto onDisk = stream->sizeOnDisk();
    stream.reset();

    if (isComplete() && onDisk != bytesWritten)
        fail ("the log file holds " + juce::String (onDisk) + " of the " + juce::String (bytesWritten)
              + " bytes written");
}

void RunLog::writeLine (const juce::String& rawText)
{
    const auto text = escapeControlCharacters (rawText);

    if (stream != nullptr)
    {
        const auto line = text + "\n";
        const auto bytes = line.getNumBytesAsUTF8();

        if (stream->write (line.toRawUTF8(), bytes))
        {
            bytesWritten += (juce::int64) bytes;
        }
        else
        {
            // Nothing more goes to the file: it keeps an unbroken beginning of the
            // log rather than one with a hole where the disk was full.
            fail ("writing the log failed: " + systemErrorText (stream->getError()));
            stream.reset();
        }
    }

    if (echo)
        echo (text);
}

void RunLog::setFileNumber (int number) noexcept
{
    fileNumber = juce::jmax (0, number);
}

juce::String RunLog::displayPath (const juce::File& file) const
{
    return chanfold::displayPath (file, targetFolder);
}

//==============================================================================
void RunLog::writeHeader (const RunSettings& settings)
{
    writeHeader (settings, juce::Time::getCurrentTime());
}

void RunLog::writeHeader (const RunSettings& settings, juce::Time startedAt)
{
    writeLine (ruleLine);
    writeLine ("Orvane Chanfold run log");
    writeLine ("Started: " + formatRunDate (startedAt));
    writeLine ("cfd folder path: " + outputFolder.getFullPathName());
    writeLine ("Correlation threshold: " + juce::String (settings.corrThreshold, 4));
    writeLine ("Side/Mid dB threshold: " + juce::String (settings.midSideTrigger, 1));
    writeLine ("Chunk seconds: " + juce::String (settings.chunkSeconds, 2));

    if (settings.pannedMonoMaxDiffDb > 0.0)
        writeLine ("Panned mono detection: " + juce::String (juce::roundToInt (settings.pannedMonoMaxDiffDb))
                   + "dB max L/R RMS difference");
    else
        writeLine ("Panned mono detection: OFF");

    writeLine ("Join L/R mono pairs: " + onOff (settings.joinLRMonoPairs));
    writeLine ("Strip silent stereo side: " + onOff (settings.stripSilentStereoSide));

    if (settings.targetSampleRate >= 1)
        writeLine ("Target sample rate: " + juce::String (settings.targetSampleRate) + "Hz");
    else
        writeLine ("Target sample rate: preserve original");

    writeLine ("Target bit depth: " + bitDepthSetting (settings.targetBitDepth));

    if (settings.normaliseOn)
        writeLine ("Normalise ON, with target of " + juce::String (settings.normaliseTargetDb, 1) + "dBFS peak");
    else
        writeLine ("Normalise OFF");

    writeLine (ruleLine);
    writeLine ({});
}

void RunLog::writeFileEntry (const FileEntry& entry)
{
    const auto counts = " | Active chunks: " + juce::String (entry.activeChunks)
                      + " | Ignored silent chunks: " + juce::String (entry.silentChunks)
                      + " | Total chunks: " + juce::String (entry.totalChunks);

    writeLine ("Processed: " + formatFileNumber (fileNumber) + " " + entry.source.getFileName()
               + " -> " + entry.decision);
    writeLine ("Path: " + displayPath (entry.source));
    writeLine ("Sample Rate: " + juce::String (entry.sampleRate)
               + " | Bit Depth: " + (entry.bitsPerSample < 1 ? juce::String ("Unknown") : juce::String (entry.bitsPerSample))
               + " | Channels: " + juce::String (entry.channels)
               + " | Duration: " + formatDuration (entry.durationSeconds));

    if (entry.heldFrames < entry.declaredFrames)
        writeLine ("Short source: holds " + juce::String (entry.heldFrames) + " of the " + juce::String (entry.declaredFrames)
                   + " frames its header declares (" + formatShortDuration (entry.heldFrames, entry.exactSampleRate) + " of "
                   + formatShortDuration (entry.declaredFrames, entry.exactSampleRate) + ")");

    if (entry.totalChunks < 1)
        writeLine ("Analysis: n/a");
    else if (entry.activeChunks < 1)
        writeLine ("Analysis: no active chunks" + counts);
    else
        writeLine ("Measured correlation: " + juce::String (entry.correlation, 4)
                   + " | Median Side/Mid: " + juce::String (entry.sideMidDb, 2) + " dB" + counts);

    writeLine ("Decision: " + entry.decision);

    if (entry.monoOutput.has_value())
        writeLine ("Output (Mono): " + displayPath (*entry.monoOutput));

    if (entry.stereoOutput.has_value())
        writeLine ("Output (Stereo): " + displayPath (*entry.stereoOutput));

    for (const auto& leftOut : entry.metadataLeftOut)
        writeLine ("Metadata left out: " + leftOut);

    writeLine ({});
    writeLine ({});
}

void RunLog::writeUnreadableEntry (const juce::File& source, const juce::String& reason, const juce::String& detail)
{
    writeLine ("Processed: " + formatFileNumber (fileNumber) + " " + source.getFileName() + " -> Read FAILED"
               + withReason (detail));
    writeLine ("Path: " + displayPath (source));
    writeLine ("Decision: " + reason + withReason (detail));
    writeLine ({});
    writeLine ({});
}

void RunLog::writeNotReadEntry (const juce::String& name, bool isFolder, const juce::String& reason)
{
    writeLine ("Not read: /" + targetFolder.getFileName() + "/" + name + " -> Read FAILED"
               + withReason ((isFolder ? "unreadable folder: " : "unreadable: ") + reason));
    writeLine ({});
    writeLine ({});
}

void RunLog::writeStopLine (int filesHandled, int totalFiles)
{
    writeLine (stoppedByUserSentence (filesHandled, totalFiles));
}

void RunLog::writeLeftoversLine (int removed)
{
    writeLine ("Removed " + juce::String (removed) + (removed == 1 ? " temporary file" : " temporary files")
               + " left in earlier output folders by a run that did not finish.");
    writeLine ({});
}

void RunLog::writeFooter (const RunCounters& counters, const juce::String& outputSampleRateText,
                          const juce::String& outputBitDepthText)
{
    writeFooter (counters, outputSampleRateText, outputBitDepthText, juce::Time::getCurrentTime());
}

void RunLog::writeFooter (const RunCounters& counters, const juce::String& outputSampleRateText,
                          const juce::String& outputBitDepthText, juce::Time finishedAt)
{
    writeLine (ruleLine);
    writeLine ("Deets");
    writeLine ("  File converted to mono: " + juce::String (counters.dualMonoConverted));
    writeLine ("  L/R mono pairs joined: " + juce::String (counters.pairsJoined));
    writeLine ("  Silent-side stereo converted: " + juce::String (counters.silentSideConverted));
    writeLine ("  Panned-mono stereo converted: " + juce::String (counters.pannedMonoConverted));
    writeLine ("  Files rewritten: " + juce::String (counters.filesRewritten));
    writeLine ("  Mono files copied: " + juce::String (counters.monoCopied));
    writeLine ("  Stereo files copied: " + juce::String (counters.stereoCopied));
    writeLine ("  Empty files skipped: " + juce::String (counters.emptySkipped));
    writeLine ("  Duplicate files skipped: " + juce::String (counters.duplicatesSkipped));
    writeLine ("  Multi-channel skipped: " + juce::String (counters.multiChannelSkipped));
    writeLine ("  Errors: " + juce::String (counters.errors));
    writeLine ("  Output sample rate: " + outputSampleRateText);
    writeLine ("  Output bitrate: " + outputBitDepthText);
    writeLine ("Finished: " + formatRunDate (finishedAt));
    writeLine (ruleLine);
    writeLine ("cfd path: " + outputFolder.getFullPathName());
    writeLine ("Log file: " + logFile.getFullPathName());
    writeLine (ruleLine);
    writeLine ("Orvane Chanfold | Process complete.");
}

} // namespace chanfold
