/*
 * Turns the settings, per-file facts and counters of a run into lines of text and passes each to
 * writeLine, the one place that writes to the log file. open has to come first, because it sets
 * the folders that paths are shown against and clears the state of an earlier log. setFileNumber
 * goes before each numbered entry, and close comes last, when the synced file is measured against
 * the bytes counted in writeLine. A failure on the way is kept in problem, which isComplete reads,
 * while lines go on reaching the echo. The free functions for dates, durations, paths and rates
 * keep no state and can be used without a log.
 */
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

    // Pads to at least two characters: 5 becomes "05", and a longer number is left as it is.
    juce::String twoDigits (juce::int64 value)
    {
        return juce::String (value).paddedLeft ('0', 2);
    }

    // A depth other than 16, 24 or 32, 0 included, reads as keeping the source's depth.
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
    // Dots stand between hours, minutes and seconds because Windows does not allow a colon in a
    // file name.
    return "cfd log " + startedAt.formatted ("%Y-%m-%d %H.%M.%S") + ".txt";
}

juce::File runLogFile (const juce::File& outputFolder, juce::Time startedAt)
{
    return outputFolder.getChildFile (runLogFileName (startedAt));
}

// The leading space belongs to the result, so callers can append it without first testing for an
// empty reason.
juce::String withReason (const juce::String& reason)
{
    return reason.isEmpty() ? juce::String() : " (" + reason + ")";
}

juce::String displayPath (const juce::File& file, const juce::File& targetFolder)
{
    const auto root = "/" + targetFolder.getFileName();
    const auto separator = juce::File::getSeparatorChar();

    // The folder itself needs its own test, since isAChildOf is false for a file compared with
    // itself.
    if (file.getFullPathName().equalsIgnoreCase (targetFolder.getFullPathName()))
        return root;

    // With the target /a/Takes, the file /a/Takes/sub/x.wav becomes "/Takes/sub/x.wav": what lies
    // above the target is dropped.
    if (file.isAChildOf (targetFolder))
        return root + "/" + file.getRelativePathFrom (targetFolder).replaceCharacter (separator, '/');

    return file.getFullPathName().replaceCharacter (separator, '/');
}

juce::String ordinalSuffix (int day)
{
    // 11, 12 and 13 take "th" although they end in 1, 2 and 3, so they are caught before the last
    // digit is looked at. 21 passes this test and gets "st" from its 1.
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
    // The day is taken as a number because %d would pad it, giving "07th" instead of "7th".
    const auto day = time.getDayOfMonth();
    return juce::String (day) + ordinalSuffix (day) + " " + time.formatted ("%B %Y at %H.%M");
}

juce::String formatDuration (double seconds)
{
    // Rounding to whole milliseconds comes first and the divisions below then cut off, so 59.9996
    // s counts as 60000 ms and prints "1m00s", while 59.9994 s stays at 59999 ms and prints "59s".
    const auto ms = (juce::int64) std::llround (juce::jmax (0.0, seconds) * 1000.0);
    const auto h = ms / 3600000;
    // Each unit is the whole count less what the larger units hold. For 3725000 ms, h is 1, m is
    // 62 - 60 = 2 and s is 3725 - 62 * 60 = 5, which prints "1h02m05s".
    const auto m = ms / 60000 - h * 60;
    const auto s = ms / 1000 - (ms / 60000) * 60;

    // The largest unit shown is not padded, the ones after it are, and leading units of zero are
    // left out.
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

    // Rates are whole Hz, so one that is not a multiple of 1000 lies at least 0.001 from a whole
    // number here. The tolerance therefore only absorbs floating-point error: 48000 gives "48k",
    // 44100 goes on to "44.1k".
    if (std::abs (x - whole) < 1e-6)
        return juce::String ((juce::int64) whole) + "k";

    return juce::String (x, 1) + "k";
}

juce::String formatOutputBitDepth (const std::vector<int>& bitDepths)
{
    if (bitDepths.empty())
        return "n/a";

    // Comparing with the first depth is enough: 24, 24, 16 differs at the third and gives "mixed".
    for (auto bits : bitDepths)
        if (bits != bitDepths.front())
            return "mixed";

    return juce::String (bitDepths.front()) + "bit";
}

