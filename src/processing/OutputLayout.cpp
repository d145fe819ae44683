/*
 * Turns a target folder and a source file into the places a run writes to, and makes the folders
 * on the way. A run first gets its output folder, then the mono and stereo roots inside it. Output
 * names are then built from the source's mirrored path, with an optional list number and a suffix,
 * and made unique last. Functions that can fail hand back a reason as text, and an empty text
 * means success. The functions share no state, so what they answer depends on their arguments and
 * on what is on disk at that moment.
 */
#include "processing/OutputLayout.h"

#include "audiofile/SafeOutputFile.h"
#include "audiofile/SystemError.h"
#include "model/FileNames.h"

#include <cerrno>

#include <sys/stat.h>

namespace chanfold
{

namespace
{
    // The folder made inside its parent, or why not. The parent is never made: a
    // target folder moved away is not made again where it was.
    juce::String makeFolder (const juce::File& folder)
    {
        if (::mkdir (folder.getFullPathName().toRawUTF8(), 0777) == 0)
            return {};

        // Kept at once, because the folder check below makes system calls of its own that may
        // change errno.
        const auto error = errno;

        // A folder that is already there counts as made, so callers can ask for the same folder
        // twice.
        if (folder.isDirectory())
            return {};

        // EEXIST at this point means a file or a link that leads to no folder holds the name,
        // since a real folder has returned above.
        return error != EEXIST ? systemErrorText (error) : juce::String ("something that is not a folder is there");
    }
}

juce::String outputFolderError (const juce::File& folder, const juce::String& reason)
{
    return "Could not create the output folder " + folder.getFullPathName() + " (" + reason + ").";
}

OutputFolderResult createOutputFolder (const juce::File& targetFolder)
{
    auto candidate = targetFolder.getChildFile ("cfd");

    // With "cfd" and "cfd_2" taken, the first pass moves on to "cfd_2" (n = 2), the second to
    // "cfd_3" (n = 3), and the third makes it. The loop ends only with a folder made or with a
    // failure that a different name would not cure.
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

    // Stops at the first failure. A mono folder already made stays when the stereo folder fails,
    // and the layout is returned with both paths either way.
    for (const auto& folder : { layout.monoFolder, layout.stereoFolder })
        if (const auto problem = makeFolder (folder); problem.isNotEmpty())
            return { false, layout, outputFolderError (folder, problem) };

    return { true, layout, {} };
}

// For "out/a/b" with only "out" there, the call for "b" first calls itself for "a", which calls
// itself for "out" and returns at once; then "a" and "b" are made on the way back.
juce::String makeFoldersWithin (const juce::File& outputFolder, const juce::File& folder)
{
    // The output folder is accepted without asking whether it exists. If it is gone, making the
    // first folder below it fails, and that failure is what the caller hears.
    if (folder == outputFolder || folder.isDirectory())
        return {};

    if (! folder.isAChildOf (outputFolder))
        return folder.getFullPathName() + " is not inside the output folder";

    // The parent goes first because mkdir makes one level only. Its reason is passed on unchanged,
    // so the text names the level that failed.
    if (const auto problem = makeFoldersWithin (outputFolder, folder.getParentDirectory()); problem.isNotEmpty())
        return problem;

    if (const auto problem = makeFolder (folder); problem.isNotEmpty())
        return "could not create the folder " + folder.getFullPathName() + ": " + problem;

    return {};
}

OutputFolderIdentity::OutputFolderIdentity (const juce::File& f) : folder (f)
{
    struct stat info;

    if (::stat (folder.getFullPathName().toRawUTF8(), &info) == 0)
    {
        // Device and inode are kept together, since an inode number is unique only within one file
        // system.
        device = (juce::uint64) info.st_dev;
        inode = (juce::uint64) info.st_ino;
        known = true;
    }
}

bool OutputFolderIdentity::stillThere() const
{
    struct stat info;

    if (! known)
        return true;   // nothing to compare with: the writes themselves will tell

    return ::stat (folder.getFullPathName().toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode)
        && (juce::uint64) info.st_dev == device && (juce::uint64) info.st_ino == inode;
}

juce::File mirroredPath (const juce::File& source, const juce::File& targetFolder, const juce::File& root)
{
    // With target /music/Kit and root /music/Kit/cfd/Mono Files, the source
    // /music/Kit/drums/kick.wav becomes /music/Kit/cfd/Mono Files/drums/kick.wav.
    return root.getChildFile (source.getRelativePathFrom (targetFolder));
}

juce::File applySequentialPrefix (const juce::File& destination, int listIndex, bool prefixSequential)
{
    if (! prefixSequential)
        return destination;

    // Padding only fills up to three digits: index 6 gives "007", index 1233 gives "1234".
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
    // Only the folder of the left file's mirrored path is used; the name itself comes from the
    // pair.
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
    // An empty path is handed back as it is. Only a file takes a name here, unlike in
    // createOutputFolder, where a folder or link takes it too.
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
