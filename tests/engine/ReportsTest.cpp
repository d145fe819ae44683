// The preflight's per-file records and the report writers: what a record carries
// and leaves out, what processing is planned to do against what it then does, the
// CSV quoting, and report files that never replace a good file with a broken one.

#include "preflight/PreflightRun.h"
#include "processing/ProcessingRun.h"
#include "reports/ReportJson.h"
#include "reports/ReportWriter.h"
#include "analysis/LevelChecks.h"
#include "audiofile/AudioReading.h"
#include "model/SettingsTable.h"

#include "TestAudio.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

using namespace chanfold;
using namespace testaudio;

namespace
{
    // Holds copies of what one run produced, so a test can go on reading them after the
    // PreflightRun, which is local to preflightRecords, has been destroyed.
    struct PreflightResult
    {
        std::vector<FileRecord> records;
        juce::String text;
        std::vector<DiscoveryProblem> notRead;
    };

    // Runs one preflight over the folder and returns what it gathered. The records arrive one at a
    // time through the callback during run(), while the text and the unread entries are fetched
    // from the finished run. The check on run() is EXPECT and not ASSERT because gtest's fatal
    // assertions need a function that returns void; a failed run is therefore reported, and the
    // caller still gets a result.
    PreflightResult preflightRecords (const RunSettings& settings, const juce::File& folder)
    {
        // Declared before the run, because the record callback writes into it by reference and
        // locals are destroyed in reverse order.
        PreflightResult r;
        PreflightRun run (settings, folder, {}, {}, {});
        run.setRecordCallback ([&] (const FileRecord& record) { r.records.push_back (record); });
        EXPECT_TRUE (run.run());
        r.text = run.reportText();
        r.notRead = run.getNotRead();
        return r;
    }

    // Looks a record up by its path relative to the scanned folder, written with forward slashes.
    // The result refers into the caller's vector, so that vector has to stay alive and unchanged
    // while the reference is in use.
    const FileRecord& recordOf (const std::vector<FileRecord>& records, const juce::String& path)
    {
        for (const auto& r : records)
            if (r.path == path)
                return r;

        // A missing record fails the test without ending it. The static empty record gives the
        // caller something valid to refer to after this function has returned.
        ADD_FAILURE() << "no record for " << path;
        static const FileRecord none;
        return none;
    }

    // A library with a file of every kind the records tell apart.
    void writeLibrary (const TempFolder& temp)
    {
        // 22050 frames at 44100 Hz are half a second, the duration the header test expects back.
        const auto tone = sine (22050, 440.0, 0.5);
        writeAudio (temp.file ("Mono/tone.wav"), { tone });
        writeAudio (temp.file ("Mono/silent.wav"), { std::vector<float> (22050, 0.0f) });
        // Full scale and 16-bit, unlike the other files here, which take writeAudio's default
        // depth. This is the one file the summary test expects to be counted as clipped.
        writeAudio (temp.file ("Mono/clipped.wav"), { scaled (sine (22050, 440.0, 1.0), 1.0f) }, 44100.0, 16);
        writeAudio (temp.file ("Stereo/dual.wav"), { tone, tone });
        // Half the amplitude on the right is a level difference of 20 * log10 (2), about 6.02 dB.
        // That lies inside the 12 dB which everythingOn allows, so the file counts as panned mono.
        writeAudio (temp.file ("Stereo/panned.wav"), { tone, scaled (tone, 0.5f) });
        // Only the left side is silent, so the file is one-sided but not empty: the summary still
        // counts a single empty file, Mono/silent.wav.
        writeAudio (temp.file ("Stereo/onesided.wav"), { std::vector<float> (22050, 0.0f), tone });
        writeAudio (temp.file ("Stereo/real.wav"), { noise (22050, 0.4f, 1), noise (22050, 0.4f, 2) });
        writeAudio (temp.file ("Multi/quad.wav"), { tone, tone, tone, tone });
        // The two halves of the pair differ in pitch and, by 50 frames, in length. The tests
        // expect them to be paired all the same, with Snare_ST.wav as the joined name.
        writeAudio (temp.file ("Pairs/Snare_L.wav"), { sine (22050, 200.0, 0.5) });
        writeAudio (temp.file ("Pairs/Snare_R.wav"), { sine (22000, 210.0, 0.5) });
        writeAudio (temp.file ("Copies/a.wav"), { sine (22050, 880.0, 0.3) });
        // A file copy and not a second writeAudio, so the two are the same byte for byte. In list
        // order a.wav comes first, which makes b.wav the duplicate and a.wav the file it is a
        // duplicate of.
        temp.file ("Copies/a.wav").copyFileTo (temp.file ("Copies/b.wav"));
        temp.file ("Broken/corrupt.wav").replaceWithText ("not audio");
    }

