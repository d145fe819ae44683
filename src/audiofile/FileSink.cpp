/*
 * Gathers small writes in a buffer and passes them to the descriptor in order. write() fills the
 * buffer, flushBuffer() empties it through writeAll(), and setPosition() and sync() flush before
 * they act. The first error number is kept in a field that later writes, seeks and syncs check
 * before they touch the file.
 */
#include "audiofile/FileSink.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace chanfold
{

FileSink::FileSink (int fileDescriptor, size_t bufferSize)
    : handle (fileDescriptor), buffer (bufferSize)
{
}

FileSink::~FileSink()
{
    flushBuffer();

    if (handle >= 0)
        ::close (handle);
}

std::unique_ptr<FileSink> FileSink::createNew (const juce::File& path, size_t bufferSize, int& errorNumber)
{
    const int fd = ::open (path.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);

    if (fd < 0)
    {
        errorNumber = errno;
        return nullptr;
    }

    errorNumber = 0;
    return std::make_unique<FileSink> (fd, bufferSize);
}

bool FileSink::write (const void* data, size_t numBytes)
{
    if (error != 0)
        return false;

    if (numBytes == 0)
        return true;

    // With an 8-byte buffer holding 5 bytes, a 3-byte write still fits; a 4-byte one flushes the 5
    // and then goes out directly.
    if (used + numBytes <= buffer.size())
    {
        std::memcpy (buffer.data() + used, data, numBytes);
        used += numBytes;
        return true;
    }

    return flushBuffer() && writeAll (static_cast<const char*> (data), numBytes);
}

bool FileSink::setPosition (juce::int64 newPosition)
{
    // The buffered bytes belong at the old offset, so they must go out before the seek.
    if (! flushBuffer())
        return false;

    if (::lseek (handle, (off_t) newPosition, SEEK_SET) != (off_t) newPosition)
        return failed (errno);

    bufferStart = newPosition;
    return true;
}

void FileSink::flush()
{
    flushBuffer();
}

bool FileSink::flushBuffer()
{
    if (error != 0)
        return false;

    // Cleared before the write because writeAll() moves bufferStart on; getPosition() adds the two
    // and would otherwise count these bytes twice.
    const auto n = used;
    used = 0;
    return writeAll (buffer.data(), n);
}

bool FileSink::sync()
{
    if (! flushBuffer())
        return false;

    return ::fsync (handle) == 0 || failed (errno);
}

juce::int64 FileSink::sizeOnDisk() const
{
    struct stat info;
    return ::fstat (handle, &info) == 0 ? (juce::int64) info.st_size : -1;
}

bool FileSink::writeAll (const char* data, size_t numBytes)
{
    while (numBytes > 0)
    {
        const auto n = ::write (handle, data, numBytes);

        if (n < 0)
        {
            if (errno == EINTR)
                continue;

            return failed (errno);
        }

        // A zero count brings no errno, so one is chosen here; carrying on could loop for ever.
        if (n == 0)
            return failed (ENOSPC);

        data += n;
        numBytes -= (size_t) n;
        bufferStart += n;
    }

    return true;
}

bool FileSink::failed (int errorNumber)
{
    if (error == 0)
        error = errorNumber;

    return false;
}

} // namespace chanfold
