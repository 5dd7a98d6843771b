// The command line: the network session to host or join, the player's name and the map editor.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "world/settings.h"

// What the command line asks of the game application at start.
struct LaunchOptions {
    uint32_t networkMode = 0;   // 0 none, 1 host, 2 client
    bool mapEditor = false;
    bool builder = false;       // the screen builder instead of the game
    std::string scriptFile;     // steps to run (--script), empty for none
    bool help = false;          // -h or --help: the usage, and nothing else
};

// Applies the arguments (without the program's own name) to the network strings and the
// launch options. Options may stand in any order, each as "-option value" or
// "-option=value"; a word that is itself an option is never taken as a value. A missing
// value keeps the current session name ("-host") or player name ("-player"), and "-client"
// without an address joins the last host. When an option is given twice the first counts;
// when both "-host" and "-client" are given the client mode wins. On a bad command line
// nothing is changed, error says why in one line, and the result is false.
bool parseCommandLine(const std::vector<std::string>& args, NetworkSettings& network, LaunchOptions& launch,
                      std::string& error);

// The options and their values, for a usage message.
const char* commandLineUsage();