    // Switches on the three conversions that are off by default, so that each kind of file in the
    // library gets a category and a planned action of its own. Settings not named here keep their
    // defaults.
    RunSettings everythingOn()
    {
        RunSettings s;
        s.pannedMonoMaxDiffDb = 12;
        s.joinLRMonoPairs = true;
        s.stripSilentStereoSide = true;
        return s;
    }
}

// Asking for records must not alter the text report, and the records must line up with the text:
// same files, same numbers, same order.
TEST (PreflightRecords, OneRecordPerFileInListOrderAndTheTextUnchanged)
{
    TempFolder temp;
    writeLibrary (temp);
    const auto settings = everythingOn();

    const auto withRecords = preflightRecords (settings, temp.path());

    // The same settings and folder without a record callback, as the reference for the text.
    PreflightRun plain (settings, temp.path(), {}, {}, {});
    ASSERT_TRUE (plain.run());
    EXPECT_EQ (withRecords.text, plain.reportText());

    // 3 mono, 4 stereo, 1 multi-channel, 2 pair halves, 2 copies and 1 corrupt file make 13. The
    // corrupt file gets a record like the others. A file added to writeLibrary changes this count
    // and those in the summary test.
    ASSERT_EQ (withRecords.records.size(), 13u);

    for (size_t i = 0; i < withRecords.records.size(); ++i)
        EXPECT_EQ (withRecords.records[i].number, (int) i + 1);

    // Each file line of the text names the record's number and path.
    for (const auto& r : withRecords.records)
        EXPECT_TRUE (withRecords.text.contains (formatFileNumber (r.number) + " " + r.path + " ("));
}

// The text report and the kept measurements are by-products of a run. Turning both off must leave
// the records as they were, which is checked by comparing their JSON dumps field for field.
TEST (PreflightRecords, AreTheSameWithoutTheTextReportOrTheKeptMeasurements)
{
    TempFolder temp;
    writeLibrary (temp);
    const auto settings = everythingOn();
    const auto full = preflightRecords (settings, temp.path());

    std::vector<juce::String> records;
    PreflightRun bare (settings, temp.path(), {}, {}, {});
    bare.setTextReport (false);
    bare.setKeepMeasurements (false);
    // Each record is turned into text inside the callback, so nothing of it has to be kept until
    // the run is over.
    bare.setRecordCallback ([&] (const FileRecord& r) { records.push_back (juce::String (dumpJson (fileRecordJson (r)))); });
    ASSERT_TRUE (bare.run());

    // Fatal, because the loop below indexes both lists with the same i.
    ASSERT_EQ (records.size(), full.records.size());
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ (records[i], juce::String (dumpJson (fileRecordJson (full.records[i]))));

    // Neither file lines nor a summary were made, and nothing is kept for processing.
    EXPECT_FALSE (bare.reportText().contains ("001 "));
    EXPECT_FALSE (bare.reportText().contains ("Preflight summary:"));
    EXPECT_TRUE (bare.measurements()->entries.empty());
}

