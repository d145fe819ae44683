#pragma once

#include "analysis/SampleBlocks.h"
#include "analysis/StereoField.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace chanfold
{

// What one pass over a file is to measure.
struct MeasurementRequest
{
    bool peaks = false;             // the largest absolute sample of channels 0 and 1
    int channels = 2;               // 1: the peak covers channel 0 only
    bool averagePeak = false;       // two-channel files: the peak of (L + R) x 0.5
    bool silentSide = false;        // stereo files: whole-file levels of both sides
    bool stereoField = false;       // stereo files: the chunked judgement
    StereoFieldOptions field;       // its parameters; chunkSeconds also cuts the chunks
    bool silentSideFound = false;   // told to the stereo-field judgement
    int resampledRate = 0;          // above 0 and not the file's rate: the peaks of the
                                    // channels (and the average) resampled to this rate
};

// The results of one pass. Values that were not asked for, or that the file cannot
// give, keep their defaults: peaks 0, the not-measured silent-side and stereo-field
// results (durationSeconds is filled whenever the rate is positive).
struct FileMeasurements
{
    ReadStatus status = ReadStatus::complete;

    double channelPeaks[2] {};
    double averagePeak = 0.0;
    bool bothChannels = false;      // the peak covers channel 1 too

    double resampledChannelPeaks[2] {};
    double resampledAveragePeak = 0.0;

    SilentSideResult silentSide;
    StereoFieldResult stereoField;

    // The file's peak as measurePeak gives it.
    double peak() const noexcept
    {
        return bothChannels ? juce::jmax (channelPeaks[0], channelPeaks[1]) : channelPeaks[0];
    }
};

// Which measurements a request gives for a file of these facts: what measureFile
// runs, and so what its results hold.
struct WantedMeasurements
{
    bool stereo = false;            // two channels, a positive rate, at least one frame
    bool silentSide = false;
    bool stereoField = false;
    bool peaks = false;
    bool average = false;
    bool bothChannels = false;
    bool resampled = false;
    int channelsRead = 1;

    bool any() const noexcept { return silentSide || stereoField || peaks; }
};

WantedMeasurements measurementsWanted (const MeasurementRequest& request, int fileChannels, double sampleRate,
                                       juce::int64 length);

// Decodes the file once, front to back in blocks, and feeds every measurement the
// request asks for. A stereo measurement needs exactly two channels, a positive rate
// and at least one frame. The reader is guarded: a read that fails or comes back
// short makes the status failed, never silence; a stop request is seen before
// every block.
FileMeasurements measureFile (juce::AudioFormatReader& reader, const MeasurementRequest& request,
                              const StopCheck& shouldStop = {});

} // namespace chanfold
