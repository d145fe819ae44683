#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace chanfold
{

// Names as the report, the log and the terminal show them. A name may hold any
// byte but "/" and NUL; shown raw, a line feed would split a line and an escape
// sequence would drive the terminal. Control characters (C0, DEL, C1) and the
// Unicode line and paragraph separators are shown as escapes instead:
// "\n", "\t", "\r", "\x1B", "\x7F", "\u0085", "\u2028".
juce::String escapeControlCharacters (const juce::String& text);

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool isValidUtf8 (const std::string& bytes);

// Bytes of a name that may not be valid UTF-8, for display: well-formed sequences
// as their characters (control characters escaped as above), every other byte as
// "\xHH" (upper-case hex).
juce::String escapedRawName (const std::string& bytes);

// The length of some frames at a rate, for a note about a short file: under a minute
// with one decimal ("3.5s"), otherwise in hours, minutes and seconds ("15m00s",
// "1h02m05s").
juce::String formatShortDuration (juce::int64 frames, double sampleRate);

} // namespace chanfold
