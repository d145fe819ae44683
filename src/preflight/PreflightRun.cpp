/*
 * Lists a folder, gathers header facts and measurements for each file, and reports them in list
 * order as text lines, records and callbacks. run() discovers and sorts, matches L/R pairs,
 * searches for duplicates, then lets workers run readFile ahead of the report while reportFile
 * takes the results one by one. Files whose cached measurements suffice go through fromCache
 * instead. The lists made at the start (files, stamps, sizes, pair membership) share one index,
 * which also ties the cache and the duplicate search together. A stop makes run() return false
 * without the finished callback, but the cache is still closed.
 */
#include "preflight/PreflightRun.h"

#include "preflight/FolderDiscovery.h"
#include "preflight/PairMatching.h"
#include "analysis/FileMeasurement.h"
#include "analysis/MeasurementRules.h"
#include "analysis/WorkerPool.h"
#include "model/DisplayText.h"
#include "model/FileFacts.h"
#include "model/FileNames.h"
#include "audiofile/AudioReading.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>

namespace chanfold
{

namespace
{
    // Every line followed by a line feed; names may hold control characters, shown
    // escaped, so a line stays one line. The text is gathered as UTF-8 in one buffer
    // and made a String once: appending to a String grows it to the exact size each
    // time, which turns a long report quadratic.
    juce::String terminalText (const juce::StringArray& lines)
    {
        // Counted before escaping, with one byte per line feed. Escaped lines can be longer, in
        // which case the buffer simply grows.
        size_t bytes = 0;

        for (const auto& line : lines)
            bytes += std::strlen (line.toRawUTF8()) + 1;

        std::string text;
        text.reserve (bytes);

        for (const auto& line : lines)
        {
            const auto* raw = line.toRawUTF8();
            const auto length = std::strlen (raw);

            // A line of printable ASCII is taken as it is; any other is looked at a
            // character at a time.
            const auto mayHoldControl = std::any_of (raw, raw + length, [] (char c)
            {
                // 0x7f is the delete character. Bytes from 0x80 up belong to multi-byte UTF-8
                // characters, some of which are control characters too, so such a line takes the
                // slower way.
                const auto b = (unsigned char) c;
                return b < 0x20 || b >= 0x7f;
            });

            if (mayHoldControl)
            {
                const auto shown = escapeControlCharacters (line);
                text.append (shown.toRawUTF8());
            }
            else
            {
                text.append (raw, length);
            }

            text.push_back ('\n');
        }

        return juce::String::fromUTF8 (text.data(), (int) text.size());
    }

