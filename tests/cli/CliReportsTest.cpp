// chanfold-cli's report forms as a script sees them: --format and --output of the
// preflight, and process --format jsonl.

#include "reports/ReportJson.h"

#include "CliRunner.h"
#include "TestAudio.h"

#include <gtest/gtest.h>

#include <map>

using namespace chanfold;
using namespace testaudio;

namespace
{
    // Four files with different fates when pairs are joined: dual.wav carries the same tone twice
    // and comes out as mono, the two Kick files become one stereo file, and quiet.wav is 4410 zero
    // samples and is skipped. The counts in the tests below rest on this set, so a file added here
    // changes them.
    void writeLibrary (const TempFolder& temp)
    {
        const auto tone = sine (22050, 440.0, 0.5);
        writeAudio (temp.file ("Loops/dual.wav"), { tone, tone });
        writeAudio (temp.file ("Kick L.wav"), { tone });
        writeAudio (temp.file ("Kick R.wav"), { tone });
        writeAudio (temp.file ("quiet.wav"), { std::vector<float> (4410, 0.0f) });
    }

    std::vector<Json> jsonLines (const juce::String& text)
    {
        // The final newline is trimmed first, since it would otherwise give an empty last line
        // that is not JSON. Every remaining line has to parse by itself, which is what makes the
        // output JSON Lines.
        std::vector<Json> lines;

        for (const auto& line : juce::StringArray::fromLines (text.trimEnd()))
            lines.push_back (Json::parse (line.toStdString()));

        return lines;
    }
}

TEST (CliReports, TextStaysTheDefaultAndAnUnknownFormIsAUsageError)
{
    TempFolder temp;
    writeLibrary (temp);
    const auto folder = temp.path().getFullPathName();

    const auto plain = runCli ({ "preflight", "--join-pairs", folder });
    const auto text = runCli ({ "preflight", "--format", "text", "--join-pairs", folder });
    EXPECT_EQ (plain.exitCode, 0);
    EXPECT_EQ (text.out, plain.out);
    EXPECT_TRUE (plain.out.contains ("Preflight summary:"));

    // A usage error has to be found before any work starts: status 2, nothing on stdout and no
    // "cfd" folder in the library. The third case shows that --output belongs to preflight alone.
    for (const auto& args : { juce::StringArray { "preflight", "--format", "xml", folder },
                              juce::StringArray { "process", "--format", "csv", folder },
                              juce::StringArray { "process", "--output", "x.json", folder } })
    {
        const auto r = runCli (args);
        EXPECT_EQ (r.exitCode, 2) << args.joinIntoString (" ");
        EXPECT_EQ (r.out, "");
        EXPECT_EQ (temp.path().getNumberOfChildFiles (juce::File::findDirectories, "cfd*"), 0);
    }
}

TEST (CliReports, OutputGoesToTheFileAndNothingToStdout)
{
    TempFolder temp;
    writeLibrary (temp);
    const auto folder = temp.path().getFullPathName();
    const auto target = temp.file ("reports/report.txt");
    // The report's folder lies inside the library being read, yet the JSON form below still counts
    // four files, so the report itself is not taken for audio.
    target.getParentDirectory().createDirectory();

    const auto toStdout = runCli ({ "preflight", folder });
    const auto toFile = runCli ({ "preflight", "--output", target.getFullPathName(), folder });
    EXPECT_EQ (toFile.exitCode, 0);
    EXPECT_EQ (toFile.out, "");
    EXPECT_EQ (target.loadFileAsString(), toStdout.out);

    // This writes over the text report of the run before. Had the JSON been appended, or the old
    // tail left behind, the parse below would fail.
    const auto json = runCli ({ "preflight", "--format", "json", "--output", target.getFullPathName(), folder });
    EXPECT_EQ (json.exitCode, 0);
    const auto doc = Json::parse (target.loadFileAsString().toStdString());
    EXPECT_EQ (doc["files"].size(), 4u);
    // The one file is the report itself, so neither run left a temporary file beside it.
    EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*"), 1);
}

TEST (CliReports, ProcessLinesReplaceTheLogOnStdoutAndKeepTheExitStatus)
{
    TempFolder temp;
    writeLibrary (temp);
    temp.file ("broken.wav").replaceWithText ("not audio");
    const auto folder = temp.path().getFullPathName();

    const auto r = runCli ({ "process", "--format", "jsonl", "--join-pairs", folder });
    EXPECT_EQ (r.exitCode, 1);   // the broken file failed, as in text form
    EXPECT_FALSE (r.out.contains ("Preflight summary"));
    EXPECT_FALSE (r.out.contains ("Processed:"));
    EXPECT_TRUE (r.err.contains ("output files completed successfully from 5 source files"));

    const auto lines = jsonLines (r.out);
    ASSERT_EQ (lines.size(), 7u);   // header, five files, outcome
    EXPECT_EQ (lines.front()["type"], "header");

    // Keyed by path, so the checks below don't depend on the order in which the files are
    // reported.
    std::map<std::string, Json> byPath;
    // Skips the header and the outcome: with seven lines, i runs from 1 to 5, and each line's
    // number has to equal its position.
    for (size_t i = 1; i + 1 < lines.size(); ++i)
    {
        EXPECT_EQ (lines[i]["type"], "processed");
        EXPECT_EQ (lines[i]["number"], (int) i);
        byPath[lines[i]["path"]] = lines[i];
    }

    EXPECT_EQ (byPath["broken.wav"]["status"], "failed");
    EXPECT_EQ (byPath["broken.wav"]["action"], "none");
    EXPECT_EQ (byPath["Kick L.wav"]["action"], "joinPair");
    EXPECT_EQ (byPath["Kick L.wav"]["outputs"], Json::array ({ "cfd/Stereo Files/Kick_ST.wav" }));
    EXPECT_EQ (byPath["Kick R.wav"]["status"], "withPair");
    // The right half names its partner by the number on the left half's line, not by path.
    EXPECT_EQ (byPath["Kick R.wav"]["partner"], byPath["Kick L.wav"]["number"]);
    EXPECT_EQ (byPath["Loops/dual.wav"]["outputs"], Json::array ({ "cfd/Mono Files/Loops/dual.wav" }));
    EXPECT_EQ (byPath["quiet.wav"]["action"], "skipEmpty");
    EXPECT_TRUE (temp.file ("cfd/Mono Files/Loops/dual.wav").existsAsFile());

    const auto& outcome = lines.back();
    EXPECT_EQ (outcome["type"], "outcome");
    EXPECT_EQ (outcome["failedFiles"], 1);
    // Five sources give two outputs: Kick_ST.wav from the pair and the mono dual.wav. The silent
    // file is skipped and the broken one fails.
    EXPECT_EQ (outcome["outputsWritten"], 2);
    EXPECT_EQ (outcome["outputFolder"], temp.file ("cfd").getFullPathName().toStdString());
    EXPECT_TRUE (juce::File (juce::String (outcome["logFile"].get<std::string>())).existsAsFile());

    // A folder with nothing to process still ends with an outcome.
    TempFolder empty;
    const auto none = runCli ({ "process", "--format", "jsonl", empty.path().getFullPathName() });
    EXPECT_EQ (none.exitCode, 0);
    const auto noneLines = jsonLines (none.out);
    // Just the header and the outcome. The output folder is null because nothing was written, so a
    // script can't take it for a real path.
    ASSERT_EQ (noneLines.size(), 2u);
    EXPECT_EQ (noneLines[1]["type"], "outcome");
    EXPECT_TRUE (noneLines[1]["outputFolder"].is_null());
}
