#include "processing/OutputLayout.h"

#include "audiofile/SafeOutputFile.h"
#include "audiofile/SystemError.h"
#include "model/FileNames.h"

namespace chanfold
{

namespace
{
    // The folder made, or why not.
    juce::String makeFolder (const juce::File& folder)
    {
        const auto made = folder.createDirectory();

        if (folder.isDirectory())
            return {};

        if (made.failed())
            return startingInLowerCase (made.getErrorMessage());

        return "something that is not a folder is there";
    }
}

juce::String outputFolderError (const juce::File& folder, const juce::String& reason)
{
    return "Could not create the output folder " + folder.getFullPathName() + " (" + reason + ").";
}

OutputFolderResult createOutputFolder (const juce::File& targetFolder)
{
    auto candidate = targetFolder.getChildFile ("cfd");

    for (int n = 2;; ++n)
    {
        if (! somethingExistsAt (candidate))
        {
            const auto problem = makeFolder (candidate);

            if (problem.isEmpty())
                return { true, candidate, {} };

            // Unless something took the name since it was looked at, the folder cannot be made.
            if (! somethingExistsAt (candidate))
                return { false, candidate, outputFolderError (candidate, problem) };
        }

        candidate = targetFolder.getChildFile ("cfd_" + juce::String (n));
    }
}

SubfoldersResult createSubfolders (const juce::File& outputFolder, bool keepSameFolder)
{
    if (keepSameFolder)
        return { true, { outputFolder, outputFolder, outputFolder }, {} };

    OutputLayout layout { outputFolder, outputFolder.getChildFile ("Mono Files"), outputFolder.getChildFile ("Stereo Files") };

    for (const auto& folder : { layout.monoFolder, layout.stereoFolder })
        if (const auto problem = makeFolder (folder); problem.isNotEmpty())
            return { false, layout, outputFolderError (folder, problem) };

    return { true, layout, {} };
}

juce::File mirroredPath (const juce::File& source, const juce::File& targetFolder, const juce::File& root)
{
    return root.getChildFile (source.getRelativePathFrom (targetFolder));
}

juce::File applySequentialPrefix (const juce::File& destination, int listIndex, bool prefixSequential)
{
    if (! prefixSequential)
        return destination;

    const auto number = juce::String (listIndex + 1).paddedLeft ('0', 3);
    return destination.getSiblingFile (number + " " + destination.getFileName());
}

juce::File appendMonoSuffix (const juce::File& destination)
{
    return siblingWithSuffix (destination, "_MONO");
}

juce::File pannedMonoName (const juce::File& destination, bool panLeft, int panPercent)
{
    const auto suffix = juce::String ("_MONO_pan") + (panLeft ? "L" : "R") + juce::String (panPercent);
    return siblingWithSuffix (destination, suffix);
}

juce::File pannedMonoOutputPath (const juce::File& destination, bool panLeft, int panPercent)
{
    return uniqueOutputPath (pannedMonoName (destination, panLeft, panPercent));
}

juce::File pairOutputName (const LRPair& pair, const juce::File& targetFolder,
                           const juce::File& stereoFolder, bool prefixSequential)
{
    const auto folder = mirroredPath (pair.left, targetFolder, stereoFolder).getParentDirectory();
    const auto joined = folder.getChildFile (joinedFileName (pair));

    return applySequentialPrefix (joined, pair.leftIndex, prefixSequential);
}

juce::File pairOutputPath (const LRPair& pair, const juce::File& targetFolder,
                           const juce::File& stereoFolder, bool prefixSequential)
{
    return uniqueOutputPath (pairOutputName (pair, targetFolder, stereoFolder, prefixSequential));
}

juce::File uniqueOutputPath (const juce::File& destination)
{
    if (destination == juce::File() || ! destination.existsAsFile())
        return destination;

    for (int n = 2; n <= 99999; ++n)
    {
        auto candidate = siblingWithSuffix (destination, "_" + juce::String (n));

        if (! candidate.existsAsFile())
            return candidate;
    }

    return destination;
}

} // namespace chanfold
