/*
 * Writes preflight reports as a JSON document, JSON Lines or CSV, and puts a report file in place
 * once it is complete. A writer from makeReportWriter is driven in a fixed order: begin, file for
 * each record, then end; CollectedReport::writeTo does this for a report held in memory. All three
 * writers start from the same JSON forms and push finished text into a sink. ReportFile supplies
 * such a sink over a temporary file and counts what goes through it, and its commit compares that
 * count with the size on disk before the destination is replaced.
 */
#include "reports/ReportWriter.h"

#include "reports/ReportJson.h"
#include "model/DisplayText.h"

#include <iterator>
#include <unordered_map>

namespace chanfold
{

namespace
{
    //==============================================================================
    class JsonDocumentWriter : public ReportWriter
    {
    public:
        explicit JsonDocumentWriter (ReportSink s) : sink (std::move (s)) {}

        void begin (const ReportHeader& header) override
        {
            // The outer object is put together by hand, because its "files" array is still open
            // while records arrive. The text is valid JSON only after end has run.
            std::string text = "{\n";
            // Needs a name of its own: items() only refers to the object, which must outlive the
            // loop.
            const auto fields = reportHeaderJson (header);

            // A comma can follow every field here, since "files" comes after the last one.
            for (const auto& [key, value] : fields.items())
                text += "  " + Json (key).dump() + ": " + dumpJson (value) + ",\n";

            text += "  \"files\": [";
            put (text);
        }

        void file (const FileRecord& record) override
        {
            // The separator goes before each record, not after it, as the writer cannot know which
            // record is the last. The first gets a line break alone, the later ones a comma too.
            put ((filesWritten++ == 0 ? "\n    " : ",\n    ") + dumpJson (fileRecordJson (record)));
        }

        void end (const std::vector<DiscoveryProblem>& notRead, const ReportSummary& summary) override
        {
            // With no files the array closes on the line it was opened on, as []; otherwise the
            // bracket gets a line of its own.
            std::string text = filesWritten == 0 ? "],\n" : "\n  ],\n";
            text += "  \"notRead\": [";

            for (size_t i = 0; i < notRead.size(); ++i)
                text += (i == 0 ? "\n    " : ",\n    ") + dumpJson (notReadJson (notRead[i]));

            text += notRead.empty() ? "],\n" : "\n  ],\n";
            text += "  \"summary\": " + dumpJson (reportSummaryJson (summary)) + "\n}\n";
            put (text);
        }

    private:
        void put (const std::string& text) { sink (text.data(), text.size()); }

        ReportSink sink;
        // Decides the separator in file and the shape of the closing bracket in end.
        int filesWritten = 0;
    };

    //==============================================================================
    class JsonLinesWriter : public ReportWriter
    {
    public:
        explicit JsonLinesWriter (ReportSink s) : sink (std::move (s)) {}

        void begin (const ReportHeader& header) override
        {
            auto line = Json { { "type", "header" } };
            line.update (reportHeaderJson (header));
            put (line);
        }

        void file (const FileRecord& record) override
        {
            auto line = Json { { "type", "file" } };
            // Adds the fields straight to the line that already holds "type", which saves building
            // a second object and merging it. That is allowed because a record has no "type" key.
            addFileRecordJson (line, record);
            put (line);
        }

        void end (const std::vector<DiscoveryProblem>& notRead, const ReportSummary& summary) override
        {
            for (const auto& problem : notRead)
            {
                auto line = Json { { "type", "notRead" } };
                line.update (notReadJson (problem));
                put (line);
            }

            auto line = Json { { "type", "summary" } };
            line.update (reportSummaryJson (summary));
            put (line);
        }

    private:
        void put (const Json& line)
        {
            // dumpJson gives text without line breaks, so this newline is the only one and marks
            // the end of the entry.
            const auto text = dumpJson (line) + "\n";
            sink (text.data(), text.size());
        }

        ReportSink sink;
    };

