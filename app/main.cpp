// The dunmark executable: runs the game from the folder it is started in.
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "game/startup.h"
#include "platform/files.h"

int main(int argc, char** argv) {
    // The game runs from its install folder: every game path is resolved under it.
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::current_path(ec);
    plat::setGameFolder(ec ? std::filesystem::path(".") : folder);
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return runProgram(args);
}
