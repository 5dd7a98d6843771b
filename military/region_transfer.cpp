// Handing one unit to another region: its schedule entry, order and counters follow it, it
// may be moved to the new owner's key hex (losing part of its items on the way), and its
// readiness and morale drop by the relation between the two regions.
#include <algorithm>
#include <cstdint>

#include "military/combat.h"
#include "military/hex_units.h"
#include "military/unit_orders.h"
#include "military/unit_removal.h"
#include "military/unit_routes.h"
#include "military/unit_schedule.h"
#include "military/unit_transfer.h"
#include "military/unit_types.h"
#include "nation/production_queue.h"
#include "platform/floatmode.h"
#include "world/hex.h"
#include "world/region.h"
#include "world/unit_record.h"
#include "world/world.h"

namespace {
constexpr int kVictoryUnitType = 6001;
constexpr uint32_t kLeavingReserve = 0x400000;

// The share of its items a unit keeps when it is moved to its new owner's key hex, by unit
// class and set-up level.
constexpr float kKeepTable[4][5] = {
    {1.0f, 0.75f, 0.5f, 0.35f, 0.25f},
    {1.0f, 0.8f, 0.65f, 0.55f, 0.5f},
    {1.0f, 0.8f, 0.65f, 0.55f, 0.5f},
    {1.0f, 0.8f, 0.65f, 0.55f, 0.5f},
};

uint16_t& classCounter(Region& r, const CUnitList& u, bool inReserve)
{
    const size_t c = std::min<size_t>(u.unitClass, kUnitCategorySlots - 1);
    return inReserve ? r.work.unitClassCounts[c] : r.unitsPerCategory[c];
}

// Moves a unit standing on the map to another hex of it (off its old hex's list, onto the new).
void moveToHex(World& world, CUnitList& u, uint32_t to)
{
    const bool listed = u.inHexList;
    if (listed)
        leaveHexList(world, u);
    u.position = to;
    if (UnitScheduleEntry* e = u.scheduleEntry)
        e->hexPos = to;
    if (listed)
        linkUnitIntoHex(world, u);
}

// The set-up level the keep table is read at: as set when a person leads either region,
// else mirrored. Kept within the table.
int keepLevel(const World& world, const Region* from, const Region* to)
{
    int level = std::clamp(int(world.setup.head.difficulty[0]), 0, 4);
    const bool person = (from && from->status == kRegionHuman) || (to && to->status == kRegionHuman);
    if (!person)
        level = 4 - level;
    return level;
}
} // namespace

void transferUnitToRegion(World& world, CUnitList& u, int receiver, int keepState, int relocate)
{
    Region* to = world.region(receiver);
    Region* from = world.region(u.owner);
    if (!to || receiver <= 0 || (u.stateFlags & kUnitRemoved))
        return;
    const UnitType* t = unitTypeById(world, u.unitType);
    UnitOrder& o = u.simOrder;
    if (t && (o.statusBits & kOrderStatusArriving)) {
        // Still being built: the hand-over of the production list takes it.
        if (from)
            unitOrderCommand(world, u.id, *from, uint32_t(receiver));
        return;
    }
    if (u.unitType == kVictoryUnitType) {
        removeUnit(world, u, 1);
        return;
    }
    const bool inReserve = (o.statusBits & kOrderStatusReserve) != 0;
    fileUnit(world, inReserve ? ScheduleTableKind::Reserve : ScheduleTableKind::Active, u, receiver);

    setUnitOwner(world, u, receiver);
    resetUnitOrderState(world, u);

    if (u.stateFlags & kUnitTypeFlag800) {
        if (t) {
            if (t->flags2 & 0x80000)
                o.optionFlags |= 0x2000;
            else
                o.optionFlags &= ~0x2000u;
            const int i = stockGroupOf(*t);
            const int32_t n = plat::floatToInt(u.itemCount);
            if (from)
                stockItemCounters(*from, *t, inReserve)[i] -= n;
            stockItemCounters(*to, *t, inReserve)[i] += n;
        }
    } else {
        o.optionFlags = to->simulated.unitSettings[0] | 0x80000000u;
        countOrderEdit(u, 1);
        o.settings = to->simulated.unitSettings[1];
        countOrderEdit(u, 1);

        if (relocate) {
            uint32_t key = 0;
            to->keyHex(world, key, u.carrierKind);
            if (key != 0 && !u.carrier)
                moveToHex(world, u, key);
            const float f = kKeepTable[std::min<int>(u.unitClass, 3)][keepLevel(world, from, to)];
            if (t) {
                float goods[3];
                unitGoodsValues(world, u, *t, goods);
                to->products[10].stock += (0.9f * goods[0] + u.load2 + u.load1) * (1.0f - f);
                to->products[9].stock += goods[1] * (1.0f - f) * 0.9f;
                to->products[6].stock += goods[2] * (1.0f - f) * 0.9f;
            }
            u.itemCount *= f;
        }
        if (u.position == 0 && !u.carrier) {
            uint32_t key = 0;
            to->keyHex(world, key, u.carrierKind);
            if (key == 0) {
                removeUnit(world, u, 1);
                return;
            }
            u.position = key;
            if (UnitScheduleEntry* e = u.scheduleEntry)
                e->hexPos = key;
            if (!inReserve)
                linkUnitIntoHex(world, u);
        }
        // The class counters follow the unit at once, so that a reserve switch below moves
        // it between the new owner's counters.
        if (from) {
            uint16_t& c = classCounter(*from, u, inReserve);
            if (c > 0)
                --c;
        }
        ++classCounter(*to, u, inReserve);

        Hex* hex = u.position ? unitHex(world, u) : nullptr;
        const bool based = hex && hex->owner == receiver && reserveBaseAt(world, *hex, u.carrierKind);
        if (inReserve && !based) {
            u.stateFlags |= kLeavingReserve;
            switchUnitReserve(world, u, 0);
            switchUnitReserve(world, u, 1);
            hex = u.position ? unitHex(world, u) : nullptr;
            if (hex && hex->owner != receiver && u.carrierKind != 3) {
                if (!mayEnterHexOf(world, u, *hex)) {
                    uint32_t scratch = 0;
                    planUnitLeg(world, u, scratch, false, true);
                } else {
                    u.stateFlags &= ~kLeavingReserve;
                }
            } else {
                u.stateFlags &= ~kLeavingReserve;
            }
        }

        if (u.load2 > 0.0f && hex && hex->secondRegion != 0 && from) {
            from->products[10].stock += u.load2;
            u.stateFlags &= ~0x4000000u;
            u.load2 = 0.0f;
        }
        if (!keepState) {
            u.stateFlags &= ~0x1Eu;
            u.alertness = 0.0f;        // cohesion
            u.experience = 0.0f;
            u.killCount = 0;
            u.currentTarget = 0;
            const int rel = relationTo(world, from ? from->index : 0, receiver);
            if (rel == 8) {
                u.condition = 0.1f;
                u.condition2 *= 0.5f;
            } else if (rel != 2) {
                u.condition *= 0.6f;
                u.condition2 *= 0.5f;
            } else {
                u.condition *= 0.9f;
                u.condition2 *= 0.9f;
            }
        }
    }

    u.viewOrder = u.simOrder;
    recomputeUnitStrength(u);
    fillCombatCache(world, u);
    world.refreshRequested = true;
}
