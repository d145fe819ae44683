#include "TestFolders.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testfolders
{
    namespace
    {
        constexpr uid_t nobody = 65534;

        bool setImmutable (const juce::File& folder, bool on)
        {
            const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

            if (fd < 0)
                return false;

            int flags = 0;
            bool ok = ::ioctl (fd, FS_IOC_GETFLAGS, &flags) == 0;

            if (ok)
            {
                flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
                ok = ::ioctl (fd, FS_IOC_SETFLAGS, &flags) == 0;
            }

            ::close (fd);
            return ok;
        }
    }

    LockedFolder::LockedFolder (const juce::File& f) : folder (f)
    {
        if (::geteuid() == 0)
            locked = immutable = setImmutable (folder, true);
        else
            locked = setMode (folder, 0555);
    }

    LockedFolder::~LockedFolder()
    {
        unlock();
    }

    void LockedFolder::unlock()
    {
        if (! locked)
            return;

        if (immutable)
            setImmutable (folder, false);
        else
            setMode (folder, 0755);

        locked = false;
    }

    WithoutSuperuserRights::WithoutSuperuserRights()
    {
        if (::geteuid() != 0)
            return;

        const gid_t none[] = { (gid_t) nobody };
        active = ::setgroups (1, none) == 0 && ::setegid ((gid_t) nobody) == 0 && ::seteuid (nobody) == 0;
        dropped = true;
    }

    WithoutSuperuserRights::~WithoutSuperuserRights()
    {
        if (! dropped)
            return;

        const gid_t root[] = { 0 };
        [[maybe_unused]] const auto a = ::seteuid (0);
        [[maybe_unused]] const auto b = ::setegid (0);
        [[maybe_unused]] const auto c = ::setgroups (1, root);
    }

    bool permissionsBind()
    {
        return ::geteuid() != 0;
    }

    bool makeFifo (const juce::File& path)
    {
        return ::mkfifo (path.getFullPathName().toRawUTF8(), 0644) == 0;
    }

    bool writeFileWithRawName (const juce::File& folder, const std::string& rawName, const juce::MemoryBlock& bytes)
    {
        const auto path = folder.getFullPathName().toStdString() + "/" + rawName;
        const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);

        if (fd < 0)
            return false;

        const bool ok = ::write (fd, bytes.getData(), bytes.getSize()) == (ssize_t) bytes.getSize();
        ::close (fd);
        return ok;
    }

    bool makeFolderWithRawName (const juce::File& folder, const std::string& rawName)
    {
        return ::mkdir ((folder.getFullPathName().toStdString() + "/" + rawName).c_str(), 0755) == 0;
    }

    bool setMode (const juce::File& path, int mode)
    {
        return ::chmod (path.getFullPathName().toRawUTF8(), (mode_t) mode) == 0;
    }

    FileSizeLimit::FileSizeLimit (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &previous);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        auto limited = previous;
        limited.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &limited);
    }

    FileSizeLimit::~FileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

    void runWithHangGuard (const std::function<void()>& work, int seconds)
    {
        auto done = std::make_shared<std::promise<void>>();
        auto finished = done->get_future();

        std::thread ([&work, done] { work(); done->set_value(); }).detach();

        if (finished.wait_for (std::chrono::seconds (seconds)) != std::future_status::ready)
        {
            std::fprintf (stderr, "FAILED: the work did not end within %d s (hang guard)\n", seconds);
            std::fflush (stderr);
            std::_Exit (1);
        }
    }
}
