#include "preflight/FolderDiscovery.h"

#include "model/FileNames.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace chanfold
{

namespace
{
    // The path with every link resolved, or an empty text when it cannot be resolved.
    std::string canonicalPath (const juce::File& folder)
    {
        std::error_code error;
        auto resolved = std::filesystem::canonical (folder.getFullPathName().toStdString(), error);
        return error ? std::string() : resolved.string();
    }

    bool isWithin (const std::string& path, const std::string& root)
    {
        if (path.size() < root.size() || path.compare (0, root.size(), root) != 0)
            return false;

        return path.size() == root.size() || root.back() == '/' || path[root.size()] == '/';
    }

    struct RecursiveScan
    {
        std::string root;
        std::set<std::string> visited;
        std::vector<juce::File>& results;

        void scan (const juce::File& folder)
        {
            for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            {
                if (entry.isDirectory())
                {
                    if (entry.getFileName().startsWithIgnoreCase ("cfd"))
                        continue;

                    const auto real = canonicalPath (entry);

                    if (real.empty() || ! isWithin (real, root) || ! visited.insert (real).second)
                        continue;

                    scan (entry);
                }
                else if (entry.getFullPathName().isNotEmpty() && isSupportedAudioFile (entry))
                {
                    results.push_back (entry);
                }
            }
        }
    };
}

bool isSupportedAudioFile (const juce::File& file)
{
    const auto ext = lowerCaseExtension (file);
    return ext == ".wav" || ext == ".wave" || ext == ".aif" || ext == ".aiff";
}

std::vector<juce::File> findAudioFiles (const juce::File& targetFolder, bool includeSubfolders)
{
    std::vector<juce::File> results;

    if (! targetFolder.isDirectory())
        return results;

    if (! includeSubfolders)
    {
        for (const auto& entry : targetFolder.findChildFiles (juce::File::findFiles, false, "*"))
            if (entry.getFullPathName().isNotEmpty() && ! entry.isDirectory() && isSupportedAudioFile (entry))
                results.push_back (entry);

        return results;
    }

    RecursiveScan scan { canonicalPath (targetFolder), {}, results };

    if (scan.root.empty())
        return results;

    scan.visited.insert (scan.root);
    scan.scan (targetFolder);
    return results;
}

void sortFileList (std::vector<juce::File>& files, const juce::File& targetFolder)
{
    // Keys are built once: upper-cased code points of each relative path.
    std::vector<std::pair<std::u32string, juce::File>> keyed;
    keyed.reserve (files.size());

    for (auto& file : files)
    {
        // The relative path is held here: the character pointer reads its buffer.
        const auto relative = file.getRelativePathFrom (targetFolder);
        std::u32string key;

        for (auto p = relative.getCharPointer(); ! p.isEmpty(); ++p)
            key.push_back ((char32_t) juce::CharacterFunctions::toUpperCase (*p));

        keyed.emplace_back (std::move (key), file);
    }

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

} // namespace chanfold
