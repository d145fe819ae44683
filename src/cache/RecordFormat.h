#pragma once

#include "analysis/KnownMeasurements.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace chanfold
{

// The stored form of what is known of one file: a compact little-endian record
// that ends in a 64-bit check over the file's stamp and everything before it. A
// record whose check fails, that is cut short or that has bytes left over is not
// used, so a damaged or edited record never gives a value.
juce::MemoryBlock encodeRecord (const KnownMeasurements& known);

// The measurements of the record, for a file of this stamp (the key the record was
// stored under); nothing when the record does not check out.
std::optional<KnownMeasurements> decodeRecord (const void* data, size_t size, const FileStamp& stamp);

} // namespace chanfold
