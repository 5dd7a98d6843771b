// The minute loop of one game day and its per-minute hex pass.
#include "sim/minute_loop.h"
#include "sim/sim_thread.h"

#include <chrono>
#include <algorithm>
#include <string>
#include <vector>

#include "ai/ai_thread.h"
#include "ai/region_phases.h"
#include "core/log.h"
#include "world/commands.h"
#include "world/settings.h"
#include "world/unit_record.h"
#include "world/unit_types.h"
#include "world/world.h"
#include "military/unit_step.h"
#include "nation/hex_maps.h"
#include "world/region.h"
#include "nation/scenario_events.h"
#include "world/peer_session.h"
#include "world/player_slots.h"
#include "platform/clock.h"
#include "platform/floatmode.h"
#include "world/game_options.h"
#include "world/sound_cues.h"

namespace {

constexpr uint8_t kTerrainSupplySource = 0x20;
constexpr uint8_t kTerrainWaterAccess = 0x40;
constexpr uint8_t kHexRoad = 0x08;
constexpr uint32_t kUnitUnderConstruction = 0x40000000;
constexpr uint8_t kInstallationClass = 6;
constexpr uint32_t kTypeSupplyLowers = 0x80;   // the installation lowers the step cost
constexpr uint32_t kTypeSupplySets = 0x08;     // the installation sets the step cost

// The transfer costs a terrain offers and the supply cost an infrastructure type offers.
int32_t landCost(const TerrainType& t) { return t.landSupplyCost; }
int32_t seaCost(const TerrainType& t) { return t.seaSupplyCost; }
int32_t supplyCostByte(const UnitType& t) { return t.col90; }

const TerrainType* terrainOf(const World& world, const Hex& hex)
{
    const size_t n = hex.terrainType();
    return n < world.terrainTypes.size() ? &world.terrainTypes[n] : nullptr;
}

bool isWater(const TerrainType* t) { return t && (t->terrainFlags & kTerrainWater); }

const UnitType* typeOf(const World& world, int number)
{
    return number > 0 && size_t(number) < world.unitTypes.size() ? &world.unitTypes[size_t(number)] : nullptr;
}

int32_t typeSupplyCost(const World& world, int number)
{
    const UnitType* t = typeOf(world, number);
    return t ? supplyCostByte(*t) : 0;
}

// The hex's installation: its first placed, live, finished unit of the installation class.
const CUnitList* installationOf(const World& world, const Hex& hex)
{
    int guard = 0;
    for (const CUnitList* u = world.unitFromHandle(hex.units); u && guard < 100000; u = u->nextInHex, ++guard) {
        if ((u->stateFlags & kUnitPlaced) && !(u->stateFlags & kUnitRemoved) &&
            !(u->stateFlags & kUnitUnderConstruction) && u->unitClass == kInstallationClass)
            return u;
    }
    return nullptr;
}

// The cost an installation offers a supply step, when it offers one (its state bit 0 clear
// or its type setting the cost).
bool installationCost(const World& world, const CUnitList* inst, uint32_t& typeFlags, int32_t& cost)
{
    if (!inst)
        return false;
    const UnitType* t = typeOf(world, inst->unitType);
    if (!t)
        return false;
    if ((inst->stateFlags & 1u) && !(t->flags & kTypeSupplySets))
        return false;
    typeFlags = t->flags;
    cost = supplyCostByte(*t);
    return true;
}

uint8_t featureNibble(const Hex& hex, int slot) { return uint8_t((hex.featureSlots >> (4 * slot)) & 0xF); }

bool featureActive(const Hex& hex, int slot)
{
    const uint8_t n = featureNibble(hex, slot);
    return hex.featurePresent != 0 && (n & 3) != 0 && (n & 0xC) == 0;
}

// The supply value of a feature slot's unit type.
int32_t featureValue(const World& world, const Hex& hex, int slot)
{
    const bool second = hex.featureDetail[slot] & 0x40;
    return typeSupplyCost(world, second ? kUnitTypeFeatureB : kUnitTypeFeatureA);
}

bool featurePoints(const Hex& hex, int slot, int d)
{
    const uint8_t n = featureNibble(hex, slot);
    const int a = hex.featureDetail[slot] & 7;
    const int b = (hex.featureDetail[slot] >> 3) & 7;
    return ((n & 1) && a == d) || ((n & 2) && b == d);
}

constexpr uint8_t kWaterTerrainBit = 0x1;
constexpr uint8_t kWaterAccessBit = 0x2;

bool isOpenWater(const World& world, const Hex& hex)
{
    return isWater(terrainOf(world, hex)) && !installationOf(world, hex) && !featureActive(hex, 0) &&
           !featureActive(hex, 1);
}

// Lowering a cost: a value of 0 offers nothing; a cost of 0 takes the value.
void lower(int32_t& c, int32_t v)
{
    if (v == 0)
        return;
    c = c == 0 ? v : std::min(c, v);
}

const RegionSet kNoRegions{};

const RegionSet& passageSet(World& world, int owner, int which)
{
    const Region* r = world.region(owner);
    return r ? r->work.passage[which] : kNoRegions;
}

void addContact(World& world, int owner, int other)
{
    if (Region* r = world.region(owner))
        r->work.contact.add(unsigned(other));
}

// Whether supply passes from a hex of region `from` into a hex of region `to` over the
// passage kind `which` (0 land, 1 sea). Meeting another region's hex puts the two in contact,
// and so does a closed passage.
bool passageOpen(World& world, int from, int to, int which)
{
    if (!passageSet(world, from, which).has(unsigned(to))) {
        addContact(world, from, to);
        return false;
    }
    if (to == from)
        return true;
    addContact(world, from, to);
    return passageSet(world, to, which).has(unsigned(from));
}

// Neighbour index for the hex pass: off the map resolves to the hex at (0, 0), and so does
// every neighbour of the hex at (0, 0).
uint32_t passNeighbour(const World& world, int x, int y, int d)
{
    if (x == 0 && y == 0)
        return 0;
    int nx = 0, ny = 0;
    if (!hexNeighbour(world, x, y, d, nx, ny))
        return 0;
    return uint32_t(ny * world.header.width + nx);
}

} // namespace

