#include "preflight/FolderDiscovery.h"

#include "audiofile/SystemError.h"
#include "model/DisplayText.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <numeric>
#include <set>
#include <string_view>

#include <dirent.h>
#include <sys/stat.h>

namespace chanfold
{

namespace
{
    namespace fs = std::filesystem;

    // The path with every link resolved, or an empty text when it cannot be resolved.
    std::string canonicalPath (const fs::path& folder)
    {
        std::error_code error;
        auto resolved = fs::canonical (folder, error);
        return error ? std::string() : resolved.string();
    }

    bool isWithin (const std::string& path, const std::string& root)
    {
        if (path.size() < root.size() || path.compare (0, root.size(), root) != 0)
            return false;

        return path.size() == root.size() || root.back() == '/' || path[root.size()] == '/';
    }

    bool equalIgnoringAsciiCase (std::string_view text, std::string_view lowerCase)
    {
        if (text.size() != lowerCase.size())
            return false;

        for (size_t i = 0; i < text.size(); ++i)
        {
            auto c = text[i];

            if (c >= 'A' && c <= 'Z')
                c = (char) (c - 'A' + 'a');

            if (c != lowerCase[i])
                return false;
        }

        return true;
    }

    // The supported-file test on the raw bytes of a name (the extension is ASCII).
    bool isSupportedName (std::string_view name)
    {
        const auto dot = name.rfind ('.');

        if (dot == std::string_view::npos)
            return false;

        const auto ext = name.substr (dot);
        return equalIgnoringAsciiCase (ext, ".wav") || equalIgnoringAsciiCase (ext, ".wave")
            || equalIgnoringAsciiCase (ext, ".aif") || equalIgnoringAsciiCase (ext, ".aiff");
    }

    // Earlier outputs: folders whose names begin with "cfd" in any letter case.
    bool isOutputFolderName (std::string_view name)
    {
        return name.size() >= 3 && equalIgnoringAsciiCase (name.substr (0, 3), "cfd");
    }

    // The last name of a path.
    std::string lastName (const std::string& path)
    {
        const auto slash = path.find_last_of ('/');
        return slash == std::string::npos ? path : path.substr (slash + 1);
    }

    std::string joined (const std::string& folder, const char* name)
    {
        return folder.empty() || folder.back() != '/' ? folder + "/" + name : folder + name;
    }

    // Closes a listed folder however its listing ends.
    struct FolderListing
    {
        explicit FolderListing (const std::string& path) : dir (::opendir (path.c_str())) {}
        ~FolderListing() { if (dir != nullptr) ::closedir (dir); }

        FolderListing (const FolderListing&) = delete;
        FolderListing& operator= (const FolderListing&) = delete;

        DIR* dir;
    };

    // Names are walked as the bytes the file system holds, so a name that is not
    // valid UTF-8 is met and reported rather than lost on the way to a juce::File.
    // A folder's entries are told apart by the type its listing gives; only a link
    // (or an entry of no given type) is looked at to see what it leads to, and a
    // file is looked at, when stamps are wanted, relative to its open folder.
    struct Scan
    {
        bool recursive = false;
        bool stamped = false;
        std::string root;
        std::set<std::string> visited;
        DiscoveredFiles& out;

        void problem (const std::string& relative, bool isFolder, const juce::String& reason)
        {
            out.problems.push_back ({ escapedRawName (relative), isFolder, reason, relative });
        }

