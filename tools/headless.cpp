// The headless runner: starts a scenario with every region led by a computer player, runs
// it for a number of game days on the simulation thread as fast as it goes (or at the
// game's own pace), shows a day counter while it runs and ends with a table of the regions,
// the world's state hash, the wall time per game day and how the simulation thread's time
// divides between the minute loops, the daily updates and the ends of turn. The end-of-turn
// reports go to the session log, and to the screen as well with --report, followed by
// where each region stands: status, government, next election and relations.
//   headless --help (or -h)   prints every option (printUsage)
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>

#include "game/wiring.h"
#include "core/app_window.h"
#include "core/calendar.h"
#include "game/game_folder.h"
#include "game/headless_game.h"
#include "game/session.h"
#include "world/settings.h"
#include "world/user_files.h"
#include "core/text_chars.h"
#include "world/player_slots.h"
#include "world/saved_game.h"
#include "world/session_files.h"
#include "world/game_outcome.h"
#include "world/game_options.h"
#include "sim/sim_thread.h"
#include "world/world.h"
#include "world/commands.h"
#include "sim/executor.h"
#include "world/region.h"
#include "nation/economy.h"
#include "nation/research.h"
#include "platform/files.h"
#include "platform/floatmode.h"
#include "platform/peer_transport.h"
#include "screens/game_app.h"

namespace {

// The usage: every option, on standard error after a bad argument, on standard output when asked
// for (--help).
void printUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: headless [--scenario NAME] [--days N] [--speed 1..6] [--paced] [--report] [--no-ai] [--check]\n"
                 "                [--person N] [--stall SECONDS] [--victory-days N] [--victory-condition C] [--data FOLDER]\n"
                 "                [--load NAME|PATH] [--save NAME]\n"
                 "                [--host [--players N] | --join ADDRESS] [--port N] [--password PW] [--name NAME] [--orders]\n"
                 "                [-h|--help]\n"
                 "  --scenario NAME  the scenario of SCENARIOQV/ to start (default \"Sixteen Realms\")\n"
                 "  --days N         game days to run (default 10)\n"
                 "  --speed LEVEL    game speed level 1..6 (default 6, the top)\n"
                 "  --paced          keep the game's own pace and rests between minutes (default: as fast as it goes)\n"
                 "  --report         print the end-of-turn reports (always in the session log) and each region's standing\n"
                 "  --no-ai          stop the computer players\n"
                 "  --check          check the model's invariants after every game day; faults fail the run\n"
                 "  --victory-days N, --victory-condition C   move the victory date, replace the victory condition\n"
                 "  --data FOLDER    the game folder (default: the folder it is started in, which must be one)\n"
                 "  --host [--players N]   host a network game and start it when N players (default 2, the host\n"
                 "                   counted) are in\n"
                 "  --join ADDRESS         join the network game hosted at ADDRESS\n"
                 "  --port N, --password PW, --name NAME   (network) the session's port (default %u), password\n"
                 "                   and this player's name; the host waits %u s for its players, a joiner %u s for\n"
                 "                   the host\n"
                 "  --orders         (network) every player leads a region; each joined player orders a unit and a\n"
                 "                   facility at the start; the run lists the players' units at the end\n"
                 "  --load NAME      start from the saved game NAME (in the save folder, a network game's in its\n"
                 "                   Multiplayer sub-folder) or from the saved game at a path; --days N runs N more\n"
                 "                   days; a network game resumed with --host is loaded by every --join too\n"
                 "                   (a --join without --load takes the host's from its own Multiplayer folder)\n"
                 "  --save NAME      save the game as NAME at the end of the run, in the file NAME-QV.SAV (NAME at\n"
                 "                   most %u bytes; in a network game, on every machine that is given it: the run\n"
                 "                   ends at one minute everywhere)\n"
                 "  --person N       region N is led by a person who gives no orders (missile buying handed to the computer)\n"
                 "  --stall SECONDS  give up when the simulation has stepped no game minute for this long, not\n"
                 "                   counting time the process did not run (stopped) (default 60; a --paced run\n"
                 "                   waits at least two days of its pace)\n"
                 "  -h, --help       this text\n"
                 "exit status: 0 the run ended (its report printed), 1 the run could not start or go on (the\n"
                 "  line before says why, or the game could not be saved at its end), 2 a bad argument or no game\n"
                 "  folder, 3 --check found faults, 4 a joiner lost its host: before the game began (the line\n"
                 "  before says so), or before the last day, and played on alone (its state hash is not the\n"
                 "  network game's)\n",
                 unsigned(plat::kDefaultSessionPort), unsigned(kHostSearchMs / 1000), unsigned(kHostSearchMs / 1000),
                 unsigned(kSessionNameMax));
}

