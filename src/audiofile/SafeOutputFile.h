#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace chanfold
{

class FileSink;

// An output file under construction. Bytes go to a hidden temporary file in the
// destination's folder (".name.ext.cfdtmp-XXXXXXXX"); only a finished, flushed and
// checked file is renamed to an output name, and the rename never replaces an
// existing file. Whatever has not been placed when the object goes away is deleted,
// so a failed, refused or stopped write leaves nothing behind.
//
// Use: createStream() once and hand the stream to its user (a format writer may own
// it); destroy that user; finish(); then place(). The stream must not outlive this
// object.
class SafeOutputFile
{
public:
    // Creates the destination's folder when missing and the temporary file beside
    // the destination. isOpen() tells whether that worked.
    explicit SafeOutputFile (const juce::File& destination, size_t bufferSize = 32768);
    ~SafeOutputFile();

    SafeOutputFile (const SafeOutputFile&) = delete;
    SafeOutputFile& operator= (const SafeOutputFile&) = delete;

    bool isOpen() const noexcept { return file != nullptr; }

    // Why the file could not be made, written, finished or placed ("could not create
    // the folder /x/Mono Files: permission denied", "writing failed: no space left on
    // device"); empty while all is well.
    const juce::String& getProblem() const noexcept { return problem; }

    const juce::File& temporaryFile() const noexcept { return temporary; }

    // A stream onto the temporary file. Every failed write or seek through it is
    // remembered and makes finish() fail. Null when the file is not open or a
    // stream was already handed out.
    std::unique_ptr<juce::OutputStream> createStream();

    enum class CopyResult
    {
        copied,
        failed,
        stopped
    };

    // Fills the temporary file with every byte of the source, instead of a stream:
    // inside the kernel where the system can (Linux copy_file_range), otherwise
    // through memory. The stop check is asked between pieces. Then finish() and
    // place() as after a stream.
    CopyResult copyFrom (const juce::File& source, const std::function<bool()>& shouldStop);

    // Flushes the file to disk, closes it and checks that every byte written is
    // there. Call once the stream's user is gone. False after any failure.
    bool finish();

    enum class Naming
    {
        exactName,      // the destination itself, or nothing
        nextFreeName    // the destination, else the first free "name_N.ext", N = 2 ... 99999
    };

    enum class PlaceStatus
    {
        placed,
        destinationTaken,   // exactName only: something is already at the destination
        failed
    };

    struct Placement
    {
        PlaceStatus status = PlaceStatus::failed;
        juce::File file;    // where the output now is (placed only)
    };

    // Renames the finished temporary file to an output name without replacing
    // anything. Anything but placed leaves the temporary file to the destructor.
    Placement place (Naming naming);

    // Deletes the temporary file now (also done by the destructor).
    void discard();

private:
    class CheckedStream;

    void fail (const juce::String& why);

    juce::File destination, temporary;
    int folderHandle = -1;          // the temporary file's folder
    std::unique_ptr<FileSink> file;
    bool streamGiven = false;
    bool streamFailed = false;
    bool finished = false;
    bool placed = false;
    juce::int64 furthestByte = 0;
    juce::String problem;
};

// Removes the temporary file of every SafeOutputFile of this process that is neither
// placed nor discarded, for a run that must end without waiting for the threads
// writing them (a stop while a write does not return). With refuseNewOnes, no file
// is made from then on: the process is about to exit. Returns how many were removed.
int removeLiveTemporaryFiles (bool refuseNewOnes);

// How a rename that must not replace anything ended.
enum class NoReplaceRename
{
    renamed,
    destinationExists,
    failed
};

// Renames source to destination unless something is at the destination: Linux
// renameat2 with RENAME_NOREPLACE; where the file system refuses that flag, a hard
// link followed by unlinking the source; where links are refused too, an existence
// check followed by a plain rename (not atomic, the last resort).
NoReplaceRename renameWithoutReplacing (const juce::File& source, const juce::File& destination);

// The hidden temporary name used beside a destination; names that would grow past
// the file system's limit are shortened. Exposed for tests that look for leftovers.
bool isOutputTemporaryName (const juce::String& fileName);

// Exactly the names SafeOutputFile gives its temporary files: "." + a name +
// ".cfdtmp-" + eight lower-case hex digits, nothing before or after.
bool isExactOutputTemporaryName (const juce::String& fileName);

// True when anything at all is at the path: a file, a folder, a link (even one that
// leads nowhere) or a special file. False also when the path cannot be looked at.
bool somethingExistsAt (const juce::File& path);

// Empty when the file system that will hold the destination (its nearest existing
// folder) has room for the given number of bytes; otherwise why not ("not enough
// free space: the output needs about 1.2 GB, 300.5 MB free").
juce::String freeSpaceProblem (const juce::File& destination, juce::int64 bytesNeeded);

// "1.5 MB", "2.3 GB": a byte count for messages.
juce::String formatByteCount (juce::int64 bytes);

} // namespace chanfold
