#pragma once

#include "model/StopCheck.h"

#include <juce_core/juce_core.h>

namespace chanfold
{

// 64-bit FNV-1a over every byte of the file, headers and metadata included, as 16
// lowercase hex digits. Empty when the file cannot be opened or read, or a stop was
// asked for.
juce::String contentFingerprint (const juce::File& file, const StopCheck& shouldStop = {});

// The hash of a run of bytes, continuing from a previous value.
juce::uint64 fnv1a64 (const void* data, size_t numBytes, juce::uint64 hash = 0xcbf29ce484222325ULL) noexcept;

// Upper 32 bits then lower 32 bits, each as 8 lowercase hex digits.
juce::String formatFingerprint (juce::uint64 hash);

} // namespace chanfold
