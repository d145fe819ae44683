#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

namespace chanfold
{

// Byte-identical files grouped by fingerprint, in the order they were added: the
// first name of a group is the copy that survives, every later one a duplicate.
// The preflight reads the groups; processing only asks whether a file repeats one
// already seen.
class DuplicateGroups
{
public:
    // Records a file under its fingerprint and tells whether an earlier file had the
    // same one. Empty fingerprints (unreadable files) are ignored and never repeat.
    bool add (const juce::String& fingerprint, const juce::String& name);

    // Groups of two or more names.
    int duplicateGroupCount() const;

    // The copies that would be skipped: the sum over groups of (names - 1).
    int duplicateFileCount() const;

    // Every fingerprint with its names, ordered by fingerprint text.
    const std::map<juce::String, std::vector<juce::String>>& groups() const noexcept { return byFingerprint; }

private:
    std::map<juce::String, std::vector<juce::String>> byFingerprint;
};

} // namespace chanfold
