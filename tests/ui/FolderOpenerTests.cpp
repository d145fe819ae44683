// SHOW FOLDER's opener: the xdg-open it starts is always waited for (no zombie is
// left), and a failure to open the folder is reported with the folder. A stand-in
// xdg-open on PATH plays the desktop: one that opens, one that fails, none at all.

#include "ui/FolderOpener.h"
#include "TestAudio.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

#include <sys/wait.h>

using testaudio::TempFolder;
using uitest::pumpUntil;

namespace
{
    // PATH set to one folder for the object's life.
    class PathOf
    {
    public:
        explicit PathOf (const juce::File& folder) : previous (std::getenv ("PATH") != nullptr ? std::getenv ("PATH") : "")
        {
            ::setenv ("PATH", folder.getFullPathName().toRawUTF8(), 1);
        }

        ~PathOf() { ::setenv ("PATH", previous.c_str(), 1); }

    private:
        std::string previous;
    };

    // No child of this process is left unreaped (running or a zombie).
    bool noChildLeft()
    {
        return ::waitpid (-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
    }
}

TEST (FolderOpener, WaitsForTheOpenerAndReportsAFailureWithTheFolder)
{
    struct Case
    {
        const char* name;
        const char* script;          // nullptr: no xdg-open at all
        bool fails;
    };

    const Case cases[] = {
        { "opens", "exit 0", false },
        { "cannot open", "echo 'xdg-open: no method available' >&2; exit 3", true },
        { "no xdg-open", nullptr, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TempFolder temp;
        const auto bin = temp.file ("bin/x").getParentDirectory();
        const auto argumentsFile = temp.file ("arguments.txt");
        bin.createDirectory();

        if (c.script != nullptr)
        {
            const auto opener = bin.getChildFile ("xdg-open");
            ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\necho \"$@\" >" + argumentsFile.getFullPathName().quoted ('\'')
                                                 + "\n" + c.script + "\n", false, false, "\n"));
            ASSERT_TRUE (opener.setExecutePermission (true));
        }

        const auto folder = temp.file ("Library/cfd/x").getParentDirectory();
        folder.createDirectory();

        std::vector<juce::File> failures;
        FolderOpener folderOpener;
        folderOpener.onFailed = [&] (const juce::File& f) { failures.push_back (f); };

        {
            PathOf path (bin);
            folderOpener.open (folder);
        }

        ASSERT_TRUE (pumpUntil ([&] { return ! folderOpener.isBusy(); }));

        EXPECT_EQ (failures, c.fails ? std::vector<juce::File> { folder } : std::vector<juce::File>());
        EXPECT_TRUE (noChildLeft());

        if (c.script != nullptr)
        {
            EXPECT_EQ (argumentsFile.loadFileAsString().trim(), folder.getFullPathName());
        }
    }
}
