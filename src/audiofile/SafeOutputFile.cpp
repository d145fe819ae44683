#include "audiofile/SafeOutputFile.h"

#include "audiofile/FileSink.h"
#include "audiofile/RegularFileInput.h"
#include "audiofile/SystemError.h"
#include "model/FileNames.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace chanfold
{

namespace
{
    const char* const temporaryMarker = ".cfdtmp-";

    // Keeps the hidden name within the usual 255-byte limit of a file name: the
    // destination's name is shortened (whole characters) to at most 200 bytes.
    juce::String shortenedForTemporary (const juce::String& name)
    {
        juce::String result;
        size_t bytes = 0;

        for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;
            bytes += juce::CharPointer_UTF8::getBytesRequiredFor (c);

            if (bytes > 200)
                break;

            result += juce::String::charToString (c);
        }

        return result;
    }

    // Every temporary file of this process that is neither placed nor removed yet,
    // so a run that cannot wait for its threads can still remove them all. Made once
    // and never destroyed: threads may still use it while the process exits.
    struct LiveTemporaries
    {
        std::timed_mutex mutex;
        std::set<std::string> paths;
        bool refusing = false;
    };

    LiveTemporaries& liveTemporaries()
    {
        static auto* live = new LiveTemporaries();
        return *live;
    }

    void forgetTemporary (const juce::File& file)
    {
        auto& live = liveTemporaries();
        const std::lock_guard<std::timed_mutex> lock (live.mutex);
        live.paths.erase (file.getFullPathName().toStdString());
    }

    // Also true when the path cannot be looked at: a name that may be taken is not used.
    bool somethingAt (const juce::File& f)
    {
        struct stat info;
        return ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0 || errno != ENOENT;
    }
}

//==============================================================================
// The stream handed to the file's user. It remembers every failure, including
// those a format writer ignores (its header rewrite on destruction).
class SafeOutputFile::CheckedStream : public juce::OutputStream
{
public:
    explicit CheckedStream (SafeOutputFile& o) : owner (o) {}

    void flush() override
    {
        note (owner.file->flushBuffer());
    }

    bool setPosition (juce::int64 newPosition) override
    {
        return note (owner.file->setPosition (newPosition));
    }

    juce::int64 getPosition() override
    {
        return owner.file->getPosition();
    }

    bool write (const void* data, size_t numBytes) override
    {
        return note (owner.file->write (data, numBytes));
    }

private:
    bool note (bool ok)
    {
        if (! ok)
        {
            if (! owner.streamFailed)
                owner.fail ("writing failed: " + systemErrorText (owner.file->getError()));

            owner.streamFailed = true;
        }

        owner.furthestByte = juce::jmax (owner.furthestByte, owner.file->getPosition());
        return ok;
    }

    SafeOutputFile& owner;
};

//==============================================================================
SafeOutputFile::SafeOutputFile (const juce::File& dest, size_t bufferSize)
    : destination (dest)
{
    if (destination == juce::File())
        return;

    const auto folder = destination.getParentDirectory();

    // The folder is made inside its parent, which is never made: an output folder
    // moved away while a run writes is not made again where it was.
    if (! folder.isDirectory())
    {
        const auto made = ::mkdir (folder.getFullPathName().toRawUTF8(), 0777) == 0 ? 0 : errno;

        if (! folder.isDirectory())
        {
            fail ("could not create the folder " + folder.getFullPathName() + ": "
                  + (made != 0 && made != EEXIST ? systemErrorText (made) : juce::String ("something else is there")));
            return;
        }
    }

    const auto stem = "." + shortenedForTemporary (destination.getFileName()) + temporaryMarker;
    juce::Random random (juce::Time::getHighResolutionTicks() ^ (juce::int64) (juce::pointer_sized_int) this);

    auto& live = liveTemporaries();

    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto candidate = folder.getChildFile (stem + juce::String::toHexString (random.nextInt()).paddedLeft ('0', 8));

        // Made and listed in one step, so a removal of every live file cannot miss it.
        const std::lock_guard<std::timed_mutex> lock (live.mutex);

        if (live.refusing)
        {
            fail ("the run is ending");
            return;
        }

        int error = 0;
        auto sink = FileSink::createNew (candidate, bufferSize, error);

        if (sink == nullptr)
        {
            if (somethingAt (candidate))
                continue;   // taken: try another name

            // The folder refuses new files.
            fail ("could not create a file in " + folder.getFullPathName() + ": " + systemErrorText (error));
            return;
        }

        temporary = candidate;
        file = std::move (sink);
        live.paths.insert (candidate.getFullPathName().toStdString());

        // The folder's descriptor removes the file where it is, also when the folder
        // (or one above it) was renamed meanwhile.
        folderHandle = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        return;
    }

    fail ("no free temporary name in " + folder.getFullPathName());
}

SafeOutputFile::~SafeOutputFile()
{
    discard();
}

std::unique_ptr<juce::OutputStream> SafeOutputFile::createStream()
{
    if (file == nullptr || streamGiven || finished)
        return nullptr;

    streamGiven = true;
    return std::make_unique<CheckedStream> (*this);
}

