// What each run measures of a file, and how what the preflight measured serves a
// processing run with the same settings.

#include "TestAudio.h"
#include "analysis/KnownMeasurements.h"
#include "analysis/MeasurementRules.h"
#include "audiofile/AudioReading.h"

#include <gtest/gtest.h>

#include <functional>

using namespace chanfold;
using namespace testaudio;

namespace
{
    // Starts from a default-constructed RunSettings, so a caller states just what differs from the
    // defaults, and the result can be kept in a const variable.
    RunSettings settingsWith (const std::function<void (RunSettings&)>& change)
    {
        RunSettings s;
        change (s);
        return s;
    }

    // Switches off the four settings at once. A lambda that wants one of them on has to call this
    // first and set its own switch afterwards, as onlyNormalised does; in the other order the
    // switch would be cleared again.
    void nothingChecked (RunSettings& s)
    {
        s.detectDupEmpty = false;
        s.skipEmptyAndDup = false;
        s.detectClipped = false;
        s.normaliseOn = false;
    }
}

TEST (MeasurementRules, EachRunReadsWhatItJudgesAndWrites)
{
    // The rows below fill this by position, so the order of the fields is part of the table: first
    // the inputs, then from levelsChecked onwards the expected answers. Swapping two of the bools
    // would still compile.
    struct Case
    {
        const char* name;
        RunSettings settings;
        MeasuringRun run;
        int channels;
        bool pairMember;
        bool resampled;
        bool levelsChecked, any, peaks, bothChannels, average, resampledPeaks;
    };

    const auto defaults = settingsWith ([] (RunSettings&) {});
    const auto nothing = settingsWith (nothingChecked);
    const auto emptyNotSkipped = settingsWith ([] (RunSettings& s) { nothingChecked (s); s.detectDupEmpty = true; });
    // The target rate here does not decide the expectation by itself. Whether a file is resampled
    // is passed separately for each row, which is why the same settings appear both with resampled
    // false and with resampled true.
    const auto normalised = settingsWith ([] (RunSettings& s) { s.normaliseOn = true; s.targetSampleRate = 48000; });
    const auto onlyNormalised = settingsWith ([] (RunSettings& s) { nothingChecked (s); s.normaliseOn = true; });

    // The rows to compare are those that differ in one input. With only normalising on, a mono
    // file needs no measurement in the preflight but needs its peak in processing. With
    // normalising and resampling, the preflight still expects no resampled peaks, while processing
    // does.
    const Case cases[] = {
        { "preflight, mono", defaults, MeasuringRun::preflight, 1, false, false, true, true, true, false, false, false },
        { "preflight, stereo", defaults, MeasuringRun::preflight, 2, false, false, true, true, true, true, false, false },
        { "preflight, pair member", defaults, MeasuringRun::preflight, 1, true, false, false, false, false, false, false, false },
        { "preflight, nothing checked, mono", nothing, MeasuringRun::preflight, 1, false, false, false, false, false, false, false, false },
        { "preflight, nothing checked, stereo", nothing, MeasuringRun::preflight, 2, false, false, false, true, false, false, false, false },
        { "preflight, normalising", normalised, MeasuringRun::preflight, 2, false, true, true, true, true, true, false, false },
        { "processing, mono", defaults, MeasuringRun::processing, 1, false, false, true, true, true, false, false, false },
        // A copied mono file is never decoded when nothing is checked or skipped.
        { "processing, nothing checked, mono", nothing, MeasuringRun::processing, 1, false, false, false, false, false, false, false, false },
        { "processing, empty files found but kept, mono", emptyNotSkipped, MeasuringRun::processing, 1, false, false, false, false, false, false, false, false },
        { "processing, normalising, stereo", normalised, MeasuringRun::processing, 2, false, false, true, true, true, true, true, false },
        { "processing, normalising, resampled", normalised, MeasuringRun::processing, 2, false, true, true, true, true, true, true, true },
        { "processing, only normalising, mono", onlyNormalised, MeasuringRun::processing, 1, false, false, false, true, true, false, false, false },
        { "preflight, only normalising, mono", onlyNormalised, MeasuringRun::preflight, 1, false, false, false, false, false, false, false, false },
        { "processing, normalising, resampled mono", normalised, MeasuringRun::processing, 1, false, true, true, true, true, false, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto request = measurementRequest (c.settings, c.run, c.channels, c.pairMember, c.resampled);
        // The last two arguments are the same for each row, so a difference in the answer can come
        // only from the request and the channel count.
        const auto wanted = measurementsWanted (request, c.channels, 44100.0, 1000);

        EXPECT_EQ (wanted.any(), c.any);
        EXPECT_EQ (wanted.peaks, c.peaks);
        EXPECT_EQ (wanted.bothChannels, c.bothChannels);
        EXPECT_EQ (wanted.average, c.average);
        EXPECT_EQ (wanted.resampled, c.resampledPeaks);
        // This has no column because it follows from the channel count alone. It is also why the
        // stereo row with nothing checked expects any() to be true although its peaks are false.
        EXPECT_EQ (wanted.stereoField, c.channels == 2);
        EXPECT_EQ (wanted.silentSide, c.channels == 2 && c.settings.stripSilentStereoSide);

        // Default measurements are enough here: peakMeasured has to follow the settings, the run
        // and the pair membership. A peak taken just to normalise, as in the row that only
        // normalises a mono file, must not turn up as a finding.
        const FileMeasurements measured;
        EXPECT_EQ (checksLevels (c.settings, c.run, c.pairMember), c.levelsChecked);
        EXPECT_EQ (findingsFrom (measured, c.settings, c.run, c.pairMember).peakMeasured, c.levelsChecked);
    }
}

TEST (MeasurementRules, ThePreflightsPassServesProcessingUntilItNormalises)
{
    TempFolder t;
    const auto tone = sine (40000, 330.0, 0.5);
    // Three shapes of file: one channel, two correlated channels with the right at a quarter of
    // the left (about 12 dB lower), and two channels of unrelated noise.
    const auto files = { writeAudio (t.file ("mono.wav"), { tone }),
                         writeAudio (t.file ("quiet right.wav"), { tone, scaled (tone, 0.25f) }),
                         writeAudio (t.file ("noise.wav"), { noise (40000, 0.9, 1), noise (40000, 0.9, 2) }) };

    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName());
        // The same reader is measured several times below, so measureFile has to give results that
        // do not depend on what was read from it before.
        auto reader = openAudioReader (formats(), file);
        ASSERT_NE (reader, nullptr);
        const auto channels = (int) reader->numChannels;

        for (const bool normalise : { false, true })
        {
            SCOPED_TRACE (normalise ? "normalising" : "not normalising");
            // With this on, the silent side is measured as well, which gives the silentSideFound
            // comparison below something to compare.
            auto settings = settingsWith ([] (RunSettings& s) { s.stripSilentStereoSide = true; });
            settings.normaliseOn = normalise;

            const auto preflight = measurementRequest (settings, MeasuringRun::preflight, channels, false, false);
            const auto preflightPass = measureFile (*reader, preflight);
            KnownMeasurements known;
            known.addPass (channels, reader->sampleRate, (int) reader->bitsPerSample, reader->lengthInSamples,
                           reader->lengthInSamples, preflight, preflightPass, formatNameOf (*reader),
                           reader->usesFloatingPointData);

            const auto processing = measurementRequest (settings, MeasuringRun::processing, channels, false, false);
            const auto taken = measurementsFrom (known, processing);

            // Normalising needs the average's peak, which a preflight does not take
            // (a mono file has no average, so its preflight pass still serves).
            const bool served = ! normalise || channels == 1;
            // This has to be an ASSERT, since the stored result is dereferenced a few lines
            // further down when served is true.
            ASSERT_EQ (taken.has_value(), served);

            // Measured afresh even when the stored pass serves, so that the last check can hold
            // the stored peak against one taken directly for processing.
            const auto own = measureFile (*reader, processing);
            const auto measured = served ? *taken : own;

            // Both runs find the same in the file.
            const auto a = findingsFrom (preflightPass, settings, MeasuringRun::preflight, false);
            // The two findings come from different runs over the same samples and are compared for
            // exact equality, without a tolerance.
            const auto b = findingsFrom (measured, settings, MeasuringRun::processing, false);
            EXPECT_EQ (a.peakMeasured, b.peakMeasured);
            EXPECT_EQ (a.peak, b.peak);
            EXPECT_EQ (a.silentSideFound, b.silentSideFound);
            EXPECT_EQ (a.dualMono, b.dualMono);
            EXPECT_EQ (a.pannedMono, b.pannedMono);
            EXPECT_EQ (b.peak, own.peak());
        }
    }
}
