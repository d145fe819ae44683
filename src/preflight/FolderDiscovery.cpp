#include "preflight/FolderDiscovery.h"

#include "audiofile/SystemError.h"
#include "model/DisplayText.h"

#include <algorithm>
#include <filesystem>
#include <set>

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

    std::string asciiLowerCase (std::string text)
    {
        for (auto& c : text)
            if (c >= 'A' && c <= 'Z')
                c = (char) (c - 'A' + 'a');

        return text;
    }

    // The supported-file test on the raw bytes of a name (the extension is ASCII).
    bool isSupportedName (const std::string& name)
    {
        const auto dot = name.rfind ('.');

        if (dot == std::string::npos)
            return false;

        const auto ext = asciiLowerCase (name.substr (dot));
        return ext == ".wav" || ext == ".wave" || ext == ".aif" || ext == ".aiff";
    }

    // Names are walked as the bytes the file system holds, so a name that is not
    // valid UTF-8 is met and reported rather than lost on the way to a juce::File.
    struct Scan
    {
        bool recursive = false;
        std::string root;
        std::set<std::string> visited;
        DiscoveredFiles& out;

        void problem (const std::string& relative, bool isFolder, const juce::String& reason)
        {
            out.problems.push_back ({ escapedRawName (relative), isFolder, reason, relative });
        }

        // relative: the folder's path below the target ("" for the target itself);
        // validPath: every name on the way was valid UTF-8.
        void scan (const fs::path& folder, const std::string& relative, bool validPath)
        {
            std::error_code error;
            fs::directory_iterator entries (folder, error);

            if (error)
            {
                problem (relative.empty() ? folder.filename().string() : relative, true, systemErrorText (error.value()));
                return;
            }

            for (; entries != fs::directory_iterator(); entries.increment (error))
            {
                const auto& entry = *entries;
                const auto name = entry.path().filename().string();
                const auto childRelative = relative.empty() ? name : relative + "/" + name;
                const bool nameValid = isValidUtf8 (name);

                std::error_code statusError;

                if (entry.is_directory (statusError))
                {
                    if (! recursive || asciiLowerCase (name).rfind ("cfd", 0) == 0)
                        continue;

                    const auto real = canonicalPath (entry.path());

                    if (real.empty() || ! isWithin (real, root) || ! visited.insert (real).second)
                        continue;

                    scan (entry.path(), childRelative, validPath && nameValid);
                }
                else if (isSupportedName (name))
                {
                    if (validPath && nameValid)
                        out.files.push_back (juce::File (juce::String (juce::CharPointer_UTF8 (entry.path().c_str()))));
                    else
                        problem (childRelative, false, nameValid ? "a folder name on its path is not valid UTF-8"
                                                                 : "the name is not valid UTF-8");
                }
            }

            if (error)
                problem (relative.empty() ? folder.filename().string() : relative, true,
                         "listing stopped part-way: " + systemErrorText (error.value()));
        }
    };

    std::u32string sortKey (const juce::String& text)
    {
        std::u32string key;

        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            key.push_back ((char32_t) juce::CharacterFunctions::toUpperCase (*p));

        return key;
    }
}

bool isSupportedAudioFile (const juce::File& file)
{
    return isSupportedName (file.getFileName().toStdString());
}

DiscoveredFiles discoverAudioFiles (const juce::File& targetFolder, bool includeSubfolders)
{
    DiscoveredFiles result;

    if (! targetFolder.isDirectory())
        return result;

    const fs::path target (targetFolder.getFullPathName().toStdString());
    Scan scan { includeSubfolders, canonicalPath (target), {}, result };

    if (includeSubfolders && scan.root.empty())
        return result;

    scan.visited.insert (scan.root);
    scan.scan (target, {}, true);

    std::sort (result.problems.begin(), result.problems.end(),
               [] (const auto& a, const auto& b) { return sortKey (a.name) < sortKey (b.name); });

    return result;
}

std::vector<juce::File> findAudioFiles (const juce::File& targetFolder, bool includeSubfolders)
{
    return discoverAudioFiles (targetFolder, includeSubfolders).files;
}

void sortFileList (std::vector<juce::File>& files, const juce::File& targetFolder)
{
    // Keys are built once: upper-cased code points of each relative path.
    std::vector<std::pair<std::u32string, juce::File>> keyed;
    keyed.reserve (files.size());

    for (auto& file : files)
        keyed.emplace_back (sortKey (file.getRelativePathFrom (targetFolder)), file);

    std::sort (keyed.begin(), keyed.end(),
               [] (const auto& a, const auto& b) { return a.first < b.first; });

    for (size_t i = 0; i < files.size(); ++i)
        files[i] = keyed[i].second;
}

juce::String formatSizeMB (juce::int64 sizeBytes)
{
    auto text = juce::String ((double) sizeBytes / 1048576.0, 1);

    if (text.endsWith (".0"))
        text = text.dropLastCharacters (2);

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
