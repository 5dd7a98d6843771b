// The per-minute unit step: the region rotation, the walk of the schedule tables, the stage
// chain of each unit whose countdown ran out, the two ends of a step and recovery.
#include "military/unit_step.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "military/hex_path.h"
#include "military/spotting.h"
#include "military/unit_schedule.h"
#include "military/unit_stages.h"
#include "military/unit_types.h"
#include "world/hex.h"
#include "world/hex_path_record.h"
#include "world/unit_record.h"
#include "world/unit_schedule_tables.h"
#include "world/world.h"

namespace {
constexpr uint32_t kUnchanged = 0x2000000;
constexpr uint32_t kMoving = 0x800000;

Hex* hexOfUnit(World& world, const CUnitList& unit)
{
    const int width = world.header.width;
    if (width <= 0)
        return nullptr;
    int x = packedHexX(unit.position);
    const int y = packedHexY(unit.position);
    if (x >= width)
        x %= width;
    else if (x < 0)
        x += width;
    return world.hexAt(x, y);
}

// The chain of a free unit, from its start stage to its free end.
void stepFreeUnit(UnitStepFrame& f)
{
    CUnitList& u = f.unit;
    if (freeUnitStartStages(f) == StageResult::Abandon)
        return;
    if (orderMovementStage(f) == StageResult::Abandon)
        return;
    if (u.stateFlags & kUnitTypeFlag800) {
        endFreeUnitStep(f, true);
        return;
    }
    using Stage = StageResult (*)(UnitStepFrame&);
    static constexpr Stage kStages[] = {engagementStage, resupplyStep, cargoStage, arrivalStage,
                                        mergeSplitStage, boardingStage, cargoReleaseStage};
    for (size_t i = 0; i < std::size(kStages); ++i) {
        if (i == 0 && f.skipEngagement)
            continue;
        const StageResult r = kStages[i](f);
        if (r == StageResult::Abandon || r == StageResult::EndStep)
            return;
    }
    endFreeUnitStep(f, false);
}

void stepUnit(World& world, CUnitList& u, int elapsed, int table, int category)
{
    UnitStepFrame f(world, u);
    f.type = unitTypeById(world, u.unitType);
    f.owner = world.region(u.owner);
    f.ticks = elapsed + 1;
    f.table = table;
    f.category = category;
    f.wasUnchanged = (u.stateFlags & kUnchanged) != 0;
    u.stateFlags |= kUnchanged;
    if (table == 1) {
        if (category == 5)
            embarkedReserveStage(f);
        else
            reserveUnitStage(f);
        return;
    }
    if (category == 4) {
        facilityStage(f);
        return;
    }
    if (u.carrier) {
        carriedUnitStage(f);
        return;
    }
    f.hex = hexOfUnit(world, u);
    // The search context takes this unit's parameters for its step only: the entry set it
    // points at lives in the frame.
    HexSearchContext& ctx = hexSearchContext();
    const int32_t moveClass = ctx.moveClass, mover = ctx.moverRegion, cap = ctx.useTerrainCap,
                  weight = ctx.distanceWeight, penalty = ctx.ownerPenaltyWeight;
    const RegionSet* mask = ctx.entryMask;
    stepFreeUnit(f);
    ctx.moveClass = moveClass;
    ctx.moverRegion = mover;
    ctx.useTerrainCap = cap;
    ctx.distanceWeight = weight;
    ctx.ownerPenaltyWeight = penalty;
    ctx.entryMask = mask;
}

uint32_t walkArray(World& world, UnitScheduleTable& tableRef, int region, int category, int table)
{
    UnitScheduleArray& array = tableRef.arrays[region][category];
    if (!array.entries)
        return 0;
    const uint32_t count = array.count();
    if (count <= 1)
        return 0;
    // Only the entries due this minute are visited, in index order; the others count down
    // by the array's walk number.
    beginScheduleWalk(array);
    // The three entries due after the present one, as the bits stood at the last look: they
    // only choose what is fetched ahead (a stage may mark others due), so the chain is taken
    // on while it holds and looked up afresh when it does not.
    uint32_t chain[3] = {};
    for (uint32_t i = nextDueEntry(array); i != 0; i = nextDueEntry(array)) {
        if (chain[0] == i && chain[1] != 0) {
            chain[0] = chain[1];
            chain[1] = chain[2];
        } else {
            chain[0] = peekDueEntry(array, i);
            chain[1] = chain[0] ? peekDueEntry(array, chain[0]) : 0;
        }
        chain[2] = chain[1] ? peekDueEntry(array, chain[1]) : 0;
        // The walk is bound by memory, each unit a chain of misses: the store's table entry
        // of the unit three ahead; the record of the unit two ahead (the named fields: the
        // stages read from all of them), with the hex it stands on and its owner summary
        // (from the entry's hex: the stages start with both); and the routes of the next
        // unit, whose record is in by now.
        if (chain[2] != 0)
            world.prefetchUnitEntry(array.entries[chain[2]].unit);
        if (const uint32_t ahead = chain[1]) {
            if (const CUnitList* next = world.unitFromHandle(array.entries[ahead].unit)) {
                const char* rec = reinterpret_cast<const char*>(next);
                const char* end = reinterpret_cast<const char*>(next->rest);
                for (; rec < end; rec += 64)
                    __builtin_prefetch(rec, 1);
            }
            const uint32_t at = array.entries[ahead].hexPos;
            const int x = packedHexX(at), y = packedHexY(at);
            if (x >= 0 && x < world.header.width && y >= 0) {
                const size_t k = size_t(y) * size_t(world.header.width) + size_t(x);
                if (k < world.hexes.size())
                    __builtin_prefetch(&world.hexes[k]);
                if (k < world.hexOccupancy.owners.size())
                    __builtin_prefetch(&world.hexOccupancy.owners[k]);
            }
        }
        if (chain[0] != 0)
            if (const CUnitList* next = world.unitFromHandle(array.entries[chain[0]].unit)) {
                if (const HexPath* p = next->path)
                    __builtin_prefetch(&p->flags, 1);
                if (const HexPath* p = next->path2)
                    __builtin_prefetch(&p->flags, 1);
            }
        // A stage may grow the array: take the block afresh for every entry.
        CUnitList* u = world.unitFromHandle(array.entries[i].unit);
        if (!u || (u->stateFlags & kUnitRemoved)) {
            vacateScheduleEntry(array, i);   // a removed unit that kept its entry is never stepped
            continue;
        }
        stepUnit(world, *u, scheduleElapsed(array, i), table, category);
        settleTakenEntry(array, i);
    }
    endScheduleWalk(array);
    return count - 1;
}
} // namespace