SafeOutputFile::CopyResult SafeOutputFile::copyFrom (const juce::File& source, const std::function<bool()>& shouldStop)
{
    if (file == nullptr || streamGiven || finished)
        return CopyResult::failed;

    streamGiven = true;

    const auto stopNow = [&] { return shouldStop != nullptr && shouldStop(); };

    // Copied in pieces so that a stop is seen within one of them.
    constexpr int pieceBytes = 1 << 20;
    juce::int64 copied = 0;

    // Opened without ever blocking, and only a regular file.
    RegularFileInput in (source);

    if (! in.openedOk())
    {
        fail ("the source could not be opened: " + in.getProblem());
        return CopyResult::failed;
    }

    const auto total = in.getTotalLength();

    const auto endedEarly = [&] (const juce::String& why)
    {
        fail ("reading failed at byte " + juce::String (copied) + " of " + juce::String (total) + ": " + why);
        streamFailed = true;
        return CopyResult::failed;
    };

   #if JUCE_LINUX
    // In the kernel: the bytes never pass through this process. The file's own
    // stream has written nothing, so its descriptor is at the file's start.
    {
        const int to = file->getHandle();
        bool fallBack = false;
        int error = 0;

        while (copied < total)
        {
            if (stopNow())
                break;

            auto from = (loff_t) copied;
            const auto wanted = (size_t) juce::jmin ((juce::int64) pieceBytes, total - copied);
            const auto got = ::copy_file_range (in.getHandle(), &from, to, nullptr, wanted, 0);

            if (got <= 0)
            {
                error = got < 0 ? errno : 0;

                // Refused before anything was copied (file systems, old kernels): by memory.
                fallBack = copied == 0 && got < 0 && (error == EXDEV || error == ENOSYS || error == EINVAL
                                                      || error == EOPNOTSUPP);
                break;
            }

            copied += got;
        }

        if (! fallBack)
        {
            furthestByte = copied;

            if (copied < total)
            {
                if (stopNow())
                {
                    streamFailed = true;
                    return CopyResult::stopped;
                }

                // Nothing copied and no error: the source ended before its length.
                if (error == 0)
                {
                    struct stat info;
                    const auto now = ::fstat (in.getHandle(), &info) == 0 ? (juce::int64) info.st_size : copied;

                    return endedEarly (now < total ? "the file shrank to " + juce::String (now)
                                                         + " bytes while being read; it was " + juce::String (total)
                                                         + " bytes long when opened"
                                                   : juce::String ("the file ended early"));
                }

                // The errors only the destination can cause read as a failed write, like
                // those of the stream; anything else may be either side's.
                const bool writing = error == ENOSPC || error == EFBIG || error == EDQUOT || error == EROFS;

                fail (writing ? "writing failed: " + systemErrorText (error)
                              : "copying failed at byte " + juce::String (copied) + " of " + juce::String (total)
                                    + ": " + systemErrorText (error));
                streamFailed = true;
                return CopyResult::failed;
            }

            return CopyResult::copied;
        }
    }
   #endif

    juce::HeapBlock<char> piece;
    piece.allocate ((size_t) pieceBytes, false);

    if (piece == nullptr)
    {
        fail ("not enough memory for the copy");
        return CopyResult::failed;
    }

    CheckedStream out (*this);

    while (copied < total)
    {
        if (stopNow())
            return CopyResult::stopped;

        const auto wanted = (int) juce::jmin ((juce::int64) pieceBytes, total - copied);
        const auto got = in.read (piece.get(), wanted);

        if (got <= 0 || in.hasReadFailed())
            return endedEarly (in.hasReadFailed() ? in.getProblem() : juce::String ("the file ended early"));

        if (! out.write (piece.get(), (size_t) got))
            return CopyResult::failed;   // the stream has said why

        copied += got;
    }

    return CopyResult::copied;
}

bool SafeOutputFile::finish()
{
    if (file == nullptr || finished)
        return false;

    finished = true;

    // The buffer is written and the file synced; the size on disk is compared with
    // the furthest byte written as well.
    const bool streamOk = ! streamFailed && file->sync();

    if (! streamFailed && ! streamOk)
        fail ("writing to disk failed: " + systemErrorText (file->getError()));

    const auto onDisk = file->sizeOnDisk();
    file.reset();

    if (! streamOk)
        return false;


    if (onDisk != furthestByte)
    {
        fail ("the file on disk holds " + juce::String (onDisk) + " of the " + juce::String (furthestByte)
              + " bytes written");
        return false;
    }

    return true;
}

void SafeOutputFile::fail (const juce::String& why)
{
    if (problem.isEmpty())
        problem = why;
}

