// Consistency checks of the model between two minutes: every live unit filed exactly once
// with valid back references, sound hex and carrier links, no negative pools or loads, no
// stale schedule entries, kept copies and indexes that match what they copy, view copies
// equal to the simulated ones where no edit is in flight, and no region edit in flight
// without a queued command of that region.
#include "sim/world_invariants.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "sim/minute_loop.h"
#include "world/commands.h"
#include "world/hex.h"
#include "world/region.h"
#include "world/unit_record.h"
#include "world/unit_schedule_tables.h"
#include "world/world.h"

namespace {
constexpr float kSlack = -0.001f;   // rounding below zero that is no fault

struct Checker {
    World& world;
    std::vector<std::string>* faults;
    size_t keep;
    int count = 0;

    void fault(const char* format, unsigned a, unsigned b = 0, unsigned c = 0)
    {
        ++count;
        if (!faults || faults->size() >= keep)
            return;
        char line[160];
        std::snprintf(line, sizeof line, format, a, b, c);
        faults->emplace_back(line);
    }
};

bool negative(float v) { return !(v >= kSlack); }   // NaN counts as negative
} // namespace

int checkWorldInvariants(World& world, std::vector<std::string>* faults, size_t keep)
{
    Checker check{world, faults, keep};
    // The schedule tables: each entry names a live unit whose back reference points at it,
    // and no unit is filed twice.
    std::unordered_map<uint32_t, int> filed;
    UnitScheduleTable* tables[3] = {&world.activeSchedules, &world.reserveSchedules, &world.arrivingSchedules};
    for (int k = 0; k < 3; ++k)
        for (int r = 0; r < kScheduleRegions; ++r)
            for (int c = 0; c < kScheduleCategories; ++c) {
                UnitScheduleArray& array = tables[k]->arrays[r][c];
                if (!array.entries)
                    continue;
                if (array.count() < 1 || array.count() > array.capacity())
                    check.fault("table %u region %u category %u: count past its capacity", unsigned(k), unsigned(r),
                                unsigned(c));
                for (uint32_t i = 1; i < array.count() && i < array.capacity(); ++i) {
                    UnitScheduleEntry& e = array.entries[i];
                    if (e.unit == 0)
                        continue;
                    CUnitList* u = world.unitFromHandle(e.unit);
                    if (!u) {
                        check.fault("table %u region %u: entry names no unit (handle %u)", unsigned(k), unsigned(r),
                                    e.unit);
                        continue;
                    }
                    if (u->stateFlags & kUnitRemoved)
                        check.fault("unit %08x: removed but still filed (table %u)", u->id, unsigned(k));
                    if (u->scheduleEntry != &e)
                        check.fault("unit %08x: entry in table %u has no back reference", u->id, unsigned(k));
                    if (++filed[e.unit] == 2)
                        check.fault("unit %08x: filed twice", u->id);
                }
            }

    for (CLListItem* item = world.units.first; item; item = item->next) {
        CUnitList& u = *static_cast<CUnitList*>(item);
        if ((u.stateFlags & kUnitRemoved) || u.unitType == 0)
            continue;
        if (!(u.stateFlags & kUnitPending) && filed.find(u.handle) == filed.end())
            check.fault("unit %08x: live but not filed", u.id);
        if (negative(u.load0) || negative(u.load1) || negative(u.load2) || negative(u.itemCount))
            check.fault("unit %08x: negative load or item count", u.id);
        if (u.editsInFlight < 0)
            check.fault("unit %08x: negative edits in flight", u.id);
        else if (u.editsInFlight == 0 && std::memcmp(&u.viewOrder, &u.simOrder, sizeof u.simOrder) != 0 &&
                 !(u.stateFlags & kUnitPending))
            check.fault("unit %08x: view order differs with no edit in flight", u.id);
        // Links: a rider is in its carrier's chain and in no hex; a hex-listed unit is in its hex.
        if (u.carrier) {
            bool found = false;
            for (const CUnitList* c = u.carrier->nextCarried; c && !found; c = c->nextCarried)
                found = c == &u;
            if (!found)
                check.fault("unit %08x: not in the rider chain of its carrier %08x", u.id, u.carrier->id);
            if (u.inHexList)
                check.fault("unit %08x: carried and in a hex list", u.id);
        }
        for (const CUnitList* c = u.nextCarried; c && !u.carrier; c = c->nextCarried)
            if (c->carrier != &u && !(c->stateFlags & kUnitRemoved))
                check.fault("unit %08x: rider %08x names another carrier", u.id, c->id);
    }

    // Hex lists: each listed unit stands on the hex.
    const int width = world.header.width;
    for (size_t i = 0; i < world.hexes.size() && width > 0; ++i) {
        const Hex& h = world.hexes[i];
        int guard = 0;
        for (CUnitList* u = h.units ? world.unitFromHandle(h.units) : nullptr; u; u = u->nextInHex) {
            if (++guard > 100000) {
                check.fault("hex %u: unit list loops", unsigned(i));
                break;
            }
            const uint32_t at = packHex(int(i % size_t(width)), int(i / size_t(width)));
            if (u->position != at)
                check.fault("unit %08x: listed in hex %u but stands elsewhere", u->id, unsigned(i));
        }
    }

    // The hex pass's copy of the supply levels, owners and water bits, while it is kept,
    // holds every hex's: code that changed one without telling the copy shows here.
    const World::HexSupplyCopy& supply = world.hexSupplyCopy;
    if (supply.valid && supply.cells.size() == world.hexes.size()) {
        bool level = false, owner = false, water = false;   // the first fault of each kind
        for (size_t i = 0; i < world.hexes.size(); ++i) {
            const World::SupplyCell& c = supply.cells[i];
            const Hex& h = world.hexes[i];
            if (!level && c.level != h.supplyLevel) {
                check.fault("hex %u: supply level %u, the hex pass's copy %u", unsigned(i), h.supplyLevel, c.level);
                level = true;
            }
            if (!owner && c.owner != h.owner) {
                check.fault("hex %u: owner %u, the hex pass's copy %u", unsigned(i), h.owner, c.owner);
                owner = true;
            }
            if (!water && c.water != hexPassWaterBits(world, h)) {
                check.fault("hex %u: terrain %u, the hex pass's copy of its water bits %u", unsigned(i), h.terrain,
                            c.water);
                water = true;
            }
        }
    }

    // The owner index, while it is kept for the present list, lists every unit under its
    // present owner in the list's order: code that changed an owner without marking the index
    // stale shows here.
    const World::UnitsByOwner& byOwner = world.unitsByOwner;
    if (byOwner.valid && byOwner.listed == world.units.count) {
        size_t at[256] = {};
        bool same = true;
        for (CLListItem* item = world.units.first; item && same; item = item->next) {
            const CUnitList* u = static_cast<const CUnitList*>(item);
            const std::vector<CUnitList*>& list = byOwner.lists[u->owner];
            same = at[u->owner] < list.size() && list[at[u->owner]] == u;
            ++at[u->owner];
            if (!same)
                check.fault("unit %08x: not in the owner index under its owner %u", u->id, u->owner);
        }
        for (int o = 0; o < 256 && same; ++o)
            if (at[o] != byOwner.lists[o].size()) {
                check.fault("owner %u: the owner index lists %u units, the unit list %u", unsigned(o),
                            unsigned(byOwner.lists[o].size()), unsigned(at[o]));
                same = false;
            }
    }

    // Every edit in flight is a queued command whose immediate run has counted it and whose
    // simulated run has still to count it down: a region has at most as many as it has
    // commands queued, and none when the queue holds none of its commands.
    uint32_t queued[kMaxRegions] = {};
    {
        plat::Lock queueLock(world.commandQueueLock);
        for (const CLListItem* item = world.commandQueue.first; item; item = item->next) {
            const uint32_t region = static_cast<const CCmdQueList*>(item)->command.region;
            if (region < kMaxRegions)
                ++queued[region];
        }
        for (int r = 0; r <= std::min<int>(int(world.state.highestRegionIndex), kMaxRegions - 1); ++r)
            if (const Region* region = world.region(r); region && region->editsInFlight > 0 &&
                                                        uint32_t(region->editsInFlight) > queued[r])
                check.fault("region %u: %u edits in flight with %u of its commands queued", unsigned(r),
                            unsigned(region->editsInFlight), queued[r]);
    }

    // Region pools.
    const int last = std::min<int>(int(world.state.highestRegionIndex), kMaxRegions - 1);
    for (int r = 1; r <= last; ++r) {
        const Region* region = world.region(r);
        if (!region || !region->isLive())
            continue;
        if (negative(region->popminreserve) || negative(region->poptotalarmy) || negative(region->pendingReserveCost))
            check.fault("region %u: negative manpower pool", unsigned(r));
        if (region->editsInFlight < 0)
            check.fault("region %u: negative edits in flight", unsigned(r));
    }
    return check.count;
}
