#pragma once

#include <juce_core/juce_core.h>

namespace chanfold
{

// The system's text for an error number, starting in lower case ("no space left on
// device", "permission denied"), for the reasons the log and the report give.
juce::String systemErrorText (int errorNumber);

} // namespace chanfold
