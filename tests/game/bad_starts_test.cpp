// What a person meets when a start goes wrong: each bad start of the headless runner and of
// the game program ends with a message that says why, its exit status, and the game folder
// exactly as it was (no file written, changed or added), whatever TMPDIR holds.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/child_runs.h"
#include "world/user_files.h"

namespace fs = std::filesystem;
using namespace child_runs;

namespace {

// Every file of the game folder with its size and time of last change.
std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> snapshot(const fs::path& folder)
{
    std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files[entry.path().string()] = {entry.file_size(), entry.last_write_time()};
        else files[entry.path().string()] = {0, entry.last_write_time()};
    return files;
}

struct Case {
    const char* what;
    std::vector<std::string> args;    // the program first
    std::vector<std::string> env;     // changes to the environment
    int status;
    const char* says;                 // a piece of the message
    std::string folder = DUNMARK_DATA_DIR;   // where it is started
};

TEST(BadStarts, EachSaysWhyAndLeavesTheGameFolderAlone)
{
    const std::string out = testing::TempDir() + "bad-start-" + std::to_string(getpid()) + ".txt";
    const auto deadline = [] { return child_runs::hangDeadline(std::chrono::minutes(2)); };
    const auto before = snapshot(DUNMARK_DATA_DIR);

    // Saved games to fail on: empty, damaged, and a real one cut short.
    // The default saved-game folder of the person's data folder.
    const std::string saves = (personalDataFolder() / "Savegame" / "").string();
    fs::create_directories(saves);
    std::ofstream(saves + "empty-QV.SAV").flush();
    std::ofstream(saves + "junk-QV.SAV") << std::string(3000, 'x');
    Child whole = start({DUNMARK_HEADLESS, "--days", "1", "--save", "whole"}, out, DUNMARK_DATA_DIR);
    ASSERT_EQ(finish(whole, deadline()), 0) << readText(out);
    ASSERT_NE(lineStarting(readText(out), "saved: " + saves + "whole-QV.SAV"), "") << readText(out);
    fs::copy_file(saves + "whole-QV.SAV", saves + "cut-QV.SAV");
    fs::resize_file(saves + "cut-QV.SAV", 5000);

    const std::string headless = DUNMARK_HEADLESS, program = DUNMARK_PROGRAM;
    const std::vector<std::string> noDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    // The display driver's own allocations at exit are not the program's: under the address
    // sanitizer, leak checking is off for a game program that opened the display.
    const std::vector<std::string> offscreen = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=offscreen",
                                                "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"};
    // Folders the game program is started from by mistake: one that is no game folder, one
    // with scenarios but no screens, one whose screen cache holds no start screen.
    const fs::path folders = testing::TempDir() + "bad-start-folders-" + std::to_string(getpid());
    const std::string elsewhere = (folders / "elsewhere").string(), noScreens = (folders / "no-screens").string(),
                      noStart = (folders / "no-start").string();
    fs::create_directories(elsewhere);
    fs::create_directories(noScreens + "/SCENARIOQV");
    fs::create_directories(noStart + "/SCENARIOQV");
    fs::create_directories(noStart + "/HAPSQV");
    std::ofstream(noStart + "/HAPSQV/HAPCACHE.HAPX").flush();
    // A port another program holds: the session cannot be hosted there.
    const int holder = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string held = std::to_string(ntohs(address.sin_port));
    const std::string heldSays = "the session could not be hosted on port " + held +
                                 " (another program holds the port: is another game hosting there?)";
    const Case cases[] = {
        {"missing scenario", {headless, "--scenario", "Nowhere"}, {}, 1, "there is no scenario \"Nowhere\""},
        {"missing save", {headless, "--load", "nosuch"}, {}, 1, "there is no saved game "},
        {"empty save", {headless, "--load", "empty"}, {}, 1, "empty-QV.SAV is empty"},
        {"damaged save", {headless, "--load", "junk-QV.SAV"}, {}, 1, "junk-QV.SAV is damaged ("},
        {"save cut short", {headless, "--load", saves + "cut-QV.SAV"}, {}, 1, "cut-QV.SAV is cut short ("},
        {"unknown option", {headless, "--fast"}, {}, 2, "\"--fast\" is not an option"},
        {"speed out of range", {headless, "--speed", "7"}, {}, 2, "\"--speed 7\" needs a speed level from 1 to 6"},
        {"missing value", {headless, "--days"}, {}, 2, "\"--days\" needs a value"},
        {"stall out of range", {headless, "--stall", "0"}, {}, 2, "\"--stall 0\" needs a number of seconds from 1 to 3600"},
        {"save name with a path", {headless, "--save", "../up"}, {}, 2, "\"--save ../up\" is not a name for a saved game"},
        {"asked for help", {headless, "--help"}, {}, 0, "[--host [--players N] | --join ADDRESS]"},
        {"players without a host", {headless, "--players", "3"}, {}, 2,
         "\"--players 3\" is for the host: give --host too"},
        {"TMPDIR wrong", {headless, "--days", "1"}, {"TMPDIR=/nonexistent/dir"}, 0, "state hash: "},
        {"TMPDIR unset", {headless, "--days", "1"}, {"TMPDIR"}, 0, "state hash: "},
        {"game: unknown option", {program, "-fast"}, {}, 2, "unknown option \"-fast\""},
        {"game: port out of range", {program, "-port", "70000"}, {}, 2, "-port needs a port number (0 to 65535), not \"70000\""},
        {"game: no display", {program}, noDisplay, 3, "there is no display"},
        // Outside its game folder the game says so before it looks for a display.
        {"game: no game folder", {program}, noDisplay, 5,
         " is not a game folder (it has no SCENARIOQV folder); start the game from its game folder (from the "
         "project's folder: cd data && ../build/dunmark)", elsewhere},
        {"game: no screens", {program, "-host", "G"}, noDisplay, 5,
         "no-screens is not a whole game folder (it has no screen file HAPSQV/HAPCACHE.HAPX); start the game", noScreens},
        {"game: no start screen", {program}, offscreen, 5,
         "no-start is not a whole game folder (no screen file of HAPSQV/ defines the start screen FRAME); start the game",
         noStart},
        {"headless: port held", {headless, "--host", "--port", held}, {}, 1, heldSays.c_str()},
        {"game: port held", {program, "-host", "G", "-port", held}, offscreen, 4, heldSays.c_str()},
        {"headless: no game folder", {headless}, {}, 2, "elsewhere is not a game folder (it has no SCENARIOQV folder)",
         elsewhere},
    };
    for (const Case& c : cases) {
        Child child = start(c.args, out, c.folder, c.env);
        EXPECT_EQ(finish(child, deadline()), c.status) << c.what << ": " << readText(out);
        EXPECT_NE(readText(out).find(c.says), std::string::npos) << c.what << ": " << readText(out);
    }
    EXPECT_TRUE(before == snapshot(DUNMARK_DATA_DIR)) << "the game folder changed";
    fs::remove(out);
    fs::remove_all(folders);
    close(holder);
}

} // namespace
