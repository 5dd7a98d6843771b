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
#include <random>
#include <string>
#include <thread>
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

// A UDP port of this machine that a socket of the test holds (close the socket to free it);
// the socket is -1 when none could be had.
struct HeldPort {
    int socket = -1;
    std::string port;
};
HeldPort holdAPort()
{
    HeldPort held;
    held.socket = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    socklen_t length = sizeof address;
    if (held.socket < 0 || bind(held.socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(held.socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (held.socket >= 0) close(held.socket);
        return HeldPort{};
    }
    held.port = std::to_string(ntohs(address.sin_port));
    return held;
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
    // The longest name --save takes, given as the file's own: --load takes it back as given.
    const std::string longest(96, 'c'), tooLong = std::string(100, 'c') + "ONE";
    Child full = start({DUNMARK_HEADLESS, "--days", "1", "--save", longest + ".SAV"}, out, DUNMARK_DATA_DIR);
    ASSERT_EQ(finish(full, deadline()), 0) << readText(out);
    ASSERT_NE(lineStarting(readText(out), "saved: " + saves + longest + "-QV.SAV"), "") << readText(out);
    const std::string tooLongSays = "\"--save " + tooLong + "\" is longer than a saved game's name may be: 96 bytes";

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
    // Game folders whose screens the game cannot go on with: the screen cache cut short in the
    // middle of a line, the game screen's file of random bytes, no network lobby, and a main menu
    // whose buttons are gone (its file cut between records). Each holds the screen files the
    // start reads.
    const std::string cutCache = (folders / "cut-cache").string(), noiseGame = (folders / "noise-game").string(),
                      noLobby = (folders / "no-lobby").string(), deadEnd = (folders / "dead-end").string();
    const fs::path screens = fs::path(DUNMARK_DATA_DIR) / "HAPSQV";
    for (const std::string& folder : {cutCache, noiseGame, noLobby, deadEnd}) {
        fs::create_directories(folder + "/SCENARIOQV");
        fs::create_directories(folder + "/HAPSQV");
        for (const std::string file : {"HAPCACHE", "LOB_SCN", "LOB_MUL1", "GAM_MAIN", "TITLEBAR"})
            fs::copy_file(screens / (file + ".HAPX"), folder + "/HAPSQV/" + file + ".HAPX");
    }
    const auto rewrite = [](const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    };
    const std::string cache = readText((screens / "HAPCACHE.HAPX").string());
    rewrite(cutCache + "/HAPSQV/HAPCACHE.HAPX", cache.substr(0, cache.find('\n', cache.size() / 2) + 4));
    std::mt19937 noise(7);
    std::string bytes(2400, ' ');
    for (char& c : bytes) c = char(noise());
    rewrite(noiseGame + "/HAPSQV/GAM_MAIN.HAPX", bytes);
    fs::remove(noLobby + "/HAPSQV/LOB_MUL1.HAPX");
    const size_t button = cache.find("obName\t\"NEWGAME\""), from = cache.rfind("&&HAPOB", button),
                 to = cache.find("&&HAPS\t", button);
    ASSERT_TRUE(button != std::string::npos && from != std::string::npos && to != std::string::npos);
    rewrite(deadEnd + "/HAPSQV/HAPCACHE.HAPX", cache.substr(0, from) + cache.substr(to));
    // A person's data folder that is a file: no game can be saved under it.
    const std::string dataFile = (folders / "data-file").string();
    std::ofstream(dataFile) << "x";
    // A port another program holds: the session cannot be hosted there.
    const HeldPort holder = holdAPort();
    ASSERT_GE(holder.socket, 0);
    const std::string held = holder.port;
    const std::string heldSays = "the session could not be hosted on port " + held +
                                 " (another program holds the port: is another game hosting there?)";
    const Case cases[] = {
        {"missing scenario", {headless, "--scenario", "Nowhere"}, {}, 1, "there is no scenario \"Nowhere\""},
        {"a region no person may lead", {headless, "--days", "1", "--person", "17"}, {}, 1,
         "region 17 cannot be led by a person in this game: a person can lead regions 1 to 16\n"},
        {"missing save", {headless, "--load", "nosuch"}, {}, 1, "there is no saved game "},
        {"empty save", {headless, "--load", "empty"}, {}, 1, "empty-QV.SAV is empty"},
        {"damaged save", {headless, "--load", "junk-QV.SAV"}, {}, 1, "junk-QV.SAV is damaged ("},
        {"save cut short", {headless, "--load", saves + "cut-QV.SAV"}, {}, 1, "cut-QV.SAV is cut short ("},
        {"unknown option", {headless, "--fast"}, {}, 2, "\"--fast\" is not an option"},
        {"speed out of range", {headless, "--speed", "7"}, {}, 2, "\"--speed 7\" needs a speed level from 1 to 6"},
        {"missing value", {headless, "--days"}, {}, 2, "\"--days\" needs a value"},
        {"stall out of range", {headless, "--stall", "0"}, {}, 2, "\"--stall 0\" needs a number of seconds from 1 to 3600"},
        {"save name with a path", {headless, "--save", "../up"}, {}, 2, "\"--save ../up\" is not a name for a saved game"},
        // Cut to 96 bytes it would write over a game saved under the same beginning.
        {"save name too long", {headless, "--days", "2", "--save", tooLong}, {}, 2, tooLongSays.c_str()},
        {"load of what --save took", {headless, "--days", "1", "--load", longest + ".SAV"}, {}, 0, "state hash: "},
        {"host and join", {headless, "--host", "--join", "127.0.0.1"}, {}, 2,
         "\"--join 127.0.0.1\" cannot go with --host: a run hosts a network game or joins one"},
        // Said before any of the 200 days is played.
        {"save folder not writable", {headless, "--days", "200", "--save", "half"}, {"XDG_DATA_HOME=" + dataFile}, 1,
         "cannot be written (Not a directory); nothing was played"},
        {"asked for help", {headless, "--help"}, {}, 0, "[--host [--players N] | --join ADDRESS]"},
        {"asked for help, short", {headless, "-h"}, {}, 0, "  -h, --help       this text"},
        {"players without a host", {headless, "--players", "3"}, {}, 2,
         "\"--players 3\" is for the host: give --host too"},
        // A network game's options alone would run a local game as if they had been taken.
        {"port without a network game", {headless, "--port", "2400"}, {}, 2,
         "\"--port 2400\" is for a network game: give --host or --join too"},
        {"password without a network game", {headless, "--days", "1", "--password", "pw"}, {}, 2,
         "\"--password\" is for a network game: give --host or --join too"},
        {"name without a network game", {headless, "--name", "A"}, {}, 2,
         "\"--name A\" is for a network game: give --host or --join too"},
        {"orders without a network game", {headless, "--orders"}, {}, 2,
         "\"--orders\" is for a network game: give --host or --join too"},
        {"TMPDIR wrong", {headless, "--days", "1"}, {"TMPDIR=/nonexistent/dir"}, 0, "state hash: "},
        {"TMPDIR unset", {headless, "--days", "1"}, {"TMPDIR"}, 0, "state hash: "},
        {"game: unknown option", {program, "-fast"}, {}, 2, "unknown option \"-fast\""},
        // Help needs no display and no game folder.
        {"game: asked for help", {program, "--help"}, noDisplay, 0, "  -h, --help        this text", elsewhere},
        {"game: asked for help, short", {program, "-h"}, noDisplay, 0, "exit status: 0 the program was closed"},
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
        // Said at the start, as a missing file is: the loader's line, then the fault.
        {"game: screen cache cut short", {program}, offscreen, 5,
         "dunmark: Screens: HAPSQV/HAPCACHE.HAPX is damaged (line ", cutCache},
        {"game: game screen of random bytes", {program}, offscreen, 5,
         "noise-game has a damaged screen file: HAPSQV/GAM_MAIN.HAPX (line 1: ", noiseGame},
        {"game: no network lobby", {program}, offscreen, 5,
         "no-lobby is not a whole game folder (no screen file of HAPSQV/ defines the network lobby LOB_MUL1)", noLobby},
        {"game: main menu without buttons", {program}, offscreen, 5,
         "dead-end is not a whole game folder (the main menu MNU_MAIN of HAPSQV/ holds no button)", deadEnd},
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
    close(holder.socket);
}

// A game started to join a host where none answers: its popup says where it looks and for how
// long (the scripted run checks the words and ends it with Escape), and an interrupt or a
// termination ends the search and the program at once, as the person's own stop: status 0,
// long before the search's minute is up (which would end it with status 4).
TEST(BadStarts, TheHostSearchSaysWhereAndEndsWhenThePersonStopsIt)
{
    const std::string out = testing::TempDir() + "host-search-" + std::to_string(getpid()) + ".txt";
    const std::string shots = testing::TempDir() + "host-search-shots-" + std::to_string(getpid());
    // A port where nobody hosts: this test holds it and answers no search.
    const HeldPort holder = holdAPort();
    ASSERT_GE(holder.socket, 0);
    const std::string& port = holder.port;
    const std::vector<std::string> offscreen = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                                                "ASAN_OPTIONS=detect_leaks=0", "SHOTS=" + shots};
    const std::string stopped = "dunmark: the search for a host at 127.0.0.1:" + port + " was stopped";
    const auto deadline = [] { return hangDeadline(std::chrono::seconds(40)); };

    Child scripted = start({DUNMARK_PROGRAM, "-client", "127.0.0.1", "-port", port, "--script",
                            DUNMARK_TEST_DIR "/scripts/host_search.script"},
                           out, DUNMARK_DATA_DIR, offscreen);
    EXPECT_EQ(finish(scripted, deadline()), 0) << readText(out);
    const std::string said = readText(out);
    EXPECT_NE(said.find("dunmark: looking for a host at 127.0.0.1:" + port + " for up to 60 s"), std::string::npos)
        << said;
    // Ninety frames on, the popup counts down from the whole minute.
    const std::string left = lineStarting(said, "Time left: ");
    ASSERT_NE(left, "") << said;
    const int seconds = std::stoi(left.substr(11));
    EXPECT_TRUE(seconds > 0 && seconds < 60) << left;
    EXPECT_NE(said.find(stopped), std::string::npos) << said;
    EXPECT_TRUE(fs::exists(fs::path(shots) / "host_search.png"));

    for (const int signal : {SIGINT, SIGTERM}) {
        Child child = start({DUNMARK_PROGRAM, "-client", "127.0.0.1", "-port", port}, out, DUNMARK_DATA_DIR, offscreen);
        const auto until = deadline();
        while (readText(out).find("looking for a host") == std::string::npos && running(child) &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        kill(child.pid, signal);
        const auto sent = std::chrono::steady_clock::now();
        EXPECT_EQ(finish(child, until), 0) << "signal " << signal << ": " << readText(out);
        EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(30)) << "signal " << signal;
        EXPECT_NE(readText(out).find(stopped), std::string::npos) << "signal " << signal << ": " << readText(out);
    }
    fs::remove(out);
    fs::remove_all(shots);
    close(holder.socket);
}

// The data tools (and the project's own script) as a person runs them, from a folder that holds
// no game folder: -h and --help print the usage, a bad argument or value is named, a game folder that is not there (the
// default "data" among them) is said to be missing where it was looked for, the default with how to go on
// (and is not made), a smoke program that
// cannot draw what it was asked fails, and worldgen writes over no map or scenario of the game
// folder unless given --replace.
TEST(BadStarts, TheDataToolsSayWhatIsWrongAndWriteNothing)
{
    const std::string out = testing::TempDir() + "tool-start-" + std::to_string(getpid()) + ".txt";
    const fs::path elsewhere = testing::TempDir() + "tool-start-folder-" + std::to_string(getpid());
    const fs::path bare = testing::TempDir() + "tool-start-bare-" + std::to_string(getpid());
    fs::create_directories(elsewhere);
    fs::create_directories(bare);
    const auto before = snapshot(DUNMARK_DATA_DIR);
    const std::string tools = DUNMARK_BINARY_DIR "/";
    const std::string worldgen = tools + "worldgen", checker = tools + "check_screens", meshes = tools + "make_meshes",
                      screens = tools + "make_screens", art = tools + "make_interface_art",
                      sounds = tools + "sound_generator", imagery = tools + "make_imagery",
                      display = tools + "display_smoke", mapview = tools + "mapview_smoke", data = DUNMARK_DATA_DIR;
    const std::string there = "worldgen: nothing written: " + (fs::path(data) / "MAPS" / "SixteenRealms.MAPX").string();
    const std::string mapThere = there + " is there already (give --replace to write over, or --name for a world of its own)";
    const std::string allThere = there + ", ";
    // A tool started outside the project's folder names the folder it looked in and how to go on.
    const std::string here = fs::canonical(elsewhere).string();
    const std::string noDataHere = "make_screens: the game folder data does not exist in " + here +
                                   ": start the tool from the project's folder, which holds data, or name the game "
                                   "folder with --data DIR\n";
    const std::string noTypoHere = "worldgen: the game folder typo does not exist in " + here + "\n";
    const std::vector<std::string> offscreen{"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                                             "ASAN_OPTIONS=detect_leaks=0"};
    const std::string script = DUNMARK_SOURCE_DIR "/dunmark.sh";
    std::vector<Case> cases = {
        {"dunmark.sh --help", {script, "--help"}, {}, 0, "  setup                         install the missing packages only"},
        {"dunmark.sh: unknown command", {script, "tset"}, {}, 2, "dunmark.sh: \"tset\" is not a command\nusage: "},
        {"make_screens -h", {screens, "-h"}, {}, 0, "  --out GAMEFOLDER    write the screen files into"},
        {"make_screens: no game folder here", {screens}, {}, 2, noDataHere.c_str()},
        {"make_screens: unknown option", {screens, "--outt", "x"}, {}, 2, "make_screens: \"--outt\" is not an option"},
        {"make_screens: no output folder", {screens, "--data", data, "--out", "typo"}, {}, 2,
         "make_screens: the game folder typo does not exist"},
        {"make_screens: no such source", {screens, "--data", data, "NOSUCH"}, {}, 2,
         "make_screens: \"NOSUCH\" names no screen source (NOSUCH.screen)"},
        {"sound_generator --help", {sounds, "--help"}, {}, 0, "  --music DIR   a folder, which must be there"},
        {"sound_generator: no game folder here", {sounds}, {}, 2, "sound_generator: the game folder data does not exist"},
        {"sound_generator: unknown option", {sounds, "--bogus"}, {}, 2, "sound_generator: \"--bogus\" is not an option"},
        {"sound_generator: no music folder", {sounds, data, "typo"}, {}, 2,
         "sound_generator: the music folder typo does not exist"},
        {"make_imagery: no game folder here", {imagery}, {}, 2, "make_imagery: the game folder data does not exist"},
        {"make_imagery: a size that is no number", {imagery, "--data", data, "--size", "big"}, {}, 2,
         "make_imagery: \"--size big\" needs a whole number from 4 to 1024"},
        {"make_imagery: a map name that is a path", {imagery, "--data", data, "--map", "../MAPS/x"}, {}, 2,
         "make_imagery: \"--map ../MAPS/x\" is not a map's name"},
        {"display_smoke -h", {display, "-h"}, {}, 0, "Exit status: 0 drawn;"},
        {"display_smoke: no folder", {display, "--data", "typo"}, offscreen, 2,
         "display_smoke: the game folder typo does not exist"},
        {"display_smoke: frames out of range", {display, "--frames", "0"}, offscreen, 2,
         "display_smoke: \"--frames 0\" needs a whole number from 1 to 100000"},
        {"display_smoke: a folder without the pictures", {display, "--data", bare.string()}, offscreen, 1,
         "display_smoke: some interface pictures did not load"},
        {"mapview_smoke: unknown option", {mapview, "--zoom-in"}, offscreen, 2, "mapview_smoke: \"--zoom-in\" is not an option"},
        {"mapview_smoke: a size too small", {mapview, "--size", "800", "20"}, offscreen, 2,
         "mapview_smoke: \"--size 800 20\" needs whole numbers from 64 to 8192"},
        {"mapview_smoke: a hex without its row", {mapview, "--hex", "3"}, offscreen, 2, "mapview_smoke: \"--hex\" needs 2 values"},
        {"mapview_smoke: no folder", {mapview, "--data", "typo"}, offscreen, 2, "mapview_smoke: the game folder typo does not exist"},
        {"mapview_smoke: a folder without the scenario", {mapview, "--data", bare.string()}, offscreen, 4,
         "mapview_smoke: the scenario Sixteen Realms cannot be loaded"},
        {"worldgen -h", {worldgen, "-h"}, {}, 0, "  --name NAME     its map's file name and its scenario's title (default SixteenRealms"},
        {"worldgen --help", {worldgen, "--help"}, {}, 0, "  --replace       write over a map or scenario of the same name"},
        {"worldgen: unknown option", {worldgen, "--sead", "5"}, {}, 2, "worldgen: \"--sead\" is not an option\nusage: "},
        {"worldgen: bad size", {worldgen, "--size", "8", "8"}, {}, 2, "worldgen: \"--size 8 8\" needs a width and a height"},
        {"worldgen: no folder", {worldgen, "--data", "typo"}, {}, 2, noTypoHere.c_str()},
        {"worldgen: a world over the bundled map", {worldgen, "--data", data, "--seed", "5", "--size", "64", "32", "--regions", "4"},
         {}, 1, mapThere.c_str()},
        {"worldgen: the bundled world again", {worldgen, "--data", data}, {}, 1, allThere.c_str()},
        {"check_screens -h", {checker, "-h"}, {}, 0, "usage: check_screens [--data DIR]"},
        {"check_screens: unknown option", {checker, "--unplased"}, {}, 2, "check_screens: \"--unplased\" is not an option"},
        {"check_screens: no folder", {checker, "--data", "typo"}, {}, 2, "check_screens: the game folder typo does not exist"},
        {"check_screens: no game folder", {checker, "--data", "."}, {}, 2, " is not a game folder (it has no SCENARIOQV folder)"},
        {"make_meshes: unknown option", {meshes, "--date", "x"}, {}, 2, "make_meshes: \"--date\" is not an option"},
        {"make_meshes -h", {meshes, "-h"}, {}, 0, "usage: make_meshes [--data DIR]"},
    };
    // The interface art's tool is built only where FreeType is installed.
    if (fs::exists(art))
        cases.insert(cases.end(), {
            {"make_interface_art --help", {art, "--help"}, {}, 0, "  --fonts DIR   the folder of the DejaVu fonts"},
            {"make_interface_art: no game folder here", {art}, {}, 2, "make_interface_art: the game folder data does not exist"},
            {"make_interface_art: unknown option", {art, "--bogus"}, {}, 2, "make_interface_art: \"--bogus\" is not an option"},
            {"make_interface_art: no such game folder", {art, "typo"}, {}, 2, "make_interface_art: the game folder typo does not exist"},
            {"make_interface_art: no font folder", {art, "--data", data, "--fonts", "typo"}, {}, 2,
             "make_interface_art: the font folder typo does not exist"},
        });
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.args, out, elsewhere.string(), c.env), c.status) << c.what << ": " << readText(out);
        EXPECT_NE(readText(out).find(c.says), std::string::npos) << c.what << ": " << readText(out);
    }
    EXPECT_TRUE(fs::is_empty(elsewhere)) << "a tool made a folder";
    EXPECT_TRUE(fs::is_empty(bare)) << "a smoke program wrote into the folder it read";
    EXPECT_TRUE(before == snapshot(DUNMARK_DATA_DIR)) << "the game folder changed";

    // The form tools/make_sounds.sh runs: the game folder and the music's folder by position.
    const fs::path music = bare / "music";
    fs::create_directories(music);
    EXPECT_EQ(run({sounds, bare.string(), music.string()}, out, elsewhere.string()), 0) << readText(out);
    EXPECT_TRUE(fs::exists(bare / "SOUNDS" / "Military" / "127.WAV") && fs::exists(music / "game.wav")) << readText(out);
    fs::remove(out);
    fs::remove_all(elsewhere);
    fs::remove_all(bare);
}

} // namespace
