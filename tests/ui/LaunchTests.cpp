// The window's command line: which folder a launch opens and what it says, the
// application opening with it, and where the folder chooser starts.

#include "app/ChanfoldApplication.h"
#include "app/LaunchArguments.h"
#include "ui/lookandfeel/ConfirmContent.h"
#include "ui/lookandfeel/EmbeddedDialogHost.h"
#include "ui/MainComponent.h"
#include "TestAudio.h"
#include "UiTestSupport.h"


using testaudio::TempFolder;
using uitest::pumpUntil;
using uitest::ScopedHome;

namespace
{
    // A library with one file in a subfolder, and a working directory beside it.
    struct LaunchFolders
    {
        // Declared first, because the paths below are built from it, and so destroyed last.
        TempFolder root;
        juce::File library = root.file ("Drums");
        juce::File sample = root.file ("Drums/Kick.wav");
        // A sibling of the library, so "../Drums" given from here leads to the library.
        juce::File workingDirectory = root.file ("work");

        LaunchFolders()
        {
            // The library folder is not created separately; it comes into being with this file,
            // which is real audio that the preflight can list.
            testaudio::writeAudio (sample, { testaudio::sine (4410, 440.0, 0.5) });
            workingDirectory.createDirectory();
        }
    };

    struct RequestCase
    {
        const char* name;
        // Raw bytes rather than a JUCE string, so that a name that is not valid UTF-8 can be
        // passed too.
        std::vector<std::string> arguments;
        const char* expectedFolder;   // relative to the root, nullptr for none
        const char* messageContains;  // nullptr for no message
    };

    // GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
    // RequestCase. Without it a failure would print the bytes of the struct.
    void PrintTo (const RequestCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class LaunchRequestCases : public ::testing::TestWithParam<RequestCase> {};

    // Gives an empty string when there is no dialog or its content is of another type, so a test
    // fails on the comparison instead of on a null pointer.
    juce::String dialogMessage (MainComponent& c)
    {
        if (auto* host = dynamic_cast<OrvDialog::EmbeddedDialogHost*> (c.getTopDialog()))
            if (auto* content = dynamic_cast<OrvDialog::ConfirmContent*> (host->getContent()))
                return content->messageLabel.getText();

        return {};
    }

}

TEST_P (LaunchRequestCases, OpenTheFolderOrSayWhyNot)
{
    const auto& c = GetParam();
    LaunchFolders folders;

    // The working directory is passed in, so relative paths do not depend on where the test
    // program was started.
    const auto request = launchRequestFor (c.arguments, folders.workingDirectory);

    // A default File stands for no folder. Folder and message are independent: a file argument
    // yields both, a good folder only the first, a missing path only the second.
    if (c.expectedFolder != nullptr)
        EXPECT_EQ (request.folder, folders.root.file (c.expectedFolder));
    else
        EXPECT_EQ (request.folder, juce::File());

    if (c.messageContains != nullptr)
        EXPECT_TRUE (request.message.contains (c.messageContains)) << request.message;
    else
        EXPECT_EQ (request.message, "");
}

// "./../Drums/../Drums/" has to come out as the plain library path, without dots or a trailing
// slash. Two arguments are refused even though both exist. The case names become test names, so
// they may hold only letters, digits and underscores and must be unique.
INSTANTIATE_TEST_SUITE_P (Arguments, LaunchRequestCases, ::testing::Values (
    RequestCase { "none", {}, nullptr, nullptr },
    RequestCase { "relative_folder", { "../Drums" }, "Drums", nullptr },
    RequestCase { "folder_with_dots_and_slash", { "./../Drums/../Drums/" }, "Drums", nullptr },
    RequestCase { "file_opens_its_folder", { "../Drums/Kick.wav" }, "Drums", "Kick.wav is a file" },
    RequestCase { "missing_path", { "../Nothing" }, nullptr, "does not exist" },
    RequestCase { "second_argument", { "../Drums", "../Drums/Kick.wav" }, nullptr, "One folder at a time: 2" },
    RequestCase { "empty_argument", { "" }, nullptr, "its name is empty" },
    RequestCase { "name_not_utf8", { "../Dr\xff" "ums" }, nullptr, "not valid UTF-8" }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (LaunchArguments, TakeTheFolderAndKeepWhatElseIsGivenForTheRefusal)
{
    const auto parse = [] (std::vector<const char*> argv)
    {
        // The program name takes the first place, as in a real argv, and must not turn up among
        // the arguments returned.
        argv.insert (argv.begin(), "Chanfold");
        LaunchArguments arguments;
        // No value means that the launch goes on; a value is the exit code to end with.
        EXPECT_EQ (arguments.parse ((int) argv.size(), argv.data()), std::nullopt);
        return arguments.arguments();
    };

    EXPECT_EQ (parse ({}), std::vector<std::string> {});
    EXPECT_EQ (parse ({ "/a b" }), std::vector<std::string> { "/a b" });
    EXPECT_EQ (parse ({ "/a", "/b" }), (std::vector<std::string> { "/a", "/b" }));
    // An unknown option is kept like a path instead of ending the parse with an error.
    EXPECT_EQ (parse ({ "--unknown" }), std::vector<std::string> { "--unknown" });
    // The double dash is dropped and ends the options, so a folder name may begin with a dash.
    EXPECT_EQ (parse ({ "--", "-folder" }), std::vector<std::string> { "-folder" });
}

TEST (LaunchArguments, ObeyTheOptionTableRequestInsteadOfParsing)
{
    // The build's request is answered even though it is no option of the window.
    const char* argv[] = { "Chanfold", "--option-table" };
    // The capture has to start before parse, which prints the table, and ends when the text is
    // fetched.
    testing::internal::CaptureStdout();
    LaunchArguments arguments;
    EXPECT_EQ (arguments.parse (2, argv), std::optional<int> (0));
    const auto table = juce::JSON::parse (juce::String (testing::internal::GetCapturedStdout()));

    EXPECT_EQ (table["name"].toString(), "Chanfold");
    const auto* options = table["options"].getArray();
    ASSERT_NE (options, nullptr);
    juce::StringArray positionals;

    // Options without this property are skipped, so the comparison below holds the window to a
    // single positional argument.
    for (const auto& option : *options)
        if (option.hasProperty ("positional"))
            positionals.add (option["positional"].toString());

    EXPECT_EQ (positionals, juce::StringArray ("FOLDER"));
}

TEST (Launch, TheWindowOpensWithTheFolderAndItsPreflightStarted)
{
    LaunchFolders folders;
    // Home is the temporary folder for the length of the test, so the real home folder plays no
    // part.
    ScopedHome home (folders.root.path());

    auto app = std::make_unique<ChanfoldApplication> (launchRequestFor ({ "../Drums" }, folders.workingDirectory));
    // Called by hand, since no JUCE application loop starts the object here.
    app->initialise ({});

    // Index 0 is the window just opened only while no earlier test has left one behind, which is
    // why the launch tests end with shutdown.
    auto* window = dynamic_cast<juce::DocumentWindow*> (juce::TopLevelWindow::getTopLevelWindow (0));
    ASSERT_NE (window, nullptr);
    auto* main = dynamic_cast<MainComponent*> (window->getContentComponent());
    ASSERT_NE (main, nullptr);

    // The target is already set when initialise returns, before any messages are pumped.
    EXPECT_EQ (main->getRunController().getTargetFolder(), folders.library);
    EXPECT_EQ (main->getDialogCount(), 0);
    // The preflight finishes while messages are being pumped, so the status text and the file list
    // are read only after this wait.
    ASSERT_TRUE (pumpUntil ([&] { return ! main->getRunController().isPreflightRunning(); }));
    EXPECT_EQ (main->getStatusLabel().getText(), "Files ready\nClick on START to start the process");
    EXPECT_EQ (main->getRunController().getPreflightFiles(), std::vector<juce::File> { folders.sample });

    // The chooser now starts at that folder.
    EXPECT_EQ (main->folderChooserStart(), folders.library);

    // Closes the window while its folders and the temporary home still exist.
    app->shutdown();
}

TEST (Launch, AFileOpensItsFolderAndTheWindowSaysSo)
{
    LaunchFolders folders;
    ScopedHome home (folders.root.path());

    auto app = std::make_unique<ChanfoldApplication> (launchRequestFor ({ folders.sample.getFullPathName().toStdString() },
                                                                        folders.workingDirectory));
    app->initialise ({});

    auto* main = dynamic_cast<MainComponent*> (
        dynamic_cast<juce::DocumentWindow*> (juce::TopLevelWindow::getTopLevelWindow (0))->getContentComponent());
    ASSERT_NE (main, nullptr);

    EXPECT_EQ (main->getRunController().getTargetFolder(), folders.library);
    // The notice does not hold up the launch: the folder is set and its preflight completes with
    // the dialog still open.
    EXPECT_EQ (main->getDialogCount(), 1);
    EXPECT_EQ (dialogMessage (*main), "Kick.wav is a file, so the folder it is in was opened:\n"
                                          + folders.library.getFullPathName());
    ASSERT_TRUE (pumpUntil ([&] { return ! main->getRunController().isPreflightRunning(); }));
    EXPECT_EQ (main->getRunController().getPreflightFiles(), std::vector<juce::File> { folders.sample });

    app->shutdown();
}

TEST (Launch, ASecondArgumentOpensNothingAndTheWindowSaysWhy)
{
    LaunchFolders folders;
    ScopedHome home (folders.root.path());

    // Both arguments name the same folder, yet they are refused: the number given decides, not
    // whether they differ.
    auto app = std::make_unique<ChanfoldApplication> (launchRequestFor ({ "../Drums", "../Drums" },
                                                                        folders.workingDirectory));
    app->initialise ({});

    auto* main = dynamic_cast<MainComponent*> (
        dynamic_cast<juce::DocumentWindow*> (juce::TopLevelWindow::getTopLevelWindow (0))->getContentComponent());
    ASSERT_NE (main, nullptr);

    EXPECT_EQ (main->getRunController().getTargetFolder(), juce::File());
    // No wait is needed here, as without a folder no preflight is started.
    EXPECT_FALSE (main->getRunController().isPreflightRunning());
    EXPECT_EQ (main->getStatusLabel().getText(), "Set target folder to begin.");
    EXPECT_EQ (dialogMessage (*main),
               "One folder at a time: 2 were given. Choose one with Ctrl+O or drop it on the window.");

    // With no target yet the chooser starts at home, wherever the program was started.
    EXPECT_EQ (main->folderChooserStart(), folders.root.path());

    app->shutdown();
}

TEST (FolderChooser, StartsAtTheLastTargetWhileItExistsElseAtHome)
{
    TempFolder home, settings, library;
    ScopedHome scopedHome (home.path());
    // The settings go to a temporary file, so an earlier target saved by the user cannot affect
    // the result.
    MainComponent c (settings.file ("Chanfold.settings"));

    EXPECT_EQ (c.folderChooserStart(), home.path());

    c.onFolderSelected (library.path());
    // The new start folder counts at once, without waiting for the preflight.
    EXPECT_EQ (c.folderChooserStart(), library.path());
    // The preflight has to be over before the folder it reads is deleted.
    ASSERT_TRUE (pumpUntil ([&] { return ! c.getRunController().isPreflightRunning(); }));

    ASSERT_TRUE (library.path().deleteRecursively());
    // The target is still remembered, but its existence is checked when the start folder is asked
    // for, so the answer falls back to home.
    EXPECT_EQ (c.folderChooserStart(), home.path());
}

TEST (FolderChooser, OpensAtItsStartFolder)
{
    // JUCE shows its own chooser when neither zenity nor kdialog is installed; that
    // one can be looked into. The native ones are programs of their own.
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "a native folder chooser is installed; its start folder cannot be read from here";

    TempFolder home, settings, library;
    ScopedHome scopedHome (home.path());
    MainComponent c (settings.file ("Chanfold.settings"));
    // Gives the chooser a start folder other than home, so the check at the end can tell the two
    // apart.
    c.onFolderSelected (library.path());
    ASSERT_TRUE (pumpUntil ([&] { return ! c.getRunController().isPreflightRunning(); }));

    c.chooseTargetFolder();

    const auto findBrowser = [] () -> juce::FileBrowserComponent*
    {
        // The chooser has a window of its own, so the search covers the top-level windows and not
        // just the children of the main component.
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        {
            // Held in a std::function and captured by reference so that it can call itself for the
            // children.
            std::function<juce::FileBrowserComponent* (juce::Component&)> search = [&search] (juce::Component& parent)
            {
                if (auto* browser = dynamic_cast<juce::FileBrowserComponent*> (&parent))
                    return browser;

                for (auto* child : parent.getChildren())
                    if (auto* found = search (*child))
                        return found;

                // The cast gives this return the same type as the others; a bare nullptr would
                // make the deduced return types disagree.
                return static_cast<juce::FileBrowserComponent*> (nullptr);
            };

            if (auto* found = search (*juce::TopLevelWindow::getTopLevelWindow (i)))
                return found;
        }

        return nullptr;
    };

    auto* browser = findBrowser();
    ASSERT_NE (browser, nullptr);
    // The root is the folder the browser is showing, here the one selected before the chooser was
    // opened.
    EXPECT_EQ (browser->getRoot(), library.path());
}