    //==============================================================================
    // One CSV column and where its value is in a file's JSON form: a field, or a field
    // of one of its objects. entry and pathBytes are the CSV's own.
    struct CsvColumn
    {
        const char* name;
        const char* object;
        const char* key;
    };

    // The order here is the order of the cells, and the names make up the header row. Every key
    // that a record's JSON form can hold needs an entry, nested ones with their object: "found" in
    // "silentSide" becomes the column silentSideFound.
    constexpr CsvColumn csvColumns[] = {
        { "entry", nullptr, nullptr },
        { "number", nullptr, "number" },
        { "path", nullptr, "path" },
        { "pathBytes", nullptr, nullptr },
        { "sizeBytes", nullptr, "sizeBytes" },
        { "readable", nullptr, "readable" },
        { "unreadableReason", nullptr, "unreadableReason" },
        { "format", nullptr, "format" },
        { "channels", nullptr, "channels" },
        { "sampleRate", nullptr, "sampleRate" },
        { "bitsPerSample", nullptr, "bitsPerSample" },
        { "floatingPoint", nullptr, "floatingPoint" },
        { "frames", nullptr, "frames" },
        { "declaredFrames", nullptr, "declaredFrames" },
        { "durationSeconds", nullptr, "durationSeconds" },
        { "category", nullptr, "category" },
        { "peakDbfs", nullptr, "peakDbfs" },
        { "empty", nullptr, "empty" },
        { "clipped", nullptr, "clipped" },
        { "duplicate", nullptr, "duplicate" },
        { "duplicateOf", nullptr, "duplicateOf" },
        { "large", nullptr, "large" },
        { "sampleRateChange", nullptr, "sampleRateChange" },
        { "bitDepthChange", nullptr, "bitDepthChange" },
        { "silentSideFound", "silentSide", "found" },
        { "keptSide", "silentSide", "keptSide" },
        { "leftPeakDbfs", "silentSide", "leftPeakDbfs" },
        { "rightPeakDbfs", "silentSide", "rightPeakDbfs" },
        { "leftRmsDbfs", "silentSide", "leftRmsDbfs" },
        { "rightRmsDbfs", "silentSide", "rightRmsDbfs" },
        { "medianCorrelation", "stereoField", "medianCorrelation" },
        { "medianSideMidDb", "stereoField", "medianSideMidDb" },
        { "panDiffDb", "stereoField", "panDiffDb" },
        { "panSide", "stereoField", "panSide" },
        { "panPercent", "stereoField", "panPercent" },
        { "activeChunks", "stereoField", "activeChunks" },
        { "silentChunks", "stereoField", "silentChunks" },
        { "totalChunks", "stereoField", "totalChunks" },
        { "dualMono", "stereoField", "dualMono" },
        { "pannedMono", "stereoField", "pannedMono" },
        { "pairRole", "pair", "role" },
        { "pairPartner", "pair", "partner" },
        { "pairJoinedName", "pair", "joinedName" },
        { "plannedAction", nullptr, "plannedAction" },
        { "outputName", nullptr, "outputName" },
    };

    // Positions in csvColumns, counted from 0. They are not derived from the table, so inserting
    // or moving a column before "unreadableReason" means changing them too.
    constexpr size_t entryColumn = 0, pathColumn = 2, pathBytesColumn = 3, readableColumn = 5, reasonColumn = 6;

    // A JSON value as a CSV cell: null is empty, text is guarded and quoted, numbers
    // and booleans are written as JSON writes them.
    std::string csvCell (const Json& value)
    {
        if (value.is_null())
            return {};

        if (value.is_string())
            return csvTextField (value.get_ref<const std::string&>());

        return dumpJson (value);
    }

