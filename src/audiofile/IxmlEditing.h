#pragma once

#include "audiofile/SourceMetadata.h"

#include <string>

namespace chanfold
{

// Edits an iXML document to describe an output of a new shape, as text: every byte
// outside the values it changes stays as it was (elements this program does not
// know, the USER and ASWG blocks, comments, padding). What changes:
//   SPEED/FILE_SAMPLE_RATE, SPEED/AUDIO_BIT_DEPTH      the output's rate and depth;
//   SPEED/TIMESTAMP_SAMPLE_RATE with the samples since midnight (_HI, _LO)
//                                                      moved to the output's rate together;
//   BEXT/BWF_TIME_REFERENCE_HIGH, _LOW                 scaled to the output's rate;
//   TRACK_LIST                                         the kept channel's TRACK alone (a fold), a
//                                                      second TRACK added (a join), TRACK_COUNT;
//   ASWG loudness, loudnessRange, maxPeak, rmsPower, specDensity, zeroCrossRate, papr
//                                                      removed when the samples changed level or shape,
//                                                      channelConfig when the channel count changed.
std::string editIxml (const std::string& document, double sourceRate, int sourceChannels, const OutputShape& shape);

} // namespace chanfold