uint8_t periodForMinutesLeft(int32_t minutesLeft)
{
    return uint8_t(11u - (uint32_t(12 * minutesLeft) - 1u) / 1440u);
}

uint32_t pacingDelay(uint32_t speed, uint32_t t0, uint32_t now, bool fastTurn)
{
    if (fastTurn || speed == 0)
        return 0;
    // Signed: a minute that overran its share gives a negative delay, which means no sleep.
    int64_t delay = int64_t(1000u / speed) + int64_t(int32_t(t0 - now));
    delay = std::min<int64_t>(delay, 1000);
    return delay > 4 ? uint32_t(delay) : 0;
}

namespace {
// The visibility step of hex i whose owner is `owner`; the hex itself is read only when the
// local side sees its owner's land.
void visibilityStep(World& world, uint8_t* visibility, uint32_t i, int32_t bonus, uint32_t owner)
{
    int32_t v = visibility[i];
    if (v != 0)
        v = v > 10 ? v - 10 : 0;
    int32_t c = bonus;
    const uint32_t local = world.state.localRegion;
    if (owner != 0) {
        const Region* lr = world.region(int(local));
        if (owner == local || (lr && lr->work.sharedSight.has(owner)))
            c = kVisibilityByClass[world.hexes[i].flags & 3] + bonus;
    }
    v = std::max(v, c);
    if (v != visibility[i])
        visibility[i] = uint8_t(std::min(v, 254));
}
} // namespace

void hexVisibility(World& world, uint8_t* visibility, uint32_t i, int32_t bonus)
{
    visibilityStep(world, visibility, i, bonus, world.hexes[i].owner);
}

