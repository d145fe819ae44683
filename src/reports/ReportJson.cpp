/*
 * Builds the JSON values that the report writers and the processing run share, and turns them into
 * text. Each builder fills an ordered object, so the sequence of assignments is the sequence of
 * keys in the output. Two ways of showing a lacking value run through the code: a key is left out
 * when its question was not asked or does not apply, and is null when it was asked but has no
 * value to give. The CSV writer reads the record form back by key, so a key added or renamed there
 * needs a matching column.
 */
#include "reports/ReportJson.h"

#include "reports/ReportWriter.h"
#include "model/DisplayText.h"
#include "model/SettingsTable.h"
#include "model/Version.h"

namespace chanfold
{

namespace
{
    std::string utf8 (const juce::String& text)
    {
        return text.toStdString();
    }

    // A value that may have no number: null then.
    Json orNull (const std::optional<double>& value)
    {
        return value.has_value() ? Json (*value) : Json (nullptr);
    }

    Json settingsJson (const RunSettings& settings)
    {
        // Starts as an object rather than null, so the result is {} even if no setting is visited.
        Json json = Json::object();

        // Overloaded picks the lambda by the setting's kind, and s.snapshot is a pointer to the
        // member of RunSettings that holds its value.
        forEachSetting (Overloaded {
            [&] (const ToggleSetting& s) { json[s.key] = settings.*s.snapshot; },
            [&] (const NumberSetting& s) { json[s.key] = settings.*s.snapshot; },
            [&] (const ChoiceSetting& s)
            {
                // The settings file keeps the item's id, not its value.
                auto itemId = s.defaultItemId;

                // Looks the current value up among the choices. If none has it, the default item's
                // id stays; if several had it, the last would win.
                for (int i = 0; i < s.choices.size; ++i)
                    if (s.choices.items[i].value == settings.*s.snapshot)
                        itemId = s.choices.items[i].itemId;

                json[s.key] = itemId;
            } });

        return json;
    }

    Json silentSideJson (const SilentSideResult& r)
    {
        Json json;
        json["found"] = r.silentSideFound;
        // 0 is left and 1 is right; any other number means that no side is kept and gives null.
        json["keptSide"] = r.keptSide == 0 ? Json ("left") : r.keptSide == 1 ? Json ("right") : Json (nullptr);
        json["leftPeakDbfs"] = orNull (reportedLevelDb (r.leftPeakDb));
        json["rightPeakDbfs"] = orNull (reportedLevelDb (r.rightPeakDb));
        json["leftRmsDbfs"] = orNull (reportedLevelDb (r.leftRmsDb));
        json["rightRmsDbfs"] = orNull (reportedLevelDb (r.rightRmsDb));
        return json;
    }