// Compares the numbers in the records with those from calling the analysis functions directly on
// the same files, then checks the category, header, duplicate and pair fields against what
// writeLibrary put on disk.
TEST (PreflightRecords, CarryTheMeasurementsThemselves)
{
    TempFolder temp;
    writeLibrary (temp);
    const auto settings = everythingOn();
    const auto records = preflightRecords (settings, temp.path()).records;

    // Every stereo file's numbers are what the analysis gives for it on its own.
    for (const auto* path : { "Stereo/dual.wav", "Stereo/panned.wav", "Stereo/onesided.wav", "Stereo/real.wav" })
    {
        SCOPED_TRACE (path);
        const auto& r = recordOf (records, path);
        const auto file = temp.file (path);
        // The silent-side check has to come first, as its answer is one of the arguments of the
        // stereo analysis. Both calls must use the same settings as the preflight run, or the
        // numbers below would differ for that reason alone.
        const auto side = detectSilentSide (formats(), file, settings.chunkSeconds);
        const auto field = analyseStereoField (formats(), file, settings.chunkSeconds, settings.corrThreshold,
                                               settings.midSideTrigger, settings.pannedMonoMaxDiffDb,
                                               side.silentSideFound);

        // Fatal checks, because the lines below read through both optionals.
        ASSERT_TRUE (r.silentSide.has_value());
        ASSERT_TRUE (r.stereoField.has_value());
        EXPECT_EQ (r.silentSide->silentSideFound, side.silentSideFound);
        EXPECT_EQ (r.silentSide->keptSide, side.keptSide);
        EXPECT_DOUBLE_EQ (r.silentSide->rightPeakDb, side.rightPeakDb);
        EXPECT_DOUBLE_EQ (r.stereoField->medianCorrelation, field.medianCorrelation);
        EXPECT_DOUBLE_EQ (r.stereoField->medianSideMidDb, field.medianSideMidDb);
        EXPECT_DOUBLE_EQ (r.stereoField->panDiffDb, field.panDiffDb);
        EXPECT_EQ (r.stereoField->panPercent, field.panPercent);
        EXPECT_EQ (r.stereoField->activeChunks, field.activeChunks);

        auto reader = openAudioReader (formats(), file);
        ASSERT_NE (reader, nullptr);
        ASSERT_TRUE (r.peak.has_value());
        EXPECT_DOUBLE_EQ (*r.peak, measurePeak (*reader, 2));
    }

    // One file for each stereo category. The panned file depends on the 12 dB limit from
    // everythingOn, and the one-sided file on silent-side stripping being switched on there.
    EXPECT_EQ (recordOf (records, "Stereo/dual.wav").category, FileCategory::DualMono);
    EXPECT_EQ (recordOf (records, "Stereo/panned.wav").category, FileCategory::PannedMono);
    EXPECT_EQ (recordOf (records, "Stereo/onesided.wav").category, FileCategory::OneSidedStereo);
    EXPECT_EQ (recordOf (records, "Stereo/real.wav").category, FileCategory::Stereo);

    const auto& tone = recordOf (records, "Mono/tone.wav");
    ASSERT_TRUE (tone.header.has_value());
    EXPECT_EQ (tone.header->format, "wav");
    EXPECT_EQ (tone.header->channels, 1);
    EXPECT_EQ (tone.header->sampleRate, 44100);
    EXPECT_EQ (tone.header->bitsPerSample, 24);
    EXPECT_EQ (tone.header->frames, 22050);
    // 22050 / 44100 = 0.5. A missing duration turns into 0.0 here and so fails the comparison as
    // well.
    EXPECT_DOUBLE_EQ (tone.header->durationSeconds().value_or (0.0), 0.5);
    EXPECT_EQ (tone.sizeBytes, temp.file ("Mono/tone.wav").getSize());
    // The stereo analysis does not apply to one channel, so the field is absent and not filled
    // with neutral numbers.
    EXPECT_FALSE (tone.stereoField.has_value());

    const auto& copy = recordOf (records, "Copies/b.wav");
    // Compared as an optional so that three states stay apart: a duplicate, checked and found not
    // to be one, and not checked. A plain false would hide the difference between the last two.
    EXPECT_EQ (copy.duplicate, std::optional<bool> (true));
    EXPECT_EQ (copy.duplicateOf, recordOf (records, "Copies/a.wav").number);
    EXPECT_EQ (recordOf (records, "Copies/a.wav").duplicate, std::optional<bool> (false));

    const auto& left = recordOf (records, "Pairs/Snare_L.wav");
    const auto& right = recordOf (records, "Pairs/Snare_R.wav");
    ASSERT_TRUE (left.pair.has_value() && right.pair.has_value());
    EXPECT_TRUE (left.pair->isLeft);
    // Each half names the other's number, so the link can be followed from either side.
    EXPECT_EQ (left.pair->partnerNumber, right.number);
    EXPECT_EQ (right.pair->partnerNumber, left.number);
    EXPECT_EQ (left.pair->joinedName, "Snare_ST.wav");

    // An unreadable file still has its place in the list, with a reason in place of the header.
    const auto& corrupt = recordOf (records, "Broken/corrupt.wav");
    EXPECT_FALSE (corrupt.readable);
    EXPECT_EQ (corrupt.unreadableReason, "corrupt");
    EXPECT_FALSE (corrupt.header.has_value());
}

