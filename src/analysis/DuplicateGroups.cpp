/*
 * Collects file names in one map keyed by fingerprint; both counts are worked out from it afresh
 * at each call.
 */
#include "analysis/DuplicateGroups.h"

namespace chanfold
{

bool DuplicateGroups::add (const juce::String& fingerprint, const juce::String& name)
{
    if (fingerprint.isEmpty())
        return false;

    auto& names = byFingerprint[fingerprint];
    names.push_back (name);
    return names.size() > 1;
}

int DuplicateGroups::duplicateGroupCount() const
{
    int groups = 0;

    for (const auto& entry : byFingerprint)
        if (entry.second.size() > 1)
            ++groups;

    return groups;
}

int DuplicateGroups::duplicateFileCount() const
{
    int files = 0;

    // Groups of 3, 1 and 2 names give 2 + 0 + 1 = 3.
    for (const auto& entry : byFingerprint)
        if (entry.second.size() > 1)
            files += (int) entry.second.size() - 1;

    return files;
}

} // namespace chanfold
