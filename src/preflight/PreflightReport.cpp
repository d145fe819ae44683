/*
 * Words the preflight summary from the finished findings and the settings, without touching any
 * file. appendSummaryBody sets the order: what happens to channels, the output settings, large
 * files, and last the findings sentence. The sections are separated by single blank lines, which
 * appendSection and ensureBlank keep between them. The two sentence functions return plain text
 * and keep no state.
 */
#include "preflight/PreflightReport.h"

namespace chanfold
{

namespace
{
    // Limits the channel sections and the pair list; the large file list is written in full.
    constexpr size_t linesShown = 10;

    // Adds a blank line only if the last line is not blank already, so it can follow a section
    // that ended with its own blank without doubling it.
    void ensureBlank (KindedLines& lines)
    {
        if (lines.isEmpty() || lines.texts[lines.size() - 1].isNotEmpty())
            lines.add (LineKind::text, {});
    }

    // The title continues "files will be" and brings its own colon. The allSentence, when given,
    // replaces the whole list if the items are as many as the readable mono and stereo files
    // together, so a single mono file in the folder is enough to get the list instead.
    void appendSection (KindedLines& lines, const std::vector<juce::String>& items, const char* title,
                        int monoOrStereo, const char* allSentence = nullptr)
    {
        const auto n = items.size();

        if (allSentence != nullptr && n > 0 && (int) n == monoOrStereo)
        {
            lines.add (LineKind::text, allSentence);
            lines.add (LineKind::text, {});
            return;
        }

        if (n == 0)
            return;

        lines.add (LineKind::countSentence, juce::String ((int) n) + " files will be " + title);

        for (size_t i = 0; i < std::min (n, linesShown); ++i)
            lines.add (LineKind::fileLine, items[i]);

        // With 13 items, 10 are listed and this line says "And 3 more files not shown here."
        if (n > linesShown)
            lines.add (LineKind::text, "And " + juce::String ((int) (n - linesShown)) + " more files not shown here.");

        lines.add (LineKind::text, {});
    }

    juce::String counted (int count, const char* singular)
    {
        return juce::String (count) + " " + singular + (count == 1 ? "" : "s");
    }

    // "2 duplicate files, 1 empty file and 3 clipped files"
    juce::String findingList (const juce::StringArray& items)
    {
        if (items.size() <= 1)
            return items.joinIntoString ({});

        // The third argument is how many items to join, so the last one is left out of the commas
        // and follows "and".
        return items.joinIntoString (", ", 0, items.size() - 1) + " and " + items[items.size() - 1];
    }

    // Starts with a space because callers append it straight after a full stop. It is empty when
    // skipping is off, since duplicates and empty files are then not left out.
    juce::String skipTail (int duplicates, int empties, const RunSettings& settings)
    {
        if (! settings.skipEmptyAndDup)
            return {};

        if (duplicates > 0 && empties > 0) return " Duplicates/empty files will be skipped.";
        if (duplicates > 0)                return " Only the first copy will be kept.";
        if (empties > 0)                   return " Empty files will be skipped.";
        return {};
    }