// A value that was not measured has to be missing from the JSON, because a zero or a false would
// read as a result. Null is kept for something that was looked at but has no value, such as the
// level of digital silence.
TEST (PreflightRecords, WhatWasNotMeasuredIsLeftOutNeverZero)
{
    TempFolder temp;
    writeLibrary (temp);

    // The first two flags are the settings to run with; the other four say which keys the record
    // of the silent file must then contain.
    struct Case
    {
        bool detectDupEmpty, detectClipped;
        bool peak, empty, clipped, duplicate;
    };

    // The peak is there as soon as either check is on, since both rows with just one of them
    // expect it. The empty and duplicate keys follow the first setting, the clipped key the
    // second, and with both off none of the four is written.
    const Case cases[] = {
        { true, true, true, true, true, true },
        { true, false, true, true, false, true },
        { false, true, true, false, true, false },
        { false, false, false, false, false, false },
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (juce::String ("dup/empty ") + (k.detectDupEmpty ? "on" : "off") + ", clipped "
                      + (k.detectClipped ? "on" : "off"));
        auto settings = everythingOn();
        settings.detectDupEmpty = k.detectDupEmpty;
        settings.detectClipped = k.detectClipped;
        // Skipping follows detection here, so no case asks to skip files that were not looked for.
        settings.skipEmptyAndDup = k.detectDupEmpty;
        const auto records = preflightRecords (settings, temp.path()).records;

        const auto json = fileRecordJson (recordOf (records, "Mono/silent.wav"));
        EXPECT_EQ (json.contains ("peakDbfs"), k.peak);
        EXPECT_EQ (json.contains ("empty"), k.empty);
        EXPECT_EQ (json.contains ("clipped"), k.clipped);
        EXPECT_EQ (json.contains ("duplicate"), k.duplicate);

        if (k.peak)
        {
            EXPECT_TRUE (json["peakDbfs"].is_null()) << "digital silence has no level in dB";
        }

        // Files that are never measured carry none of it, whatever the settings.
        for (const auto* path : { "Multi/quad.wav", "Pairs/Snare_L.wav", "Broken/corrupt.wav" })
        {
            // These three are the multi-channel file, a pair member and the unreadable file. Pair
            // joining is on in each of the cases, so Snare_L.wav counts as part of a pair
            // throughout.
            const auto other = fileRecordJson (recordOf (records, path));
            for (const auto* key : { "peakDbfs", "empty", "clipped", "duplicate", "silentSide", "stereoField" })
                EXPECT_FALSE (other.contains (key)) << path << " " << key;
        }
    }

    // Without silent-side stripping a stereo file has no silent-side levels at all.
    const auto records = preflightRecords (RunSettings(), temp.path()).records;
    EXPECT_FALSE (recordOf (records, "Stereo/onesided.wav").silentSide.has_value());
    // Joining is off by default as well, so a file with a pair-like name carries no pair data.
    EXPECT_FALSE (recordOf (records, "Pairs/Snare_L.wav").pair.has_value());

    // A stereo file of digital silence has no active chunk, so no medians.
    TempFolder quiet;
    // 4410 frames are a tenth of a second at 44100 Hz, shorter than one default chunk, so the file
    // is measured as a single chunk. That chunk is still counted in totalChunks although it is
    // silent.
    writeAudio (quiet.file ("quiet.wav"), { std::vector<float> (4410, 0.0f), std::vector<float> (4410, 0.0f) });
    // The vector and its JSON are temporaries here, so the stereoField part is copied out into a
    // value of its own before they go.
    const auto field = fileRecordJson (preflightRecords (RunSettings(), quiet.path()).records.at (0))["stereoField"];
    EXPECT_TRUE (field["medianCorrelation"].is_null());
    EXPECT_TRUE (field["medianSideMidDb"].is_null());
    EXPECT_TRUE (field["panSide"].is_null());
    EXPECT_EQ (field["totalChunks"], 1);
}