// A bad argument: names it, then the usage.
int usage(const std::string& bad = std::string(), const char* why = "is not an option") {
    if (!bad.empty()) std::fprintf(stderr, "headless: \"%s\" %s\n", bad.c_str(), why);
    printUsage(stderr);
    return 2;
}

// A whole number of 1 or more, and nothing else.
bool positive(const char* text, int& value) {
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || parsed < 1 || parsed > 1000000) return false;
    value = int(parsed);
    return true;
}

void copyFile(const char* path, std::FILE* out) {
    if (std::FILE* in = std::fopen(path, "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) std::fwrite(buffer, 1, n, out);
        std::fclose(in);
    }
}

// One line per live region; "GDP/c" is GDP per head with its ratio to the run's start, and
// "jobless" the jobless share now and at the start.
void printRegionTable(const HeadlessResult& result) {
    std::printf("%-4s %-28s %14s %14s %14s %6s %6s %9s %7s %15s\n", "no.", "region", "population", "treasury", "GDP",
                "land", "units", "GDP/c", "x start", "jobless %");
    for (const RegionSummary& r : result.regions)
        std::printf("%-4d %-28.28s %14.0f %14.0f %14.0f %6d %6d %9.0f %7.2f %6.1f (%5.1f)%s\n", r.index, r.name.c_str(),
                    double(r.population), double(r.treasury), double(r.gdp), r.land, r.units, double(r.gdpc),
                    r.startGdpc > 0.0f ? double(r.gdpc / r.startGdpc) : 0.0, 100.0 * double(r.unemployment),
                    100.0 * double(r.startUnemployment), r.status == kRegionHuman ? " person" : "");
}

// The region a person leads: its food stocks and jobless share against the start.
void printPersonRegion(const HeadlessResult& result, int person) {
    for (const RegionSummary& r : result.regions)
        if (r.index == person)
            std::printf("person: region %d %s, food stocks %.0f and %.0f, jobless %.1f %% (%.1f %% at the start), "
                        "GDP per head %.0f (%.2f x the start)\n",
                        r.index, r.name.c_str(), double(r.food[0]), double(r.food[1]), 100.0 * double(r.unemployment),
                        100.0 * double(r.startUnemployment), double(r.gdpc),
                        r.startGdpc > 0.0f ? double(r.gdpc / r.startGdpc) : 0.0);
}

int members(const RegionSet& set) {
    int n = 0;
    for (const uint32_t w : set.words) n += __builtin_popcount(w);
    return n;
}

// One line per region: status, government type and ruling party, the next election, and
// how many regions it is allied with, at war with and bound to by treaties.
void printRegionStandings(World& world) {
    const int highest = static_cast<int>(world.state.highestRegionIndex);
    for (int i = 1; i <= highest && i < kMaxRegions; ++i) {
        Region* r = world.region(i);
        if (r == nullptr) continue;
        char election[16] = "none";
        if (r->nextElectionDay != 0) {
            GameDate date{};
            makeDate(date, r->nextElectionDay);
            std::snprintf(election, sizeof election, "%04d-%02d-%02d", date.year, date.month, date.day);
        }
        int treaties = 0;
        for (const RegionSet& set : r->simulated.treaties) treaties += members(set);
        std::printf("region %2d %-28.28s status %u govtype %u party %u election %s allies %d at war %d treaties %d\n", i,
                    r->displayName(), r->status, r->govtype, r->rulingParty, election, members(r->simulated.allied),
                    members(r->simulated.atWar), treaties);
    }
}

// The commands of computer-led regions, counted by type as the simulation runs them: the
// executor the wiring installed, with a count in front.
std::map<uint32_t, uint64_t> gComputerCommands;

void countingExecutor(World& world, GameCommand& command, CommandData& data, int flag) {
    if (flag == 1 && command.type < 0x8000) {
        const Region* region = world.region(command.region);
        if (region && region->status == kRegionComputer) ++gComputerCommands[command.type];
    }
    executeCommand(world, command, data, flag);
}

// The game's end: its outcome and the region that won.
void printGameOver(const HeadlessResult& result) {
    if (result.endings == 0) return;
    std::printf("game over: day %d, outcome %u (%s), winner %s", result.endedOnDay, result.outcome,
                outcomeName(result.outcome), result.winner != 0 ? result.winnerName.c_str() : "none");
    if (result.winner != 0) std::printf(" (region %d)", result.winner);
    std::printf("\n");
}

// The closing lines of play: what the armies did, the goods the regions made and how often
// each further mechanism of the simulation acted.
void printPlayCounts(const PlayCounts& play) {
    std::string years;
    for (const uint64_t n : play.engagementsByYear) years += (years.empty() ? "" : ", ") + std::to_string(n);
    std::printf("military: unit orders %llu, hex entries %llu, engagements %llu (by year: %s), units lost %llu, "
                "hexes taken %llu\n",
                static_cast<unsigned long long>(play.unitOrders), static_cast<unsigned long long>(play.hexEntries),
                static_cast<unsigned long long>(play.engagements), years.c_str(),
                static_cast<unsigned long long>(play.unitsLost), static_cast<unsigned long long>(play.hexesTaken));
    const auto count = [](uint64_t n) { return static_cast<unsigned long long>(n); };
    std::printf("mechanisms: bases raised %llu, garrisons set %llu, facilities ordered %llu, missiles bought %llu, "
                "designs offered: land %llu, air %llu, sea %llu, missile %llu, satellites launched %llu, "
                "loans taken %llu, treaties made %llu, research points from facilities %.1f, "
                "facility upkeep paid %.0f (military facilities %.0f), naval build points %llu, "
                "goods used by builders and forces %.0f, trade receipts %.0f\n",
                count(play.basesRaised), count(play.garrisonsSet), count(play.facilitiesOrdered),
                count(play.missilesBought), count(play.designsOffered[0]), count(play.designsOffered[1]),
                count(play.designsOffered[2]), count(play.designsOffered[3]), count(play.satellitesLaunched),
                count(play.loansTaken), count(play.treatiesMade), play.facilityResearch, play.facilityUpkeep,
                play.militaryFacilityUpkeep, count(play.navalBuildPoints), play.goodsUsed, play.tradeReceipts);
    double total = 0.0;
    for (const double p : play.produced) total += p;
    std::printf("production: %.0f goods", total);
    for (int p = 0; p < 11; ++p) std::printf(" %d:%.0f", p, play.produced[p]);
    std::printf("\n");
}

// The goods each region made in the run (with --report).
void printRegionGoods(const HeadlessResult& result) {
    for (const RegionSummary& line : result.regions)
        if (line.index >= 0 && size_t(line.index) < result.play.producedBy.size())
            std::printf("region %2d goods produced %.0f\n", line.index, result.play.producedBy[size_t(line.index)]);
}

void printComputerCommands() {
    uint64_t total = 0;
    for (const auto& [type, count] : gComputerCommands) total += count;
    std::printf("computer players' commands: %llu", static_cast<unsigned long long>(total));
    for (const auto& [type, count] : gComputerCommands)
        std::printf(" 0x%x:%llu", type, static_cast<unsigned long long>(count));
    std::printf("\n");
}

// A network game's players who left: the region each led, its status now (3 once the host
// has handed it to a computer player) and the computer player's first three response levels.
void printPlayersLeft(World& world, const HeadlessResult& result) {
    if (result.hostLost) std::printf("the host left the game\n");
    for (const auto& [slot, index] : result.playersLeft) {
        const Region* region = index != 0 ? world.region(index) : nullptr;
        if (region == nullptr) {
            std::printf("left the game: slot %d (no region of its own)\n", slot);
            continue;
        }
        const uint8_t* levels = region->simulated.responseLevels;
        std::printf("left the game: slot %d, region %d %s, status %u, response levels %u %u %u\n", slot, index,
                    region->displayName(), region->status, levels[0], levels[1], levels[2]);
    }
}

// The options that take a value, for the message when it is missing.
bool takesValue(const std::string& arg) {
    static const char* const kWithValue[] = {"--scenario", "--days", "--speed", "--data", "--victory-days",
                                             "--victory-condition", "--load", "--save", "--join", "--port",
                                             "--password", "--players", "--name", "--person", "--stall"};
    for (const char* name : kWithValue)
        if (arg == name) return true;
    return false;
}

// Whether a name ends in the saved games' extension, in any case.
bool hasSaveExtension(const std::string& name) {
    if (name.size() <= 4) return false;
    std::string extension = name.substr(name.size() - 4);
    for (char& c : extension) c = char(std::toupper(static_cast<unsigned char>(c)));
    return extension == ".SAV";
}

// --load takes the name --save printed ("half-QV"), the name given to --save ("half"), the
// file's own name ("half-QV.SAV") or the path of a saved game anywhere, taken as it is.
bool saveToLoad(const std::string& given, HeadlessOptions& options, std::string& why) {
    std::filesystem::path path(given);
    std::string name = path.filename().string();
    std::error_code ec;
    const bool file = std::filesystem::is_regular_file(path, ec);
    if (hasSaveExtension(name)) {
        if (file && name.compare(name.size() - 4, 4, ".SAV") != 0) {
            why = "is a saved game whose name does not end in \".SAV\" (rename it)";
            return false;
        }
        name.resize(name.size() - 4);
    } else if (file && name.size() > 4) {
        why = "is not a saved game (its name does not end in \".SAV\")";
        return false;
    }
    if (name.empty()) {
        why = "names no saved game";
        return false;
    }
    if (name.size() > kSaveNameMax) {
        // The load goes by the session options' name, which holds no more.
        why = "names a saved game whose name is longer than the " + std::to_string(kSaveNameMax) +
              " bytes a saved game's name may have (rename it)";
        return false;
    }
    options.loadName = name;
    options.loadFolder.clear();
    options.loadNameExact = file || path.has_parent_path();
    if (path.has_parent_path()) options.loadFolder = (std::filesystem::absolute(path.parent_path(), ec) / "").string();
    return true;
}

// --save takes a name as --load does, the file's own ("half.SAV") too, and only one the saved
// game keeps whole: a longer one would be cut, writing over another game saved under the same
// beginning, and no --load could name it.
bool saveName(const std::string& given, HeadlessOptions& options, std::string& why) {
    std::string name = given;
    if (hasSaveExtension(name)) name.resize(name.size() - 4);
    if (!plat::isPlainFileName(sessionSaveName(name.c_str()), kSaveNameMax)) {
        why = "is not a name for a saved game (a plain file name)";
        return false;
    }
    if (!saveKeepsNameWhole(name)) {
        why = "is longer than a saved game's name may be: " + std::to_string(kSessionNameMax) +
              " bytes before the \"-QV\" the save adds (" + std::to_string(kSaveNameMax) + " with it)";
        return false;
    }
    options.saveName = name;
    return true;
}

// Unpaced runs go as fast as they can at every speed level; paced ones keep the level's own
// pace, and are given the time a day takes at it before the run counts as stalled.
void setPace(bool paced, HeadlessOptions& options) {
    unpacedRun() = !paced;
    if (!paced) {
        gRegistrySettings.sysSleepTurnprocDef = 0;
        return;
    }
    GameOptions defaults{};
    defaults.setDefaults();
    const int32_t minutesPerSecond = std::max(1, defaults.speedrateslices[std::clamp(options.speedLevel, 1, 6)]);
    options.stallMs = std::max<uint32_t>(options.stallMs, uint32_t(2 * 1440 * 1000 / minutesPerSecond) + 10000);
}

} // namespace

