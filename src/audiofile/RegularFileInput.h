#pragma once

#include "audiofile/SystemError.h"

#include <juce_core/juce_core.h>

namespace chanfold
{

// A file opened for reading in a way that can never block. Its type is looked at
// before it is opened, the open itself does not wait (a FIFO or a device named like
// an audio file would hold a plain open for ever), and only a regular file is kept.
// Every failed or short read is remembered, so a reader that fills a failed read
// with silence cannot pass it off as audio.
class RegularFileInput : public juce::InputStream
{
public:
    explicit RegularFileInput (const juce::File& file);
    ~RegularFileInput() override;

    RegularFileInput (const RegularFileInput&) = delete;
    RegularFileInput& operator= (const RegularFileInput&) = delete;

    bool openedOk() const noexcept { return handle >= 0; }

    // The open descriptor, for a copy made inside the kernel; -1 when not open.
    int getHandle() const noexcept { return handle; }

    // Why the file could not be opened, or why a read went wrong ("permission denied",
    // "not a regular file (FIFO)", "input/output error", "the file shrank to 1000
    // bytes while being read; ..."). Empty while all is well.
    const juce::String& getProblem() const noexcept { return problem; }

    // True once a read failed or came back short before the end of the file.
    bool hasReadFailed() const noexcept { return readFailed; }

    juce::int64 getTotalLength() override { return totalLength; }
    bool isExhausted() override { return position >= totalLength; }
    int read (void* destBuffer, int maxBytesToRead) override;
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override;

private:
    void failRead (const juce::String& why);

    int handle = -1;
    juce::int64 totalLength = 0;
    juce::int64 position = 0;
    bool readFailed = false;
    juce::String problem;
};

// What is at the path when it is not a regular file: "folder", "FIFO", "socket",
// "character device", "block device", "link that leads nowhere"; empty for a
// regular file (or a link to one) and for a path where nothing is.
juce::String specialFileKind (const juce::File& file);

} // namespace chanfold
