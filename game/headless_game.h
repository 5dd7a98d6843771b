// A game run without a window, for tests and measurements: a scenario started through the
// normal session start with every region led by a computer player, run for a number of
// days on the simulation thread, then stopped.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/host_search.h"
#include "game/startup.h"

struct HeadlessOptions {
    std::string scenario = "Sixteen Realms";
    int days = 10;
    int speedLevel = 6;
    bool computerPlayers = true;     // false: the computer players leave the rounds at once
    uint32_t stallMs = 60000;        // no minute stepped for this long: the run fails
    int victoryDays = 0;             // > 0: the victory date falls this many days after the start
    int victoryCondition = -1;       // >= 0: replaces the scenario's victory condition
    std::string loadName;            // not empty: start from this saved game instead of the scenario
    std::string loadFolder;          // the saved game's folder ("" = the saved-game folder)
    bool loadNameExact = false;      // the name is the file's own (a path): no suffix is added
    std::string saveName;            // not empty: save the game under this name at the end of the run
    // A network game on this machine's peers: 1 hosts and waits for `players` players (the
    // host counts), 2 joins the host at `address`. Every peer loads the same scenario, then
    // the host starts the game for all; the peers keep in step through their minute
    // acknowledgements.
    int network = 0;
    std::string address = "127.0.0.1";
    uint16_t port = 0;               // 0: the session's default port
    std::string password;
    std::string playerName;
    int players = 2;
    // How long a network run waits for the others (the host for its players, a joiner for the
    // host, each for the others' words): as long as the game program looks for a host.
    uint32_t joinTimeoutMs = kHostSearchMs;
    // A network game where every player leads a region of its own (the host gives them out
    // once everyone is in) and each joined player orders a unit and a facility in it at the
    // start, so that commands that make units travel between the peers.
    bool scriptedOrders = false;
    // Standing in for the person: a game paused by a player leaving or the host being lost
    // is set going again at the run's speed level.
    bool resumeAfterPause = true;
    // Checks the model's invariants after every game day (sim/world_invariants.h).
    bool checkInvariants = false;
    // > 0: this region is led by a person who gives no orders (the local player's region);
    // like a person it hands missile buying to the computer (policy bit 0x800).
    int personRegion = 0;
    // Called on this thread after each game day with the days done so far (progress). The
    // simulation goes on meanwhile: what it does to the world lands at a minute that differs
    // from run to run.
    std::function<void(int daysDone, int days)> onDay;
    // Called on this thread once a game of one machine is set up, before it runs: commands
    // issued here run at the game's first minute (or at the minute they are stamped with),
    // the same on every run.
    std::function<void(World& world)> beforeStart;
    // Called on this thread once every player of a network game with scripted orders leads a
    // region, with the region this machine leads.
    std::function<void(int region)> onSeated;
    // Called on this thread as each wait for the other players or the host begins, with what
    // it waits for, where and for how long ("looking for the host at 127.0.0.1:47624 for up to 60 s").
    std::function<void(const std::string& wait)> onWait;
};

// One line of the closing table: a live region's figures when the run ended.
struct RegionSummary {
    int index = 0;
    std::string name;
    float population = 0.0f;
    float treasury = 0.0f;
    float gdp = 0.0f;
    int32_t land = 0;        // hexes owned on the map that are not water
    int32_t units = 0;       // units in play (not removed)
    float gdpc = 0.0f;       // GDP per head
    float startGdpc = 0.0f;  // GDP per head when the run started
    float unemployment = 0.0f;       // the jobless share
    float startUnemployment = 0.0f;  // the jobless share when the run started
    float food[2] = {};      // stocks of the two foods (products 0 and 1)
    uint32_t status = 0;     // 2 led by a person, 3 by a computer player
};

