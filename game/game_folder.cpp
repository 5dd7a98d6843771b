// The check that a folder is a game folder, made by both programs before they start.
#include "game/game_folder.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "display/panel.h"
#include "display/widget.h"
#include "platform/files.h"
#include "screens/shell_screens.h"
#include "world/scenario.h"

namespace {

// A game path ("HAPSQV\\") as the person looks for it, with slashes.
std::string shown(std::string path) {
    // The path came in by value, so the caller's copy keeps its backslashes for opening files.
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

} // namespace

std::string gameFolderFault(bool withScreens) {
    const std::string folder = plat::gameFolder().string();
    const std::optional<std::filesystem::path> scenarios = plat::resolvePath(scenarioFolder(0, 0));
    std::error_code ec;
    // With an error code passed, is_directory answers false instead of throwing, so a path that
    // cannot be examined counts as a missing folder.
    if (!scenarios || !std::filesystem::is_directory(*scenarios, ec)) {
        std::string name = shown(scenarioFolder(0, 0));
        // "HAPSQV/" becomes "HAPSQV" for the message; back() must not be called on an empty
        // string.
        if (!name.empty() && name.back() == '/') name.pop_back();
        return folder + " is not a game folder (it has no " + name + " folder)";
    }
    const std::string cache = std::string(screenFolder()) + kScreenCacheName + ".HAPX";
    if (withScreens && !plat::fileExists(cache))
        return folder + " is not a whole game folder (it has no screen file " + shown(cache) + ")";
    return std::string();
}

std::string neededScreensFault(bool& damaged) {
    struct Needed {
        const char* name;
        const char* what;
    };
    // Table order decides which fault is named: with LOB_SCN and TITLEBAR both missing, only the
    // new game's page is reported.
    static const Needed kNeeded[] = {
        {"FRAME", "the start screen"},      {"MNU_MAIN", "the main menu"},  {"LOB_SCN", "the new game's page"},
        {"LOB_MUL1", "the network lobby"}, {"GAM_MAIN", "the game screen"}, {"TITLEBAR", "the title bar"},
    };
    const std::string folder = plat::gameFolder().string(), screens = shown(screenFolder());
    const auto damage = [&](const char* file) {
        const std::string why = screenFileDamage(file);
        // Written on each call, so it tells of the last file checked: a missing screen or button
        // is reported only after a clean check has left it false.
        damaged = !why.empty();
        return why.empty() ? why : folder + " has a damaged screen file: " + screens + file + ".HAPX (" + why + ")";
    };
    if (std::string fault = damage(kScreenCacheName); !fault.empty()) return fault;
    for (const Needed& needed : kNeeded) {
        const CHap* panel = findScreen(needed.name);
        // Damage is reported ahead of a missing screen, since a damaged file can be why the panel
        // was not found.
        if (std::string fault = damage(needed.name); !fault.empty()) return fault;
        if (panel == nullptr || panel->root == nullptr)
            return folder + " is not a whole game folder (no screen file of " + screens + " defines " + needed.what +
                   " " + needed.name + ")";
    }
    // The main menu leads everywhere else: without a button it is a dead end.
    bool button = false;
    // The loop above has returned already if MNU_MAIN or its root is null, so the root can be read
    // here without a test. One widget with a nonzero obAction is enough, and later widgets cannot
    // clear the flag.
    walkTree(findScreen("MNU_MAIN")->root, -1, [&button](Cobjects* w) { button = button || w->obAction != 0; });
    if (!button)
        return folder + " is not a whole game folder (the main menu MNU_MAIN of " + screens + " holds no button)";
    return std::string();
}

std::string startScreenFault(const std::string& screen) {
    // Nothing is checked here: the caller has to know already that the screen is undefined.
    return plat::gameFolder().string() + " is not a whole game folder (no screen file of " + shown(screenFolder()) +
           " defines the start screen " + screen + ")";
}
