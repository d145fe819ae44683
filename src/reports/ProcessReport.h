#pragma once

#include "reports/ReportWriter.h"
#include "processing/ProcessingRun.h"

namespace chanfold
{

// The JSON Lines of a processing run, written as it goes: a header line (as the
// preflight report's), a line per folder or file the scan could not take, a line
// per file of the list as its turn ends (the action taken, the output, the failure
// reason), and the outcome: counts, output folder and run log (null for a run with
// nothing to process). A run that could not make its output folder ends with an
// error line instead.
class ProcessLinesWriter
{
public:
    explicit ProcessLinesWriter (ReportSink sink);

    void begin (const ReportHeader& header, const std::vector<DiscoveryProblem>& notRead);
    void file (const ProcessedFile& file);
    void end (const ProcessingRun::Result& result);
    void error (const juce::String& message);

private:
    ReportSink sink;
    juce::File target;
};

} // namespace chanfold
