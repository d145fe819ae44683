#pragma once

#include <juce_core/juce_core.h>

namespace chanfold
{

// The system's text for an error number, starting in lower case ("no space left on
// device", "permission denied"), for the reasons the log and the report give.
juce::String systemErrorText (int errorNumber);

// A system message as the reasons give it: its first letter in lower case.
juce::String startingInLowerCase (const juce::String& message);

} // namespace chanfold
