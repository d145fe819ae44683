#pragma once

#include "analysis/ContentGroups.h"
#include "analysis/FileMeasurement.h"
#include "analysis/FileStamp.h"

#include <optional>
#include <vector>

namespace chanfold
{

// Everything measured of one file while it kept one stamp, gathered from whichever
// complete passes measured it: its header's facts, the peaks of its channels (and
// of their average, and resampled to a rate), its whole-file side levels, the
// numbers of its stereo field at each chunk length, and the hashes of its bytes.
// The stereo-field numbers are kept without their verdicts, which depend on the
// thresholds and are judged again for each request.
struct KnownMeasurements
{
    FileStamp stamp;

    bool factsKnown = false;
    int channels = 0;
    double sampleRate = 0.0;            // as the reader gives it
    int bitsPerSample = 0;
    juce::int64 lengthInSamples = 0;           // the frames the file holds
    juce::int64 declaredLengthInSamples = 0;   // what its header declares; more when the file is short
    juce::String format;                // "wav", "aiff" (formatNameOf)
    bool floatingPoint = false;

    int peakChannels = 0;               // 0: no peaks; else the peaks of channels 0 to peakChannels - 1
    double channelPeaks[2] {};
    bool averagePeakKnown = false;
    double averagePeak = 0.0;

    bool silentSideKnown = false;
    SilentSideResult silentSide;

    struct Field
    {
        double chunkSeconds = 0.0;
        StereoFieldResult numbers;      // no verdicts, no duration
    };

    struct Resampled
    {
        int rate = 0;
        int channels = 0;               // the resampled peaks of channels 0 to channels - 1
        bool averageKnown = false;
        double channelPeaks[2] {};
        double averagePeak = 0.0;
    };

    // Newest first; at most this many of each are kept.
    static constexpr size_t maxKeyed = 4;
    std::vector<Field> fields;
    std::vector<Resampled> resampled;

    // The hashes of the file's bytes as the duplicate search makes them (the first
    // 64 KiB; all of it), and the stamp of another file that held exactly the same
    // bytes, compared byte for byte.
    std::optional<juce::uint64> firstBlockHash, wholeHash;
    std::optional<FileStamp> sameBytesAs;

    // Takes in the header's facts and what a complete pass with this request measured.
    void addPass (int fileChannels, double rate, int bits, juce::int64 length, juce::int64 declaredLength,
                  const MeasurementRequest& request, const FileMeasurements& measured, const juce::String& formatName,
                  bool isFloatingPoint);

    // Takes in the hashes a duplicate search has of the file at this list index, and
    // the stamp of the earlier file it found holding the same bytes (if any).
    void addContent (const ContentGroups& contents, int index, const FileStamp* firstCopyStamp);

    bool operator== (const KnownMeasurements& other) const noexcept;
    bool operator!= (const KnownMeasurements& other) const noexcept { return ! operator== (other); }
};

// A reader's format as records name it: "wav", "aiff".
juce::String formatNameOf (const juce::AudioFormatReader& reader);

// The results a pass with `wanted` would give, taken from what is known: only when
// every measurement it makes is known with exactly the parameters it depends on
// (the chunk length for the stereo field, the rate for resampled peaks); the
// stereo-field verdicts are judged for the request's thresholds. Nothing when the
// facts are unknown or a pass is needed.
std::optional<FileMeasurements> measurementsFrom (const KnownMeasurements& known, const MeasurementRequest& wanted);

} // namespace chanfold