    class CsvWriter : public ReportWriter
    {
    public:
        explicit CsvWriter (ReportSink s) : sink (std::move (s))
        {
            // Builds the lookup from a JSON key to its column once per writer. Nested keys are
            // joined with a dot; entry and pathBytes have no key and are passed over, so no JSON
            // field can land in them.
            for (size_t i = 0; i < std::size (csvColumns); ++i)
                if (const auto& c = csvColumns[i]; c.key != nullptr)
                    columnOf[c.object != nullptr ? std::string (c.object) + "." + c.key : std::string (c.key)] = i;
        }

        void begin (const ReportHeader&) override
        {
            std::vector<std::string> names;

            for (const auto& column : csvColumns)
                names.emplace_back (column.name);

            put (names);
        }

        // The cells come from the record's JSON form, field by field, so the two never differ.
        void file (const FileRecord& record) override
        {
            // One cell for each column, all empty at first. A field missing from the record
            // therefore leaves its cell empty, and the row keeps its full width.
            std::vector<std::string> cells (std::size (csvColumns));
            cells[entryColumn] = "file";

            const auto json = fileRecordJson (record);

            for (const auto& [key, value] : json.items())
            {
                if (value.is_object())
                {
                    // at throws std::out_of_range for a key without a column, so a field missing
                    // from csvColumns shows up at once instead of being dropped.
                    for (const auto& [nestedKey, nestedValue] : value.items())
                        cells[columnOf.at (key + "." + nestedKey)] = csvCell (nestedValue);
                }
                else
                {
                    cells[columnOf.at (key)] = csvCell (value);
                }
            }

            const auto path = record.path.toStdString();

            // The two differ only when csvTextField put an apostrophe in front, and then the path
            // cell is no longer the exact name. For "=a.wav" the cell reads '=a.wav and pathBytes
            // holds 3d612e776176.
            if (csvTextField (path) != csvField (path))
                cells[pathBytesColumn] = hexBytes (path);

            put (cells);
        }

        void end (const std::vector<DiscoveryProblem>& notRead, const ReportSummary&) override
        {
            for (const auto& problem : notRead)
            {
                const auto json = notReadJson (problem);
                // Refers into json, so json must stay alive while path is used. On a const object
                // operator[] cannot add a key; this relies on notReadJson always setting "path"
                // and "reason".
                const auto& path = json["path"].get_ref<const std::string&>();
                // Two things can alter the shown name: escapes for bytes that are not UTF-8, and
                // the apostrophe guard. Either one brings in the hex, taken from the raw name.
                const auto shownExactly = isValidUtf8 (problem.rawName) && csvTextField (path) == csvField (path);

                std::vector<std::string> cells (std::size (csvColumns));
                cells[entryColumn] = problem.isFolder ? "notReadFolder" : "notReadFile";
                cells[pathColumn] = csvTextField (path);
                cells[pathBytesColumn] = shownExactly ? std::string() : hexBytes (problem.rawName);
                cells[readableColumn] = "false";
                cells[reasonColumn] = csvTextField (json["reason"].get_ref<const std::string&>());
                put (cells);
            }
        }

    private:
        // RFC 4180 ends every record with CR LF.
        void put (const std::vector<std::string>& cells)
        {
            std::string row;

            // Tells the first cell by its address rather than its content, since empty cells are
            // common and still need their commas.
            for (const auto& cell : cells)
                row += (&cell == &cells.front() ? "" : ",") + cell;

            row += "\r\n";
            sink (row.data(), row.size());
        }

