// The one argument the data-making tools take: "--data DIR", the game folder to write into
// (default "data", run from the repository's root).
#pragma once

#include <cstdio>
#include <cstring>
#include <string>

// The game folder named on the command line, or false (after the usage line) for anything else.
inline bool readDataFolderArgument(int argc, char** argv, const char* tool, std::string& data)
{
    data = "data";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) {
            data = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--data DIR]\n", tool);
            return false;
        }
    }
    return true;
}