    // A finding counts only if the settings act on it: a list of rate changes means nothing while
    // the target rate is 0 or less. Pairs are not tested here, so the caller must ask only when
    // there are none.
    bool nothingToChange (const PreflightFindings& f, const RunSettings& s)
    {
        return f.oneSided.empty() && f.dualMono.empty() && f.panned.empty() && f.multiChannel.empty()
            && (s.targetSampleRate <= 0 || f.sampleRateChange.empty())
            && (s.targetBitDepth == 0 || f.bitDepthChange.empty())
            && (! s.normaliseOn || f.monoOrStereo == 0)
            && (! s.skipEmptyAndDup || (f.duplicateFiles == 0 && f.empty.empty()))
            && (! s.detectClipped || f.clipped.empty());
    }
}

juce::String outputSettingsSentence (const RunSettings& s)
{
    const juce::String rate = s.targetSampleRate <= 0 ? juce::String ("preserve sample rate")
                                                      : juce::String (s.targetSampleRate) + " Hz";

    // Any depth other than 16, 24 or 32 keeps this wording.
    juce::String depth ("preserve bit depth");
    if (s.targetBitDepth == 16) depth = "16-bit";
    if (s.targetBitDepth == 24) depth = "24-bit";
    if (s.targetBitDepth == 32) depth = "32-bit float";

    const auto normalisation = s.normaliseOn ? "normalised to " + juce::String (s.normaliseTargetDb, 1) + " dBFS peak"
                                             : juce::String ("no normalisation");

    return "Output settings: " + rate + ", " + depth + ", " + normalisation + ".";
}

juce::String findingsSentence (const PreflightFindings& f, const RunSettings& s)
{
    const int d = f.duplicateFiles;
    const int e = (int) f.empty.size();
    const int c = (int) f.clipped.size();

    if (! s.detectDupEmpty)
    {
        if (! s.detectClipped)
            return "Duplicate/empty and clipped-file detection disabled.";

        if (c == 0)
            return "Duplicate/empty detection disabled. No clipped files detected.";

        return "Duplicate/empty detection disabled. Found " + counted (c, "clipped file") + ".";
    }

    // The order of adding is the order in the sentence. Clipped files join only further down, past
    // the branch for clipped detection being off.
    juce::StringArray items;
    if (d > 0) items.add (counted (d, "duplicate file"));
    if (e > 0) items.add (counted (e, "empty file"));

    if (! s.detectClipped)
    {
        if (d == 0 && e == 0)
            return "No duplicate or empty files detected. Clipped-file detection disabled.";

        return "Found " + findingList (items) + "." + skipTail (d, e, s) + " Clipped-file detection disabled.";
    }

    if (d == 0 && e == 0 && c == 0)
        return "No duplicate, empty, or clipped files detected.";

    // Duplicates alone get their own wording. Two of them with skipping on give "Found 2 duplicate
    // files; only the first copy will be kept. No empty or clipped files detected."
    if (d > 0 && e == 0 && c == 0)
        return "Found " + counted (d, "duplicate file")
             + (s.skipEmptyAndDup ? "; only the first copy will be kept." : ".")
             + " No empty or clipped files detected.";

    if (c > 0) items.add (counted (c, "clipped file"));

    // With no duplicates, 1 empty and 3 clipped files and skipping on: "No duplicate files
    // detected. Found 1 empty file and 3 clipped files. Empty files will be skipped."
    return juce::String (d == 0 ? "No duplicate files detected. " : "")
         + "Found " + findingList (items) + "." + skipTail (d, e, s);
}

void appendSummaryBody (KindedLines& lines, const PreflightFindings& f, const RunSettings& s)
{
    // Either sentence would be untrue beside a join, so both need an empty pair list. The second
    // covers runs where, say, only the sample rate changes; if a stereo file becomes mono, neither
    // is written and the sections below speak instead.
    if (f.pairs.empty())
    {
        if (nothingToChange (f, s))
            lines.add (LineKind::text, "No changes needed. All files will be copied to the output folders as-is.");
        else if (f.oneSided.empty() && f.dualMono.empty() && f.panned.empty())
            lines.add (LineKind::text, "All files already match the target channel format.");
    }

    appendSection (lines, f.multiChannel, "skipped because they are multi-channel files:", f.monoOrStereo);

    if (! f.pairs.empty())
    {
        const auto p = f.pairs.size();
        lines.add (LineKind::countSentence, juce::String ((int) p) + " mono L/R pairs will be joined into stereo:");

        for (size_t i = 0; i < std::min (p, linesShown); ++i)
            lines.add (LineKind::fileLine, f.pairs[i]);

        if (p > linesShown)
            lines.add (LineKind::text, "And " + juce::String ((int) (p - linesShown)) + " more pairs not shown here.");

        lines.add (LineKind::text, {});
    }

    appendSection (lines, f.oneSided, "converted from stereo to mono (silent side stripped):", f.monoOrStereo);
    appendSection (lines, f.dualMono, "converted from stereo to mono (dual-mono detected):", f.monoOrStereo,
                   "All stereo files will be converted to mono (dual-mono detected).");
    appendSection (lines, f.panned, "converted from stereo to mono (panned mono detected):", f.monoOrStereo);

    // The opening sentences above add no blank of their own, while the sections do; this evens out
    // both cases.
    ensureBlank (lines);
    lines.add (LineKind::text, outputSettingsSentence (s));
    lines.add (LineKind::text, {});

    if (! f.large.empty())
    {
        ensureBlank (lines);
        lines.add (LineKind::text, "Large file warning:");
        lines.add (LineKind::countSentence,
                   juce::String ((int) f.large.size())
                   + " files are over 512MB. If resampling is enabled, these files will be loaded fully into RAM during processing:");

        for (const auto& line : f.large)
            lines.add (LineKind::fileLine, line);

        lines.add (LineKind::text, {});
    }

    ensureBlank (lines);
    lines.add (LineKind::text, findingsSentence (f, s));
    lines.add (LineKind::text, {});
}

} // namespace chanfold