    // The pieces of a report line as one String, each copied once: String's operator+
    // makes a whole new string for every piece added.
    juce::String joined (std::initializer_list<juce::StringRef> pieces)
    {
        // A StringRef does not own its text. The pieces, often temporaries in the caller's
        // argument list, live until the call is over, so they must not be kept beyond it.
        size_t bytes = 0;

        for (const auto& piece : pieces)
            bytes += std::strlen (piece.text.getAddress());

        std::string text;
        text.reserve (bytes);

        for (const auto& piece : pieces)
            text.append (piece.text.getAddress());

        return juce::String::fromUTF8 (text.data(), (int) text.size());
    }
}

// What a worker found in one file.
struct PreflightRun::FileResult
{
    bool opened = false;           // a reader was made
    bool readable = false;         // ... and every read it needed worked
    bool stopped = false;
    ReaderProblem problem;         // why no reader was made
    AudioFileFacts facts;
    double exactRate = 0.0;        // the reader's rate, unrounded
    juce::String format;           // "wav", "aiff"
    bool floatingPoint = false;
    SourceLength length;           // held against declared
    // Kept beside the measurements because keep and sendRecord need to know what was asked for.
    MeasurementRequest request;
    FileMeasurements measured;
    const KnownMeasurements* known = nullptr;   // what the cache knew of the file
    bool fromCache = false;                     // known gave the measurements: nothing was read
    FileStamp stampAfter;                       // after the reads, when a cache is used
};

// Without a clock, JUCE's millisecond counter times the text updates; passing one lets a caller
// control the time. The format manager set up here serves the pair matching, while each worker
// gets its own.
PreflightRun::PreflightRun (const RunSettings& s, const juce::File& folder,
                            ProgressCallback progress, FinishedCallback finished, TextCallback text,
                            StopCheck stop, Clock c)
    : settings (s), targetFolder (folder),
      onProgress (std::move (progress)), onFinished (std::move (finished)), onText (std::move (text)),
      gate (std::move (stop)),
      clock (c != nullptr ? std::move (c) : Clock ([] { return juce::Time::getMillisecondCounter(); }))
{
    registerAudioFormats (formats);
}

void PreflightRun::setLine (int index, LineKind kind, const juce::String& line)
{
    lines.set (index, kind, line);
    // Remembers the lowest changed line, so the next update starts there even if later lines were
    // only added.
    firstUnsentLine = juce::jmin (firstUnsentLine, index);
}

juce::String PreflightRun::reportText() const
{
    return terminalText (lines.texts);
}

// The stored lines keep names as they are; escaping is done on the copy handed out.
KindedLines PreflightRun::reportLines() const
{
    KindedLines shown;

    for (int i = 0; i < lines.size(); ++i)
        shown.add (lines.kindOf (i), escapeControlCharacters (lines.texts[i]));

    return shown;
}

void PreflightRun::flushText (bool force)
{
    if (onText == nullptr && onUpdate == nullptr)
        return;

    const auto now = clock();

    if (! force && lastFlushMs != 0 && now - lastFlushMs < textIntervalMs)
        return;

    lastFlushMs = now;

    if (onUpdate != nullptr)
    {
        ReportUpdate update;
        update.firstLine = firstUnsentLine;

        for (int i = firstUnsentLine; i < lines.size(); ++i)
            update.lines.add (lines.kindOf (i), escapeControlCharacters (lines.texts[i]));

        gate.call ([&] { onUpdate (update); });
    }

    firstUnsentLine = lines.size();

    if (onText != nullptr)
    {
        const auto text = terminalText (lines.texts);
        gate.call ([&] { onText (text); });
    }
}

bool PreflightRun::run()
{
    // Every file is looked at as it is listed, before any is read: a measurement is
    // only taken up later for a file whose stamp has not changed since.
    const auto lookedAt = wallClockNs();
    auto discovered = discoverAudioFiles (targetFolder, settings.includeSubfolders, true);
    sortDiscoveredFiles (discovered, targetFolder);
    // Sorting must come before this split: it moves the stamps together with their files, and from
    // here on the two are separate lists matched only by position.
    auto files = std::move (discovered.files);
    notRead = std::move (discovered.problems);
    const auto total = (int) files.size();

    lines.add (LineKind::heading, "Target folder path:");
    lines.add (LineKind::text, targetFolder.getFullPathName());
    lines.add (LineKind::text, {});
    lines.add (LineKind::fileCount, "Found " + juce::String (total) + " audio files in " + targetFolder.getFileName() + ":");
    lines.add (LineKind::text, {});
    // Forced, so that the listing is seen before pair matching and the duplicate search, which
    // open files and can take long.
    flushText (true);

    // An empty folder is a completed run: the finished callback still comes, and folders or names
    // that could not be taken are listed, as they may be why nothing was found.
    if (total == 0)
    {
        lines.add (LineKind::text, "No supported audio files found.");
        lines.add (LineKind::text, {});
        appendNotReadSection (lines, notRead);
        flushText (true);

        if (onFinished != nullptr)
            gate.call ([&] { onFinished (std::move (files)); });

        return true;
    }

    if (settings.joinLRMonoPairs)
    {
        pairs = matchLRPairs (formats, files).pairs;

        for (size_t p = 0; p < pairs.size(); ++p)
        {
            const auto& pair = pairs[p];
            // The first value is the position in pairs, which must not be reordered afterwards.
            // The right half can name its partner at once; the left half holds -1 until the loop
            // below meets the right file. With the left at 4 and the right at 5, the left ends up
            // with 5 and the right with 4.
            pairMembers[pair.left.getFullPathName()] = { p, true, -1 };
            pairMembers[pair.right.getFullPathName()] = { p, false, pair.leftIndex };

            if (textWanted)
                findings.pairs.push_back (formatFileNumber (pair.leftIndex + 1) + " "
                                          + displayName (pair.left, targetFolder, settings.includeSubfolders) + " + "
                                          + displayName (pair.right, targetFolder, settings.includeSubfolders) + " -> "
                                          + joinedFileName (pair));
        }
    }

    WorkerPool pool (threadCount);
    std::vector<bool> isPairMember ((size_t) total);

    for (int i = 0; i < total; ++i)
    {
        const auto member = pairMembers.find (files[(size_t) i].getFullPathName());
        isPairMember[(size_t) i] = member != pairMembers.end();

        // The left half learns where its right half stands in the list.
        if (member != pairMembers.end() && ! member->second.isLeft)
            pairMembers[pairs[member->second.pair].left.getFullPathName()].partnerIndex = i;
    }

    // The file list is copied, not moved, because the loops below and the finished callback still
    // use it. entries stays empty unless the measurements are to be kept, so only keep() may index
    // it, and only under that condition.
    measured = std::make_shared<MeasuredFiles>();
    measured->files = files;
    measured->stamps = std::move (discovered.stamps);
    measured->entries.resize (measurementsKept ? (size_t) total : 0);
    sizes.resize ((size_t) total);

    // A file without a known stamp counts as 0 bytes here and shows as "0MB" in the text; its
    // record leaves the size unset instead.
    for (int i = 0; i < total; ++i)
        sizes[(size_t) i] = measured->stamps[(size_t) i].isKnown() ? measured->stamps[(size_t) i].size : 0;

    if (cacheOptions)
    {
        cache = std::make_unique<CacheSession> (*cacheOptions);
        cacheUse.cacheFile = cache->cacheFile();
        // The time was taken before the listing, so none of the stamps was made earlier than it.
        cache->beginStamps (lookedAt);
    }

    // However the run ends, the cache keeps what it learned and says what it met.
    struct CacheEnd
    {
        // Being a local of run(), this guard also covers the early returns below. It is declared
        // before the workers' results and so destroyed after them, which keeps the cache session
        // in place for as long as they exist.
        PreflightRun& run;
        ~CacheEnd() { run.finishCache(); }
    } cacheEnd { *this };

    if (cache != nullptr)
        cache->look (targetFolder, files, measured->stamps);

    if (settings.detectDupEmpty)
    {
        std::vector<bool> takesPart ((size_t) total);

        // Halves of a pair are to be joined, so they stay out of the duplicate search;
        // pairsLeftOut tells later users of the contents about it.
        for (int i = 0; i < total; ++i)
            takesPart[(size_t) i] = ! isPairMember[(size_t) i];

        const auto known = cache != nullptr ? cache->knownContent() : KnownContent();

        if (! contents.find (files, sizes, takesPart, pool, gate.asCheck(), xxh3Piece, cache != nullptr ? &known : nullptr))
            return false;

        measured->contentsFound = true;
        measured->pairsLeftOut = settings.joinLRMonoPairs;
        measured->contents = contents;
    }

    std::vector<std::unique_ptr<juce::AudioFormatManager>> workerFormats;

    // One format manager per worker, so that no two threads open files through the same one.
    for (int w = 0; w < pool.size(); ++w)
    {
        workerFormats.push_back (std::make_unique<juce::AudioFormatManager>());
        registerAudioFormats (*workerFormats.back());
    }

    // Workers read at most this many files ahead of the report.
    const auto window = 16 * pool.size();

    // What the cache gives costs no worker: only the other files are read ahead.
    std::vector<int> toRead;

    for (int i = 0; i < total; ++i)
        if (! fromCache (files[(size_t) i], i, isPairMember[(size_t) i]))
            toRead.push_back (i);

    // k counts within toRead, not within files: if files 0 and 2 of five come from the cache,
    // toRead is {1, 3, 4} and k = 1 is file 3. Declared last, so on any return it is destroyed
    // before the lists and managers its function refers to.
    OrderedResults<FileResult> results (pool, (int) toRead.size(), window, [&] (int k, int worker)
    {
        const auto i = toRead[(size_t) k];
        return readFile (files[(size_t) i], i, isPairMember[(size_t) i], *workerFormats[(size_t) worker]);
    });

    // read moves on only when a file's result is taken from the workers. toRead ascends, so
    // comparing its next entry with i is enough to tell where the result comes from.
    for (int i = 0, read = 0; i < total; ++i)
    {
        if (stopped())
            return false;

        if (onProgress != nullptr)
            gate.call ([&] { onProgress (i + 1, total, files[(size_t) i]); });

        const auto result = [&]
        {
            if (read < (int) toRead.size() && toRead[(size_t) read] == i)
                return results.take (read++);

            // Dereferenced without a test: a file missing from toRead got an answer from this same
            // call above. fromCache must therefore not begin to depend on anything that changes
            // between the two calls.
            return *fromCache (files[(size_t) i], i, isPairMember[(size_t) i]);
        };

        if (! reportFile (files[(size_t) i], i, result))
            return false;
    }

    if (textWanted)
    {
        lines.add (LineKind::text, {});
        lines.add (LineKind::heading, "Preflight summary:");
        lines.add (LineKind::text, {});
        appendNotReadSection (lines, notRead);

        // Read only now, because reportFile adds to these tallies file by file.
        if (settings.detectDupEmpty)
        {
            findings.duplicateGroups = duplicates.duplicateGroupCount();
            findings.duplicateFiles = duplicates.duplicateFileCount();
        }

        appendSummaryBody (lines, findings, settings);
        flushText (true);
    }

    // Gives the list away, so nothing after this may use files.
    if (onFinished != nullptr)
        gate.call ([&] { onFinished (std::move (files)); });

    return true;
}

// Builds the result a read would have given, or returns nothing so that the file is read after
// all. Header facts are enough for a multi-channel file; a mono or stereo file also needs the
// measurements the current settings request.
std::optional<PreflightRun::FileResult> PreflightRun::fromCache (const juce::File& file, int index, bool isPairMember) const
{
    const auto* known = cache != nullptr ? cache->knownOf (index) : nullptr;

    if (known == nullptr || ! known->factsKnown)
        return std::nullopt;

    FileResult result;
    result.known = known;

    if (known->channels == 1 || known->channels == 2)
    {
        result.request = measurementRequest (settings, MeasuringRun::preflight, known->channels, isPairMember, false);
        auto taken = measurementsFrom (*known, result.request);

        if (! taken)
            return std::nullopt;

        result.measured = *taken;
    }

    result.opened = true;
    result.facts.channels = known->channels;
    result.facts.sampleRate = (int) std::lround (known->sampleRate);
    result.facts.bitsPerSample = known->bitsPerSample;
    result.facts.lengthInSamples = known->lengthInSamples;
    result.exactRate = known->sampleRate;
    result.format = known->format;
    result.floatingPoint = known->floatingPoint;
    // Declared length first, then held length, so a short file is noted in the report just as
    // after a fresh read.
    result.length = { known->declaredLengthInSamples, known->lengthInSamples };
    result.readable = true;
    result.fromCache = true;

    // Bytes the duplicate search read are remembered only if the file did not change meanwhile.
    if (contents.readBytesOf (index))
        result.stampAfter = stampOf (file);

    return result;
}

// Runs on a worker. If no reader can be made, result.problem says why and the other facts stay at
// their defaults. Otherwise the header facts are filled in before measuring, so they are there
// even when the audio fails part-way.
PreflightRun::FileResult PreflightRun::readFile (const juce::File& file, int index, bool isPairMember,
                                                 juce::AudioFormatManager& workerFormats)
{
    FileResult result;

    if (cache != nullptr)
        result.known = cache->knownOf (index);

    auto reader = openAudioReader (workerFormats, file, result.problem, &result.length);

    if (reader != nullptr)
    {
        // A reader was made; a read that fails from here on finds the file corrupt.
        result.opened = true;
        result.problem.corrupt = true;

        auto& facts = result.facts;
        facts.channels = (int) reader->numChannels;
        facts.sampleRate = (int) std::lround (reader->sampleRate);
        facts.bitsPerSample = (int) reader->bitsPerSample;
        facts.lengthInSamples = reader->lengthInSamples;
        result.exactRate = reader->sampleRate;
        result.format = formatNameOf (*reader);
        result.floatingPoint = reader->usesFloatingPointData;

        if (facts.channels == 1 || facts.channels == 2)
        {
            result.request = measurementRequest (settings, MeasuringRun::preflight, facts.channels, isPairMember, false);
            result.measured = measureFile (*reader, result.request, gate.asCheck());
            // A stopped read also leaves readable false, so reportFile has to test stopped first;
            // otherwise an interrupted file would be reported as corrupt.
            result.stopped = result.measured.status == ReadStatus::stopped;
        }

        // Files with more than two channels are not measured, so for them this rests on the status
        // a fresh FileMeasurements starts with.
        result.readable = result.measured.status == ReadStatus::complete;
        // Lets go of the file before it is stamped, so the stamp below comes after the last read.
        reader.reset();
    }

    if (cache != nullptr)
        result.stampAfter = stampOf (file);

    return result;
}

// Merges what was known with what this run learned, for the cache and for the kept measurements.
// Starting from the known entry preserves earlier measurements that this run did not request; only
// a complete fresh read adds a pass.
void PreflightRun::keep (int index, const FileResult& result)
{
    if (! measurementsKept && cache == nullptr)
        return;

    KnownMeasurements kept;
    kept.stamp = measured->stamps[(size_t) index];

    if (result.known != nullptr)
        kept = *result.known;

    if (result.readable && ! result.fromCache)
        kept.addPass (result.facts.channels, result.exactRate, result.facts.bitsPerSample,
                      result.facts.lengthInSamples, result.length.declaredFrames, result.request, result.measured,
                      result.format, result.floatingPoint);

    if (measured->contentsFound)
    {
        const auto first = contents.firstCopyOf (index);
        // The stamp of the first copy is passed along only when that is another file. The first
        // copy itself, or a file without one, passes null.
        kept.addContent (contents, index, first >= 0 && first != index ? &measured->stamps[(size_t) first] : nullptr);
    }

    if (cache != nullptr)
    {
        ++(result.fromCache ? cacheUse.filesFromCache : cacheUse.filesRead);
        // If nothing of the file was read in this run, the entry's own stamp still stands.
        // Otherwise the stamp taken after the reads goes along, so it can be held against the one
        // from before them.
        cache->remember (index, kept, result.fromCache && ! contents.readBytesOf (index) ? kept.stamp : result.stampAfter);
    }

    // Moved from, so this has to come after the cache has been given the entry.
    if (measurementsKept)
        measured->entries[(size_t) index] = std::move (kept);
}

// Does nothing without a cache or when called again, because the session is dropped at the end.
// Warnings are collected after finish(), so that those it raises are included.
void PreflightRun::finishCache()
{
    if (cache == nullptr)
        return;

    cache->finish();
    auto warnings = cache->takeWarnings();
    cacheUse.warnings.insert (cacheUse.warnings.end(), warnings.begin(), warnings.end());
    cache.reset();
}

// Puts a line in place first, then asks for the result, which may mean waiting for a worker, and
// finally overwrites that line by its index. Returns false only when the read was stopped; an
// unreadable file is reported and the run goes on.
bool PreflightRun::reportFile (const juce::File& file, int index, const std::function<FileResult()>& takeResult)
{
    const auto isPairMember = pairMembers.count (file.getFullPathName()) > 0;

    const auto number = formatFileNumber (index + 1);
    const auto name = textWanted ? displayName (file, targetFolder, settings.includeSubfolders) : juce::String();

    const auto lineIndex = lines.size();

    // The line says the file is being read until its result comes; that is only ever
    // seen live, or in the report of a run stopped on this file.
    const bool live = onText != nullptr || onUpdate != nullptr;
    const auto readingLine = [&] { return joined ({ "Reading ", name, "..." }); };

    if (textWanted)
    {
        // Without a live listener an empty line merely holds the place, which saves building a
        // text nobody would see.
        lines.add (LineKind::text, live ? readingLine() : juce::String());
        flushText (false);
    }

    const auto result = takeResult();

    if (result.stopped)
    {
        if (textWanted && ! live)
            setLine (lineIndex, LineKind::text, readingLine());

        return false;
    }

    // Comes before the unreadable case returns, so such files are also counted and passed to the
    // cache.
    keep (index, result);

    const auto bytes = sizes[(size_t) index];
    const auto size = textWanted ? formatSizeMB (bytes) : juce::String();

    // A file whose audio cannot be read, at once or part-way, is reported as corrupt:
    // it is never taken for a quiet one.
    if (! result.readable)
    {
        // Damaged content is "corrupt"; a file that could not be used at all says why.
        if (textWanted)
        {
            const auto kind = result.problem.corrupt ? juce::String ("corrupt") : "unreadable: " + result.problem.reason;
            setLine (lineIndex, LineKind::fileLine, joined ({ number, " ", name, " (", kind, ", size ", size, ")" }));
            flushText (false);
        }

        sendRecord (file, index, result, nullptr, {});
        return true;
    }

    const auto& facts = result.facts;
    const auto& measured = result.measured;

    if (textWanted)
    {
        // A file that holds less than its header declares says so, with both lengths.
        const auto shortNote = result.length.isShort()
                                   ? ", short: holds " + formatShortDuration (result.length.heldFrames, result.exactRate) + " of the "
                                         + formatShortDuration (result.length.declaredFrames, result.exactRate) + " its header declares"
                                   : juce::String();
        setLine (lineIndex, LineKind::fileLine,
                 joined ({ number, " ", name, " (", channelClassName (facts.channels), ", size ", size, shortNote, ")" }));
        flushText (false);
    }

    // The key is the index of the group's first copy, so copies at 2, 5 and 9 are all added under
    // "2". add changes the tallies that the summary reads, so it stands last, behind the tests
    // that keep out pair members and multi-channel files.
    const bool repeatsEarlierFile = settings.detectDupEmpty && ! isPairMember && (facts.channels == 1 || facts.channels == 2)
                                    && contents.hasCopies (index)
                                    && duplicates.add (juce::String (contents.firstCopyOf (index)), name);
    const auto found = findingsFrom (measured, settings, MeasuringRun::preflight, isPairMember, repeatsEarlierFile);

    const auto c = classify (&facts, bytes, found, settings);
    sendRecord (file, index, result, &c, found);

    // The findings make the text's summary and nothing else.
    if (! textWanted)
        return true;

    // Most files are in no finding: their number and name are joined only for those that are.
    const auto plain = [&] { return joined ({ number, " ", name }); };

    // Returns before the count below, so monoOrStereo holds mono and stereo files only, the number
    // appendSection compares its lists with.
    if (c.category == FileCategory::MultiChannel)
    {
        findings.multiChannel.push_back (plain());
        return true;
    }

    ++findings.monoOrStereo;

    // The flags are independent of each other and of the category: one file can appear in several
    // of these lists.
    if (c.flags.large)             findings.large.push_back (joined ({ number, " ", name, " (", size, ")" }));
    if (c.flags.empty)             findings.empty.push_back (plain());
    if (c.flags.clipped)           findings.clipped.push_back (plain());
    if (c.flags.sampleRateChange)  findings.sampleRateChange.push_back (plain());
    if (c.flags.bitDepthChange)    findings.bitDepthChange.push_back (plain());

    // There is no default case, so a compiler that checks switches over enums can point out a
    // category added later.
    switch (c.category)
    {
        case FileCategory::OneSidedStereo:
            findings.oneSided.push_back (joined ({ number, " ", name, " -> mono from ",
                                                   measured.silentSide.keptSide == 0 ? "LEFT" : "RIGHT" }));
            break;

        case FileCategory::DualMono:
            findings.dualMono.push_back (plain());
            break;

        case FileCategory::PannedMono:
            findings.panned.push_back (joined ({ number, " ", name, " -> _MONO_pan", measured.stereoField.panLeft ? "L" : "R",
                                                 juce::String (measured.stereoField.panPercent) }));
            break;

        case FileCategory::Unreadable:
        case FileCategory::MultiChannel:
        case FileCategory::PairMember:
        case FileCategory::Mono:
        case FileCategory::Stereo:
            break;
    }

    return true;
}

// Fills only the fields this run has grounds for and leaves the others unset, so a missing value
// is not mistaken for a measured zero. c is null for an unreadable file, whose record then carries
// the reason, the header if a reader was made, and its pair, but no category or measurements.
void PreflightRun::sendRecord (const juce::File& file, int index, const FileResult& result, const Classification* c,
                               const FileFindings& found)
{
    if (onRecord == nullptr)
        return;

    FileRecord record;
    record.number = index + 1;
    record.path = pathBelow (file, targetFolder);

    if (const auto& stamp = measured->stamps[(size_t) index]; stamp.isKnown())
        record.sizeBytes = stamp.size;

    record.readable = result.readable;

    if (! result.readable)
        record.unreadableReason = result.problem.corrupt ? juce::String ("corrupt") : result.problem.reason;

    if (result.opened)
    {
        record.header = RecordedHeader { result.format, result.facts.channels, result.facts.sampleRate, result.exactRate,
                                         result.facts.bitsPerSample, result.floatingPoint, result.facts.lengthInSamples, {} };

        if (result.length.isShort())
            record.header->declaredFrames = result.length.declaredFrames;
    }

    const LRPair* pair = nullptr;

    if (const auto member = pairMembers.find (file.getFullPathName()); member != pairMembers.end())
    {
        // Points into pairs, which run() fills before the first file is reported and does not
        // change afterwards.
        pair = &pairs[member->second.pair];
        record.pair = RecordedPair { member->second.isLeft, member->second.partnerIndex + 1, joinedFileName (*pair) };
    }

    if (c != nullptr)
    {
        record.category = c->category;
        record.large = c->flags.large;
        record.sampleRateChange = c->flags.sampleRateChange;
        record.bitDepthChange = c->flags.bitDepthChange;

        if (c->category != FileCategory::MultiChannel && c->category != FileCategory::PairMember)
        {
            const auto& measurements = result.measured;

            // Both flags depend on the peak, so without one they stay unset rather than false.
            if (found.peakMeasured)
            {
                record.peak = measurements.peak();

                if (settings.detectDupEmpty)
                    record.empty = c->flags.empty;

                if (settings.detectClipped)
                    record.clipped = c->flags.clipped;
            }

            if (settings.detectDupEmpty)
            {
                record.duplicate = c->flags.duplicate;

                // Records number files from 1: a first copy at index 2 is given as 3.
                if (c->flags.duplicate)
                    record.duplicateOf = contents.firstCopyOf (index) + 1;
            }

            // Asks which measurements the request really led to for this channel count, rate and
            // length, so that untouched defaults are not sent as findings.
            const auto wanted = measurementsWanted (result.request, result.facts.channels, result.exactRate,
                                                    result.facts.lengthInSamples);

            if (wanted.silentSide)
                record.silentSide = measurements.silentSide;

            if (wanted.stereoField)
                record.stereoField = measurements.stereoField;
        }
    }

    // Made for the first record and kept for the whole run, so one planner sees the records in
    // list order. It plans before the callback, which therefore gets the completed record.
    if (! planner)
        planner.emplace (targetFolder, settings);

    planner->plan (record, pair);
    gate.call ([&] { onRecord (record); });
}

} // namespace chanfold