    Json stereoFieldJson (const StereoFieldResult& r)
    {
        // Without an active chunk there are no medians: the analysis's zeros are not values.
        const bool measured = r.activeChunks > 0;

        Json json;
        json["medianCorrelation"] = measured ? Json (r.medianCorrelation) : Json (nullptr);
        json["medianSideMidDb"] = measured ? Json (r.medianSideMidDb) : Json (nullptr);
        json["panDiffDb"] = measured ? Json (r.panDiffDb) : Json (nullptr);
        json["panSide"] = measured ? Json (r.panLeft ? "L" : "R") : Json (nullptr);
        // From here on the values are written even when nothing was measured, since counts and
        // yes/no results are meaningful without medians.
        json["panPercent"] = r.panPercent;
        json["activeChunks"] = r.activeChunks;
        json["silentChunks"] = r.silentChunks;
        json["totalChunks"] = r.totalChunks;
        json["dualMono"] = r.isDualMono;
        json["pannedMono"] = r.isPannedMono;
        return json;
    }
}

std::string dumpJson (const Json& value)
{
    return value.dump (-1, ' ', false, nlohmann::detail::error_handler_t::replace);
}

Json reportHeaderJson (const ReportHeader& header)
{
    Json json;
    json["tool"] = "Chanfold";
    json["version"] = versionString();
    json["schemaVersion"] = reportSchemaVersion;
    json["target"] = utf8 (header.target.getFullPathName());
    json["settings"] = settingsJson (header.settings);
    return json;
}

Json fileRecordJson (const FileRecord& record)
{
    // Has to be an object from the start: addFileRecordJson takes a reference to the object
    // inside, and get_ref throws on a null value.
    auto json = Json::object();
    addFileRecordJson (json, record);
    return json;
}

void addFileRecordJson (Json& json, const FileRecord& record)
{
    // Room for every field at once: the object's fields are moved only when it grows,
    // and a field's key cannot be moved, only copied. Each field is put at the end:
    // json holds none of a record's fields yet, so there is no field of the same key
    // to look for first (operator[] compares the key with every field there is).
    auto& fields = json.get_ref<Json::object_t&>();
    // The add calls below come to 27 at most, so 28 covers them all. When fields are added, raise
    // the number with them, or the object may grow midway and copy its keys.
    fields.reserve (fields.size() + 28);
    const auto add = [&fields] (const char* key, Json value) { fields.emplace_back (key, std::move (value)); };

    add ("number", record.number);
    add ("path", utf8 (record.path));

    if (record.sizeBytes.has_value())
        add ("sizeBytes", *record.sizeBytes);

    add ("readable", record.readable);

    if (! record.readable)
        add ("unreadableReason", utf8 (record.unreadableReason));

    // An unread header leaves out this whole group, from "format" to "durationSeconds".
    if (const auto& h = record.header)
    {
        add ("format", utf8 (h->format));
        add ("channels", h->channels);
        add ("sampleRate", h->sampleRate);
        add ("bitsPerSample", h->bitsPerSample);
        add ("floatingPoint", h->floatingPoint);
        add ("frames", h->frames);

        // Present only when the header holds a declared count of its own, beside "frames".
        if (h->declaredFrames.has_value())
            add ("declaredFrames", *h->declaredFrames);

        add ("durationSeconds", orNull (h->durationSeconds()));
    }

    add ("category", fileCategoryName (record.category));

    if (record.peak.has_value())
        add ("peakDbfs", orNull (reportedDb (*record.peak)));

    if (record.empty.has_value())
        add ("empty", *record.empty);

    if (record.clipped.has_value())
        add ("clipped", *record.clipped);

    // Three cases: not looked for gives neither key, false gives "duplicate" alone, and true adds
    // the number of the file it duplicates.
    if (record.duplicate.has_value())
    {
        add ("duplicate", *record.duplicate);

        if (*record.duplicate)
            add ("duplicateOf", record.duplicateOf);
    }

    // Until the flags are decided their false would look like a finding, so all three keys are
    // left out.
    if (record.flagsDecided())
    {
        add ("large", record.large);
        add ("sampleRateChange", record.sampleRateChange);
        add ("bitDepthChange", record.bitDepthChange);
    }

    if (record.silentSide.has_value())
        add ("silentSide", silentSideJson (*record.silentSide));

    if (record.stereoField.has_value())
        add ("stereoField", stereoFieldJson (*record.stereoField));

    // The outer braces make an object, because every item in them is a pair that begins with a
    // string. The CSV writer flattens it to pairRole, pairPartner and pairJoinedName.
    if (const auto& p = record.pair)
        add ("pair", Json { { "role", p->isLeft ? "left" : "right" },
                            { "partner", p->partnerNumber },
                            { "joinedName", utf8 (p->joinedName) } });

    add ("plannedAction", fileActionName (record.plannedAction));
    add ("outputName", record.outputName.isEmpty() ? Json (nullptr) : Json (utf8 (record.outputName)));
}

Json notReadJson (const DiscoveryProblem& problem)
{
    const bool valid = isValidUtf8 (problem.rawName);

    Json json;
    json["path"] = valid ? problem.rawName : utf8 (problem.name);

    // The escaped path is for reading; the hex gives the name back exactly. A name of the bytes 61
    // and ff gets "61ff".
    if (! valid)
        json["pathBytes"] = hexBytes (problem.rawName);

    json["isFolder"] = problem.isFolder;
    json["reason"] = utf8 (problem.reason);
    return json;
}

Json reportSummaryJson (const ReportSummary& s)
{
    Json json;
    json["stopped"] = s.stopped;
    json["filesFound"] = s.filesFound;
    json["filesReported"] = s.filesReported;
    json["readable"] = s.readable;
    json["unreadable"] = s.unreadable;
    json["monoOrStereo"] = s.monoOrStereo;
    json["multiChannel"] = s.multiChannel;
    json["mono"] = s.mono;
    json["stereo"] = s.stereo;
    json["oneSidedStereo"] = s.oneSidedStereo;
    json["dualMono"] = s.dualMono;
    json["pannedMono"] = s.pannedMono;
    json["pairMembers"] = s.pairMembers;
    json["pairs"] = s.pairs;

    // Left out when the check did not run, so that a 0 always means "looked for and none found".
    // The same holds for the clipped and duplicate counts below.
    if (s.emptyAndDuplicatesLookedFor)
        json["empty"] = s.empty;

    if (s.clippedLookedFor)
        json["clipped"] = s.clipped;

    json["large"] = s.large;
    json["sampleRateChange"] = s.sampleRateChange;
    json["bitDepthChange"] = s.bitDepthChange;

    if (s.emptyAndDuplicatesLookedFor)
    {
        json["duplicateGroups"] = s.duplicateGroups;
        json["duplicateFiles"] = s.duplicateFiles;
    }

    json["notRead"] = s.notRead;
    return json;
}

} // namespace chanfold