namespace {

// The supply levels the pass reads: the hexes' own bytes, or the world's packed copy of
// them (World::hexSupplyCopy), which a minute's pass reaches far more cheaply than hexes
// spread over the whole map. Every write goes to the hex and, while it is kept, the copy.
struct HexSupplyLevels {
    Hex* hexes;
    World::SupplyCell* copy;   // the kept copy, or null
    bool readCopy;             // read the copy (the pass) or the hexes
    uint8_t at(uint32_t j) const { return readCopy ? copy[j].level : hexes[j].supplyLevel; }
    uint8_t ownerAt(uint32_t j) const { return readCopy ? copy[j].owner : hexes[j].owner; }
    uint8_t waterAt(const World& world, uint32_t j) const
    {
        return readCopy ? copy[j].water : hexPassWaterBits(world, hexes[j]);
    }
    void set(uint32_t j, uint8_t v) const
    {
        hexes[j].supplyLevel = v;
        if (copy)
            copy[j].level = v;
    }
};

// The six neighbours of hex (x, y) as the pass finds them (passNeighbour); inside the map
// they are fixed offsets by the column's parity, which `offsets` allows.
void passNeighbours(const World& world, uint32_t i, int x, int y, bool offsets, uint32_t (&around)[6])
{
    const int width = world.header.width;
    if (offsets && x > 0 && x + 1 < width && y > 0 && y + 1 < world.header.height) {
        const int* dy = (x & 1) ? kHexDyOdd : kHexDyEven;
        for (int d = 0; d < 6; ++d)
            around[d] = uint32_t(int(i) + dy[d] * width + kHexDx[d]);
        return;
    }
    for (int d = 0; d < 6; ++d)
        around[d] = passNeighbour(world, x, y, d);
}

// The supply step of hex i, reading and writing the levels through `levels`.
void spreadSupply(World& world, uint32_t i, const HexSupplyLevels& levels, bool offsets)
{
    Hex& h = world.hexes[i];
    if (h.owner == 0)
        return;
    const int width = world.header.width;
    const int x = int(i % uint32_t(width));
    const int y = int(i / uint32_t(width));
    const bool source = h.terrain & kTerrainSupplySource;
    int32_t S = h.supplyLevel;
    if (S > 6) {
        const int ho = h.owner;
        const bool hOpen = isOpenWater(world, h);
        uint32_t around[6];
        passNeighbours(world, i, x, y, offsets, around);
        bool connected = false;
        // A neighbour's owner and terrain come from the copy: its hex is read only when its
        // terrain is water and an installation or feature could close it.
        for (int d = 0; d < 6 && !connected; ++d) {
            const uint32_t j = around[d];
            if (levels.at(j) <= S)
                continue;
            const uint8_t water = levels.waterAt(world, j);
            if (!hOpen)
                connected = passageSet(world, ho, 0).has(levels.ownerAt(j)) &&
                            !((water & kWaterTerrainBit) && isOpenWater(world, world.hexes[j]));
            else
                connected = water != 0 && passageSet(world, ho, 1).has(levels.ownerAt(j));
        }
        if (!connected && !source) {
            S -= std::min(S, 60);
            levels.set(i, uint8_t(S));
        } else {
            const TerrainType* th = terrainOf(world, h);
            const int32_t roadValue = typeSupplyCost(world, kUnitTypeRoad);
            // What the hex itself offers a land step, but for its features (which depend on
            // the direction): found once, on the first step that asks.
            bool baseKnown = false;
            int32_t base = 0;
            for (int d = 0; d < 6; ++d) {
                const uint32_t j = around[d];
                const int32_t nLevel = levels.at(j);
                if (nLevel >= S - 6)
                    continue;
                Hex& n = world.hexes[j];
                const int no = n.owner;
                const TerrainType* tn = terrainOf(world, n);
                int32_t c1 = 0;
                if (isWater(tn) && (isWater(th) || (h.terrain & kTerrainWaterAccess))) {
                    if (passageOpen(world, ho, no, 1)) {
                        const int32_t hc = th ? seaCost(*th) : 0, nc = tn ? seaCost(*tn) : 0;
                        c1 = nc == 0 ? 0 : (hc == 0 ? 40 : hc);
                    }
                }
                int32_t c2 = 0;
                if (passageOpen(world, ho, no, 0)) {
                    uint32_t flags = 0;
                    int32_t value = 0;
                    if (!baseKnown) {
                        base = th ? landCost(*th) : 0;
                        if (installationCost(world, installationOf(world, h), flags, value)) {
                            if (flags & kTypeSupplyLowers)
                                lower(base, value);
                            else if (flags & kTypeSupplySets)
                                base = value;
                        }
                        if (h.flags & kHexRoad)
                            lower(base, roadValue);
                        baseKnown = true;
                    }
                    int32_t c = base;
                    for (int slot = 1; slot >= 0; --slot)
                        if (featureActive(h, slot) && featurePoints(h, slot, d))
                            lower(c, featureValue(world, h, slot));
                    bool passable = tn && landCost(*tn) != 0;
                    for (int slot = 0; slot < 2 && !passable; ++slot)
                        passable = featureActive(n, slot) && featurePoints(n, slot, 5 - d) &&
                                   featureValue(world, n, slot) != 0;
                    if (!passable && installationCost(world, installationOf(world, n), flags, value))
                        passable = (flags & (kTypeSupplyLowers | kTypeSupplySets)) && value != 0;
                    if (!passable)
                        passable = (n.flags & kHexRoad) && roadValue != 0;
                    if (passable)
                        c2 = c == 0 ? 40 : c;
                }
                const int32_t cost = std::max(c1, c2);
                if (cost > 0) {
                    const int32_t raised = std::min(S / 10 + 1 + nLevel, S - cost);
                    if (raised > nLevel)
                        levels.set(j, uint8_t(std::min(raised, 255)));
                }
            }
        }
    }
    if (h.supplyLevel != 0 && !source)
        levels.set(i, uint8_t(h.supplyLevel - 1));
}

} // namespace

