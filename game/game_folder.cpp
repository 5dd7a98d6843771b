// The check that a folder is a game folder, made by both programs before they start.
#include "game/game_folder.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "display/panel.h"
#include "platform/files.h"
#include "screens/shell_screens.h"
#include "world/scenario.h"

namespace {

// A game path ("HAPSQV\\") as the person looks for it, with slashes.
std::string shown(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

} // namespace

std::string gameFolderFault(bool withScreens) {
    const std::string folder = plat::gameFolder().string();
    const std::optional<std::filesystem::path> scenarios = plat::resolvePath(scenarioFolder(0, 0));
    std::error_code ec;
    if (!scenarios || !std::filesystem::is_directory(*scenarios, ec)) {
        std::string name = shown(scenarioFolder(0, 0));
        if (!name.empty() && name.back() == '/') name.pop_back();
        return folder + " is not a game folder (it has no " + name + " folder)";
    }
    const std::string cache = std::string(screenFolder()) + kScreenCacheName + ".HAPX";
    if (withScreens && !plat::fileExists(cache))
        return folder + " is not a whole game folder (it has no screen file " + shown(cache) + ")";
    return std::string();
}

std::string startScreenFault(const std::string& screen) {
    return plat::gameFolder().string() + " is not a whole game folder (no screen file of " + shown(screenFolder()) +
           " defines the start screen " + screen + ")";
}
