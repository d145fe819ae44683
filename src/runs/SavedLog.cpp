/*
 * Writes the saved log or report and works out its file name. Both writers fill a separate file
 * first and put it in the target's place as their last step, so a failure before that returns
 * false and leaves the target as it was.
 */
#include "runs/SavedLog.h"

#include "model/FileNames.h"

#include <cstring>
#include <string>

namespace chanfold
{

juce::File logFileForChoice (const juce::File& chosen)
{
    if (extensionOf (chosen).isEmpty())
        return chosen.getSiblingFile (chosen.getFileName() + ".txt");

    return chosen;
}

bool writeReportFile (const CollectedReport& report, ReportFormat format, const juce::File& target)
{
    ReportFile file (target);

    if (! file.isOpen())
        return false;

    report.writeTo (format, file.sink());
    return file.commit();
}

juce::String defaultLogName (juce::Time now)
{
    // Dots part the time because Windows file names cannot hold a colon.
    return "Chanfold log " + now.formatted ("%Y-%m-%d %H.%M.%S") + ".txt";
}

bool writeLogText (const juce::File& target, const std::vector<juce::String>& lines)
{
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    juce::int64 numBytes = 0;

    {
        // The inner block closes this stream before the replacement below, which an open handle
        // can block on Windows.
        juce::FileOutputStream out (temporary.getFile(), 16384);

        if (! out.openedOk())
            return false;

        std::string buffer;
        constexpr size_t bufferBytes = 1 << 16;
        buffer.reserve (bufferBytes + 1024);

        const auto writeBuffer = [&]
        {
            // Adds up what the file should hold, for the comparison with its real size at the end.
            numBytes += (juce::int64) buffer.size();
            const bool written = out.write (buffer.data(), buffer.size());
            buffer.clear();
            return written;
        };

        for (const auto& line : lines)
        {
            const auto* utf8 = line.toRawUTF8();
            const auto size = line.getNumBytesAsUTF8();

            // Every LF not already after a CR becomes CR LF; a lone CR stays as it
            // is. The LF that ends the line counts: a CR at its end goes.
            if (std::memchr (utf8, '\r', size) == nullptr && std::memchr (utf8, '\n', size) == nullptr)
            {
                buffer.append (utf8, size);
            }
            else
            {
                for (size_t i = 0; i < size; ++i)
                {
                    // Past the last byte, the line end added below counts as the next LF. So "a\r"
                    // drops its CR and ends in a single CR LF, while the CR in "a\rb" stays.
                    const auto next = i + 1 < size ? utf8[i + 1] : '\n';

                    if (utf8[i] == '\r' && next == '\n')
                        continue;

                    if (utf8[i] == '\n')
                        buffer.push_back ('\r');

                    buffer.push_back (utf8[i]);
                }
            }

            buffer.append ("\r\n");

            if (buffer.size() >= bufferBytes && ! writeBuffer())
                return false;
        }

        if (! writeBuffer())
            return false;

        // The stream keeps bytes back in its own buffer, so the size on disk can be compared only
        // after this.
        out.flush();

        // A short write (a full disk) must not replace the file the user chose.
        if (out.getStatus().failed() || temporary.getFile().getSize() != numBytes)
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
}

} // namespace chanfold