// Runs the preflight and then the processing over the same library and compares them file by file:
// the number, the action, the pair partner and the output path. A change to how processing decides
// or names something has to be made in the plan as well, or this test fails.
TEST (PreflightRecords, PlannedActionsAndNamesAreWhatProcessingThenDoes)
{
    struct Case
    {
        const char* what;
        // A plain function pointer is enough, because none of the lambdas in the table captures
        // anything.
        void (*change) (RunSettings&);
    };

    // Each change is applied on top of everythingOn. The "defaults" case instead overwrites the
    // whole struct, which also takes back the three switches set there.
    const Case cases[] = {
        { "everything on", [] (RunSettings&) {} },
        { "defaults", [] (RunSettings& s) { s = RunSettings(); } },
        { "prefix and _MONO", [] (RunSettings& s) { s.prefixSequential = true; s.appendMono = true; } },
        { "one folder", [] (RunSettings& s) { s.keepSameFolder = true; } },
        { "nothing skipped", [] (RunSettings& s) { s.skipEmptyAndDup = false; } },
        { "new rate", [] (RunSettings& s) { s.targetSampleRate = 48000; } },
        { "new depth", [] (RunSettings& s) { s.targetBitDepth = 16; } },
        { "normalised, clipping ignored", [] (RunSettings& s) { s.normaliseOn = true; s.detectClipped = false; } },
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.what);
        TempFolder temp;
        // A fresh folder for each case, so that outputs written by one case are not among the
        // files of the next.
        writeLibrary (temp);
        auto settings = everythingOn();
        k.change (settings);

        // The plan is made before anything is processed, while the folder holds just the library.
        const auto planned = preflightRecords (settings, temp.path()).records;

        std::vector<juce::File> files;
        // Builds the list from the records, in their order. Index i then means the same file in
        // planned, files and done.
        for (const auto& r : planned)
            files.push_back (temp.path().getChildFile (r.path));

        std::vector<ProcessedFile> done;
        ProcessingRun::Callbacks callbacks;
        callbacks.onFile = [&] (const ProcessedFile& f) { done.push_back (f); };
        ProcessingRun processing (temp.path(), files, settings, std::move (callbacks));
        const auto result = processing.run();
        ASSERT_TRUE (result.foldersCreated);

        // Fatal, because the loop indexes done by planned's size. It also shows that skipped and
        // failed files are reported through onFile, not just the written ones.
        ASSERT_EQ (done.size(), planned.size());

        for (size_t i = 0; i < planned.size(); ++i)
        {
            SCOPED_TRACE (planned[i].path);
            EXPECT_EQ (done[i].number, planned[i].number);
            EXPECT_EQ (done[i].source.getFullPathName(), files[i].getFullPathName());
            // One side is wrapped in a juce::String so that the text of the names is compared.
            EXPECT_EQ (juce::String (fileActionName (done[i].action)), fileActionName (planned[i].plannedAction));

            // Three outcomes are possible. A file joined with its partner is matched by the
            // partner's number, a file with no planned name must have no output path, and for the
            // rest the planned name, taken relative to the output folder, must be the file that
            // now exists.
            if (planned[i].plannedAction == FileAction::joinedWithPair)
            {
                EXPECT_EQ (done[i].status, ProcessedFile::Status::withPair);
                EXPECT_EQ (done[i].partnerNumber, planned[i].pair->partnerNumber);
            }
            else if (planned[i].outputName.isEmpty())
            {
                EXPECT_EQ (done[i].output.getFullPathName(), "");
            }
            else
            {
                EXPECT_EQ (done[i].status, ProcessedFile::Status::done);
                EXPECT_EQ (done[i].output.getFullPathName(),
                           result.outputFolder.getChildFile (planned[i].outputName).getFullPathName());
                EXPECT_TRUE (done[i].output.existsAsFile());
            }
        }

        // File numbers start at 1 and the vector at 0, hence the - 1. The corrupt file has to fail
        // with a reason under each of the settings.
        const auto& corrupt = done[(size_t) recordOf (planned, "Broken/corrupt.wav").number - 1];
        EXPECT_EQ (corrupt.status, ProcessedFile::Status::failed);
        EXPECT_TRUE (corrupt.reason.isNotEmpty());
    }
}

