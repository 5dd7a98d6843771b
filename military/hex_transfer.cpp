// Hex ownership transfer, re-homing a hex's filed units and the daily facility wear.
#include "military/hex_transfer.h"

#include <algorithm>
#include <vector>

#include "military/facilities.h"
#include "military/hex_units.h"
#include "military/unit_operations.h"
#include "military/unit_orders.h"
#include "military/unit_schedule.h"
#include "military/unit_transfer.h"
#include "military/unit_types.h"
#include "nation/production_queue.h"
#include "world/region.h"
#include "world/run_tally.h"
#include "world/session_state.h"
#include "world/unit_record.h"
#include "world/world.h"

namespace {

// Cleared in rehomeHexReserveUnits for reserve units whose owner can man them and for the selected
// active units at the hex.
constexpr uint32_t kUnitAwaitingHome = 0x100000;

// Group 3 picks category 3 alone, while 2 picks both 2 and 3; a group of 4 or more matches
// nothing.
bool categorySelected(int category, int group)
{
    if (category > 3)
        return false;
    if (group < 0)
        return true;
    if (group == 2)
        return category == 2 || category == 3;
    return category == group;
}

// The units filed at the hex in the selected categories of one table of the region.
std::vector<CUnitList*> filedAt(World& world, UnitScheduleTable& table, int region, uint32_t packed, int group)
{
    // The units are gathered into a list of their own because the caller switches, transfers and
    // orders them, which may change the schedule arrays while they would still be walked.
    std::vector<CUnitList*> found;
    if (region < 0 || region >= kScheduleRegions)
        return found;
    for (int c = 0; c < 4; ++c) {
        if (!categorySelected(c, group))
            continue;
        UnitScheduleArray& array = table.arrays[region][c];
        // Entry 0 is skipped, so an array with a count of 0 or 1 yields nothing.
        for (uint32_t i = 1; i < array.count(); ++i) {
            const UnitScheduleEntry* e = array.entry(i);
            if (!e || e->unit == 0 || e->hexPos != packed)
                continue;
            if (CUnitList* u = world.unitFromHandle(e->unit); u && !(u->stateFlags & kUnitRemoved))
                found.push_back(u);
        }
    }
    return found;
}

} // namespace

float hexPopulationShare(uint16_t value)
{
    // The two low bits are scale flags and are masked out of the amount. Value 7 gives 4 * 256 *
    // 16 = 16384.
    float a = float(value & 0xFFFC);
    if (value & 2)
        a *= 256.0f;
    if (value & 1)
        a *= 16.0f;
    return a;
}

// The population moves first, while hex.owner still names the old region; then the owner byte
// changes, and last the units follow. An out-of-range new owner also returns 0 with nothing
// changed.
int transferHexOwner(World& world, Hex& hex, int newOwner, bool full)
{
    if (newOwner == hex.owner || newOwner < 0 || newOwner >= kMaxRegions)
        return 0;
    Region* from = world.region(hex.owner);
    Region* to = world.region(newOwner);
    const float a = hexPopulationShare(hex.value);
    float v = a;
    // The hex takes along its proportional part of the civilians: a share of 100 from a base of
    // 1000 with 500 civilians gives v = 150. The zero test on the base guards the division; in the
    // map editor only the bare share moves.
    if (from && !sessionState().mapEditor && from->hexBasePopulation != 0.0f && from->civilianPopulation != 0.0f)
        v = a + a / from->hexBasePopulation * from->civilianPopulation;
    const float extra = v - a;
    // The old owner's per-head value, read before it changes.
    const float fromPerHead = from ? from->gdpc : 0.0f;
    if (from) {
        // The reserve shrinks by the fraction of people lost: 200 with 150 of 1000 leaving becomes
        // 170. A total of 0 takes the first branch too, so the division below is not reached with
        // it.
        if (v >= from->totalPopulation)
            from->popminreserve = 0.0f;
        else
            from->popminreserve = std::max(from->popminreserve - from->popminreserve * (v / from->totalPopulation), 0.0f);
        from->totalPopulation = std::max(from->totalPopulation - v, 1.0f);
        from->civilianPopulation -= extra;
        from->hexBasePopulation -= a;
    }
    // Worked out once so that both regions' land counts change by the same kind of hex.
    const bool land = hexLandCost(world, hex) != 0 || (hex.flags & 0x40);
    if (to) {
        // Weight of the residents in the blend below, which ends midway between the weighted
        // average and the present value: 300 people at 10 joined by 100 at 20 average 12.5, giving
        // 11.25.
        const float oldPopulation = to->totalPopulation;
        to->totalPopulation += v;
        to->civilianPopulation += extra;
        to->hexBasePopulation += a;
        // A new owner without people takes the value per head of the arrivals.
        if (to->totalPopulation > 0.0f)
            to->gdpc = ((to->gdpc * oldPopulation + v * fromPerHead) / to->totalPopulation + to->gdpc) * 0.5f;
        to->addLand(1, land);
    }
    if (from)
        from->addLand(-1, land);
    const int oldOwner = hex.owner;
    if (full && hex.secondRegion == oldOwner)
        hex.secondRegion = uint8_t(newOwner);
    hex.owner = uint8_t(newOwner);
    world.hexOwnerChanged(hex);
    ++runTally().hexesTaken;
    // The next link is read after the body, so setUnitOwner and fileUnit must leave the hex chain
    // intact. Units skipped here keep their old owner.
    for (CUnitList* u = firstUnitInHex(world, hex); u; u = u->nextInHex) {
        if (!(u->stateFlags & kUnitPlaced) || (u->stateFlags & (kUnitRemoved | kUnitExcluded)) || u->unitType == 0)
            continue;
        // The schedule tables are indexed by region, so the owner is set before the unit is filed.
        setUnitOwner(world, *u, newOwner);
        fileUnit(world, ScheduleTableKind::Active, *u);
        u->viewOrder = u->simOrder;
    }
    return 1;
}

