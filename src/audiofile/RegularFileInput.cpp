/*
 * Opens a path only if it is a regular file and reads it by explicit offset. The constructor
 * checks the type, opens without waiting and checks again on the descriptor; handle is set only
 * when all of that succeeds, so a refused file reads as zero bytes. read() and setPosition() share
 * one position kept here, and the first failed read is recorded for getProblem().
 */
#include "audiofile/RegularFileInput.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace chanfold
{

namespace
{
    juce::String kindOfMode (mode_t mode)
    {
        if (S_ISREG (mode))  return {};
        if (S_ISDIR (mode))  return "folder";
        if (S_ISFIFO (mode)) return "FIFO";
        if (S_ISSOCK (mode)) return "socket";
        if (S_ISCHR (mode))  return "character device";
        if (S_ISBLK (mode))  return "block device";
        return "special file";
    }
}

juce::String specialFileKind (const juce::File& file)
{
    const auto path = file.getFullPathName().toStdString();
    struct stat info;

    if (::stat (path.c_str(), &info) == 0)
        return kindOfMode (info.st_mode);

    // stat() follows links, so ENOENT can mean a missing target; lstat() then finds the link
    // itself.
    if (errno == ENOENT && ::lstat (path.c_str(), &info) == 0)
        return "link that leads nowhere";

    return {};
}

//==============================================================================
RegularFileInput::RegularFileInput (const juce::File& file)
{
    const auto path = file.getFullPathName().toStdString();
    struct stat info;

    // The type is checked before the open, so a device is never opened at all; the
    // open does not wait, and what it opened is checked once more.
    if (::stat (path.c_str(), &info) != 0)
    {
        // Saved at once, because the calls made by specialFileKind() can overwrite errno.
        const auto error = errno;
        const auto kind = specialFileKind (file);
        problem = kind.isNotEmpty() ? "a " + kind : systemErrorText (error);
        return;
    }

    if (! S_ISREG (info.st_mode))
    {
        problem = "not a regular file (" + kindOfMode (info.st_mode) + ")";
        return;
    }

    const int fd = ::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);

    if (fd < 0)
    {
        problem = systemErrorText (errno);
        return;
    }

    // Another file may have taken the path since the first check, so this one asks about the
    // descriptor, which can no longer change.
    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        problem = "not a regular file (" + kindOfMode (info.st_mode) + ")";
        ::close (fd);
        return;
    }

    ::fcntl (fd, F_SETFL, ::fcntl (fd, F_GETFL) & ~O_NONBLOCK);
    handle = fd;
    totalLength = (juce::int64) info.st_size;
}

RegularFileInput::~RegularFileInput()
{
    if (handle >= 0)
        ::close (handle);
}

void RegularFileInput::failRead (const juce::String& why)
{
    // A later failure does not replace the first reason.
    if (! readFailed)
        problem = why;

    readFailed = true;
}

int RegularFileInput::read (void* destBuffer, int maxBytesToRead)
{
    if (handle < 0 || maxBytesToRead <= 0)
        return 0;

    auto* dest = static_cast<char*> (destBuffer);
    int got = 0;

    while (got < maxBytesToRead)
    {
        // Interrupted and partial reads are carried on until the request is met, the file ends or
        // an error comes.
        const auto n = ::pread (handle, dest + got, (size_t) (maxBytesToRead - got), (off_t) (position + got));

        if (n < 0)
        {
            if (errno == EINTR)
                continue;

            failRead (systemErrorText (errno));
            break;
        }

        if (n == 0)
        {
            // The end of the file, where the length it had when opened says the bytes
            // should still be there: it has shrunk since.
            if (position + got < totalLength)
            {
                struct stat info;
                const auto now = ::fstat (handle, &info) == 0 ? (juce::int64) info.st_size : position + got;
                failRead ("the file shrank to " + juce::String (now) + " bytes while being read; it was "
                          + juce::String (totalLength) + " bytes long when opened");
            }

            break;
        }

        got += (int) n;
    }

    position += got;
    return got;
}

bool RegularFileInput::setPosition (juce::int64 newPosition)
{
    // A position past the end is accepted; only a negative one or an unopened file is refused.
    if (handle < 0 || newPosition < 0)
        return false;

    position = newPosition;
    return true;
}

} // namespace chanfold