int main(int argc, char** argv) {
    wireSubsystems();
    installCommandExecutor(&countingExecutor);
    HeadlessOptions options;
    std::string folder;
    bool paced = false;    // with the simulation thread's rests between minutes
    bool report = false;   // the end-of-turn reports on the screen too
    std::string playersGiven;   // --players as given: only a host waits for players
    std::string networkGiven;   // the first option as given that only a network game takes
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--scenario" && hasValue) {
            options.scenario = argv[++i];
        } else if (arg == "--days" && hasValue) {
            if (!positive(argv[++i], options.days)) return usage("--days " + std::string(argv[i]), "needs a number of days, 1 or more");
        } else if (arg == "--speed" && hasValue) {
            if (!positive(argv[++i], options.speedLevel) || options.speedLevel > 6)
                return usage("--speed " + std::string(argv[i]), "needs a speed level from 1 to 6");
        } else if (arg == "--data" && hasValue) {
            folder = argv[++i];
        } else if (arg == "--victory-days" && hasValue) {
            if (!positive(argv[++i], options.victoryDays))
                return usage("--victory-days " + std::string(argv[i]), "needs a number of days, 1 or more");
        } else if (arg == "--victory-condition" && hasValue) {
            int condition = 0;
            const std::string value = argv[++i];
            if (value == "0")
                options.victoryCondition = 0;
            else if (positive(value.c_str(), condition) && condition <= 255)
                options.victoryCondition = condition;
            else
                return usage("--victory-condition " + value, "needs a condition number from 0 to 255");
        } else if (arg == "--load" && hasValue) {
            std::string why;
            if (!saveToLoad(argv[++i], options, why)) return usage("--load " + std::string(argv[i]), why.c_str());
        } else if (arg == "--save" && hasValue) {
            std::string why;
            if (!saveName(argv[++i], options, why)) return usage("--save " + std::string(argv[i]), why.c_str());
        } else if (arg == "--host") {
            if (options.network == 2) return usage(arg, "cannot go with --join: a run hosts a network game or joins one");
            options.network = 1;
        } else if (arg == "--join" && hasValue) {
            if (options.network == 1)
                return usage("--join " + std::string(argv[i + 1]),
                             "cannot go with --host: a run hosts a network game or joins one");
            options.network = 2;
            options.address = argv[++i];
        } else if (arg == "--port" && hasValue) {
            int port = 0;
            if (!positive(argv[++i], port) || port > 65535)
                return usage("--port " + std::string(argv[i]), "needs a port number from 1 to 65535");
            options.port = uint16_t(port);
            if (networkGiven.empty()) networkGiven = "--port " + std::string(argv[i]);
        } else if (arg == "--password" && hasValue) {
            options.password = argv[++i];
            if (networkGiven.empty()) networkGiven = arg;   // named without the password
        } else if (arg == "--players" && hasValue) {
            if (!positive(argv[++i], options.players) || options.players > 16)
                return usage("--players " + std::string(argv[i]), "needs a number of players from 1 to 16");
            playersGiven = "--players " + std::string(argv[i]);
        } else if (arg == "--person" && hasValue) {
            if (!positive(argv[++i], options.personRegion) || options.personRegion > 255)
                return usage("--person " + std::string(argv[i]), "needs a region number from 1 to 255");
        } else if (arg == "--stall" && hasValue) {
            int seconds = 0;
            if (!positive(argv[++i], seconds) || seconds > 3600)
                return usage("--stall " + std::string(argv[i]), "needs a number of seconds from 1 to 3600");
            options.stallMs = uint32_t(seconds) * 1000;
        } else if (arg == "--name" && hasValue) {
            // The name a player slot holds, cut between letters.
            options.playerName = headOfWholeChars(argv[++i], sizeof(PlayerSlot::name) - 1);
            if (networkGiven.empty()) networkGiven = "--name " + std::string(argv[i]);
        } else if (arg == "--paced") {
            paced = true;
        } else if (arg == "--no-rest") {
            paced = false;   // the default now; kept for older command lines
        } else if (arg == "--report") {
            report = true;
        } else if (arg == "--no-ai") {
            options.computerPlayers = false;
        } else if (arg == "--check") {
            options.checkInvariants = true;
        } else if (arg == "--orders") {
            options.scriptedOrders = true;
            if (networkGiven.empty()) networkGiven = arg;
        } else if (arg == "--help" || arg == "-h") {
            printUsage(stdout);
            return 0;
        } else if (arg.rfind("--", 0) == 0 && !hasValue && takesValue(arg)) {
            return usage(arg, "needs a value");
        } else {
            return usage(arg);
        }
    }
    if (!playersGiven.empty() && options.network != 1)
        return usage(playersGiven, "is for the host: give --host too (a joiner takes the host's number of players)");
    if (!networkGiven.empty() && options.network == 0)
        return usage(networkGiven, "is for a network game: give --host or --join too");
    std::error_code ec;
    plat::setGameFolder(folder.empty() ? std::filesystem::current_path(ec) : std::filesystem::path(folder));
    if (const std::string fault = gameFolderFault(false); !fault.empty()) {
        std::fprintf(stderr, "headless: %s; start from data/ or give --data\n", fault.c_str());
        return 2;
    }
    plat::forceFloatMode();
    loadRegistrySettings(nullptr, gRegistrySettings, gNetworkSettings);
    setPace(paced, options);
    // A game that could not be saved is found out before its days are played.
    if (const std::string problem = options.saveName.empty() ? std::string() : saveFolderProblem(options.network != 0);
        !problem.empty()) {
        std::fprintf(stderr, "headless: the game could not be saved: %s; nothing was played\n", problem.c_str());
        return 1;
    }

    // One line that counts the days on a terminal; nothing on a pipe or a file.
    const bool terminal = isatty(STDERR_FILENO) == 1;
    if (terminal) {
        options.onDay = [](int done, int days) {
            std::fprintf(stderr, "\rday %d of %d", done, days);
            std::fflush(stderr);
        };
        std::fprintf(stderr, "starting \"%s\" ...", options.scenario.c_str());
        std::fflush(stderr);
    }
    // Each wait for the other players or the host, as it begins: what for, where and how long.
    options.onWait = [terminal](const std::string& wait) {
        if (terminal) std::fprintf(stderr, "\r\033[K");
        std::printf("%s\n", wait.c_str());
        std::fflush(stdout);
    };
    // Which region this machine leads, as soon as the host has given them out.
    options.onSeated = [](int region) {
        // A region's name may be its player's, from the slot table the network thread writes.
        const plat::Lock hold(theWorld().worldLock);
        const Region* led = theWorld().region(region);
        std::printf("leading region %d %s\n", region, led != nullptr ? led->displayName() : "");
        std::fflush(stdout);
    };
    const HeadlessResult result = runHeadlessGame(options);
    if (terminal) std::fprintf(stderr, "\r\033[K");
    if (!result.ok) {
        std::fprintf(stderr, "headless: %s\n", result.error.c_str());
        if (result.simulationStuck) {
            // The stuck simulation thread still holds the session: nothing is freed under it.
            std::fflush(nullptr);
            std::_Exit(1);
        }
        return result.hostLeftBeforeTheGame ? 4 : 1;
    }
    if (report) {
        if (gAppWindow.logFileName[0] != '\0') copyFile(gAppWindow.logFileName, stdout);
        printRegionStandings(theWorld());
        printRegionGoods(result);
    }
    std::string problems;
    const int checked = checkEconomyBounds(theWorld(), problems);
    std::printf("economy check: %d regions, %s\n", checked, problems.empty() ? "every figure finite and in bounds" : "out of bounds:");
    std::fputs(problems.c_str(), stdout);
    const ResearchTally research = researchTally(theWorld());
    std::printf("research: %d regions know %d technologies (mean technology level %.2f); projects done %d, "
                "under way %d\n",
                research.regions, research.technologiesKnown, double(research.meanTechLevel), research.projectsDone,
                research.projectsLive);
    std::printf("scenario: %s\n", options.scenario.c_str());
    if (!sessionStartNote().empty()) std::printf("scenario: %s\n", sessionStartNote().c_str());
    if (!result.hostsGame.empty()) std::printf("took the host's saved game: %s\n", result.hostsGame.c_str());
    printGameOver(result);
    std::printf("days: %d, ending on %s\n", result.daysRun, result.date.c_str());
    printRegionTable(result);
    if (options.personRegion > 0) printPersonRegion(result, options.personRegion);
    printComputerCommands();
    printPlayCounts(result.play);
    if (!result.savedAs.empty())
        std::printf("saved: %s (--load %s)\n", result.savedPath.c_str(), result.savedAs.c_str());
    if (!result.saveNote.empty()) std::printf("saved, but %s\n", result.saveNote.c_str());
    printPlayersLeft(theWorld(), result);
    if (result.pausesResumed > 0)
        std::printf("pauses by other players set going again: %d\n", result.pausesResumed);
    std::printf("state hash: %016llx\n", static_cast<unsigned long long>(result.stateHash));
    if (options.network != 0) std::printf("sync errors: %u\n", result.syncErrors);
    if (!result.scriptedOrders.empty()) std::printf("scripted orders: %s\n", result.scriptedOrders.c_str());
    if (options.scriptedOrders) std::printf("player units: %s\n", result.playerUnits.c_str());
    std::printf("wall time per game day: %.3f ms (%.1f game days per second)%s\n", result.secondsPerDay * 1000.0,
                result.secondsPerDay > 0.0 ? 1.0 / result.secondsPerDay : 0.0, paced ? ", paced" : "");
    const double simulated = result.minuteLoopSeconds + result.dailyUpdateSeconds + result.endOfTurnSeconds;
    if (simulated > 0.0) {
        std::printf("simulation thread: minute loop %.1f%%, daily update %.1f%%, end of turn %.1f%% of %.3f s\n",
                    100.0 * result.minuteLoopSeconds / simulated, 100.0 * result.dailyUpdateSeconds / simulated,
                    100.0 * result.endOfTurnSeconds / simulated, simulated);
        std::printf("per game day: minute loop %.3f ms, daily update %.3f ms, end of turn %.3f ms\n",
                    1000.0 * result.minuteLoopSeconds / result.daysRun, 1000.0 * result.dailyUpdateSeconds / result.daysRun,
                    1000.0 * result.endOfTurnSeconds / result.daysRun);
        if (result.unitMinutes > 0 && result.minuteLoopSeconds > 0.0)
            std::printf("unit step: %.1f%% of the minute loop, %.1f ns per unit-minute (%.0f units filed)\n",
                        100.0 * result.unitStepSeconds / result.minuteLoopSeconds,
                        1e9 * result.unitStepSeconds / double(result.unitMinutes),
                        double(result.unitMinutes) / (1440.0 * result.daysRun));
        std::printf("daily military pass: %.1f%% of the daily update, %.3f ms per game day\n",
                    result.dailyUpdateSeconds > 0.0 ? 100.0 * result.militaryPassSeconds / result.dailyUpdateSeconds : 0.0,
                    1000.0 * result.militaryPassSeconds / result.daysRun);
    }
    if (result.computerPlayerSeconds > 0.0 && simulated > 0.0)
        std::printf("computer players: %.3f s in their passes (%.1f%% of the simulation thread's %.3f s)\n",
                    result.computerPlayerSeconds, 100.0 * result.computerPlayerSeconds / simulated, simulated);
    if (gAppWindow.logFileName[0] != '\0')
        std::printf("session log: %s\n", gAppWindow.logFileName);
    else if (!sessionLogProblem().empty())
        std::printf("session log: none, %s\n", sessionLogProblem().c_str());
    int status = 0;
    if (options.checkInvariants) {
        std::printf("invariants: %d days checked, %d faults\n", result.daysChecked, result.invariantFaults);
        for (const std::string& note : result.invariantNotes)
            std::printf("  %s\n", note.c_str());
        if (result.invariantFaults != 0)
            status = 3;
    }
    // A save that failed after the run: the report above stands, and the run fails.
    if (!result.saveError.empty()) {
        std::fflush(stdout);
        std::fprintf(stderr, "headless: %s\n", result.saveError.c_str());
        if (status == 0) status = 1;
    }
    // A joiner that lost its host before the end played a game of its own from there: its last
    // line says so, and its status, so that no script takes its hash for the network game's.
    if (result.playedOnAlone) {
        std::fflush(stdout);
        std::fprintf(stderr,
                     "headless: lost the host on day %d of %d, at minute %u of that day (game minute %u), and "
                     "played on alone: the state hash is this machine's own game's\n",
                     result.hostLostOnDay, options.days, result.hostLostMinuteOfDay, result.hostLostAtMinute);
        if (status == 0) status = 4;
    }
    return status;
}
