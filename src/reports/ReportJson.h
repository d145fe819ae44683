#pragma once

// The JSON forms of the parts of a report, shared by the report writers and the
// processing run's JSON Lines. Key order is kept as written.

#include "reports/FileRecord.h"

#include <nlohmann/json.hpp>

#include <string>

namespace chanfold
{

using Json = nlohmann::ordered_json;

// Compact JSON text of a value. Text that is not valid UTF-8 cannot reach a report
// (names that are not are carried as escaped bytes), and would be replaced by
// U+FFFD rather than end the program.
std::string dumpJson (const Json& value);

// "tool", "version", "schemaVersion", "target" and "settings" (every setting under
// its key in the settings file, with the value that file would hold).
Json reportHeaderJson (const ReportHeader& header);

Json fileRecordJson (const FileRecord& record);

// The fields of fileRecordJson added to an object after those it already has (the
// record's keys must not be among them).
void addFileRecordJson (Json& object, const FileRecord& record);

// "path" (exact when it is valid UTF-8, else its display form with "\xHH" escapes),
// "pathBytes" (lower-case hex of the name's bytes, only when it is not valid UTF-8),
// "isFolder" and "reason".
Json notReadJson (const DiscoveryProblem& problem);

Json reportSummaryJson (const ReportSummary& summary);

} // namespace chanfold
