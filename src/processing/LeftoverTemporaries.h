#pragma once

#include <juce_core/juce_core.h>

namespace chanfold
{

// Removes the temporary files an earlier run left behind when it was killed before
// it could clean up (kill -9, a power cut): only inside the target's own output
// folders ("cfd", "cfd_2", ...) that no running run is using, only regular files
// whose name is exactly this program's temporary-name pattern, and only those last
// written before olderThan. Links are never followed. Returns how many files were
// removed.
int removeLeftoverTemporaries (const juce::File& targetFolder, juce::Time olderThan);

// Marks an output folder as in use by a run for as long as the object lives, in
// this process or another (an advisory lock on the folder, which the system
// releases when the process ends, however it ends): another run's clean-up leaves
// the temporary files being written there alone.
class OutputFolderInUse
{
public:
    explicit OutputFolderInUse (const juce::File& folder);
    ~OutputFolderInUse();

    OutputFolderInUse (const OutputFolderInUse&) = delete;
    OutputFolderInUse& operator= (const OutputFolderInUse&) = delete;

private:
    int handle = -1;
};

// True for the names output folders get: "cfd", or "cfd_" and a number.
bool isOutputFolderName (const juce::String& name);

} // namespace chanfold
