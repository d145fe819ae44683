#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace chanfold
{

// A file being written through its descriptor, with a buffer in front. A partial
// write is carried on until every byte is written or the system refuses, so a
// failure is always known with the system's error number ("no space left on
// device", "file too large"); after the first failure every write fails.
class FileSink : public juce::OutputStream
{
public:
    // Takes over an open, writable descriptor. A buffer size of 0 writes every call
    // straight through.
    FileSink (int fileDescriptor, size_t bufferSize);
    ~FileSink() override;

    FileSink (const FileSink&) = delete;
    FileSink& operator= (const FileSink&) = delete;

    // A new file at the path, never one that is already there (not even a link that
    // leads nowhere). Null when it cannot be created; errorNumber then says why.
    static std::unique_ptr<FileSink> createNew (const juce::File& path, size_t bufferSize, int& errorNumber);

    // The error number of the first failure, or 0.
    int getError() const noexcept { return error; }

    // The descriptor, for writes made around the buffer (a copy in the kernel into
    // a file nothing has been written to through the stream).
    int getHandle() const noexcept { return handle; }

    // Everything written so far handed to the system and synced to the device.
    bool sync();

    // The size of the open file as the system has it (wherever the file has been
    // moved since), or -1 when it cannot be told.
    juce::int64 sizeOnDisk() const;

    // Writes out the buffer (no sync).
    void flush() override;
    bool flushBuffer();

    bool setPosition (juce::int64 newPosition) override;
    juce::int64 getPosition() override { return bufferStart + (juce::int64) used; }
    bool write (const void* data, size_t numBytes) override;

private:
    bool writeAll (const char* data, size_t numBytes);
    bool failed (int errorNumber);

    int handle = -1;
    std::vector<char> buffer;
    size_t used = 0;
    juce::int64 bufferStart = 0;   // the file offset the buffer's first byte goes to
    int error = 0;
};

} // namespace chanfold
