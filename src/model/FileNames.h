#pragma once

#include <juce_core/juce_core.h>

namespace chanfold
{

// How a file's name splits into a name without extension and an extension. Both
// follow juce::File: the extension runs from the last "." of the file name to its
// end (empty when the name has no "."), and the name without extension is the file
// name cut at that "." unless the "." is its first character. A name such as ".wav"
// is therefore both its own extension and its own name without extension.

// "Kick L.wav" -> "Kick L"; "loop" -> "loop".
juce::String nameWithoutExtension (const juce::File& file);

// "take.AIF" -> ".AIF", with its letter case, as output names keep it.
juce::String extensionOf (const juce::File& file);

// "take.AIF" -> ".aif": the extension that the supported-file test and the choice
// of audio format compare.
juce::String lowerCaseExtension (const juce::File& file);

// The sibling whose name has the suffix put before the extension:
// "vox.wav" + "_MONO" -> "vox_MONO.wav"; "loop" + "_MONO" -> "loop_MONO".
juce::File siblingWithSuffix (const juce::File& file, const juce::String& suffix);

// The path of a file below a folder, "/"-separated: "Drums/Kick.wav". Worked out
// from the two paths alone (juce::File::getRelativePathFrom asks the file system
// whether the folder is a file), so it costs no system call for a file inside the
// folder.
juce::String pathBelow (const juce::File& file, const juce::File& folder);

} // namespace chanfold