void recoverUnit(CUnitList& u)
{
    if (!(u.wear > 0.0f))
        return;
    u.wear = std::max(0.0f, u.wear - (u.condition2 + u.condition + u.experience) * 0.006666667f);
    const float root = (u.alertness + 0.8f) * (u.experience + 1.0f);
    u.strength = (u.condition + 0.2f) * u.itemCount * (root > 0.0f ? std::sqrt(root) : 0.0f) *
                 std::min(u.condition2 + 0.2f, 1.3f);
    u.effectiveStrength = u.wear > 0.0f ? u.strength * (1.01f - u.wear) : u.strength;
    u.stateFlags2 &= ~0x40000000u;
    u.stateFlags &= ~kUnchanged;
}

void endCarriedUnitStep(UnitStepFrame& f, int interval)
{
    CUnitList& u = f.unit;
    int n = interval;
    if (n <= 0) {
        if (u.timerAction == 0)
            recoverUnit(u);
        if (!(u.stateFlags & kUnchanged) && u.timerAction == 0 && u.editsInFlight == 0)
            u.viewOrder = u.simOrder;
        if (u.timerAction == 0)
            u.timerAction = 3;
        const bool idle = f.wasUnchanged && (u.stateFlags & kUnchanged);
        n = idle ? (u.simOrder.orderFlags == 0 ? 72 : 18) : u.timerAction;
    }
    restartUnitCountdown(u, uint16_t(n - 1));
}