// Checks the two ways of writing a CSV field against each other. Both quote alike, but
// csvTextField also puts an apostrophe before text that a spreadsheet could take for a formula.
TEST (ReportWriters, CsvQuotingFollowsRfc4180AndKeepsFormulasOut)
{
    struct Case { std::string text, field, textField; };

    // A comma, quote, CR or LF puts the field in quotes, and quotes inside are doubled, so a lone
    // quote becomes four. The apostrophe is added when the first character is =, +, -, @ or a tab,
    // and it goes inside the quotes: =a,"b" becomes "'=a,""b""". The same signs further along, as
    // in mid=dle-@.wav, change nothing, and a tab alone does not cause quoting.
    const Case cases[] = {
        { "plain.wav", "plain.wav", "plain.wav" },
        { "", "", "" },
        { "a,b.wav", "\"a,b.wav\"", "\"a,b.wav\"" },
        { "say \"hi\".wav", "\"say \"\"hi\"\".wav\"", "\"say \"\"hi\"\".wav\"" },
        { "\"", "\"\"\"\"", "\"\"\"\"" },
        { "line\nbreak.wav", "\"line\nbreak.wav\"", "\"line\nbreak.wav\"" },
        { "cr\rhere.wav", "\"cr\rhere.wav\"", "\"cr\rhere.wav\"" },
        { "caf\xc3\xa9.wav", "caf\xc3\xa9.wav", "caf\xc3\xa9.wav" },
        { "=SUM(A1).wav", "=SUM(A1).wav", "'=SUM(A1).wav" },
        { "+1.wav", "+1.wav", "'+1.wav" },
        { "-6 dB.wav", "-6 dB.wav", "'-6 dB.wav" },
        { "@home.wav", "@home.wav", "'@home.wav" },
        { "\tx.wav", "\tx.wav", "'\tx.wav" },
        { "=a,\"b\"", "\"=a,\"\"b\"\"\"", "\"'=a,\"\"b\"\"\"" },
        { "mid=dle-@.wav", "mid=dle-@.wav", "mid=dle-@.wav" },
    };

    for (const auto& k : cases)
    {
        EXPECT_EQ (csvField (k.text), k.field) << k.text;
        EXPECT_EQ (csvTextField (k.text), k.textField) << k.text;
    }

    struct Hex { std::string bytes, hex; };

    // The length 3 is given because the first byte is zero, where a plain C string would end. Each
    // byte gives two lower-case digits, so 00 keeps its leading zero.
    for (const auto& k : { Hex { "", "" }, Hex { "A", "41" }, Hex { std::string ("\x00\xff\x10", 3), "00ff10" },
                           Hex { "bad\xff.wav", "626164ff2e776176" } })
        EXPECT_EQ (hexBytes (k.bytes), k.hex);
}