        // path: the folder as the target's path and the names below it; relative: its
        // path below the target ("" for the target itself); validPath: every name on
        // the way was valid UTF-8.
        void scan (const std::string& path, const std::string& relative, bool validPath)
        {
            const auto shownName = [&] { return relative.empty() ? lastName (path) : relative; };

            const FolderListing listing (path);

            if (listing.dir == nullptr)
            {
                problem (shownName(), true, systemErrorText (errno));
                return;
            }

            const auto folder = ::dirfd (listing.dir);
            int error = 0;

            for (;;)
            {
                errno = 0;
                const auto* entry = ::readdir (listing.dir);

                if (entry == nullptr)
                {
                    error = errno;
                    break;
                }

                const char* name = entry->d_name;

                if (std::strcmp (name, ".") == 0 || std::strcmp (name, "..") == 0)
                    continue;

                struct stat info;
                bool looked = false;
                bool isFolder = entry->d_type == DT_DIR;

                if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN)
                {
                    looked = ::fstatat (folder, name, &info, 0) == 0;
                    isFolder = looked && S_ISDIR (info.st_mode);
                }

                if (isFolder)
                {
                    if (! recursive || isOutputFolderName (name))
                        continue;

                    const auto child = joined (path, name);
                    const auto real = canonicalPath (child);

                    if (real.empty() || ! isWithin (real, root) || ! visited.insert (real).second)
                        continue;

                    scan (child, relative.empty() ? std::string (name) : relative + "/" + name,
                          validPath && isValidUtf8 (std::string (name)));
                }
                else if (isSupportedName (name))
                {
                    const bool nameValid = isValidUtf8 (std::string (name));

                    if (! validPath || ! nameValid)
                    {
                        problem (relative.empty() ? std::string (name) : relative + "/" + name, false,
                                 nameValid ? "a folder name on its path is not valid UTF-8" : "the name is not valid UTF-8");
                        continue;
                    }

                    // The target's path as juce::File gave it and a name without separators:
                    // nothing for juce::File to tidy up.
                    out.files.push_back (juce::File::createFileWithoutCheckingPath (
                        juce::String (juce::CharPointer_UTF8 (joined (path, name).c_str()))));

                    if (stamped)
                        out.stamps.push_back (looked || ::fstatat (folder, name, &info, 0) == 0 ? stampFrom (info) : FileStamp());
                }
            }

            if (error != 0)
                problem (shownName(), true, "listing stopped part-way: " + systemErrorText (error));
        }
    };

    // Upper-cases code points as JUCE does, with the answers for ASCII looked up once.
    class UpperCase
    {
    public:
        UpperCase()
        {
            for (juce::juce_wchar c = 0; c < 128; ++c)
                ascii[c] = (juce::uint32) juce::CharacterFunctions::toUpperCase (c);
        }

        juce::uint32 operator() (juce::juce_wchar c) const noexcept
        {
            return c >= 0 && c < 128 ? ascii[c] : (juce::uint32) juce::CharacterFunctions::toUpperCase (c);
        }

    private:
        juce::uint32 ascii[128];
    };

    // Orders two UTF-8 texts by their upper-cased code points (a text before every
    // longer one it begins); texts that differ only in case by their bytes, so the
    // order never depends on where the sort met them. Nothing is allocated.
    bool comesBefore (const char* a, const char* b, const UpperCase& upper) noexcept
    {
        // The bytes both begin with are the same code points; the comparison starts at
        // the beginning of the code point in which they first differ.
        size_t same = 0;

        while (a[same] == b[same] && a[same] != 0)
            ++same;

        if (a[same] == b[same])
            return false;

        const auto continues = [] (char c) { return ((unsigned char) c & 0xc0) == 0x80; };

        while (same > 0 && (continues (a[same]) || continues (b[same])))
            --same;

        for (auto x = a + same, y = b + same;;)
        {
            const auto cx = (unsigned char) *x, cy = (unsigned char) *y;

            if (cx < 0x80 && cy < 0x80)
            {
                if (cx == 0 || cy == 0)
                {
                    if (cx != cy)
                        return cx == 0;

                    break;
                }

                if (const auto ux = upper ((juce::juce_wchar) cx), uy = upper ((juce::juce_wchar) cy); ux != uy)
                    return ux < uy;

                ++x;
                ++y;
                continue;
            }

            juce::CharPointer_UTF8 px (x), py (y);
            const auto ux = upper (px.getAndAdvance()), uy = upper (py.getAndAdvance());

            if (ux != uy)
                return ux < uy;

            x = px.getAddress();
            y = py.getAddress();
        }

        return std::strcmp (a, b) < 0;
    }

    // The names of the problems in list order.
    bool problemComesBefore (const DiscoveryProblem& a, const DiscoveryProblem& b)
    {
        static const UpperCase upper;
        return comesBefore (a.name.toRawUTF8(), b.name.toRawUTF8(), upper);
    }
}

bool isSupportedAudioFile (const juce::File& file)
{
    return isSupportedName (file.getFileName().toStdString());
}

DiscoveredFiles discoverAudioFiles (const juce::File& targetFolder, bool includeSubfolders, bool stampFiles)
{
    DiscoveredFiles result;

    if (! targetFolder.isDirectory())
        return result;

    const auto target = targetFolder.getFullPathName().toStdString();
    Scan scan { includeSubfolders, stampFiles, canonicalPath (target), {}, result };

    if (includeSubfolders && scan.root.empty())
        return result;

    scan.visited.insert (scan.root);
    scan.scan (target, {}, true);

    std::sort (result.problems.begin(), result.problems.end(), problemComesBefore);

    return result;
}

