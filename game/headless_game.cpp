// A game run without a window.
#include "game/headless_game.h"

#include "ai/ai_thread.h"

#include <algorithm>
#include <optional>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include "world/game_options.h"
#include "core/calendar.h"
#include "world/game_setup.h"
#include "world/scenario.h"
#include "world/session_files.h"
#include "game/session.h"
#include "game/session_stop.h"
#include "world/settings.h"
#include "net/game_messages.h"
#include "net/net_stage.h"
#include "game/startup.h"
#include "world/state_hash.h"
#include "world/saved_game.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "world/unit_record.h"
#include "world/world.h"
#include "world/player_slots.h"
#include "world/region.h"
#include "world/run_tally.h"
#include "world/hex.h"
#include "world/commands.h"
#include "military/facilities.h"
#include "military/unit_types.h"
#include "nation/region_ops.h"
#include "net/network_commands.h"
#include "sim/sim_thread.h"
#include "sim/minute_loop.h"
#include "world/user_files.h"
#include "sim/world_invariants.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "screens/game_app.h"
#include "screens/key_lock.h"

namespace {

using Clock = std::chrono::steady_clock;

// The figures of every live region that the closing table shows.
std::vector<RegionSummary> regionFigures(const World& world) {
    std::vector<RegionSummary> lines;
    for (int i = 1; i <= int(world.state.highestRegionIndex) && i < kMaxRegions; ++i) {
        const Region* region = world.region(i);
        if (!isPlaying(region)) continue;
        RegionSummary line;
        line.index = i;
        line.name = region->displayName();
        line.population = region->totalPopulation;
        line.treasury = region->treasury;
        line.gdp = region->gdp;
        line.gdpc = region->gdpc;
        line.unemployment = region->unemployment;
        line.food[0] = region->products[0].stock;
        line.food[1] = region->products[1].stock;
        line.status = region->status;
        lines.push_back(line);
    }
    return lines;
}

// The closing figures of every live region, and the date, of the world as the run left it.
void summarise(const World& world, HeadlessResult& result) {
    GameDate date{};
    makeDate(date, world.state.currentDay);
    result.date = formatDateShort(date);
    result.regions = regionFigures(world);
    for (RegionSummary& line : result.regions)
        for (const RegionSummary& start : result.startRegions)
            if (start.index == line.index) {
                line.startGdpc = start.gdpc;
                line.startUnemployment = start.unemployment;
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
    play.basesRaised = tally.basesRaised;
    play.garrisonsSet = tally.garrisonsSet;
    play.facilitiesOrdered = tally.facilitiesOrdered;
    play.missilesBought = tally.missilesBought;
    for (int b = 0; b < 4; ++b) play.designsOffered[b] = tally.designsOffered[b];
    play.satellitesLaunched = tally.satellitesLaunched;
    play.loansTaken = tally.loansTaken;
    play.treatiesMade = tally.treatiesMade;
    play.facilityResearch = tally.facilityResearch;
    play.facilityUpkeep = tally.facilityUpkeep;
    play.militaryFacilityUpkeep = tally.militaryFacilityUpkeep;
    play.navalBuildPoints = tally.navalBuildPoints;
    play.goodsUsed = tally.goodsUsed;
    play.tradeReceipts = tally.tradeReceipts;
    // Every year the run reached, a last part-year and years without any too.
    int years = std::max(1, (result.daysRun + 364) / 365);
    for (int y = years; y < RunTally::kYears; ++y)
        if (tally.engagementsInYear[y] != 0) years = y + 1;
    play.engagementsByYear.clear();
    for (int y = 0; y < years; ++y) play.engagementsByYear.push_back(tally.engagementsInYear[y]);
    play.producedBy.assign(256, 0.0);
    for (int r = 0; r < 256; ++r) play.producedBy[size_t(r)] = tally.producedBy[r];
    if (result.endings > 0 && world.state.winningRegion != 0) {
        result.winner = world.state.winningRegion;
        if (const Region* region = world.region(result.winner)) result.winnerName = region->displayName();
    }
}

// The menus show a chosen scenario with its own set-up (victory condition, game length,
// difficulty) before the game starts; a headless game takes the same set-up, reading only
// the set-up keys: the game's start reads the whole scenario.
void takeScenarioSetup(World& world, const std::string& scenario) {
    const uint32_t randomId = world.setup.head.randomId;
    world.allocateForMap();
    loadScenarioSetup(world, scenario.c_str(), 1, gGameApp.gameType, 0);
    world.setup.head.randomId = randomId;
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Hands one posted window message (a network notice) to the window procedure, waiting a
// little for one.
void pumpOneMessage() {
    plat::Message msg;
    if (plat::waitMessage(20) && plat::peekMessage(msg, true)) plat::dispatchMessage(msg);
    // The lobby's slot table leaves at most once a turn, as the game's loop sends it.
    gNetStage.sendPendingSlotTable(plat::tickCount());
}

// How long the run waits for the other players, as its messages say it (" within 60 s").
std::string withinTheWait(const HeadlessOptions& options)
{
    return " within " + std::to_string(options.joinTimeoutMs / 1000) + " s";
}

// Tells that a wait for the others begins ("waiting up to 60 s for ..."), unless what it
// waits for is there already.
template <typename Done>
void tellWait(const HeadlessOptions& options, const Done& done, const std::string& forWhat)
{
    if (options.onWait && !done())
        options.onWait("waiting up to " + std::to_string(options.joinTimeoutMs / 1000) + " s " + forWhat);
}

// The port the session is hosted on.
uint32_t runPort(const HeadlessOptions& options) { return options.port != 0 ? options.port : plat::kDefaultSessionPort; }

// Why a join failed, for the person who started it.
std::string joinFailureText(plat::ConnectRefusal why, const HeadlessOptions& options)
{
    const std::string where = options.address + ":" + std::to_string(runPort(options));
    std::string text = joinRefusalText(why, where, !options.password.empty());
    if (why == plat::ConnectRefusal::wrongPassword && options.password.empty()) text += " (--password)";
    if (why == plat::ConnectRefusal::noAnswer || why == plat::ConnectRefusal::none) text += withinTheWait(options);
    return text;
}

// Why a game did not start, for the person who asked for it.
std::string startFailureText(const HeadlessOptions& options, bool fromSave)
{
    if (fromSave)
        return savedGameLoadError().empty() ? "the saved game could not be loaded" : savedGameLoadError();
    return scenarioStartFault(options.scenario, 0, 0);
}

// A network game paused by a player leaving or by the lost host: the run goes on at its own
// speed level on this machine, as the person at it would set it going again. The speed is
// set here only (a command would restart peers that already stopped at their last turn).
// Other pauses (the end of the game) are left as they are.
bool resumeIfPausedByOthers(World& world, GameApp& app, const HeadlessOptions& options,
                            const HeadlessResult& result)
{
    const int32_t last = pauseAfterTurn().load();
    const bool othersLeft = !result.playersLeft.empty() || result.hostLost;
    if (!options.resumeAfterPause || options.network == 0 || !othersLeft || world.speedNow() != 0)
        return false;
    {
        // The simulation thread counts the turns under the world lock.
        const plat::Lock lock(world.worldLock);
        if (last != 0 && world.state.turnCounter >= last) return false;
    }
    const int32_t factor = (gGameOptions.flags0 & optFlags0::bspeeddouble) ? 2 : 1;
    const int32_t value = gGameOptions.speedrateslices[std::clamp(options.speedLevel, 1, 6)] * factor;
    world.setSpeed(uint32_t(value));
    app.screenFlags &= ~kScreenPaused;
    app.setSessionThreadsRunning(true);
    return true;
}

// Whether the host's slot table has reached this machine with every player of the session
// in it: each player holds a row, and this machine knows each one's slot from it (a minute
// acknowledgement is taken only from the slot its sender holds there).
bool slotTableSeatsEveryone(World& world)
{
    NetStage& net = gNetStage;
    const uint32_t players = net.playerCount();
    uint32_t seatedPlayers = 0;
    const plat::Lock hold(net.tableLock());
    if (net.localSlot >= uint32_t(kPlayerSlotCount) || world.playerSlots[net.localSlot].state != kSlotPerson)
        return false;
    for (int s = 0; s < kPlayerSlotCount; ++s) {
        const PlayerSlot& row = world.playerSlots[s];
        if (row.state != kSlotPerson) continue;
        PlayerContext context;
        if (!net.contextOf(row.playerId, context) || context.slot != s) return false;
        ++seatedPlayers;
    }
    return seatedPlayers == players;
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
    // The waits count this process's own running time, as the game program's search for its
    // host does: a run held up (stopped, swapped out) still finds a host that was up all along.
    HostSearchTime waited(options.joinTimeoutMs);
    const auto timedOut = [&] {
        waited.look();
        return waited.over();
    };
    // Takes the network's notices until `done` holds, or fails with `why` past the timeout. A
    // joiner whose host has left stops waiting at once.
    const auto waitFor = [&](const auto& done, const std::string& why) {
        while (!done()) {
            if (!net.isHost && net.sessionLost()) {
                error = "the host left the game before it gave this machine its slot";
                return false;
            }
            if (timedOut()) {
                error = why + withinTheWait(options);
                return false;
            }
            pumpOneMessage();
        }
        return true;
    };
    const auto seated = [&world] { return slotTableSeatsEveryone(world); };
    if (options.network == 1) {
        app.networkMode = kNetworkHost;
        if (failed(net.host())) {
            error = net.hostFailureText();
            return false;
        }
        const auto joined = [&] { return net.playerCount() >= uint32_t(options.players); };
        const int more = options.players - int(net.playerCount());
        tellWait(options, joined,
                 "for " + std::to_string(more) + (more == 1 ? " more player" : " more players") + " to join on port " +
                     std::to_string(runPort(options)) + " (" + std::to_string(options.players) +
                     " players, the host counted)");
        if (!waitFor(joined, "not every player joined")) {
            error += " (" + std::to_string(net.playerCount()) + " of " + std::to_string(options.players) +
                     " players, the host counted, are in)";
            return false;
        }
        net.closeSession();
        // The first minute acknowledgements (and the start) must not overtake the table
        // that seats the last player: a peer that cannot place a sender refuses them, and a
        // game resumed far from its first minute waits for them from its first minute on.
        // The host too learns its own slot from the table (alone, from a table of its own).
        net.broadcastSlots();
        if (!waitFor(seated, "not every player took its slot")) return false;
        net.broadcastSlots();   // taken after the last player's row was written
        return waitFor([&] { return !net.slotTablePending(); }, "the slot table could not be sent");
    }
    app.networkMode = kNetworkClient;
    if (options.onWait)
        options.onWait("looking for the host at " + options.address + ":" + std::to_string(runPort(options)) +
                       " for up to " + std::to_string(options.joinTimeoutMs / 1000) + " s");
    // The host may still be loading: the search asks until it answers, and this machine joins
    // the host that answered. A join that got no answer (the host went meanwhile, or this
    // machine was held up while it waited) searches again while there is time.
    for (;;) {
        net.connectHostName = options.address;
        if (failed(net.startHostEnumeration())) {
            error = "the search for the host at " + options.address + ":" + std::to_string(runPort(options)) +
                    " could not be started";
            return false;
        }
        HostEntry found;
        while (net.refreshHostList(&found).empty()) {
            if (timedOut()) {
                error = joinFailureText(plat::ConnectRefusal::noAnswer, options);
                return false;
            }
            pumpOneMessage();
        }
        if (succeeded(net.connect(found))) break;
        if (net.lastRefusal() != plat::ConnectRefusal::noAnswer || timedOut()) {
            error = joinFailureText(net.lastRefusal(), options);
            return false;
        }
        net.reset();
        net.init(0);
        net.prepare();
    }
    return waitFor([&] { return net.localSlot != 0 && seated(); }, "the host gave no slot");
}

// The slot table as this machine holds it.
std::vector<PlayerSlot> slotTable(World& world) {
    const plat::Lock hold(gNetStage.tableLock());
    return std::vector<PlayerSlot>(std::begin(world.playerSlots), std::end(world.playerSlots));
}

// Scripted orders, first step: every player takes a region of its own. The host keeps its
// local region and gives each other player the next playable region in slot order, then
// waits until every player has taken its region (its ready flag); a player waits for a
// table in which every player has a region. Every peer then hands the slots' regions over
// as the start of a network game does, from one table, so every world agrees.
bool seatPlayers(World& world, const HeadlessOptions& options, std::vector<uint8_t>& seated, std::string& error) {
    NetStage& net = gNetStage;
    const Clock::time_point started = Clock::now();
    const auto timedOut = [&] { return Clock::now() - started > std::chrono::milliseconds(options.joinTimeoutMs); };
    const auto everyoneSeated = [&](bool ready) {
        const std::vector<PlayerSlot> table = slotTable(world);
        // A player's own row may reach it after the others': it waits for its own region too.
        if (!net.isHost && (net.localSlot >= table.size() || table[net.localSlot].region == 0))
            return false;
        for (uint32_t s = 1; s < table.size(); ++s)
            if (table[s].state == kSlotPerson && (table[s].region == 0 || (ready && s != net.localSlot && !table[s].ready)))
                return false;
        return true;
    };
    // Seating is the lobby's part of a network game, run here with the game loaded and paused:
    // while the players take their regions and say they are ready, the host is in the lobby
    // (a ready flag that reaches a running game is dropped).
    // The host's mode goes back to what it was however the seating ends.
    struct InTheLobby {
        explicit InTheLobby(bool host) : host(host), was(host ? sessionState().mode.exchange(kAppMenus) : 0) {}
        InTheLobby(const InTheLobby&) = delete;
        InTheLobby& operator=(const InTheLobby&) = delete;
        ~InTheLobby() {
            if (host) sessionState().mode = was;
        }
        const bool host;
        const uint32_t was;
    };
    const InTheLobby lobby(net.isHost);
    if (net.isHost) {
        int next = 0;
        const int highest = std::min(int(world.state.highestRegionIndex), kMaxRegions - 1);
        const std::vector<PlayerSlot> table = slotTable(world);
        for (uint32_t s = 1; s < uint32_t(kPlayerSlotCount); ++s) {
            if (table[s].state != kSlotPerson) continue;
            int region = int(world.state.localRegion);
            if (s != net.localSlot) {
                do ++next;
                while (next <= highest && (!isPlaying(world.region(next)) || next == int(world.state.localRegion)));
                region = next;
            }
            if (region <= 0 || region > highest) {
                error = "there are not enough regions for the players";
                return false;
            }
            assignRegionToSlot(world, s, uint8_t(region));
        }
    }
    tellWait(options, [&] { return everyoneSeated(net.isHost); },
             net.isHost ? "for every player to take its region" : "for the host to give out the regions");
    while (!everyoneSeated(net.isHost)) {
        if (!net.isHost && net.sessionLost()) {
            error = "the host left the game before it gave out the regions";
            return false;
        }
        if (timedOut()) {
            error = (net.isHost ? "not every player took its region" : "the host gave no region") + withinTheWait(options);
            return false;
        }
        pumpOneMessage();
    }
    {
        const plat::Lock lock(world.worldLock);
        const plat::Lock table(net.tableLock());   // the hand-over also marks free slots as computers
        handOverHumansToComputer(world, true);
        for (const PlayerSlot& row : world.playerSlots)
            if (row.state == kSlotPerson && row.region != 0) seated.push_back(row.region);
        if (net.localSlot < uint32_t(kPlayerSlotCount)) world.state.localRegion = world.playerSlots[net.localSlot].region;
    }
    if (!net.isHost) net.setLocalReady();
    return true;
}

// Scripted orders, second step (a joined player): at the start a unit of the first type
// that is neither a facility nor a missile, at the region's capital; after the first day
// (when the hexes may have their supply) a facility of the first type that fits one of the
// region's hexes, in hex order, else of the first facility type at the capital (its run at
// issue makes the unit on every peer; the placement is refused at its minute). The
// command's id.
uint32_t issueScriptedOrder(World& world, bool facility) {
    const plat::Lock lock(world.worldLock);
    const Region* region = world.region(int(world.state.localRegion));
    if (!region || world.header.width <= 0) return 0;
    GameCommand command;
    initCommandHeader(world, command, facility ? kCmdPlaceFacility : kCmdProduceUnit);
    for (size_t t = 1; t < world.unitTypes.size() && !facility && command.a0 == 0; ++t) {
        const UnitType& type = world.unitTypes[t];
        if (type.name != 0 && !(type.flags & (kTypeFacility | kTypeMissile))) command.a0 = uint32_t(t);
    }
    command.a1 = floatWord(facility ? 1.0f : 0.0f);   // one facility; a unit of the class strength
    command.position = packHex(region->immediate.capitalx, region->immediate.capitaly);
    const size_t width = size_t(world.header.width);
    for (size_t i = 0; i < world.hexes.size() && facility && command.a0 == 0; ++i) {
        if (world.hexes[i].owner != region->index) continue;
        for (size_t t = 1; t < world.unitTypes.size() && command.a0 == 0; ++t) {
            const UnitType& type = world.unitTypes[t];
            if (type.name != 0 && (type.flags & kTypeFacility) &&
                placeFacility(world, world.hexes[i], false, 0, int(t), 1.0f, true, false, false) == 1) {
                command.a0 = uint32_t(t);
                command.position = packHex(int(i % width), int(i / width));
            }
        }
    }
    for (size_t t = 1; t < world.unitTypes.size() && facility && command.a0 == 0; ++t)
        if (world.unitTypes[t].name != 0 && (world.unitTypes[t].flags & kTypeFacility)) command.a0 = uint32_t(t);
    return command.a0 != 0 ? issueCommand(world, command, true) : 0;
}

// Every unit of the regions the players were given (a player that has finished may have
// left already), by region and id.
std::string playerUnits(World& world, const std::vector<uint8_t>& seated) {
    std::vector<std::pair<int, uint32_t>> units;
    for (const CLListItem* item = world.units.first; item; item = item->next) {
        const auto* unit = static_cast<const CUnitList*>(item);
        if (!(unit->stateFlags & kUnitRemoved) && std::find(seated.begin(), seated.end(), unit->owner) != seated.end())
            units.emplace_back(unit->owner, unit->id);
    }
    std::sort(units.begin(), units.end());
    std::string out;
    for (const auto& [owner, id] : units) {
        char entry[24];
        std::snprintf(entry, sizeof entry, "%s%d:%08X", out.empty() ? "" : " ", owner, id);
        out += entry;
    }
    return out;
}

// The saved game a run starts from: a path is taken as it is; a bare name is looked for in
// the saved-game folder (a network game's in its Multiplayer sub-folder, where every peer
// saved it), as given when such a file is there, else with the suffix "-QV" the saves get.
struct SaveToLoad {
    std::string name;
    std::string folder;   // "" = the saved-game folder
};
SaveToLoad saveToLoad(const HeadlessOptions& options) {
    SaveToLoad load{options.loadName, options.loadFolder};
    if (options.loadNameExact) return load;
    if (load.folder.empty() && options.network != 0) load.folder = saveGameFolder() + "Multiplayer/";
    const std::string folder = load.folder.empty() ? saveGameFolder() : load.folder;
    load.name = savedGameToLoad(folder, load.name);
    return load;
}

// The regions a person may lead in the game (those the set-up page offers), by the numbers
// --person takes, runs of them as ranges: "regions 1 to 16", "regions 2, 5 to 7", "region 3",
// "no region".
std::string personRegionsText(const World& world)
{
    RegionList regions;
    fillRegionLeaderList(world, RegionListState{kRegionListPlayableOnly, 0, RegionSortKey::Name, 0}, regions);
    std::vector<int> numbers;
    for (const RegionListRow& row : regions.rows)
        if (!row.header) numbers.push_back(row.region);
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    std::string text;
    for (size_t i = 0; i < numbers.size();) {
        size_t last = i;
        while (last + 1 < numbers.size() && numbers[last + 1] == numbers[last] + 1) ++last;
        text += (text.empty() ? "" : ", ") + std::to_string(numbers[i]);
        if (last > i) text += (last == i + 1 ? ", " : " to ") + std::to_string(numbers[last]);
        i = last + 1;
    }
    return numbers.empty() ? "no region" : (numbers.size() == 1 ? "region " : "regions ") + text;
}

// The loaded game made ready for a run with nobody at it; false with the error when the
// person's region cannot be led by a person in it (naming those that can be).
bool prepareRunnersGame(World& world, const HeadlessOptions& options, std::string& error)
{
    {
        // Nobody sits at this machine: the region the start gave the local player is led by
        // its computer player too (it takes part in the rounds already, as every local region does).
        plat::Lock lock(world.worldLock);
        for (int i = 1; i <= int(world.state.highestRegionIndex) && i < kMaxRegions; ++i)
            if (Region* region = world.region(i); region && region->status == kRegionHuman && i != options.personRegion)
                region->status = kRegionComputer;
        if (options.victoryDays > 0) world.state.victoryDay = world.state.currentDay + uint32_t(options.victoryDays);
        if (options.victoryCondition >= 0) world.setup.head.svictorycond = uint8_t(options.victoryCondition);
    }
    if (options.personRegion > 0) {
        const Region* person = world.region(options.personRegion);
        if (person == nullptr || person->status != kRegionHuman || int(world.state.localRegion) != options.personRegion) {
            error = "region " + std::to_string(options.personRegion) +
                    " cannot be led by a person in this game: a person can lead " + personRegionsText(world);
            return false;
        }
        // The person hands missile buying to the computer, as the defence page's switch does.
        GameCommand command;
        initCommandHeader(world, command, 0x9E);
        command.region = uint8_t(options.personRegion);
        command.a0 = 3;
        command.a1 = 1;
        issueCommand(world, command, true);
    }
    if (!options.computerPlayers) withdrawComputerPlayers();
    return true;
}

// The game of a network run is the host's: the host tells every player which game it plays
// (its word that it has loaded it), and a joiner that plays another one takes the host's
// saved game from its own copy of the same name, as the lobby does, or says at once which
// game it lacks.
bool playTheHostsGame(World& world, GameApp& app, const HeadlessOptions& options, HeadlessResult& result)
{
    NetStage& net = gNetStage;
    if (net.isHost) {
        if (succeeded(sendGameLoaded(net, world))) return true;
        result.error = "the players could not be told which game this machine plays";
        return false;
    }
    const Clock::time_point started = Clock::now();
    GameLoaded host;
    tellWait(options, [&] { return net.gameLoadedBy(net.hostPlayer, host); },
             "for the host to say which game it plays");
    while (!net.gameLoadedBy(net.hostPlayer, host)) {
        if (!net.sessionActive) {
            result.error = "the host ended the session before it said which game it plays";
            return false;
        }
        if (Clock::now() - started > std::chrono::milliseconds(options.joinTimeoutMs)) {
            result.error = "the host did not say which game it plays" + withinTheWait(options);
            return false;
        }
        pumpOneMessage();
    }
    SessionOptions& own = world.sessionOptions;
    const bool hostSave = (host.flags & kGameLoadedSave) != 0, ownSave = (own.flags & kSessionSavedGame) != 0;
    const std::string name = host.name;
    if (hostSave == ownSave && name == own.name) return true;
    const auto game = [](bool save, const std::string& called) {
        return (save ? "the saved game " : "the scenario ") + called;
    };
    if (!hostSave || !options.loadName.empty()) {
        result.error = "the host plays " + game(hostSave, name) + ", this machine " + game(ownSave, own.name);
        return false;
    }
    const std::string folder = saveGameFolder() + "Multiplayer/";
    if (!plat::fileExists(folder + name + ".SAV")) {
        result.error = "the host goes on with the saved game " + name + ", which this machine does not have (" + folder +
                       name + ".SAV)";
        return false;
    }
    // This machine's own copy of it, saved under the same name when the game was saved for
    // all; the session stays. Nothing of the game started first reaches it (the lobby's
    // government choices of the local region among it).
    stopSession(world, app, true);
    std::memset(world.regionSettings, 0, sizeof world.regionSettings);
    std::memset(own.name, 0, sizeof own.name);
    std::memcpy(own.name, name.data(), std::min(name.size(), sizeof own.name - 1));
    own.flags |= kSessionSavedGame;
    loadAndStartGame(world, folder.c_str());
    if (app.mode != kAppGameRunning) {
        result.error = startFailureText(options, true);
        return false;
    }
    result.hostsGame = name;
    return prepareRunnersGame(world, options, result.error);
}

// Every player says it has loaded the game the run plays; the host starts it (its speed
// command) once each player in the session has.
bool everyPlayerLoaded(World& world, const HeadlessOptions& options, std::string& error)
{
    NetStage& net = gNetStage;
    if (!net.isHost) {
        if (succeeded(sendGameLoaded(net, world))) return true;
        error = "the players could not be told that this machine has loaded the game";
        return false;
    }
    const auto everyone = [&] {
        for (const PlayerSlot& row : slotTable(world)) {
            GameLoaded word;
            if (row.state == kSlotPerson && row.playerId != kNoPlayerId && !net.gameLoadedBy(row.playerId, word))
                return false;
        }
        return true;
    };
    const Clock::time_point started = Clock::now();
    tellWait(options, everyone, "for every player to load the game");
    while (!everyone()) {
        if (Clock::now() - started > std::chrono::milliseconds(options.joinTimeoutMs)) {
            error = "not every player loaded the game" + withinTheWait(options);
            return false;
        }
        pumpOneMessage();
    }
    return true;
}

// Tells every peer (and this machine) the minute this one stands at: a game resumed from a
// network save starts at a minute far from 0, and the lag wait holds until every player has
// acknowledged a minute near it (the periodic acknowledgements come only every few minutes).
void announceMinute(World& world) {
    // On a joiner the host's start may have set the simulation going already.
    const MinuteAck ack{kMinuteAckKind, sizeof(MinuteAck), gNetStage.localSlot, world.minuteNow()};
    gNetStage.sendTo(&ack, 0, true, 0, nullptr);
}

// A player who left (the slot's region, before the host hands it over, and the last minute it
// acknowledged, in `leftAt`) or the lost host.
void noteLeaving(World& world, uintptr_t code, intptr_t value, HeadlessResult& result, std::vector<uint32_t>& leftAt)
{
    if (code == kAppSessionEnded) result.hostLost = gNetStage.sessionLost();
    if (code != kAppPlayerLeft || value <= 0 || value >= kPlayerSlotCount) return;
    const plat::Lock hold(gNetStage.tableLock());
    result.playersLeft.emplace_back(int(value), int(world.playerSlots[value].region));
    leftAt.push_back(acknowledgedMinute(world.playerSlots[value]));
}

// A player that had played the run's last minute when it left finished the game, as this
// machine did: its leave is no leave of the run. Its last acknowledgements may be taken after
// the notice of its leave (they run on the network's worker): the row's minute, which its leave
// keeps, is read again now.
void keepLeavesBefore(World& world, uint32_t lastMinute, const std::vector<uint32_t>& leftAt, HeadlessResult& result)
{
    std::vector<std::pair<int, int>> before;
    const plat::Lock hold(gNetStage.tableLock());
    for (size_t i = 0; i < result.playersLeft.size(); ++i) {
        const int slot = result.playersLeft[i].first;
        const uint32_t acknowledged =
            std::max(i < leftAt.size() ? leftAt[i] : 0u, acknowledgedMinute(world.playerSlots[slot]));
        if (acknowledged < lastMinute) before.push_back(result.playersLeft[i]);
    }
    result.playersLeft = std::move(before);
}

// Where this machine's game stood when it lost its host (the day of the run from 1, the
// minute of that day, the game's minute).
void noteHostLost(World& world, int startTurn, HeadlessResult& result)
{
    const plat::Lock lock(world.worldLock);
    result.hostLostOnDay = std::max(1, int(world.state.turnCounter) - startTurn + 1);
    result.hostLostMinuteOfDay = 1440 - std::min<uint32_t>(world.state.minuteOfDay, 1440);
    result.hostLostAtMinute = world.state.minuteCounter;
}

// The host of a run that saves leaves last (for at most a minute): each peer writes its save
// after the last minute it has acknowledged, and a save that finds the session gone is taken
// as a game of its own. The peers' leaving is not handed over: the run is over.
void waitForPeersToLeave(World& world, const HeadlessResult& result)
{
    std::set<intptr_t> waiting;
    {
        const plat::Lock hold(gNetStage.tableLock());
        for (intptr_t s = 0; s < kPlayerSlotCount; ++s)
            if (s != intptr_t(gNetStage.localSlot) && world.playerSlots[s].state == kSlotPerson) waiting.insert(s);
    }
    for (const auto& left : result.playersLeft) waiting.erase(left.first);
    const Clock::time_point start = Clock::now();
    while (!waiting.empty() && secondsSince(start) < 60.0) {
        plat::Message msg;
        if (!plat::waitMessage(100) || !plat::peekMessage(msg, true) || msg.message != kMsgApp) continue;
        if (msg.wParam == kAppSessionEnded) break;
        if (msg.wParam == kAppPlayerLeft) waiting.erase(msg.lParam);
    }
}

// How long a run that gives up waits for its simulation to pause and let go of the world.
constexpr double kStuckSeconds = 5.0;

// Whether the world lock comes free within the seconds given (taken and let go at once).
bool worldLockFreeWithin(World& world, double seconds)
{
    const Clock::time_point start = Clock::now();
    for (;;) {
        if (world.worldLock.try_lock()) {
            world.worldLock.unlock();
            return true;
        }
        if (secondsSince(start) >= seconds) return false;
        plat::sleepMs(5);
    }
}

// A run that gave up says where its simulation stood: the day of the run and the minute of
// that day. True when the run may end as any other; false when the simulation is stuck: it has
// not paused (its run event still set), or it holds the world past the wait. Nothing may then
// wait for it or free what it holds: the run ends here, and its program ends without freeing
// the session (HeadlessResult::simulationStuck).
bool sayWhereTheSimulationStood(World& world, int daysDone, bool paused, double waitSeconds, HeadlessResult& result)
{
    const bool free = paused && worldLockFreeWithin(world, waitSeconds);
    // The day number is written at a day's end, which this thread heard of before; the
    // minute of the day is read as other threads read the minute.
    GameDate date{};
    makeDate(date, world.state.currentDay);
    const uint32_t minute = 1440u - std::min(world.minuteOfDayNow(), 1440u);
    char where[128];
    std::snprintf(where, sizeof where, ": it stood on day %d of the run (%s), minute %u of the day (%02u:%02u)",
                  daysDone + 1, formatDateShort(date), minute, minute / 60, minute % 60);
    result.error += where;
    if (free) return true;
    result.error += "; its simulation is stuck in that minute, so the run ends without stopping it";
    result.simulationStuck = true;
    return false;
}

} // namespace

HeadlessResult runHeadlessGame(const HeadlessOptions& options) {
    HeadlessResult result;
    World& world = theWorld();
    GameApp& app = gGameApp;
    plat::clearMessages();
    plat::setWindowProc(mainWndProc);
    gGameOptions.setDefaults();
    // Nobody sits at a run without a window: its hot keys and the tip of the day are held back.
    struct KeyLockHeld {
        bool before = gKeyLock;
        KeyLockHeld() { gKeyLock = true; }
        ~KeyLockHeld() { gKeyLock = before; }
    } keyLock;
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
    const SaveToLoad load = fromSave ? saveToLoad(options) : SaveToLoad{};
    std::strncpy(world.sessionOptions.name, fromSave ? load.name.c_str() : options.scenario.c_str(),
                 sizeof world.sessionOptions.name - 1);
    if (fromSave) {
        world.sessionOptions.flags |= kSessionSavedGame;
        loadAndStartGame(world, load.folder.c_str());
    }
    if (!fromSave) takeScenarioSetup(world, options.scenario);
    // A scenario started for the first time writes its cached copy and goes back to the
    // menus; the second start runs it. The local player's region is the one a person leads.
    for (int attempt = 0; !fromSave && attempt < 2 && app.mode != kAppGameRunning; ++attempt) {
        if (options.personRegion > 0) world.state.localRegion = uint32_t(options.personRegion);
        loadAndStartGame(world, "CacheQV\\");
    }
    if (app.mode != kAppGameRunning) {
        result.error = startFailureText(options, fromSave);
        return result;
    }
    if (!prepareRunnersGame(world, options, result.error)) {
        stopSession(world, app);
        return result;
    }
    const int target = options.days;
    std::vector<uint8_t> seated;   // the regions the players lead (scripted orders)
    // The run's tallies count every command of the game: they start before the game can run
    // (a joiner's runs once the host starts it, at any moment from here on).
    runTally().reset(world.turnNow());
    if (options.network != 0 && (!joinHeadlessNetwork(world, app, options, result.error) ||
                                 !playTheHostsGame(world, app, options, result) ||
                                 (options.scriptedOrders && !seatPlayers(world, options, seated, result.error)) ||
                                 !everyPlayerLoaded(world, options, result.error))) {
        result.hostLeftBeforeTheGame = options.network == 2 && gNetStage.sessionLost();
        stopSession(world, app);
        gNetStage.reset();
        return result;
    }
    // Taken once the game is the one the run plays (a joiner may have taken the host's). On a
    // joiner the host's start may have set the simulation going already.
    const int startTurn = world.turnNow();
    runTally().firstTurn = startTurn;
    if (options.network != 0 && options.scriptedOrders) {
        moveSessionLogToLocalRegion(world);
        if (options.onSeated) options.onSeated(int(world.state.localRegion));
    }
    const bool ordering = options.network == 2 && options.scriptedOrders;
    const uint32_t orderedUnit = ordering ? issueScriptedOrder(world, false) : 0;
    uint32_t orderedFacility = 0;
    // The simulation thread pauses the game itself after the last turn, so the run ends at
    // the same point however late this thread takes its notices.
    pauseAfterTurn() = startTurn + target;
    pauseAtGameOver() = true;
    // The save is taken on the simulation thread at the end of the last turn, before the
    // run pauses, so that it holds the game as it runs on (a pause is a command of its own).
    std::atomic<bool> saved{false}, saveTried{false};
    std::string savedPath, notSavedWhy, saveNote;   // written on the simulation thread before `saveTried` is set
    if (!options.saveName.empty())
        atPauseTurn() = [&saved, &saveTried, &savedPath, &notSavedWhy, &saveNote, name = options.saveName](World& w) {
            savedPath = savedGamePath(w, sessionSaveName(name.c_str()).c_str());
            saved = succeeded(saveSessionAs(name.c_str()));
            if (!saved)
                notSavedWhy = savedGameSaveError();
            saveNote = savedGameSaveNote();
            saveTried = true;
        };
    if (options.network != 0) announceMinute(world);
    if (options.network == 0 && options.beforeStart) options.beforeStart(world);
    if (fromSave && options.network == 0) {
        // The loaded game goes on at the speed it was saved at, as the saved game would have
        // gone on: no speed command, which a game that never stopped did not issue either.
        const int32_t factor = (gGameOptions.flags0 & optFlags0::bspeeddouble) ? 2 : 1;
        const int32_t value = gGameOptions.speedrateslices[std::clamp(options.speedLevel, 0, 6)] * factor;
        world.setSpeed(uint32_t(value));
        if (value > 0) world.state.lastSpeed = uint8_t(value);
    } else if (options.network != 2) {
        // In a network game the host's speed command starts every peer.
        setGameSpeed(world, options.speedLevel, true, gGameOptions);
    }
    SimulationTimings& timings = simulationTimings();
    timings.reset();
    {
        const plat::Lock lock(world.worldLock);
        result.startRegions = regionFigures(world);
    }
    const uint64_t aiPassStart = aiPassNanoseconds();
    const Clock::time_point started = Clock::now();
    Clock::time_point lastProgress = started;
    int daysDone = 0;
    int turnsDone = 0;
    // The simulation goes once the speed is set; its run event is never cleared here: on a
    // joiner the host's start sets the speed and the event on the network's thread at any
    // moment, also between a look at the speed and the clear, which would hold this machine
    // while the others wait for it.
    if (world.speedNow() != 0) app.setSessionThreadsRunning(true);
    bool endTold = false;   // the game found its outcome: the run ends with this turn
    std::vector<uint32_t> leftAt;   // the minute each player in result.playersLeft had acknowledged
    // Time this process did not run (stopped, starved of a core) is not the simulation's: the
    // stall time counts from the last minute the simulation stepped without it. The loop turns at
    // least every 100 ms; the watch turns first here, so that a stop before the loop's first turn
    // is left out too. Progress is a minute stepped, not a day ended: a machine whose cores are
    // shared many times over steps a heavy world's day in more than the stall time, while a
    // simulation stuck inside a minute, or waiting for its peers, steps none.
    plat::OwnStallWatch ownStall;
    ownStall.turn();
    uint32_t steppedMinute = world.minuteNow();
    const auto discountOwnStall = [&] { lastProgress += std::chrono::milliseconds(ownStall.turn()); };
    const auto stalled = [&] {
        discountOwnStall();
        if (const uint32_t minute = world.minuteNow(); minute != steppedMinute) {
            steppedMinute = minute;
            lastProgress = Clock::now();
        }
        return Clock::now() - lastProgress > std::chrono::milliseconds(options.stallMs);
    };
    const auto giveUp = [&] {
        result.error = "the simulation made no progress for " + std::to_string((options.stallMs + 999) / 1000) + " s";
    };
    while (turnsDone < target) {
        plat::Message msg;
        const bool arrived = plat::waitMessage(100);
        discountOwnStall();
        gNetStage.sendPendingSlotTable(plat::tickCount());
        if (!arrived || !plat::peekMessage(msg, true)) {
            // A pause command of a leaving player takes effect at its minute, after the
            // local pause at the notice: look again while waiting.
            if (resumeIfPausedByOthers(world, app, options, result)) ++result.pausesResumed;
            if (stalled()) {
                giveUp();
                break;
            }
            continue;
        }
        // The simulation's events are handled under the world lock, which the simulation holds
        // for each minute it steps (the end of a turn reads the day and the live regions, the
        // checks read the whole world): one stuck inside its minute would hold this thread with
        // it, past the stall time. The lock is taken here, the stall time watched meanwhile, and
        // held while the event is handled.
        std::unique_lock<plat::CriticalSection> eventLock(world.worldLock, std::defer_lock);
        if (msg.message == kMsgEventPopup) {
            while (!eventLock.try_lock() && !stalled()) plat::sleepMs(2);
            if (!eventLock.owns_lock()) {
                giveUp();
                break;
            }
        }
        if (msg.message == kMsgEventPopup && msg.wParam == kEventDayDone) {
            ++daysDone;
            if (ordering && daysDone == 1) orderedFacility = issueScriptedOrder(world, true);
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
        if (msg.message == kMsgApp) {
            noteLeaving(world, msg.wParam, msg.lParam, result, leftAt);
            if (result.hostLost && result.hostLostOnDay == 0) noteHostLost(world, startTurn, result);
        }
        plat::dispatchMessage(msg);
        if (msg.message == kMsgApp && (msg.wParam & 0x8000) != 0 && resumeIfPausedByOthers(world, app, options, result))
            ++result.pausesResumed;
    }
    const double total = secondsSince(started);
    // A run that gave up (no progress) leaves the simulation where it stands: it is paused
    // here, on this machine only, so that the wait for the peers and the hash below see one
    // minute (a peer that leaves meanwhile would set the lag wait going again). The paused
    // simulation thread resets its run event once it has stepped its last minute, also after
    // the last wake of a run that went to its end.
    const bool gaveUp = !result.error.empty();
    if (gaveUp) world.setSpeed(0);
    const Clock::time_point waitStart = Clock::now();
    while (app.simRun && app.simRun->isSet() && secondsSince(waitStart) < (gaveUp ? kStuckSeconds : 10.0))
        plat::sleepMs(1);
    if (gaveUp && !sayWhereTheSimulationStood(world, daysDone, !(app.simRun && app.simRun->isSet()),
                                              std::max(0.5, kStuckSeconds - secondsSince(waitStart)), result)) {
        // Should it go on after all, the simulation calls nothing of this run at a pause.
        pauseAfterTurn() = 0;
        pauseAtGameOver() = false;
        return result;
    }
    // A run that ends at its last turn stops at a minute it has acknowledged; one that gave up
    // stops anywhere: its minute is told, to this machine's own row among the others.
    if (!result.error.empty() && options.network != 0) announceMinute(world);
    const int turnsRun = world.turnNow() - startTurn;
    if (result.error.empty() && !endTold && turnsRun != target) result.error = "the simulation ran past the last day";
    // A host that leaves at the end has waited for this machine to reach the last minute.
    result.playedOnAlone = result.hostLost && result.hostLostOnDay != 0 && result.hostLostAtMinute < world.minuteNow();
    const uint32_t lastMinute = world.minuteNow();
    pauseAfterTurn() = 0;
    pauseAtGameOver() = false;
    atPauseTurn() = nullptr;
    if (result.error.empty() && !options.saveName.empty()) {
        if (saved) {
            result.savedAs = sessionSaveName(options.saveName.c_str());
            result.savedPath = savedPath;
            result.saveNote = saveNote;
        }
        else   // the run itself went whole: its report stands
            result.saveError = "the game could not be saved" +
                               (saveTried && !notSavedWhy.empty() ? ": " + notSavedWhy : std::string());
    }
    result.daysRun = turnsRun;
    if (ordering) {
        char line[80];
        std::snprintf(line, sizeof line, "region %u unit %08X facility %08X", world.state.localRegion, orderedUnit,
                      orderedFacility);
        result.scriptedOrders = line;
    }
    result.secondsPerDay = daysDone > 0 ? total / daysDone : 0.0;
    if (options.network != 0) {
        // Every peer stops at the same minute; none leaves before all have acknowledged it
        // (a peer that left would pause the others early). The hash is taken before the
        // session stops, as the stop changes the local view.
        const Clock::time_point waitStart = Clock::now();
        const uint32_t minute = world.minuteNow();
        const auto everyoneThere = [&] {
            const plat::Lock hold(gNetStage.tableLock());
            for (const PlayerSlot& slot : world.playerSlots)
                if (slot.state == kSlotPerson && acknowledgedMinute(slot) < minute) return false;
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
        if (options.scriptedOrders) result.playerUnits = playerUnits(world, seated);
        result.syncErrors = syncErrorsReported();
    }
    if (options.network == 1 && !options.saveName.empty()) waitForPeersToLeave(world, result);
    if (options.network != 0) keepLeavesBefore(world, lastMinute, leftAt, result);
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
