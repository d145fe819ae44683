#pragma once

#include "analysis/FileMeasurement.h"
#include "audiofile/SourceMetadata.h"

namespace chanfold
{

// What an output makes of its source's channels. The output format is always the
// source's (chosen by its extension); besides the channels, what may change is the
// rate, the depth and the level.
enum class OutputForm
{
    allChannels,    // every channel as read: a mono file, or a stereo file kept stereo
    left,           // channel 0 alone (of a mono source too)
    right,          // channel 1 alone (channel 0 of a mono source)
    dualMono,       // channel 0 alone, normalised by the peak of both channels before any resampling
    average         // (channel 0 + channel 1) x 0.5
};

// What a form does to a source's channels, for the metadata it carries.
ChannelFold channelFoldOf (OutputForm form, int sourceChannels) noexcept;

// The normalisation peak of an output of the given form, from one pass over its
// source (see measureFile): the kept or formed channel's, or both channels' for all
// channels, after resampling when resampled; a dual-mono file's is both channels'
// before any resampling.
double normalisationPeak (const FileMeasurements& measured, OutputForm form, bool resampled) noexcept;

} // namespace chanfold
