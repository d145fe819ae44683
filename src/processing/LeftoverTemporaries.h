#pragma once

#include <juce_core/juce_core.h>

namespace chanfold
{

// Removes the temporary files an earlier run left behind when it was killed before
// it could clean up (kill -9, a power cut): only inside the target's own output
// folders ("cfd", "cfd_2", ...), only regular files whose name is exactly this
// program's temporary-name pattern, and only those last written before olderThan.
// Links are never followed. Returns how many files were removed.
int removeLeftoverTemporaries (const juce::File& targetFolder, juce::Time olderThan);

// True for the names output folders get: "cfd", or "cfd_" and a number.
bool isOutputFolderName (const juce::String& name);

} // namespace chanfold