SafeOutputFile::Placement SafeOutputFile::place (Naming naming)
{
    if (! finished || placed || temporary == juce::File())
        return {};

    const int lastNumber = naming == Naming::exactName ? 1 : 99999;

    for (int n = 1; n <= lastNumber; ++n)
    {
        const auto candidate = n == 1 ? destination : siblingWithSuffix (destination, "_" + juce::String (n));

        if (n > 1 && somethingAt (candidate))
            continue;

        switch (renameWithoutReplacing (temporary, candidate))
        {
            case NoReplaceRename::renamed:
                placed = true;
                forgetTemporary (temporary);
                return { PlaceStatus::placed, candidate };

            case NoReplaceRename::destinationExists:
                if (naming == Naming::exactName)
                    return { PlaceStatus::destinationTaken, {} };
                break;

            case NoReplaceRename::failed:
                fail ("could not give the finished file its output name: " + systemErrorText (errno));
                return {};
        }
    }

    fail ("every name from " + destination.getFileName().quoted() + " to "
          + siblingWithSuffix (destination, "_99999").getFileName().quoted() + " is taken");
    return {};
}

void SafeOutputFile::discard()
{
    file.reset();

    if (! placed && temporary != juce::File())
    {
        forgetTemporary (temporary);

        if (folderHandle < 0 || ::unlinkat (folderHandle, temporary.getFileName().toRawUTF8(), 0) != 0)
            temporary.deleteFile();
    }

    if (folderHandle >= 0)
        ::close (folderHandle);

    folderHandle = -1;
    temporary = juce::File();
}

int removeLiveTemporaryFiles (bool refuseNewOnes)
{
    auto& live = liveTemporaries();

    // A thread stuck in making a file holds the lock; the files listed are then
    // left to the next run's clean-up.
    if (! live.mutex.try_lock_for (std::chrono::milliseconds (250)))
        return 0;

    const std::lock_guard<std::timed_mutex> lock (live.mutex, std::adopt_lock);
    int removed = 0;

    for (const auto& path : live.paths)
        removed += ::unlink (path.c_str()) == 0 ? 1 : 0;

    live.paths.clear();
    live.refusing = live.refusing || refuseNewOnes;
    return removed;
}

//==============================================================================
NoReplaceRename renameWithoutReplacing (const juce::File& source, const juce::File& destination)
{
    const auto from = source.getFullPathName().toStdString();
    const auto to = destination.getFullPathName().toStdString();

   #if defined (__linux__) && defined (RENAME_NOREPLACE)
    if (::renameat2 (AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return NoReplaceRename::renamed;

    if (errno == EEXIST)
        return NoReplaceRename::destinationExists;

    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP)
        return NoReplaceRename::failed;
   #endif

    // link() never replaces an existing name either.
    if (::link (from.c_str(), to.c_str()) == 0)
    {
        ::unlink (from.c_str());
        return NoReplaceRename::renamed;
    }

    if (errno == EEXIST)
        return NoReplaceRename::destinationExists;

    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != ENOSYS && errno != EMLINK)
        return NoReplaceRename::failed;

    // A file system without either (some FUSE and network mounts).
    if (somethingAt (destination))
        return NoReplaceRename::destinationExists;

    return ::rename (from.c_str(), to.c_str()) == 0 ? NoReplaceRename::renamed : NoReplaceRename::failed;
}

bool isOutputTemporaryName (const juce::String& fileName)
{
    return fileName.startsWithChar ('.') && fileName.contains (temporaryMarker);
}

bool isExactOutputTemporaryName (const juce::String& fileName)
{
    const auto marker = fileName.lastIndexOf (temporaryMarker);

    if (! fileName.startsWithChar ('.') || marker < 2)
        return false;

    const auto suffix = fileName.substring (marker + (int) std::strlen (temporaryMarker));
    return suffix.length() == 8 && suffix.containsOnly ("0123456789abcdef");
}

bool somethingExistsAt (const juce::File& path)
{
    struct stat info;
    return ::lstat (path.getFullPathName().toRawUTF8(), &info) == 0;
}

juce::String formatByteCount (juce::int64 bytes)
{
    if (bytes >= (juce::int64) 1 << 30)
        return juce::String ((double) bytes / (double) (1 << 30), 1) + " GB";

    if (bytes >= (juce::int64) 1 << 20)
        return juce::String ((double) bytes / (double) (1 << 20), 1) + " MB";

    if (bytes >= 1024)
        return juce::String ((double) bytes / 1024.0, 1) + " KB";

    return juce::String (bytes) + " bytes";
}

juce::String freeSpaceProblem (const juce::File& destination, juce::int64 bytesNeeded)
{
    auto folder = destination.getParentDirectory();

    while (! folder.isDirectory() && folder != folder.getParentDirectory())
        folder = folder.getParentDirectory();

    struct statvfs info;

    if (::statvfs (folder.getFullPathName().toRawUTF8(), &info) != 0)
        return {};   // unknown: the write itself will tell

    const auto free = (juce::int64) info.f_bavail * (juce::int64) info.f_frsize;

    if (bytesNeeded <= free)
        return {};

    return "not enough free space: the output needs about " + formatByteCount (bytesNeeded) + ", "
         + formatByteCount (juce::jmax ((juce::int64) 0, free)) + " free";
}

} // namespace chanfold