        ReportSink sink;
        std::unordered_map<std::string, size_t> columnOf;   // "stereoField.panSide" -> its column
    };
}

//==============================================================================
std::unique_ptr<ReportWriter> makeReportWriter (ReportFormat format, ReportSink sink)
{
    switch (format)
    {
        case ReportFormat::json:        return std::make_unique<JsonDocumentWriter> (std::move (sink));
        case ReportFormat::jsonLines:   return std::make_unique<JsonLinesWriter> (std::move (sink));
        case ReportFormat::csv:         return std::make_unique<CsvWriter> (std::move (sink));
        // The text form has no writer here and falls through to the null pointer, which a caller
        // has to check for.
        case ReportFormat::text:        break;
    }

    return nullptr;
}

std::string csvField (const std::string& text)
{
    // Text with none of these characters goes out unchanged, so plain cells stay without quotes.
    if (text.find_first_of (",\"\r\n") == std::string::npos)
        return text;

    std::string quoted = "\"";

    for (const auto c : text)
    {
        // Adds one more quote before each quote in the text: a,"b" becomes "a,""b""".
        if (c == '"')
            quoted += '"';

        quoted += c;
    }

    return quoted + "\"";
}

std::string csvTextField (const std::string& text)
{
    // The empty test has to come first, as front needs at least one character. The apostrophe is
    // added before quoting, so it ends up inside the quotes: =a,b becomes "'=a,b".
    if (! text.empty() && std::string ("=+-@\t\r").find (text.front()) != std::string::npos)
        return csvField ("'" + text);

    return csvField (text);
}

std::string hexBytes (const std::string& bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve (bytes.size() * 2);

    for (const auto c : bytes)
    {
        // char may be signed, and a byte of 0x80 or more would then give a negative index. As
        // unsigned, 255 splits into 15 and 15, which gives "ff".
        const auto b = (unsigned char) c;
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }

    return hex;
}

//==============================================================================
void CollectedReport::writeTo (ReportFormat format, const ReportSink& sink) const
{
    const auto writer = makeReportWriter (format, sink);

    // For the text format nothing is written, and the sink is never called.
    if (writer == nullptr)
        return;

    writer->begin (header);

    for (const auto& record : files)
        writer->file (record);

    writer->end (notRead, summary);
}

//==============================================================================
ReportFile::ReportFile (const juce::File& target)
    : destination (target)
{
    temporary = std::make_unique<juce::TemporaryFile> (destination, juce::TemporaryFile::useHiddenFile);
    // Buffers 65536 bytes, so the many small pieces of a report do not each cause a write to disk.
    auto out = std::make_unique<juce::FileOutputStream> (temporary->getFile(), 1 << 16);

    // stream is set only after a successful open; a null stream is how isOpen, sink and commit
    // recognise the failure.
    if (out->openedOk())
        stream = std::move (out);
    else
        why = out->getStatus().getErrorMessage();
}

ReportFile::~ReportFile()
{
    // The stream is closed before the temporary file is deleted, because some systems refuse to
    // delete a file that is still open.
    stream.reset();
    temporary.reset();   // deletes the temporary file unless it was put in place
}

ReportSink ReportFile::sink()
{
    return [this] (const char* data, size_t size)
    {
        // A sink cannot report failure to its caller. After the first failed write the remaining
        // pieces are dropped, and commit is where the failure comes out.
        if (stream == nullptr || writeFailed)
            return;

        if (stream->write (data, size))
            bytesWritten += (juce::int64) size;
        else
            writeFailed = true;
    };
}

bool ReportFile::commit()
{
    // Either the constructor could not open the file, and why already says so, or an earlier
    // commit has closed the stream. One object can be committed once.
    if (stream == nullptr)
        return false;

    // Buffered bytes may reach the disk only now, so the status is read after the flush; before
    // it, a late write error would go unseen.
    stream->flush();
    const auto status = stream->getStatus();
    // Closed before the size is read and the file is moved, so that neither step meets an open
    // handle.
    stream.reset();

    // A short write (a full disk) must not replace the file that was there.
    if (writeFailed || status.failed() || temporary->getFile().getSize() != bytesWritten)
    {
        // The stream's own message is preferred. The general text covers a failed write or a wrong
        // size where the status reports no error.
        why = status.failed() ? status.getErrorMessage() : juce::String ("the file was not written completely");
        return false;
    }

    // The first step that touches the destination; each earlier return leaves the old file as it
    // was.
    if (! temporary->overwriteTargetFileWithTemporary())
    {
        why = "it could not be put in place";
        return false;
    }

    return true;
}

juce::String ReportFile::problem() const
{
    return why;
}

} // namespace chanfold