uint8_t hexPassWaterBits(const World& world, const Hex& hex)
{
    return uint8_t((isWater(terrainOf(world, hex)) ? kWaterTerrainBit : 0) |
                   ((hex.terrain & kTerrainWaterAccess) ? kWaterAccessBit : 0));
}

void hexSupply(World& world, uint32_t i)
{
    World::HexSupplyCopy& copy = world.hexSupplyCopy;
    const bool kept = copy.valid && copy.cells.size() == world.hexes.size();
    spreadSupply(world, i, HexSupplyLevels{world.hexes.data(), kept ? copy.cells.data() : nullptr, false}, false);
}

void runHexPass(World& world, uint8_t* visibility)
{
    WorldState& state = world.state;
    const uint32_t hexCount = uint32_t(std::min<size_t>(world.hexes.size(), size_t(std::max(world.header.hexCount, 0))));
    if (hexCount == 0 || world.header.width <= 0)
        return;
    int32_t bonus = 0;
    if (const Region* local = world.region(int(state.localRegion)))
        if (local->work.intelligenceLevel >= 0.1f)
            bonus = plat::floatToInt(local->work.intelligenceLevel * 20.0f);
    const bool fog = visibility && (world.setup.head.ruleFlags & kRuleFogOfWar);
    if (state.shiftRegister == 0)
        state.shiftRegister = 1;   // a stuck generator would never draw a hex
    World::HexSupplyCopy& copy = world.hexSupplyCopy;
    if (!copy.valid || copy.cells.size() != world.hexes.size()) {
        copy.cells.resize(world.hexes.size());
        for (size_t k = 0; k < world.hexes.size(); ++k) {
            const Hex& h = world.hexes[k];
            copy.cells[k] = World::SupplyCell{h.supplyLevel, h.owner, hexPassWaterBits(world, h), 0};
        }
        copy.valid = true;
    }
    World::SupplyCell* cells = copy.cells.data();
    const HexSupplyLevels levels{world.hexes.data(), cells, true};
    const uint32_t width = uint32_t(world.header.width);
    int32_t visited = 0;
    while (visited < state.hexQuota) {
        state.shiftRegister = stepShiftRegister(state.shiftRegister);
        const uint32_t first = state.shiftRegister - 1;
        if (first >= hexCount)
            continue;
        for (uint32_t i = first; i < hexCount; i += 4095) {
            // The hexes of a run lie far apart: fetch the cell twelve steps on, and six steps
            // on, when the hex has an owner (an unowned hex is passed over on its cell), the
            // cells and the hexes of the three rows its supply reaches (a row of three hexes
            // spans two cache lines).
            if (const uint32_t j = i + 12 * 4095; j < hexCount)
                __builtin_prefetch(cells + j);
            if (const uint32_t j = i + 6 * 4095; j < hexCount) {
                if (cells[j].owner != 0) {
                    const Hex* hj = &world.hexes[j];
                    __builtin_prefetch(cells + j - 1, 1);
                    __builtin_prefetch(hj - 1, 1);
                    __builtin_prefetch(reinterpret_cast<const char*>(hj + 2) - 1, 1);
                    if (j >= width + 1) {
                        __builtin_prefetch(cells + j - width - 1, 1);
                        __builtin_prefetch(hj - width - 1, 1);
                        __builtin_prefetch(reinterpret_cast<const char*>(hj - width + 2) - 1, 1);
                    }
                    if (j + width + 1 < hexCount) {
                        __builtin_prefetch(cells + j + width - 1, 1);
                        __builtin_prefetch(hj + width - 1, 1);
                        __builtin_prefetch(reinterpret_cast<const char*>(hj + width + 2) - 1, 1);
                    }
                }
                if (fog)
                    __builtin_prefetch(visibility + j, 1);
            }
            const uint32_t owner = cells[i].owner;
            if (fog)
                visibilityStep(world, visibility, i, bonus, owner);
            if (owner != 0)
                spreadSupply(world, i, levels, true);
            ++visited;
        }
    }
}

