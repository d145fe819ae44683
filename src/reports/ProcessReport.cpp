/*
 * Turns the events of a processing run into lines of JSON, handing the sink whole lines that each
 * end in a newline. begin has to come first, because it stores the target against which file later
 * shortens source and output paths. Each call to file then adds one line, and end or error adds
 * the closing one. Only the sink and that target are kept between calls, so a reader can use each
 * line as soon as it arrives.
 */
#include "reports/ProcessReport.h"

#include "reports/ReportJson.h"
#include "model/FileNames.h"

namespace chanfold
{

namespace
{
    const char* statusName (ProcessedFile::Status status) noexcept
    {
        switch (status)
        {
            case ProcessedFile::Status::done:       return "done";
            case ProcessedFile::Status::skipped:    return "skipped";
            case ProcessedFile::Status::failed:     return "failed";
            case ProcessedFile::Status::withPair:   return "withPair";
        }

        // Reached only by a value that is none of the enumerators. The switch has no default
        // label, so a compiler can warn when a new status lacks a case.
        return "failed";
    }


    // A run with nothing to process makes no output folder and no log.
    Json pathOrNull (const juce::File& file)
    {
        return file == juce::File() ? Json (nullptr) : Json (file.getFullPathName().toStdString());
    }

    Json countersJson (const RunCounters& c)
    {
        // A default Json is null and becomes an object at the first key assigned; keys come out in
        // the order assigned here.
        Json json;
        json["dualMonoConverted"] = c.dualMonoConverted;
        json["pairsJoined"] = c.pairsJoined;
        json["silentSideConverted"] = c.silentSideConverted;
        json["pannedMonoConverted"] = c.pannedMonoConverted;
        json["filesRewritten"] = c.filesRewritten;
        json["monoCopied"] = c.monoCopied;
        json["stereoCopied"] = c.stereoCopied;
        json["emptySkipped"] = c.emptySkipped;
        json["duplicatesSkipped"] = c.duplicatesSkipped;
        json["multiChannelSkipped"] = c.multiChannelSkipped;
        json["errors"] = c.errors;
        json["outputsWritten"] = c.outputsWritten;
        return json;
    }
}

ProcessLinesWriter::ProcessLinesWriter (ReportSink s) : sink (std::move (s)) {}

void ProcessLinesWriter::begin (const ReportHeader& header, const std::vector<DiscoveryProblem>& notRead)
{
    target = header.target;

    auto line = Json { { "type", "header" } };
    // update appends the header's fields after "type", so "type" stays the first key of the line.
    line.update (reportHeaderJson (header));
    auto text = dumpJson (line) + "\n";

    for (const auto& problem : notRead)
    {
        auto entry = Json { { "type", "notRead" } };
        entry.update (notReadJson (problem));
        text += dumpJson (entry) + "\n";
    }

    // The header and the notRead lines go out in one call, so the sink gets them as a single piece
    // of several lines.
    sink (text.data(), text.size());
}

void ProcessLinesWriter::file (const ProcessedFile& file)
{
    Json line;
    line["type"] = "processed";
    line["number"] = file.number;
    line["path"] = pathBelow (file.source, target).toStdString();
    line["action"] = fileActionName (file.action);
    line["status"] = statusName (file.status);
    line["decision"] = file.decision.isEmpty() ? Json (nullptr) : Json (file.decision.toStdString());

    // An array even though a file has one output at most: without an output it is written as [],
    // not null.
    auto outputs = Json::array();

    if (file.output != juce::File())
        outputs.push_back (pathBelow (file.output, target).toStdString());

    line["outputs"] = outputs;

    // "reason" appears only on failed files; null there means that the failure carried no text.
    if (file.status == ProcessedFile::Status::failed)
        line["reason"] = file.reason.isEmpty() ? Json (nullptr) : Json (file.reason.toStdString());

    // Numbers from 1 up name a partner; for 0 the key is left out.
    if (file.partnerNumber > 0)
        line["partner"] = file.partnerNumber;

    const auto text = dumpJson (line) + "\n";
    sink (text.data(), text.size());
}

void ProcessLinesWriter::end (const ProcessingRun::Result& result)
{
    const auto& outcome = result.outcome;

    Json line;
    line["type"] = "outcome";
    line["stopped"] = result.stopped;
    line["outputsWritten"] = outcome.outputsWritten;
    line["sourceFiles"] = outcome.sourceFiles;
    line["filesHandled"] = outcome.filesHandled;
    line["failedFiles"] = outcome.failedFiles;
    line["foldersNotRead"] = outcome.foldersNotRead;
    line["outputFolder"] = pathOrNull (result.outputFolder);
    line["logFile"] = pathOrNull (result.logFile);
    // Drawn from logProblem alone, whatever logFile holds.
    line["logComplete"] = outcome.logProblem.isEmpty();
    line["counters"] = countersJson (result.counters);

    const auto text = dumpJson (line) + "\n";
    sink (text.data(), text.size());
}

void ProcessLinesWriter::error (const juce::String& message)
{
    const auto text = dumpJson (Json { { "type", "error" }, { "message", message.toStdString() } }) + "\n";
    sink (text.data(), text.size());
}

} // namespace chanfold