//==============================================================================
RunLog::~RunLog()
{
    // Syncs and checks a log that is still open. A caller that wants the result of those checks
    // has to call close itself, because problem goes away with the object.
    close();
}

void RunLog::open (const juce::File& newLogFile, const juce::File& newTargetFolder,
                   const juce::File& newOutputFolder, Echo newEcho)
{
    // Must run before the fields below change, since it compares the earlier file with
    // bytesWritten. Anything it finds is cleared with problem a few lines on, so the state of an
    // earlier log has to be read before opening the next.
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

    // The run goes on without a file: while stream is null, writeLine serves the echo alone.
    if (stream == nullptr && echo)
        echo ("WARNING: Could not create log file: " + logFile.getFullPathName(), LineKind::text);
}

// Keeps the first reason and ignores later ones. isComplete takes an empty problem as success, so
// the text given here must not be empty.
void RunLog::fail (const juce::String& why)
{
    if (problem.isEmpty())
        problem = why;
}

void RunLog::close()
{
    // Nothing is open when creation failed, a write failed or close already ran, so a second call,
    // such as the destructor's, does nothing and leaves problem as it was.
    if (stream == nullptr)
        return;

    // The error is read from the stream, so this has to come before the stream is released.
    if (! stream->sync())
        fail ("writing the log failed: " + systemErrorText (stream->getError()));

    // Asked of the open file: a log whose folder was moved during the run is whole there.
    const auto onDisk = stream->sizeOnDisk();
    stream.reset();

    // Skipped when a problem is already known, so the earlier cause stands. With 5000 bytes
    // counted and 4096 in the file, the log is reported as incomplete although each write
    // succeeded.
    if (isComplete() && onDisk != bytesWritten)
        fail ("the log file holds " + juce::String (onDisk) + " of the " + juce::String (bytesWritten)
              + " bytes written");
}

void RunLog::writeLine (LineKind kind, const juce::String& rawText)
{
    // Escaping comes before the line end is added, otherwise that "\n" would be escaped too. File
    // and echo get the same escaped text.
    const auto text = escapeControlCharacters (rawText);

    if (stream != nullptr)
    {
        const auto line = text + "\n";
        // Counts bytes, not characters, because the total is compared with a file size: "é" is one
        // character but two bytes in UTF-8.
        const auto bytes = line.getNumBytesAsUTF8();

        if (stream->write (line.toRawUTF8(), bytes))
        {
            // Only accepted lines are counted, which is what lets close compare the total with the
            // file.
            bytesWritten += (juce::int64) bytes;
        }
        else
        {
            // Nothing more goes to the file: it keeps an unbroken beginning of the
            // log rather than one with a hole where the disk was full.
            fail ("writing the log failed: " + systemErrorText (stream->getError()));
            // Comes after getError, which needs the stream. From here hasFile is false and close
            // returns at once, leaving the reason in problem.
            stream.reset();
        }
    }

    // Stands outside the stream test, so a line whose write has just failed is still echoed. The
    // echo may be empty, and calling an empty std::function throws.
    if (echo)
        echo (text, kind);
}

// The number stays until the next call or open; the entries do not count it up themselves.
void RunLog::setFileNumber (int number) noexcept
{
    fileNumber = juce::jmax (0, number);
}

juce::String RunLog::displayPath (const juce::File& file) const
{
    // The namespace is needed because the member of the same name hides the free function that
    // takes two arguments.
    return chanfold::displayPath (file, targetFolder);
}

//==============================================================================
void RunLog::writeHeader (const RunSettings& settings)
{
    writeHeader (settings, juce::Time::getCurrentTime());
}