namespace {

// A lag wait this long is told in the session log.
constexpr uint32_t kLagToldAfterMs = 3000;
// A lag wait looks at the players this often even when the network says nothing.
constexpr uint32_t kLagLookMs = 20;

// The minute each person's slot has acknowledged, as the lag test reads them ("slot 1 at
// 4320, slot 2 at 4305").
std::string acknowledgedMinutes(const World& world)
{
    PlayerSlot rows[kPlayerSlotCount];
    if (plat::CriticalSection* table = peerSession().slotTableLock()) {
        const plat::Lock hold(*table);
        std::copy(std::begin(world.playerSlots), std::end(world.playerSlots), rows);
    } else {
        std::copy(std::begin(world.playerSlots), std::end(world.playerSlots), rows);
    }
    std::string text;
    for (int s = 0; s < kPlayerSlotCount; ++s) {
        if (rows[s].state != kSlotPerson) continue;
        if (!text.empty()) text += ", ";
        text += "slot " + std::to_string(s) + " at " + std::to_string(acknowledgedMinute(rows[s]));
    }
    return text.empty() ? "no person's slot" : text;
}

} // namespace

uint32_t runDayRealtime(SimulationContext& ctx)
{
    World& world = ctx.world;
    WorldState& state = world.state;
    uint32_t sleepSkip = 0;
    int32_t phase = 0;
    if (state.minuteOfDay == 0)
        return 0;
    bool dayStart = true;
    while (state.minuteOfDay != 0) {
        const uint8_t period = periodForMinutesLeft(int32_t(state.minuteOfDay));
        if (period != state.period) {
            // The title bar's clock reads the period under the world lock.
            const plat::Lock hold(world.worldLock);
            state.period = period;
            phase = 0;
        }
        const uint32_t t0 = plat::tickCount();

        // Due commands, each under the world lock, the queue lock only to peek and unlink.
        drainDueCommands(world);

        bool roundDue = false;
        {
            plat::Lock worldLock(world.worldLock);
            state.unitStepCount = 0;
            const auto stepStart = std::chrono::steady_clock::now();   // measured only
            simulationTimings().unitMinutes += stepUnits(world, state.minuteCounter);
            simulationTimings().unitStepNs += uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                           std::chrono::steady_clock::now() - stepStart)
                                                           .count());
            // The day's passes may have changed supply levels: the hex pass takes its copy
            // afresh on the day's first minute.
            if (dayStart)
                world.supplyLevelsChanged();
            dayStart = false;
            std::vector<uint8_t>& sight = lineOfSightMap();
            runHexPass(world, sight.size() >= world.hexes.size() && !sight.empty() ? sight.data() : nullptr);
            runDueScenarioEvents(world, 0);
            if (state.period != 0 && state.minuteOfDay % 5 == 0) {
                runRegionPhase(world, state.period, phase);
                ++phase;
            }
            roundDue = aiRoundDue(state.minuteOfDay);
            world.advanceMinute();
        }
        // The computer players' passes of this minute, against the world as it now stands.
        if (roundDue)
            runAiRound(world);

        if (state.gameState == 1) {
            // The screens show the countdown and the running flag: written under the world lock.
            plat::Lock turnLock(world.worldLock);
            state.turnCountdown -= 1;
            if (state.turnCountdown == 0) {
                state.savedSpeedLevel = uint8_t(speedLevelFor(state, ctx.options));
                setGameSpeed(world, 0, true, ctx.options);
                state.stateFlags &= uint8_t(~kStateFlagRunning);
                playInterfaceCue(20, -1.0f);
            }
        }

        if (ctx.quit.isSet())
            return kSimExitQuitAfterMinute;

        const uint32_t slices = std::max<uint32_t>(ctx.settings.sysAckSlices, 1);
        if (state.minuteCounter % slices == 0) {
            const MinuteAck ack{kMinuteAckKind, sizeof(MinuteAck), peerSession().localSlot, state.minuteCounter};
            peerSession().sendTo(&ack, 0, true, 0, nullptr);   // fails quietly without a session
        }

        bool lagging = false, lagTold = false;
        // When the lag wait of this minute began, moved on by the time this process did not run
        // (stopped, starved of a core) and by a pause, in which the loop stands: neither is a
        // wait for the others.
        uint32_t lagSince = 0;
        plat::OwnStallWatch ownStall;
        bool pauseTold = false;
        for (;;) {
            clearRunWhilePaused(ctx);
            // A told wait that a pause holds (a player left, the host was lost) says so: the log
            // does not end on a wait that seems to hang.
            if (lagTold && !pauseTold && !ctx.run.isSet()) {
                pauseTold = true;
                writeLog(gAppWindow, "Lag wait: minute %u stands paused after %u ms (%s)\n", state.minuteCounter,
                         plat::tickCount() - lagSince, acknowledgedMinutes(world).c_str());
            }
            // The minute's rest, on its first turn (with no rest set, as fast as it goes, a
            // minute that need not wait goes straight on). The later turns wait for the others.
            if (!lagging && ++sleepSkip > ctx.settings.sysSleepSkipDef) {
                if (ctx.settings.sysSleepTurnprocDef != 0)
                    plat::sleepMs(ctx.settings.sysSleepTurnprocDef);
                sleepSkip = 0;
            }
            if (plat::waitAny({&ctx.quit, &ctx.run}) == 0)
                return kSimExitQuitWhileWaiting;
            // The slot table changes on the network thread while players come and go.
            bool inStep;
            if (plat::CriticalSection* table = peerSession().slotTableLock()) {
                const plat::Lock hold(*table);
                inStep = playersInStep(state, world.playerSlots, world.networkSession);
            } else {
                inStep = playersInStep(state, world.playerSlots, world.networkSession);
            }
            if (lagging)
                lagSince += ownStall.turn();
            if (inStep) {
                if (lagTold)
                    writeLog(gAppWindow, "Lag wait: minute %u went on after %u ms (%s)\n", state.minuteCounter,
                             plat::tickCount() - lagSince, acknowledgedMinutes(world).c_str());
                break;
            }
            // A wait for the peers that lasts is told once, with what each has acknowledged:
            // a game that hangs on it says why in its log.
            const uint32_t now = plat::tickCount();
            if (!lagging) {
                lagging = true;
                lagSince = now;
                ownStall.turn();
            } else if (!lagTold && now - lagSince >= kLagToldAfterMs) {
                lagTold = true;
                writeLog(gAppWindow, "Lag wait: minute %u (lead %u) has waited %u ms for the players' acknowledged "
                                     "minutes: %s\n",
                         state.minuteCounter, state.commandLead, now - lagSince, acknowledgedMinutes(world).c_str());
            }
            // Asleep until the network brings an acknowledgement or a change of the players,
            // looking again now and then all the same: a copy waiting for a stopped, slow or
            // gone partner leaves the processor to the others, the partner among them.
            if (plat::waitAny({&ctx.quit, &peerSession().playersMoved()}, kLagLookMs) == 0)
                return kSimExitQuitWhileWaiting;
        }

        const uint32_t delay =
            pacingDelay(world.speedNow(), t0, plat::tickCount(),
                        (ctx.options.flags3 & optFlags3::fastturn) != 0 || unpacedRun().load());
        if (delay > 0)
            plat::sleepMs(delay);
    }
    return 0;
}