// A name can be altered twice on its way into the CSV, by the apostrophe and by the escaping of
// invalid bytes. The hex column next to it holds the original bytes, so the real name can still be
// recovered.
TEST (ReportWriters, CsvRowsKeepAwkwardAndNonUtf8NamesRecoverable)
{
    CollectedReport report;
    report.header.target = juce::File ("/music/Kit");

    FileRecord weird;
    weird.number = 1;
    // One name with a leading =, a comma, quotes and a line feed, so the quoting rules all meet in
    // a single field.
    weird.path = juce::String (juce::CharPointer_UTF8 ("=x, \"y\"\nz.wav"));
    weird.readable = false;
    weird.unreadableReason = "corrupt";
    report.files.push_back (weird);

    DiscoveryProblem bad;
    // rawName has the real 0xFF byte, whereas name spells it out as a backslash, an x and two
    // digits. The row shows name but takes its hex from rawName.
    bad.rawName = "Sub/bad\xff,name.wav";
    bad.name = "Sub/bad\\xFF,name.wav";
    bad.reason = "the name is not valid UTF-8";
    report.notRead.push_back (bad);

    std::string csv;
    // The writer hands its output over in pieces, so the sink has to append and not assign.
    report.writeTo (ReportFormat::csv, [&] (const char* data, size_t size) { csv.append (data, size); });

    // Three records, each ending in CR LF; the line feed inside the quoted name is data.
    const auto firstEnd = csv.find ("\r\n");
    ASSERT_NE (firstEnd, std::string::npos);
    // Skips the row of column names, which ends at the first CR LF.
    const auto rows = csv.substr (firstEnd + 2);

    // Just the beginning of the row is compared, up to the reason, so the columns after it are not
    // fixed by this test.
    const std::string expectedFile = "file,1,\"'=x, \"\"y\"\"\nz.wav\"," + hexBytes ("=x, \"y\"\nz.wav") + ",,false,corrupt,";
    EXPECT_EQ (rows.substr (0, expectedFile.size()), expectedFile);

    const std::string expectedNotRead = "notReadFile,,\"Sub/bad\\xFF,name.wav\"," + hexBytes (bad.rawName) + ",,false,"
                                        "the name is not valid UTF-8,";
    // Looking for the row together with the CR LF before it proves that it starts a row and is not
    // part of a longer one. The number column is empty, because an entry that was not read has
    // none.
    EXPECT_NE (rows.find ("\r\n" + expectedNotRead), std::string::npos) << rows;
    EXPECT_EQ (csv.substr (csv.size() - 2), "\r\n");
    EXPECT_EQ (std::count (csv.begin(), csv.end(), '\n'), 4);   // three record ends and the line feed in the name
}

// Writes one report in both JSON forms and compares them record by record, then checks the summary
// against the contents of the library.
TEST (ReportWriters, JsonDocumentAndLinesHoldTheSameRecords)
{
    TempFolder temp;
    writeLibrary (temp);
    const auto settings = everythingOn();
    const auto preflight = preflightRecords (settings, temp.path());

    CollectedReport report;
    report.header = { temp.path(), settings };
    // The summary is not worked out by writeTo. It starts from the settings and has to be given
    // each record, next to adding that record to files.
    report.summary = ReportSummary::forSettings (settings);
    for (const auto& r : preflight.records)
    {
        report.files.push_back (r);
        report.summary.add (r);
    }

    std::string document, lines;
    report.writeTo (ReportFormat::json, [&] (const char* d, size_t n) { document.append (d, n); });
    report.writeTo (ReportFormat::jsonLines, [&] (const char* d, size_t n) { lines.append (d, n); });

    const auto doc = Json::parse (document);
    EXPECT_EQ (doc["tool"], "Chanfold");
    EXPECT_EQ (doc["schemaVersion"], reportSchemaVersion);
    EXPECT_EQ (doc["target"], temp.path().getFullPathName().toStdString());
    // One entry per setting, so a new setting that is missing from the JSON shows up here.
    EXPECT_EQ (doc["settings"].size(), (size_t) numSettings);
    EXPECT_EQ (doc["settings"]["pannedMonoMaxDiffDb"], 12.0);
    ASSERT_EQ (doc["files"].size(), preflight.records.size());

    std::vector<Json> parsed;
    std::istringstream stream (lines);
    // Each line is parsed on its own, which fails if a record is spread over several lines.
    for (std::string line; std::getline (stream, line);)
        parsed.push_back (Json::parse (line));

    // The two extra lines are the header in front and the summary at the end.
    ASSERT_EQ (parsed.size(), preflight.records.size() + 2);
    EXPECT_EQ (parsed.front()["type"], "header");
    EXPECT_EQ (parsed.back()["type"], "summary");

    for (size_t i = 0; i < preflight.records.size(); ++i)
    {
        // A copy, because the type key is removed before comparing. That key is the one difference
        // allowed between a line and its entry in the document; i + 1 steps over the header line.
        auto line = parsed[i + 1];
        EXPECT_EQ (line["type"], "file");
        line.erase ("type");
        EXPECT_EQ (line, doc["files"][i]);
    }

    const auto& summary = doc["summary"];
    EXPECT_EQ (summary["stopped"], false);
    // The 13 files split into 1 unreadable, 11 mono or stereo and 1 multi-channel. The 11 are 3
    // mono, 4 stereo, 2 pair halves and 2 copies, so pair members and duplicates are counted here
    // as well as under their own keys.
    EXPECT_EQ (summary["filesReported"], 13);
    EXPECT_EQ (summary["unreadable"], 1);
    EXPECT_EQ (summary["monoOrStereo"], 11);
    EXPECT_EQ (summary["multiChannel"], 1);
    EXPECT_EQ (summary["pairs"], 1);
    EXPECT_EQ (summary["pairMembers"], 2);
    EXPECT_EQ (summary["empty"], 1);
    EXPECT_EQ (summary["clipped"], 1);
    EXPECT_EQ (summary["duplicateGroups"], 1);
    EXPECT_EQ (summary["duplicateFiles"], 1);

    // An empty report is still one well-formed document.
    CollectedReport empty;
    std::string nothing;
    empty.writeTo (ReportFormat::json, [&] (const char* d, size_t n) { nothing.append (d, n); });
    const auto emptyDoc = Json::parse (nothing);
    EXPECT_TRUE (emptyDoc["files"].empty());
    EXPECT_TRUE (emptyDoc["notRead"].empty());
}

