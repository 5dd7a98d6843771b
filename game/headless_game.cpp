// A game run without a window.
#include "game/headless_game.h"

#include "ai/ai_thread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

#include "world/game_options.h"
#include "core/calendar.h"
#include "world/game_setup.h"
#include "world/scenario.h"
#include "world/session_files.h"
#include "game/session.h"
#include "game/session_stop.h"
#include "world/settings.h"
#include "net/net_stage.h"
#include "game/startup.h"
#include "world/state_hash.h"
#include "world/unit_record.h"
#include "world/world.h"
#include "world/region.h"
#include "world/run_tally.h"
#include "sim/sim_thread.h"
#include "sim/world_invariants.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "screens/game_app.h"

namespace {

using Clock = std::chrono::steady_clock;

// The closing figures of every live region, and the date, of the world as the run left it.
void summarise(const World& world, HeadlessResult& result) {
    GameDate date{};
    makeDate(date, world.state.currentDay);
    result.date = formatDateShort(date);
    for (int i = 1; i <= int(world.state.highestRegionIndex) && i < kMaxRegions; ++i) {
        const Region* region = world.region(i);
        if (!isPlaying(region)) continue;
        RegionSummary line;
        line.index = i;
        line.name = region->displayName();
        line.population = region->totalPopulation;
        line.treasury = region->treasury;
        line.gdp = region->gdp;
        result.regions.push_back(line);
    }
    // Land is counted on the map: the hexes a region owns that are not water.
    for (const Hex& hex : world.hexes) {
        const size_t terrain = hex.terrainType();
        if (terrain < world.terrainTypes.size() && (world.terrainTypes[terrain].terrainFlags & kTerrainWater)) continue;
        for (RegionSummary& line : result.regions)
            if (line.index == hex.owner) ++line.land;
    }
    for (const CLListItem* item = world.units.first; item; item = item->next) {
        const auto* unit = static_cast<const CUnitList*>(item);
        if (unit->stateFlags & kUnitRemoved) continue;
        for (RegionSummary& line : result.regions)
            if (line.index == unit->owner) ++line.units;
    }
}

// The run's counts of play and, when the game ended, its winner.
void summarisePlay(const World& world, HeadlessResult& result) {
    const RunTally& tally = runTally();
    PlayCounts& play = result.play;
    play.unitOrders = tally.unitOrders;
    play.hexEntries = tally.hexEntries;
    play.engagements = tally.engagements;
    play.unitsLost = tally.unitsLost;
    play.hexesTaken = tally.hexesTaken;
    for (int p = 0; p < 11; ++p) play.produced[p] = tally.produced[p];
    play.producedBy.assign(256, 0.0);
    for (int r = 0; r < 256; ++r) play.producedBy[size_t(r)] = tally.producedBy[r];
    if (result.endings > 0 && world.state.winningRegion != 0) {
        result.winner = world.state.winningRegion;
        if (const Region* region = world.region(result.winner)) result.winnerName = region->displayName();
    }
}

// The menus show a chosen scenario with its own set-up (victory condition, game length,
// difficulty) before the game starts; a headless game takes it the same way.
void takeScenarioSetup(World& world, const std::string& scenario) {
    const uint32_t randomId = world.setup.head.randomId;
    world.allocateForMap();
    loadScenario(world, scenario.c_str(), 1, true, gGameApp.gameType, 0);
    world.setup.head.randomId = randomId;
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Hosts or joins the session once the game is loaded and waiting: the host takes joiners
// until it has its players, then every peer's slot table holds every player.
bool joinHeadlessNetwork(World& world, GameApp& app, const HeadlessOptions& options, std::string& error)
{
    NetStage& net = gNetStage;
    gNetworkSettings.port = options.port;
    gNetworkSettings.sessionPassword = options.password;
    if (!options.playerName.empty()) gNetworkSettings.playerName = options.playerName;
    if (failed(net.init(0)) || failed(net.prepare())) {
        error = "the network could not be started";
        return false;
    }
    world.networkSession = true;
    app.networkActive = 1;
    const Clock::time_point started = Clock::now();
    const auto timedOut = [&] { return Clock::now() - started > std::chrono::milliseconds(options.joinTimeoutMs); };
    const auto pump = [] {
        plat::Message msg;
        if (plat::waitMessage(20) && plat::peekMessage(msg, true)) plat::dispatchMessage(msg);
    };
    if (options.network == 1) {
        app.networkMode = kNetworkHost;
        if (failed(net.host())) {
            error = "the session could not be hosted";
            return false;
        }
        while (net.playerCount() < uint32_t(options.players)) {
            if (timedOut()) {
                error = "not every player joined in time";
                return false;
            }
            pump();
        }
        net.closeSession();
        return true;
    }
    app.networkMode = kNetworkClient;
    HostEntry host;
    host.address = options.address;
    host.port = options.port;
    // The host may still be loading: try again until it answers.
    while (failed(net.connect(host))) {
        if (net.lastRefusal() != plat::ConnectRefusal::noAnswer || timedOut()) {
            error = "the host could not be joined";
            return false;
        }
        net.reset();
        net.init(0);
        plat::sleepMs(200);
    }
    while (net.localSlot == 0) {
        if (timedOut()) {
            error = "the host gave no slot";
            return false;
        }
        pump();
    }
    return true;
}

} // namespace

HeadlessResult runHeadlessGame(const HeadlessOptions& options) {
    HeadlessResult result;
    World& world = theWorld();
    GameApp& app = gGameApp;
    plat::clearMessages();
    plat::setWindowProc(mainWndProc);
    gGameOptions.setDefaults();
    app.gameType = 0;
    app.scenarioSource = 0;
    app.networkMode = kNetworkNone;
    app.networkActive = 0;
    // The set-up of a new game, as the menus make it before a scenario is chosen.
    resetGameSetup(world.setup, gGameOptions, false);
    world.setup.head.randomId = kHeadlessRandomId;
    std::memset(&world.sessionOptions, 0, sizeof world.sessionOptions);
    initSessionOptions(world.sessionOptions);
    const bool fromSave = !options.loadName.empty();
    const std::string loadName = fromSave ? sessionSaveName(options.loadName.c_str()) : std::string();
    std::strncpy(world.sessionOptions.name, fromSave ? loadName.c_str() : options.scenario.c_str(),
                 sizeof world.sessionOptions.name - 1);
    if (fromSave) {
        // A saved game in the game's save folder.
        world.sessionOptions.flags |= kSessionSavedGame;
        loadAndStartGame(world, "");
    }
    if (!fromSave) takeScenarioSetup(world, options.scenario);
    // A scenario started for the first time writes its cached copy and goes back to the
    // menus; the second start runs it.
    for (int attempt = 0; !fromSave && attempt < 2 && app.mode != kAppGameRunning; ++attempt)
        loadAndStartGame(world, "CacheQV\\");
    if (app.mode != kAppGameRunning) {
        result.error = fromSave ? "the saved game could not be loaded" : "the scenario could not be started";
        return result;
    }
    {
        // Nobody sits at this machine: the region the start gave the local player is led by
        // its computer player too (its thread runs already, as for every local region).
        plat::Lock lock(world.worldLock);
        for (int i = 1; i <= int(world.state.highestRegionIndex) && i < kMaxRegions; ++i)
            if (Region* region = world.region(i); region && region->status == kRegionHuman)
                region->status = kRegionComputer;
        if (options.victoryDays > 0) world.state.victoryDay = world.state.currentDay + uint32_t(options.victoryDays);
        if (options.victoryCondition >= 0) world.setup.head.svictorycond = uint8_t(options.victoryCondition);
    }
    if (!options.computerPlayers && app.aiStop) {
        app.aiStop->set();
        for (auto& thread : app.aiThreads)
            if (thread) {
                thread->join();
                thread.reset();
            }
    }
    const int startTurn = world.state.turnCounter;
    const int target = options.days;
    if (options.network != 0 && !joinHeadlessNetwork(world, app, options, result.error)) {
        stopSession(world, app);
        gNetStage.reset();
        return result;
    }
    // The simulation thread pauses the game itself after the last turn, so the run ends at
    // the same point however late this thread takes its notices.
    pauseAfterTurn() = startTurn + target;
    pauseAtGameOver() = true;
    // The save is taken on the simulation thread at the end of the last turn, before the
    // run pauses, so that it holds the game as it runs on (a pause is a command of its own).
    std::atomic<bool> saved{false};
    if (!options.saveName.empty())
        atPauseTurn() = [&saved, name = options.saveName](World&) { saved = succeeded(saveSessionAs(name.c_str())); };
    if (fromSave) {
        // The loaded game goes on at the speed it was saved at, as the saved game would have
        // gone on: no speed command, which a game that never stopped did not issue either.
        const int32_t factor = (gGameOptions.flags0 & optFlags0::bspeeddouble) ? 2 : 1;
        const int32_t value = gGameOptions.speedrateslices[std::clamp(options.speedLevel, 0, 6)] * factor;
        world.state.speed = uint32_t(value);
        if (value > 0) world.state.lastSpeed = uint8_t(value);
    } else if (options.network != 2) {
        // In a network game the host's speed command starts every peer.
        setGameSpeed(world, options.speedLevel, true, gGameOptions);
    }
    SimulationTimings& timings = simulationTimings();
    timings.reset();
    runTally().reset();
    const uint64_t aiPassStart = aiPassNanoseconds();
    const Clock::time_point started = Clock::now();
    Clock::time_point lastProgress = started;
    int daysDone = 0;
    int turnsDone = 0;
    app.setSessionThreadsRunning(world.state.speed != 0);
    bool endTold = false;   // the game found its outcome: the run ends with this turn
    while (turnsDone < target) {
        plat::Message msg;
        if (!plat::waitMessage(100) || !plat::peekMessage(msg, true)) {
            if (Clock::now() - lastProgress > std::chrono::milliseconds(options.stallMs)) {
                result.error = "the simulation made no progress";
                break;
            }
            continue;
        }
        if (msg.message == kMsgEventPopup && msg.wParam == kEventDayDone) {
            ++daysDone;
            lastProgress = Clock::now();
            if (options.checkInvariants) {
                // Between two minutes: the simulation thread holds the world lock for each.
                plat::Lock worldLock(world.worldLock);
                result.invariantFaults += checkWorldInvariants(world, &result.invariantNotes);
                ++result.daysChecked;
            }
            if (options.onDay) options.onDay(daysDone, target);
        } else if (msg.message == kMsgEventPopup && msg.wParam == kEventTurnDone) {
            ++turnsDone;
            if (endTold) {
                plat::dispatchMessage(msg);
                break;
            }
        } else if (msg.message == kMsgEventPopup && (msg.wParam == kEventWon || msg.wParam == kEventLost)) {
            if (result.endings++ == 0) result.endedOnDay = turnsDone + 1;
            result.outcome = world.state.gameOutcome;
            endTold = true;
        }
        plat::dispatchMessage(msg);
    }
    const double total = secondsSince(started);
    // The paused simulation thread resets its run event after the last wake.
    if (result.error.empty()) {
        const Clock::time_point waitStart = Clock::now();
        while (app.simRun && app.simRun->isSet() && secondsSince(waitStart) < 10.0) plat::sleepMs(1);
        if (!endTold && world.state.turnCounter - startTurn != target) result.error = "the simulation ran past the last day";
    }
    pauseAfterTurn() = 0;
    pauseAtGameOver() = false;
    atPauseTurn() = nullptr;
    if (result.error.empty() && !options.saveName.empty()) {
        if (saved)
            result.savedAs = sessionSaveName(options.saveName.c_str());
        else
            result.error = "the game could not be saved";
    }
    result.daysRun = world.state.turnCounter - startTurn;
    result.secondsPerDay = daysDone > 0 ? total / daysDone : 0.0;
    if (options.network != 0) {
        // Every peer stops at the same minute; none leaves before all have acknowledged it
        // (a peer that left would pause the others early). The hash is taken before the
        // session stops, as the stop changes the local view.
        const Clock::time_point waitStart = Clock::now();
        const auto everyoneThere = [&] {
            const plat::Lock hold(gNetStage.tableLock());
            for (const PlayerSlot& slot : world.playerSlots)
                if (slot.state == kSlotPerson && acknowledgedMinute(slot) < world.state.minuteCounter) return false;
            return true;
        };
        while (!everyoneThere() && secondsSince(waitStart) < 60.0) plat::sleepMs(5);
        // Commands issued near the end (each peer's pause, the computer players' orders) are
        // still in flight, and each peer has received and run at issue a different share of
        // them: the peers compare what they all simulated. The network thread runs received
        // commands under the queue lock, so the hash is taken under both locks.
        const plat::Lock worldLock(world.worldLock);
        const plat::Lock queueLock(world.commandQueueLock);
        result.stateHash = peerStateHash(world);
    }
    stopSession(world, app);
    plat::clearMessages();
    result.minuteLoopSeconds = static_cast<double>(timings.minuteLoopUs.load()) / 1e6;
    result.unitStepSeconds = static_cast<double>(timings.unitStepNs.load()) / 1e9;
    result.militaryPassSeconds = static_cast<double>(timings.militaryPassNs.load()) / 1e9;
    result.unitMinutes = timings.unitMinutes.load();
    result.computerPlayerSeconds = static_cast<double>(aiPassNanoseconds() - aiPassStart) / 1e9;
    result.dailyUpdateSeconds = static_cast<double>(timings.dailyUpdateUs.load()) / 1e6;
    result.endOfTurnSeconds = static_cast<double>(timings.endOfTurnUs.load()) / 1e6;
    if (options.network == 0) result.stateHash = worldStateHash(world);
    summarise(world, result);
    summarisePlay(world, result);
    if (options.network != 0) {
        world.networkSession = false;
        app.networkActive = 0;
        gNetStage.reset();
    }
    result.ok = result.error.empty();
    return result;
}