void RunLog::writeHeader (const RunSettings& settings, juce::Time startedAt)
{
    writeLine (LineKind::text, ruleLine);
    writeLine (LineKind::heading, "Orvane Chanfold run log");
    writeLine (LineKind::text, "Started: " + formatRunDate (startedAt));
    writeLine (LineKind::text, "cfd folder path: " + outputFolder.getFullPathName());
    writeLine (LineKind::text, "Correlation threshold: " + juce::String (settings.corrThreshold, 4));
    writeLine (LineKind::text, "Side/Mid dB threshold: " + juce::String (settings.midSideTrigger, 1));
    writeLine (LineKind::text, "Chunk seconds: " + juce::String (settings.chunkSeconds, 2));

    // A limit of 0 or less prints as OFF. Others are rounded to whole dB, so 1.6 prints as "2dB".
    if (settings.pannedMonoMaxDiffDb > 0.0)
        writeLine (LineKind::text, "Panned mono detection: " + juce::String (juce::roundToInt (settings.pannedMonoMaxDiffDb))
                                   + "dB max L/R RMS difference");
    else
        writeLine (LineKind::text, "Panned mono detection: OFF");

    writeLine (LineKind::text, "Join L/R mono pairs: " + onOff (settings.joinLRMonoPairs));
    writeLine (LineKind::text, "Strip silent stereo side: " + onOff (settings.stripSilentStereoSide));

    if (settings.targetSampleRate >= 1)
        writeLine (LineKind::text, "Target sample rate: " + juce::String (settings.targetSampleRate) + "Hz");
    else
        writeLine (LineKind::text, "Target sample rate: preserve original");

    writeLine (LineKind::text, "Target bit depth: " + bitDepthSetting (settings.targetBitDepth));

    if (settings.normaliseOn)
        writeLine (LineKind::text, "Normalise ON, with target of " + juce::String (settings.normaliseTargetDb, 1) + "dBFS peak");
    else
        writeLine (LineKind::text, "Normalise OFF");

    writeLine (LineKind::text, ruleLine);
    writeLine (LineKind::text, {});
}

void RunLog::writeFileEntry (const FileEntry& entry)
{
    // Built once because two of the three analysis lines below end with it.
    const auto counts = " | Active chunks: " + juce::String (entry.activeChunks)
                      + " | Ignored silent chunks: " + juce::String (entry.silentChunks)
                      + " | Total chunks: " + juce::String (entry.totalChunks);

    writeLine (LineKind::entryHeadline, "Processed: " + formatFileNumber (fileNumber) + " " + entry.source.getFileName()
                                        + " -> " + entry.decision);
    writeLine (LineKind::entryPath, "Path: " + displayPath (entry.source));
    writeLine (LineKind::text, "Sample Rate: " + juce::String (entry.sampleRate)
                               + " | Bit Depth: " + (entry.bitsPerSample < 1 ? juce::String ("Unknown") : juce::String (entry.bitsPerSample))
                               + " | Channels: " + juce::String (entry.channels)
                               + " | Duration: " + formatDuration (entry.durationSeconds));

    // Equal counts, such as the default 0 and 0, print no note. The lengths use exactSampleRate
    // because sampleRate is a whole number and would lose a fraction.
    if (entry.heldFrames < entry.declaredFrames)
        writeLine (LineKind::text, "Short source: holds " + juce::String (entry.heldFrames) + " of the "
                                   + juce::String (entry.declaredFrames) + " frames its header declares ("
                                   + formatShortDuration (entry.heldFrames, entry.exactSampleRate) + " of "
                                   + formatShortDuration (entry.declaredFrames, entry.exactSampleRate) + ")");

    // Having no chunks at all is tested first, because such an entry would also pass the test for
    // no active chunks. Correlation and Side/Mid are printed only when at least one chunk was
    // active.
    if (entry.totalChunks < 1)
        writeLine (LineKind::text, "Analysis: n/a");
    else if (entry.activeChunks < 1)
        writeLine (LineKind::text, "Analysis: no active chunks" + counts);
    else
        writeLine (LineKind::text, "Measured correlation: " + juce::String (entry.correlation, 4)
                                   + " | Median Side/Mid: " + juce::String (entry.sideMidDb, 2) + " dB" + counts);

    writeLine (LineKind::text, "Decision: " + entry.decision);

    // The two outputs are tested separately, so an entry can show either, both or neither.
    if (entry.monoOutput.has_value())
        writeLine (LineKind::entryPath, "Output (Mono): " + displayPath (*entry.monoOutput));

    if (entry.stereoOutput.has_value())
        writeLine (LineKind::entryPath, "Output (Stereo): " + displayPath (*entry.stereoOutput));

    for (const auto& leftOut : entry.metadataLeftOut)
        writeLine (LineKind::text, "Metadata left out: " + leftOut);

    // Two blank lines end each kind of entry, keeping them apart in the file.
    writeLine (LineKind::text, {});
    writeLine (LineKind::text, {});
}