// A report is written to a temporary file and takes the target's place at commit(). The three
// blocks go through the ways this can end, which are a commit, no commit and a failed write, and
// check each time what the target holds.
TEST (ReportWriters, AReportFileReplacesTheOldOneOnlyWhenWrittenWhole)
{
    TempFolder temp;
    const auto target = temp.file ("report.json");
    target.replaceWithText ("the previous report");

    {
        // The block matters: the clean-up of a ReportFile happens in its destructor, so the target
        // is looked at again after the block has closed.
        ReportFile file (target);
        ASSERT_TRUE (file.isOpen());
        const std::string text = "{\"new\": true}\n";
        file.sink() (text.data(), text.size());
        EXPECT_EQ (target.loadFileAsString(), "the previous report");   // not yet in place
        ASSERT_TRUE (file.commit());
    }

    EXPECT_EQ (target.loadFileAsString(), "{\"new\": true}\n");

    {
        // Abandoned before commit: the destination stays, the temporary file goes.
        ReportFile file (target);
        const std::string text = "half";
        file.sink() (text.data(), text.size());
    }

    EXPECT_EQ (target.loadFileAsString(), "{\"new\": true}\n");

    {
        // A disk that fills up part-way.
        testfolders::FileSizeLimit limit (100000);
        // Created after the limit and therefore destroyed before it, so the clean-up also runs
        // while the limit is in force. The first block of 65536 bytes fits under 100000, the
        // second would bring the file to 131072.
        ReportFile file (target);
        const std::string block (65536, 'x');
        for (int i = 0; i < 4; ++i)
            file.sink() (block.data(), block.size());
        // The sink calls above are not checked one by one; an error during writing is remembered
        // and comes out here, so commit() must be called and its answer looked at.
        EXPECT_FALSE (file.commit());
        EXPECT_TRUE (file.problem().isNotEmpty());
    }

    EXPECT_EQ (target.loadFileAsString(), "{\"new\": true}\n");
    // Counted after all three blocks, so this covers the abandoned and the failed file as well as
    // the committed one.
    EXPECT_EQ (temp.path().getNumberOfChildFiles (juce::File::findFiles, "*"), 1) << "no temporary file is left";

    // The parent folder does not exist and is not created, so opening fails at once and the reason
    // can be read without a commit.
    ReportFile missing (temp.path().getChildFile ("missing/report.csv"));
    EXPECT_FALSE (missing.isOpen());
    EXPECT_TRUE (missing.problem().isNotEmpty());
}
