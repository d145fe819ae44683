#include "reports/ReportWriter.h"

#include "reports/ReportJson.h"
#include "model/DisplayText.h"

namespace chanfold
{

namespace
{
    std::string utf8 (const juce::String& text)
    {
        return text.toStdString();
    }

    //==============================================================================
    class JsonDocumentWriter : public ReportWriter
    {
    public:
        explicit JsonDocumentWriter (ReportSink s) : sink (std::move (s)) {}

        void begin (const ReportHeader& header) override
        {
            std::string text = "{\n";
            const auto fields = reportHeaderJson (header);

            for (const auto& [key, value] : fields.items())
                text += "  " + Json (key).dump() + ": " + dumpJson (value) + ",\n";

            text += "  \"files\": [";
            put (text);
        }

        void file (const FileRecord& record) override
        {
            put ((filesWritten++ == 0 ? "\n    " : ",\n    ") + dumpJson (fileRecordJson (record)));
        }

        void end (const std::vector<DiscoveryProblem>& notRead, const ReportSummary& summary) override
        {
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
            line.update (fileRecordJson (record));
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
            const auto text = dumpJson (line) + "\n";
            sink (text.data(), text.size());
        }

        ReportSink sink;
    };

    //==============================================================================
    // One CSV column: its name and its cell for a file's JSON form.
    struct CsvColumn
    {
        const char* name;
        const char* object;     // the nested object the value is in, or nullptr
        const char* key;        // its key in the JSON form
    };

    // The columns follow the JSON form's fields; nested objects' fields are spelt out.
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

    // A JSON value as a CSV cell: absent and null are empty, text is guarded and
    // quoted, numbers and booleans are written as JSON writes them.
    std::string csvCell (const Json* value)
    {
        if (value == nullptr || value->is_null())
            return {};

        if (value->is_string())
            return csvTextField (value->get<std::string>());

        return dumpJson (*value);
    }

    class CsvWriter : public ReportWriter
    {
    public:
        explicit CsvWriter (ReportSink s) : sink (std::move (s)) {}

        void begin (const ReportHeader&) override
        {
            std::string row;

            for (const auto& column : csvColumns)
                row += (row.empty() ? "" : ",") + std::string (column.name);

            put (row);
        }

        void file (const FileRecord& record) override
        {
            const auto json = fileRecordJson (record);
            const auto path = utf8 (record.path);
            std::string row;

            for (const auto& column : csvColumns)
            {
                if (&column != &csvColumns[0])
                    row += ',';

                const std::string name (column.name);

                if (name == "entry")
                    row += "file";
                else if (name == "pathBytes")
                    row += csvTextField (path) == csvField (path) ? std::string() : hexBytes (path);
                else
                    row += csvCell (valueOf (json, column));
            }

            put (row);
        }

        void end (const std::vector<DiscoveryProblem>& notRead, const ReportSummary&) override
        {
            for (const auto& problem : notRead)
            {
                const auto json = notReadJson (problem);
                const auto shownExactly = isValidUtf8 (problem.rawName)
                                       && csvTextField (problem.rawName) == csvField (problem.rawName);
                std::string row;

                for (const auto& column : csvColumns)
                {
                    if (&column != &csvColumns[0])
                        row += ',';

                    const std::string name (column.name);

                    if (name == "entry")
                        row += problem.isFolder ? "notReadFolder" : "notReadFile";
                    else if (name == "path")
                        row += csvTextField (json["path"].get<std::string>());
                    else if (name == "pathBytes")
                        row += shownExactly ? std::string() : hexBytes (problem.rawName);
                    else if (name == "readable")
                        row += "false";
                    else if (name == "unreadableReason")
                        row += csvTextField (json["reason"].get<std::string>());
                }

                put (row);
            }
        }

    private:
        static const Json* valueOf (const Json& json, const CsvColumn& column)
        {
            const Json* holder = &json;

            if (column.object != nullptr)
            {
                const auto nested = json.find (column.object);

                if (nested == json.end())
                    return nullptr;

                holder = &*nested;
            }

            const auto value = holder->find (column.key);
            return value == holder->end() ? nullptr : &*value;
        }

        // RFC 4180 ends every record with CR LF.
        void put (std::string row)
        {
            row += "\r\n";
            sink (row.data(), row.size());
        }

        ReportSink sink;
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
        case ReportFormat::text:        break;
    }

    return nullptr;
}

std::string csvField (const std::string& text)
{
    if (text.find_first_of (",\"\r\n") == std::string::npos)
        return text;

    std::string quoted = "\"";

    for (const auto c : text)
    {
        if (c == '"')
            quoted += '"';

        quoted += c;
    }

    return quoted + "\"";
}

std::string csvTextField (const std::string& text)
{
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
    auto out = std::make_unique<juce::FileOutputStream> (temporary->getFile(), 1 << 16);

    if (out->openedOk())
        stream = std::move (out);
    else
        why = out->getStatus().getErrorMessage();
}

ReportFile::~ReportFile()
{
    stream.reset();
    temporary.reset();   // deletes the temporary file unless it was put in place
}

ReportSink ReportFile::sink()
{
    return [this] (const char* data, size_t size)
    {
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
    if (stream == nullptr)
        return false;

    stream->flush();
    const auto status = stream->getStatus();
    stream.reset();

    // A short write (a full disk) must not replace the file that was there.
    if (writeFailed || status.failed() || temporary->getFile().getSize() != bytesWritten)
    {
        why = status.failed() ? status.getErrorMessage() : juce::String ("the file was not written completely");
        return false;
    }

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