std::vector<juce::File> findAudioFiles (const juce::File& targetFolder, bool includeSubfolders)
{
    return discoverAudioFiles (targetFolder, includeSubfolders).files;
}

namespace
{
    // The list order of the files: by path relative to the target, compared by
    // upper-cased code points.
    std::vector<juce::uint32> listOrder (const std::vector<juce::File>& files, const juce::File& targetFolder)
    {
        // A file listed from the folder names it as the folder's path, a separator and
        // the path below it: that text is compared where it lies, with no copy and
        // without asking the file system. Any other file's relative path is made once.
        const auto base = juce::File::addTrailingSeparator (targetFolder.getFullPathName());
        const auto* baseText = base.toRawUTF8();
        const auto baseBytes = std::strlen (baseText);
        std::vector<const char*> below (files.size());
        std::vector<juce::String> elsewhere;

        for (size_t i = 0; i < files.size(); ++i)
        {
            const auto* full = files[i].getFullPathName().toRawUTF8();

            if (std::strncmp (full, baseText, baseBytes) == 0 && full[baseBytes] != 0)
                below[i] = full + baseBytes;
            else
                elsewhere.push_back (files[i].getRelativePathFrom (targetFolder));
        }

        // Pointed at only once all are made, so none moves afterwards.
        for (size_t i = 0, k = 0; i < files.size(); ++i)
            if (below[i] == nullptr)
                below[i] = elsewhere[k++].toRawUTF8();

        std::vector<juce::uint32> order (files.size());
        std::iota (order.begin(), order.end(), 0u);

        const UpperCase upper;
        std::sort (order.begin(), order.end(),
                   [&] (juce::uint32 a, juce::uint32 b) { return comesBefore (below[a], below[b], upper); });

        return order;
    }

    template <typename Item>
    void putInOrder (std::vector<Item>& items, const std::vector<juce::uint32>& order)
    {
        std::vector<Item> ordered;
        ordered.reserve (items.size());

        for (const auto i : order)
            ordered.push_back (std::move (items[i]));

        items = std::move (ordered);
    }
}

void sortFileList (std::vector<juce::File>& files, const juce::File& targetFolder)
{
    putInOrder (files, listOrder (files, targetFolder));
}

void sortDiscoveredFiles (DiscoveredFiles& found, const juce::File& targetFolder)
{
    const auto order = listOrder (found.files, targetFolder);
    putInOrder (found.files, order);

    if (found.stamps.size() == order.size())
        putInOrder (found.stamps, order);
}

juce::String formatSizeMB (juce::int64 sizeBytes)
{
    // Tenths of a megabyte, rounded as a stream writes the quotient with one decimal
    // (to the nearest, a tie to the even tenth); whole numbers lose their ".0".
    constexpr juce::int64 mb = 1048576;

    if (sizeBytes < 0 || sizeBytes > std::numeric_limits<juce::int64>::max() / 10)
    {
        auto text = juce::String ((double) sizeBytes / (double) mb, 1);
        return (text.endsWith (".0") ? text.dropLastCharacters (2) : text) + "MB";
    }

    auto tenths = sizeBytes * 10 / mb;
    const auto rest = sizeBytes * 10 % mb;

    if (rest > mb / 2 || (rest == mb / 2 && tenths % 2 != 0))
        ++tenths;

    auto text = juce::String (tenths / 10);

    if (tenths % 10 != 0)
        text << '.' << (int) (tenths % 10);

    return text + "MB";
}

juce::String notReadLine (const DiscoveryProblem& problem)
{
    return problem.name + (problem.isFolder ? " (unreadable folder: " : " (unreadable: ") + problem.reason + ")";
}

void appendNotReadSection (KindedLines& lines, const std::vector<DiscoveryProblem>& problems)
{
    if (problems.empty())
        return;

    const auto count = (int) problems.size();
    lines.add (LineKind::countSentence, juce::String (count)
               + (count == 1 ? " folder or file could not be read (processing counts it as failed):"
                             : " folders or files could not be read (processing counts each as failed):"));

    for (const auto& problem : problems)
        lines.add (LineKind::text, notReadLine (problem));

    lines.add (LineKind::text, {});
}

} // namespace chanfold
