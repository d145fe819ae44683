#pragma once

// Fixtures for tests of what the file system refuses: folders that take no new
// entries, code run without the superuser's rights, special files and names that
// are not valid UTF-8.

#include <juce_core/juce_core.h>

#include <functional>
#include <string>

#include <sys/resource.h>

namespace testfolders
{
    // Makes a folder refuse new entries while the object lives: read-only permissions
    // for an ordinary user, the immutable attribute for the superuser (whom permissions
    // do not bind). isLocked() is false when neither could be set; the test then has
    // nothing to check and should say so.
    class LockedFolder
    {
    public:
        explicit LockedFolder (const juce::File& folder);
        ~LockedFolder();

        LockedFolder (const LockedFolder&) = delete;
        LockedFolder& operator= (const LockedFolder&) = delete;

        bool isLocked() const noexcept { return locked; }

        // Lets the folder take entries again (also done by the destructor).
        void unlock();

    private:
        juce::File folder;
        bool locked = false;
        bool immutable = false;
    };

    // Runs the enclosed code with an ordinary user's rights when the process is the
    // superuser (effective ids of "nobody", no supplementary groups), so permission
    // checks bind; does nothing for an ordinary user. The rights come back at the end.
    class WithoutSuperuserRights
    {
    public:
        WithoutSuperuserRights();
        ~WithoutSuperuserRights();

        WithoutSuperuserRights (const WithoutSuperuserRights&) = delete;
        WithoutSuperuserRights& operator= (const WithoutSuperuserRights&) = delete;

        // False when the rights could not be dropped.
        bool isActive() const noexcept { return active; }

    private:
        bool dropped = false;
        bool active = true;
    };

    // Permissions mean something: not the superuser, or the rights dropped.
    bool permissionsBind();

    // A FIFO at the path; false when none could be made.
    bool makeFifo (const juce::File& path);

    // A file with the given raw bytes as its name, in folder; false on failure.
    bool writeFileWithRawName (const juce::File& folder, const std::string& rawName, const juce::MemoryBlock& bytes);

    // A folder with the given raw bytes as its name, in folder; false on failure.
    bool makeFolderWithRawName (const juce::File& folder, const std::string& rawName);

    // Sets a folder's or file's permission bits.
    bool setMode (const juce::File& path, int mode);

    // Limits the size of files this process may write while the object lives, as a
    // full disk would: a write past the limit fails with "file too large".
    class FileSizeLimit
    {
    public:
        explicit FileSizeLimit (rlim_t bytes);
        ~FileSizeLimit();

        FileSizeLimit (const FileSizeLimit&) = delete;
        FileSizeLimit& operator= (const FileSizeLimit&) = delete;

    private:
        rlimit previous {};
        void (*previousHandler) (int) = nullptr;
    };

    // Runs work on a thread of its own and waits for it at most `seconds`. A hang
    // cannot be recovered from inside the test process, so it is reported and the
    // process ends with a failure.
    void runWithHangGuard (const std::function<void()>& work, int seconds = 120);
}