void rehomeHexReserveUnits(World& world, Hex& hex, bool release, bool orderStranded, int region, int group)
{
    const uint32_t packed = hexPackedPosition(world, hex);
    Region* owner = world.region(hex.owner);
    int failures = 0;
    for (CUnitList* u : filedAt(world, world.reserveSchedules, hex.owner, packed, group)) {
        const UnitType* t = unitTypeById(world, u->unitType);
        Region* unitOwner = world.region(u->owner);
        const float cost = t ? float(typeManpowerPerItem(*t)) * u->itemCount : 0.0f;
        // Four items at 30 heads each need a reserve of at least 120. The reserve is only compared
        // here, not reduced, and an unknown type costs 0.
        if (unitOwner && unitOwner->popminreserve >= cost) {
            // Failures count only units left in reserve without an order, so after eight of them
            // the remaining affordable units are passed over.
            if (failures >= 8)
                continue;
            switchUnitReserve(world, *u, 0);
            switchUnitReserve(world, *u, 1);
            u->stateFlags &= ~kUnitAwaitingHome;
            // Tested after both switches: a bit still set means the unit stayed in reserve.
            if (u->simOrder.statusBits & kOrderStatusReserve) {
                if (orderStranded && owner)
                    unitOrderCommand(world, u->id, *owner, hex.owner);
                else
                    ++failures;
            } else {
                clearUnitOrder(world, *u, false);
                clearUnitOrder(world, *u, true);
            }
        } else if (orderStranded && owner) {
            unitOrderCommand(world, u->id, *owner, hex.owner);
        } else if (region >= 0) {
            transferUnitToRegion(world, *u, region, 1, 0);
        }
    }
    // Gathered after the reserve loop, so units which that loop moved into the active table are
    // included.
    for (CUnitList* u : filedAt(world, world.activeSchedules, hex.owner, packed, group))
        u->stateFlags &= ~kUnitAwaitingHome;
    for (CUnitList* u : filedAt(world, world.arrivingSchedules, hex.owner, packed, group)) {
        // With release set, a hex without an owner record leaves its arriving units alone, even
        // when a region is given.
        if (release) {
            if (owner)
                unitOrderCommand(world, u->id, *owner, hex.owner);
        } else if (region >= 0) {
            transferUnitToRegion(world, *u, region, 1, 0);
        }
    }
    if (CUnitList* base = hexFacilityInSlot(world, hex, kBaseSlot, true)) {
        if (base->pendingCount != 0.0f)
            drainBasePending(world, *base);
        if (release) {
            uint8_t* counters = unitSkills(*base);
            if (group >= 0 && group < 4)
                counters[group] = 0;
            else
                std::fill(counters, counters + 4, uint8_t(0));
        }
    }
}

void transferHexUnitsByRelation(World& world, Hex& hex, int region, int group)
{
    // With both switches on, region matters only for reserve units of a hex whose owner has no
    // region record.
    rehomeHexReserveUnits(world, hex, true, true, region, group);
}

void dailyUnitHexPass(World& world, CUnitList& facility)
{
    const UnitType* t = unitTypeById(world, facility.unitType);
    Hex* hex = unitHex(world, facility);
    if (!t || !hex)
        return;
    bool flag20 = false;
    const float support = hexFacilitySupport(world, *hex, &flag20);
    // Support 2, work 100 and a wear rate of 0.5 give 2 / 100 * 0.5 * 10 = 0.1 items a day.
    const float work = typeBuildWorkPerItem(*t);
    // A type without build work does not wear.
    const float wear = work > 0.0f ? support * (1.0f / work) * hexWearRate(*hex) * 10.0f : 0.0f;
    float amount;
    if ((facility.simOrder.stateFlags & (1u << 25)) &&
        (flag20 || (hex->secondRegion == facility.owner && hex->mapByte2 > 0))) {
        // In this case the whole count goes in one day, whatever the wear.
        amount = facility.itemCount;
    } else {
        amount = std::min(wear, facility.itemCount);
    }
    facility.itemCount -= amount;
    if (facility.itemCount > 0.0f) {
        // Half an item caps the feature at 120; from 1.0625 items upward the cap lies at or above
        // 255 and changes nothing.
        if (hexLandCost(world, *hex) == 0)
            // Compared as floats: the count may come from a peer's placement, far past an int.
            hex->featurePresent = uint8_t(std::min(float(hex->featurePresent), facility.itemCount * 240.0f));
        // The work to restore the missing items: 2.5 of 3 at 100 per item leaves 50. A count above
        // full leaves 0.
        facility.workLeft = std::max(facility.fullCount - facility.itemCount, 0.0f) * work;
    } else {
        refreshUnitHexFlags(world, facility);
    }
}

void refreshUnitHexFlags(World& world, CUnitList& unit)
{
    // The worn-out facility starts again from its type: a site to build anew, filed again.
    initUnitFromType(world, unit, true, unit.unitType, unit.kind);
    Hex* hex = unitHex(world, unit);
    if (!hex)
        return;
    // On bare water, a slot with either of its nibble's two low bits set is removed; this comes
    // before the recompute so that the feature bits reflect what is left.
    if (hexBareWater(world, *hex))
        for (int s = 0; s < 2; ++s)
            if (improvementNibble(*hex, s, true) & 0x3)
                removeHexImprovement(world, *hex, s);
    recomputeHexFeatureBits(world, *hex);
}
