#include "app/LaunchArguments.h"

#include "cli/OptionTable.h"
#include "model/Version.h"

#include <algorithm>

namespace
{
    juce::String quoted (const juce::File& file)
    {
        return juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x9c")) + file.getFullPathName()
             + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x9d"));
    }
}

LaunchRequest launchRequestFor (const std::vector<std::string>& arguments, const juce::File& workingDirectory)
{
    if (arguments.empty())
        return {};

    if (arguments.size() > 1)
        return { {}, "One folder at a time: " + juce::String ((int) arguments.size())
                         + " were given. Choose one with Ctrl+O or drop it on the window." };

    const auto& argument = arguments.front();

    // A name that is not UTF-8 cannot be held by a juce::File: it would stand for
    // another path.
    if (! juce::CharPointer_UTF8::isValidString (argument.c_str(), (int) argument.size()))
        return { {}, "Could not open the folder given: its name is not valid UTF-8." };

    // An empty argument would otherwise stand for the working directory itself.
    if (argument.empty())
        return { {}, "Could not open the folder given: its name is empty." };

    const auto path = workingDirectory.getChildFile (juce::String::fromUTF8 (argument.data(), (int) argument.size()));

    if (path.isDirectory())
        return { path, {} };

    if (path.exists())
        return { path.getParentDirectory(), path.getFileName() + " is a file, so the folder it is in was opened:\n"
                                                + path.getParentDirectory().getFullPathName() };

    return { {}, "Could not open " + quoted (path) + ": it does not exist." };
}

LaunchArguments::LaunchArguments()
    : commandLine ("Chanfold: the window that finds stereo files that are really mono, empty, clipped or "
                   "duplicate files and L/R mono pairs in a sound library, and writes a converted copy of it.",
                   "Chanfold")
{
    commandLine.set_version_flag ("--version", chanfold::versionString());
    commandLine.add_option ("FOLDER", folder, "The target folder, opened at once; a file opens the folder it is in");

    // Whatever else is given is collected and refused with a message in the window.
    commandLine.allow_extras();
}

std::optional<int> LaunchArguments::parse (int argc, const char* const* argv)
{
    if (optiontable::isRequested (argc, argv))
        return optiontable::write (commandLine, chanfold::versionString());

    try
    {
        commandLine.parse (argc, argv);
    }
    catch (const CLI::ParseError& e)
    {
        // Help and version end here with status 0, anything else with its usage status.
        return commandLine.exit (e);
    }

    given.clear();

    if (commandLine.count ("FOLDER") > 0)
        given.push_back (folder);

    // With extras allowed, CLI11 keeps the "--" that ends the options among them.
    auto extras = commandLine.remaining();

    if (const auto separator = std::find (extras.begin(), extras.end(), "--"); separator != extras.end())
        extras.erase (separator);

    given.insert (given.end(), extras.begin(), extras.end());

    return std::nullopt;
}
