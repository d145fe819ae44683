/*
 * Clears abandoned temporary files out of output folders, using an advisory lock on each folder to
 * tell live runs from dead ones. A run holds a shared lock through OutputFolderInUse; the clean-up
 * asks for an exclusive one and skips the folder when refused. File system errors end or skip a
 * step silently, so the count covers only files really removed.
 */
#include "processing/LeftoverTemporaries.h"

#include "audiofile/SafeOutputFile.h"
#include "model/DisplayText.h"

#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace chanfold
{

namespace
{
    namespace fs = std::filesystem;

    // lstat examines a link itself, not its target. A failed lookup answers false, which keeps the
    // file.
    bool writtenBefore (const fs::path& path, juce::Time limit)
    {
        struct stat info;

        if (::lstat (path.c_str(), &info) != 0 || ! S_ISREG (info.st_mode))
            return false;

        // Whole milliseconds, as juce::Time counts: 5 s and 250000000 ns give 5250. A time equal
        // to the limit is not before it.
        const auto modifiedMs = (juce::int64) info.st_mtim.tv_sec * 1000 + info.st_mtim.tv_nsec / 1000000;
        return modifiedMs < limit.toMilliseconds();
    }

    int openFolder (const fs::path& folder)
    {
        // O_NOFOLLOW refuses a link put in the folder's place since it was listed. O_CLOEXEC keeps
        // the descriptor, and so the lock, from passing to a program started meanwhile.
        return ::open (folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }

    int removeIn (const fs::path& folder, juce::Time olderThan)
    {
        int removed = 0;
        std::error_code error;
        fs::recursive_directory_iterator entries (folder, fs::directory_options::skip_permission_denied, error);

        for (; ! error && entries != fs::recursive_directory_iterator(); entries.increment (error))
        {
            const auto& entry = *entries;
            std::error_code typeError;

            if (! entry.is_regular_file (typeError) || entry.is_symlink (typeError))
                continue;

            const auto name = entry.path().filename().string();

            if (! isValidUtf8 (name) || ! isExactOutputTemporaryName (juce::String (juce::CharPointer_UTF8 (name.c_str()))))
                continue;

            if (! writtenBefore (entry.path(), olderThan))
                continue;

            std::error_code removeError;

            if (fs::remove (entry.path(), removeError))
                ++removed;
        }

        return removed;
    }
}

bool isOutputFolderName (const juce::String& name)
{
    if (name == "cfd")
        return true;

    // "cfd_12" passes; "cfd_" fails on length and "cfd_2a" on its letter.
    return name.startsWith ("cfd_") && name.length() > 4 && name.substring (4).containsOnly ("0123456789");
}

int removeLeftoverTemporaries (const juce::File& targetFolder, juce::Time olderThan)
{
    int removed = 0;
    std::error_code error;
    const fs::path target (targetFolder.getFullPathName().toStdString());

    for (fs::directory_iterator entries (target, error); ! error && entries != fs::directory_iterator();
         entries.increment (error))
    {
        const auto& entry = *entries;
        std::error_code typeError;
        const auto name = entry.path().filename().string();

        // A link named like an output folder is not one this program made.
        if (entry.is_symlink (typeError) || ! entry.is_directory (typeError) || ! isValidUtf8 (name)
            || ! isOutputFolderName (juce::String (juce::CharPointer_UTF8 (name.c_str()))))
            continue;

        // A folder a running run holds is left alone.
        const auto folder = openFolder (entry.path());

        if (folder < 0)
            continue;

        // LOCK_NB gives up at once instead of waiting for a run to end. The lock lasts until the
        // close below, after the removals.
        if (::flock (folder, LOCK_EX | LOCK_NB) == 0)
            removed += removeIn (entry.path(), olderThan);

        ::close (folder);
    }

    return removed;
}

OutputFolderInUse::OutputFolderInUse (const juce::File& folder)
    : handle (openFolder (folder.getFullPathName().toStdString()))
{
    // Shared, so several runs can hold one folder together; this waits while a clean-up has it
    // exclusively.
    if (handle >= 0)
        ::flock (handle, LOCK_SH);
}

OutputFolderInUse::~OutputFolderInUse()
{
    if (handle >= 0)
        ::close (handle);
}

} // namespace chanfold