void endFreeUnitStep(UnitStepFrame& f, bool spottingOnly)
{
    World& world = f.world;
    CUnitList& u = f.unit;
    UnitOrder& o = u.simOrder;
    if (!spottingOnly) {
        if (!f.holdBitHandled && (o.orderFlags & 0x8000))
            u.spotTimer = 0;
        if (o.orderFlags == 0 && o.typeBits == 0 && u.fireDelay == 0) {
            if (((o.settings >> 16) & 3) < 3)
                u.stateFlags &= ~0x800000u;
        } else if ((o.orderFlags & 0x1FFFFFDFu) == 0) {
            u.stateFlags &= ~kUnchanged;
        }
        if ((u.stateFlags & kUnchanged) || f.wasUnchanged)
            u.stateFlags2 &= ~0x40000000u;
        if (u.editsInFlight == 0)
            u.viewOrder = o;
    }
    // Spotting.
    if (u.spotTimer == 0) {
        if ((world.setup.head.ruleFlags & kRuleFogOfWar) && !(u.stateFlags & kUnitPlaced)) {
            if (spottingScan(world, u) && u.scheduleEntry)
                std::memcpy(u.scheduleEntry->seenBy, u.scheduleWords, sizeof u.scheduleWords);
        }
        u.spotTimer = 1440;
    }
    // Timers.
    if (u.timerAction == 0)
        u.timerAction = 3;
    if (u.timerList == 0)
        u.timerList = 6;
    if (u.timerArrival == 0) {
        const int d = world.setup.head.difficulty[0];
        u.timerArrival = uint8_t(d < 2 ? (3 - d) * 18 : 18);
    }
    int stored;
    if ((u.stateFlags & (0x100u | 0x8000000u)) || (o.orderFlags & kMoving)) {
        stored = 0;
    } else if (f.wasUnchanged && (u.stateFlags & kUnchanged)) {
        const int defcon = f.owner ? f.owner->simulated.defcon : 0;
        const int rate = f.type ? typeFireRate(*f.type) : 0;
        stored = std::max(50 - 8 * defcon - rate, 3) - 1;
    } else {
        stored = int(u.timerAction) - 1;
    }
    if (u.wakeTimer != 0)
        stored = std::min(stored, int(u.wakeTimer) - 1);
    restartUnitCountdown(u, uint16_t(std::max(stored, 0)));
}

uint32_t stepUnits(World& world, uint32_t minute)
{
    const int N = int(std::min<uint32_t>(world.state.highestRegionIndex, kScheduleRegions - 1));
    if (N < 1)
        return 0;
    uint32_t walked = 0;
    const int first = int(minute % uint32_t(N)) + 1;
    static constexpr int kActiveCategories[] = {0, 1, 2, 3, 4};
    static constexpr int kReserveCategories[] = {0, 1, 2, 3, 5};
    int r = first;
    beginSpottingWalk();
    // The head of each array is fetched one region ahead of the walk.
    const auto fetchHeads = [&](int region) {
        for (int c : kActiveCategories)
            if (const UnitScheduleEntry* head = world.activeSchedules.arrays[region][c].entries.get())
                __builtin_prefetch(head);
        for (int c : kReserveCategories)
            if (const UnitScheduleEntry* head = world.reserveSchedules.arrays[region][c].entries.get())
                __builtin_prefetch(head);
    };
    // Each array's head and first entries again just before the array ahead of it is walked:
    // the stepped units' work pushes the heads fetched a region earlier out of the cache.
    const auto fetchStart = [](const UnitScheduleArray& a) {
        if (const UnitScheduleEntry* head = a.entries.get()) {
            const char* p = reinterpret_cast<const char*>(head);
            for (int line = 0; line < 4; ++line)
                __builtin_prefetch(p + 64 * line, 1);
        }
    };
    fetchHeads(r);
    do {
        const int next = r == N ? 1 : r + 1;
        fetchHeads(next);
        const UnitScheduleArray* order[11];
        int n = 0;
        for (int c : kActiveCategories)
            order[n++] = &world.activeSchedules.arrays[r][c];
        for (int c : kReserveCategories)
            order[n++] = &world.reserveSchedules.arrays[r][c];
        order[n] = &world.activeSchedules.arrays[next][0];
        for (int k = 0; k < 10; ++k) {
            fetchStart(*order[k + 1]);
            const bool reserve = k >= 5;
            walked += walkArray(world, reserve ? world.reserveSchedules : world.activeSchedules, r,
                                reserve ? kReserveCategories[k - 5] : kActiveCategories[k], reserve ? 1 : 0);
        }
        r = next;
    } while (r != first);
    endSpottingWalk();
    return walked;
}