// What happened in play during the run: the military line and the goods produced.
struct PlayCounts {
    uint64_t unitOrders = 0;
    uint64_t hexEntries = 0;
    uint64_t engagements = 0;
    uint64_t unitsLost = 0;
    uint64_t hexesTaken = 0;
    double produced[11] = {};
    std::vector<double> producedBy;   // per region index
    std::vector<uint64_t> engagementsByYear;   // engagements in each year of the run (365 days), a last part-year too
    // The mechanisms line: how often each further mechanism of the simulation acted.
    uint64_t basesRaised = 0;
    uint64_t garrisonsSet = 0;
    uint64_t facilitiesOrdered = 0;
    uint64_t missilesBought = 0;
    uint64_t designsOffered[4] = {};   // by branch: land, air, sea, missiles
    uint64_t satellitesLaunched = 0;
    uint64_t loansTaken = 0;
    uint64_t treatiesMade = 0;
    double facilityResearch = 0.0;
    double facilityUpkeep = 0.0;
    double militaryFacilityUpkeep = 0.0;
    uint64_t navalBuildPoints = 0;     // the most the regions held together on one day
    double goodsUsed = 0.0;
    double tradeReceipts = 0.0;
};

struct HeadlessResult {
    bool ok = false;
    std::string error;
    int daysRun = 0;
    uint64_t stateHash = 0;
    double secondsPerDay = 0.0;
    // Wall time the simulation thread spent in the minute loops (with their rests and
    // pacing), the daily updates and the ends of turn, summed over the run.
    double minuteLoopSeconds = 0.0;
    double dailyUpdateSeconds = 0.0;
    double endOfTurnSeconds = 0.0;
    double unitStepSeconds = 0.0;         // the unit step inside the minute loops
    uint64_t unitMinutes = 0;             // filed units it walked, summed over the minutes
    double computerPlayerSeconds = 0.0;   // wall time of the computer players' passes
    std::string date;                     // the game date the run ended on
    std::vector<RegionSummary> regions;   // the live regions in index order
    std::vector<RegionSummary> startRegions;   // the same when the run started
    // The end of the game: its outcome code (0 while it goes on), the turn on which the
    // interface was told, and how often it was told.
    uint32_t outcome = 0;
    int endedOnDay = 0;
    int endings = 0;
    int winner = 0;                  // the winning region when the game ended (0: none)
    std::string winnerName;
    PlayCounts play;
    std::string savedAs;             // the saved game's file name when the run saved one
    std::string savedPath;           // and where it was written
    std::string saveNote;            // what the save says of itself (savedGameSaveNote())
    std::string saveError;           // the run went whole but its save failed: why
    std::string hostsGame;           // a joiner: the host's saved game it took instead of its own
    int pausesResumed = 0;           // pauses of the game by others that the run set going again
    // In a network game: the slots (and their regions) of the players who left before the
    // run's last minute (one that had played it finished the game), and whether the host was
    // lost.
    std::vector<std::pair<int, int>> playersLeft;
    bool hostLost = false;
    // A joiner whose host left before the game began: the run did not start (error says why),
    // and it ends as a joiner that lost its host.
    bool hostLeftBeforeTheGame = false;
    // A joiner whose host left before the game reached the run's end played on alone: the
    // day of the run (from 1), the minute of that day and the game's minute at which it
    // lost the host. Its state hash is its own game's, not the network game's.
    bool playedOnAlone = false;
    int hostLostOnDay = 0;
    uint32_t hostLostMinuteOfDay = 0;
    uint32_t hostLostAtMinute = 0;
    double militaryPassSeconds = 0.0;   // the daily military pass inside the daily updates
    // With checkInvariants: the days checked, the faults found and the first descriptions.
    int daysChecked = 0;
    int invariantFaults = 0;
    std::vector<std::string> invariantNotes;
    // With scriptedOrders: what this machine ordered ("region R unit ID facility ID", ids in
    // hex), and every unit of a player's region when the run ended ("R:ID ..." in id order).
    std::string scriptedOrders;
    std::string playerUnits;
    uint32_t syncErrors = 0;         // differing synchronisation checksums noticed here
    // A run that gave up on a simulation stuck inside a minute (it held the world past the
    // wait): nothing of the session was stopped or freed, since the simulation thread still
    // holds it. The program ends without freeing anything (std::_Exit); a test puts the world
    // back with stopSession once the simulation has let go.
    bool simulationStuck = false;
};

// The set-up's random identifier of every headless game, so that runs can be compared.
constexpr uint32_t kHeadlessRandomId = 1;

// Runs the game from the set-up a new game gets from the menus (with the fixed random
// identifier); the world stays loaded (for the report) until the next run.
HeadlessResult runHeadlessGame(const HeadlessOptions& options);
