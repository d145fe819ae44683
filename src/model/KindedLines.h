#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace chanfold
{

// What a line of the preflight report or the run log is, said by the code that
// writes it. The window colours a line by its kind, never by its wording.
enum class LineKind : unsigned char
{
    text,           // a sentence, a setting, a rule or a blank line
    heading,        // a title or a heading: "Target folder path:", "Preflight summary:", "Deets", ...
    fileCount,      // the count of files in the target: "Found 3 audio files in Drums:"
    fileLine,       // a numbered file of the report: "001 Kick.wav (mono, size 0.5MB)"
    countSentence,  // a sentence that starts with a count: "3 files will be converted ...:"
    entryHeadline,  // the first line of a run-log entry: "Processed: 001 Kick.wav -> Copied"
    entryPath,      // a labelled path of a run-log entry: "Path: /Drums/Kick.wav", "Output (Mono): ..."
    footer          // one of the counters in the run log's footer
};

// Lines of text, each with its kind, kept in step.
struct KindedLines
{
    juce::StringArray texts;
    std::vector<LineKind> kinds;

    // Lines of plain text.
    static KindedLines ofText (const juce::StringArray& lines);

    int size() const noexcept { return texts.size(); }
    bool isEmpty() const noexcept { return texts.isEmpty(); }

    void add (LineKind kind, const juce::String& text);
    void set (int index, LineKind kind, const juce::String& text);

    // The kind of a line; text for a line given without one.
    LineKind kindOf (int index) const noexcept;

    // Removes every line from `index` on.
    void removeFrom (int index);

    // Removes the first `count` lines.
    void removeFirst (int count);

    // Appends `count` lines of `other` from `start` on.
    void addRange (const KindedLines& other, int start, int count);

    void clear();
};

} // namespace chanfold
