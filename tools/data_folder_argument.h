// What the data-making tools do with their command lines: "--data DIR" names the game folder
// to write into (default "data", under the folder the tool is started in), which must be
// there; -h and --help print the usage on standard output; an argument a tool does not take
// is named, with its usage, on standard error.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

// Whether an argument asks for the usage.
inline bool asksForHelp(const std::string& arg)
{
    return arg == "-h" || arg == "--help";
}

// Names the argument a tool refuses and why ("is not an option", "needs a value"), then
// prints the usage; the exit status of a bad command line.
inline int refuseArgument(const char* tool, const std::string& arg, const char* why, const std::string& usage)
{
    std::fprintf(stderr, "%s: \"%s\" %s\n%s", tool, arg.c_str(), why, usage.c_str());
    return 2;
}

// Why a game folder named on the command line cannot be written into: it is not there, or it
// is no folder; "" when it is a folder. A tool never makes a game folder of a mistyped name.
inline std::string missingFolderFault(const std::string& folder)
{
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(folder, ec);
    if (!std::filesystem::exists(status))
        return "the game folder " + folder + " does not exist";
    if (!std::filesystem::is_directory(status))
        return "the game folder " + folder + " is not a folder";
    return "";
}

// The one argument most data-making tools take. The exit status the tool ends with (0 after
// the usage for -h or --help, 2 after naming a bad argument or a folder that is not there),
// or -1 when it goes on with `data`.
inline int readDataFolderArgument(int argc, char** argv, const char* tool, std::string& data)
{
    const std::string usage = std::string("usage: ") + tool +
                              " [--data DIR]\n"
                              "  --data DIR   the game folder to write into, which must be there (default: data, under\n"
                              "               the folder it is started in)\n"
                              "  -h, --help   this text\n";
    data = "data";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (asksForHelp(arg)) {
            std::fputs(usage.c_str(), stdout);
            return 0;
        }
        if (arg == "--data" && i + 1 < argc)
            data = argv[++i];
        else
            return refuseArgument(tool, arg, arg == "--data" ? "needs a value" : "is not an option", usage);
    }
    if (const std::string fault = missingFolderFault(data); !fault.empty()) {
        std::fprintf(stderr, "%s: %s\n", tool, fault.c_str());
        return 2;
    }
    return -1;
}
