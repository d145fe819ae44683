#include "audiofile/SafeOutputFile.h"

#include "model/FileNames.h"

#include <cerrno>
#include <cstdio>

#if ! JUCE_WINDOWS
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>

namespace chanfold
{

#endif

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

    // Creates a new empty file; false when anything (even a dangling link) is there.
    bool createExclusively (const juce::File& f)
    {
       #if JUCE_WINDOWS
        return ! f.exists() && f.create().wasOk();
       #else
        const int fd = ::open (f.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);

        if (fd < 0)
            return false;

        ::close (fd);
        return true;
       #endif
    }

    bool somethingAt (const juce::File& f)
    {
       #if JUCE_WINDOWS
        return f.exists();
       #else
        struct stat info;
        return ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0 || errno != ENOENT;
       #endif
    }
}

//==============================================================================
// Forwards to the temporary file's stream and remembers every failure, including
// those a format writer ignores (its header rewrite on destruction).
class SafeOutputFile::CheckedStream : public juce::OutputStream
{
public:
    explicit CheckedStream (SafeOutputFile& o) : owner (o) {}

    void flush() override
    {
        owner.file->flush();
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

    bool writeRepeatedByte (juce::uint8 byte, size_t numTimes) override
    {
        return note (owner.file->writeRepeatedByte (byte, numTimes));
    }

private:
    bool note (bool ok)
    {
        if (! ok)
            owner.streamFailed = true;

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

    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
        return;

    const auto stem = "." + shortenedForTemporary (destination.getFileName()) + temporaryMarker;
    juce::Random random (juce::Time::getHighResolutionTicks() ^ (juce::int64) (juce::pointer_sized_int) this);

    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto candidate = folder.getChildFile (stem + juce::String::toHexString (random.nextInt()).paddedLeft ('0', 8));

        if (! createExclusively (candidate))
        {
            if (somethingAt (candidate))
                continue;   // taken: try another name

            return;         // the folder refuses new files
        }

        temporary = candidate;
        auto stream = std::make_unique<juce::FileOutputStream> (temporary, bufferSize);

        if (stream->openedOk() && stream->getPosition() == 0)
            file = std::move (stream);

        return;
    }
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

   #if JUCE_LINUX
    // In the kernel: the bytes never pass through this process. The file's own
    // stream has written nothing, so a second descriptor on it writes from its start.
    {
        const int from = ::open (source.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
        struct stat info;

        if (from < 0 || ::fstat (from, &info) != 0 || ! S_ISREG (info.st_mode))
        {
            if (from >= 0)
                ::close (from);

            return CopyResult::failed;
        }

        const auto total = (juce::int64) info.st_size;
        const int to = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CLOEXEC);
        bool fallBack = false;

        while (to >= 0 && copied < total)
        {
            if (stopNow())
                break;

            const auto wanted = (size_t) juce::jmin ((juce::int64) pieceBytes, total - copied);
            const auto got = ::copy_file_range (from, nullptr, to, nullptr, wanted, 0);

            if (got <= 0)
            {
                // Refused before anything was copied (file systems, old kernels): by memory.
                fallBack = copied == 0 && got < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL
                                                      || errno == EOPNOTSUPP);
                break;
            }

            copied += got;
        }

        const bool opened = to >= 0;

        if (to >= 0)
            ::close (to);

        ::close (from);

        if (opened && ! fallBack)
        {
            furthestByte = copied;

            if (copied < total)
            {
                streamFailed = true;
                return stopNow() ? CopyResult::stopped : CopyResult::failed;
            }

            return CopyResult::copied;
        }
    }
   #endif

    juce::FileInputStream in (source);

    if (! in.openedOk())
        return CopyResult::failed;

    const auto total = in.getTotalLength();

    juce::HeapBlock<char> piece;
    piece.allocate ((size_t) pieceBytes, false);

    if (piece == nullptr)
        return CopyResult::failed;

    CheckedStream out (*this);

    while (copied < total)
    {
        if (stopNow())
            return CopyResult::stopped;

        const auto wanted = (int) juce::jmin ((juce::int64) pieceBytes, total - copied);
        const auto got = in.read (piece.get(), wanted);

        if (got <= 0 || ! out.write (piece.get(), (size_t) got))
            return CopyResult::failed;

        copied += got;
    }

    return in.getStatus().wasOk() ? CopyResult::copied : CopyResult::failed;
}

bool SafeOutputFile::finish()
{
    if (file == nullptr || finished)
        return false;

    finished = true;

    // FileOutputStream::flush() writes its buffer and syncs the file; a failure of
    // either shows only in its status. A short write shows in neither, so the size
    // on disk is compared with the furthest byte written as well.
    file->flush();
    const bool streamOk = ! streamFailed && file->getStatus().wasOk();
    file.reset();

    return streamOk && temporary.getSize() == furthestByte;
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
                return { PlaceStatus::placed, candidate };

            case NoReplaceRename::destinationExists:
                if (naming == Naming::exactName)
                    return { PlaceStatus::destinationTaken, {} };
                break;

            case NoReplaceRename::failed:
                return {};
        }
    }

    return {};
}

void SafeOutputFile::discard()
{
    file.reset();

    if (! placed && temporary != juce::File())
        temporary.deleteFile();

    temporary = juce::File();
}

//==============================================================================
NoReplaceRename renameWithoutReplacing (const juce::File& source, const juce::File& destination)
{
   #if JUCE_WINDOWS
    if (destination.exists())
        return NoReplaceRename::destinationExists;

    return source.moveFileTo (destination) ? NoReplaceRename::renamed : NoReplaceRename::failed;
   #else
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
   #endif
}

bool isOutputTemporaryName (const juce::String& fileName)
{
    return fileName.startsWithChar ('.') && fileName.contains (temporaryMarker);
}

} // namespace chanfold