void RunLog::writeUnreadableEntry (const juce::File& source, const juce::String& reason, const juce::String& detail)
{
    writeLine (LineKind::entryHeadline, "Processed: " + formatFileNumber (fileNumber) + " " + source.getFileName() + " -> Read FAILED"
                                        + withReason (detail));
    writeLine (LineKind::entryPath, "Path: " + displayPath (source));
    writeLine (LineKind::text, "Decision: " + reason + withReason (detail));
    writeLine (LineKind::text, {});
    writeLine (LineKind::text, {});
}

// The path is put together from the target's name and the given text, not by displayPath, as name
// is already relative to the target. These entries carry no file number.
void RunLog::writeNotReadEntry (const juce::String& name, bool isFolder, const juce::String& reason)
{
    writeLine (LineKind::text, "Not read: /" + targetFolder.getFileName() + "/" + name + " -> Read FAILED"
                               + withReason ((isFolder ? "unreadable folder: " : "unreadable: ") + reason));
    writeLine (LineKind::text, {});
    writeLine (LineKind::text, {});
}

void RunLog::writeStopLine (int filesHandled, int totalFiles)
{
    writeLine (LineKind::text, stoppedByUserSentence (filesHandled, totalFiles));
}

void RunLog::writeLeftoversLine (int removed)
{
    // Only exactly 1 takes the singular; 0 reads "0 temporary files".
    writeLine (LineKind::text, "Removed " + juce::String (removed) + (removed == 1 ? " temporary file" : " temporary files")
                               + " left in earlier output folders by a run that did not finish.");
    writeLine (LineKind::text, {});
}

void RunLog::writeFooter (const RunCounters& counters, const juce::String& outputSampleRateText,
                          const juce::String& outputBitDepthText)
{
    writeFooter (counters, outputSampleRateText, outputBitDepthText, juce::Time::getCurrentTime());
}

// Has to be written before close to reach the file. The counters are printed as given, and the
// rate and depth arrive as finished text, of the kind formatOutputSampleRate and
// formatOutputBitDepth return.
void RunLog::writeFooter (const RunCounters& counters, const juce::String& outputSampleRateText,
                          const juce::String& outputBitDepthText, juce::Time finishedAt)
{
    writeLine (LineKind::text, ruleLine);
    writeLine (LineKind::heading, "Deets");
    writeLine (LineKind::footer, "  File converted to mono: " + juce::String (counters.dualMonoConverted));
    writeLine (LineKind::footer, "  L/R mono pairs joined: " + juce::String (counters.pairsJoined));
    writeLine (LineKind::footer, "  Silent-side stereo converted: " + juce::String (counters.silentSideConverted));
    writeLine (LineKind::footer, "  Panned-mono stereo converted: " + juce::String (counters.pannedMonoConverted));
    writeLine (LineKind::footer, "  Files rewritten: " + juce::String (counters.filesRewritten));
    writeLine (LineKind::footer, "  Mono files copied: " + juce::String (counters.monoCopied));
    writeLine (LineKind::footer, "  Stereo files copied: " + juce::String (counters.stereoCopied));
    writeLine (LineKind::footer, "  Empty files skipped: " + juce::String (counters.emptySkipped));
    writeLine (LineKind::footer, "  Duplicate files skipped: " + juce::String (counters.duplicatesSkipped));
    writeLine (LineKind::footer, "  Multi-channel skipped: " + juce::String (counters.multiChannelSkipped));
    writeLine (LineKind::footer, "  Errors: " + juce::String (counters.errors));
    writeLine (LineKind::footer, "  Output sample rate: " + outputSampleRateText);
    writeLine (LineKind::footer, "  Output bitrate: " + outputBitDepthText);
    writeLine (LineKind::text, "Finished: " + formatRunDate (finishedAt));
    writeLine (LineKind::text, ruleLine);
    writeLine (LineKind::text, "cfd path: " + outputFolder.getFullPathName());
    // open sets logFile before it tries to create the file, so the echo shows this path even when
    // there is no log file.
    writeLine (LineKind::text, "Log file: " + logFile.getFullPathName());
    writeLine (LineKind::text, ruleLine);
    writeLine (LineKind::heading, "Orvane Chanfold | Process complete.");
}

} // namespace chanfold
