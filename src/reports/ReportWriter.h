#pragma once

#include "reports/FileRecord.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

namespace chanfold
{

// The forms a preflight report is written in: the terminal's text, one JSON
// document, JSON Lines (a header line, a line per file, a summary line), or CSV (a
// header row and a row per file).
enum class ReportFormat
{
    text,
    json,
    jsonLines,
    csv
};

// The version of the reports' layout, as docs/report.schema.json describes it. It
// changes whenever a field changes its name or meaning or goes away.
inline constexpr int reportSchemaVersion = 1;

// Where a report's text goes, a piece at a time: UTF-8 bytes.
using ReportSink = std::function<void (const char* data, size_t size)>;

// Writes one preflight report as its records come, in list order: nothing is kept
// from one file to the next, so writing costs the same memory for ten files as for a
// million. The JSON document is written as it goes too.
class ReportWriter
{
public:
    virtual ~ReportWriter() = default;

    virtual void begin (const ReportHeader& header) = 0;
    virtual void file (const FileRecord& record) = 0;

    // The folders and files the scan could not take, then the counts; a stopped
    // preflight ends with the counts so far.
    virtual void end (const std::vector<DiscoveryProblem>& notRead, const ReportSummary& summary) = 0;
};

// A writer of the JSON, JSON Lines or CSV form (the text form is the report itself).
std::unique_ptr<ReportWriter> makeReportWriter (ReportFormat format, ReportSink sink);

// One RFC 4180 field: quoted when it holds a comma, a double quote, a CR or an LF,
// with every double quote doubled.
std::string csvField (const std::string& text);

// A text field as a spreadsheet should show it: one that begins with "=", "+",
// "-", "@", a tab or a CR, which a spreadsheet would take for a formula, gets a
// leading apostrophe; then csvField.
std::string csvTextField (const std::string& text);

// Lower-case hex of the bytes: "ff00".
std::string hexBytes (const std::string& bytes);

// A report in memory: what the window keeps of its last preflight, to be saved in
// any form later.
struct CollectedReport
{
    ReportHeader header;
    std::vector<FileRecord> files;
    std::vector<DiscoveryProblem> notRead;
    ReportSummary summary;

    // Writes it all through a writer of the format.
    void writeTo (ReportFormat format, const ReportSink& sink) const;
};

// A report file: written under a hidden temporary name beside the destination and
// put in its place, replacing what was there, only once complete and checked; a
// report that fails or is abandoned leaves the destination as it was.
class ReportFile
{
public:
    explicit ReportFile (const juce::File& destination);
    ~ReportFile();

    ReportFile (const ReportFile&) = delete;
    ReportFile& operator= (const ReportFile&) = delete;

    // False when the temporary file could not be made; problem() says why.
    bool isOpen() const noexcept { return stream != nullptr; }

    // Writes into the temporary file; valid while this object lives.
    ReportSink sink();

    // Flushes, checks and renames. False (and the destination untouched) after any failure.
    bool commit();

    // Why the file could not be made or written; empty while all is well.
    juce::String problem() const;

    // Where the report is written until it is put in place.
    juce::File temporaryFile() const { return temporary->getFile(); }

private:
    juce::File destination;
    std::unique_ptr<juce::TemporaryFile> temporary;
    std::unique_ptr<juce::FileOutputStream> stream;
    juce::int64 bytesWritten = 0;
    bool writeFailed = false;
    juce::String why;
};

} // namespace chanfold
