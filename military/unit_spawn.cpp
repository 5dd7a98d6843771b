// Spawning finished units.
#include "military/unit_spawn.h"

#include <algorithm>
#include <cmath>

#include "world/unit_record.h"
#include "world/world.h"
#include "military/hex_units.h"
#include "military/unit_operations.h"
#include "military/unit_orders.h"
#include "military/unit_schedule.h"
#include "military/unit_types.h"
#include "nation/production_queue.h"
#include "world/region.h"

namespace {
// Creates finished units for a region by way of the production code, then settles what production
// would have left open. Missile types become a single reserve stock record; other types get one
// record per unit, made in a loop that stops early when creation fails. Within a pass the reserve
// bit is set first, then the unit is counted and filed, given its loads, and left with an empty
// order. Ids come from a counter kept on region 0, which must therefore exist.
constexpr int kTypeFacingWest = 349;   // spawned facing 240 degrees

// A finished unit's record of the type for the region, made as production makes one (with its
// serial number and the region's unit settings): nothing left to build, not pending, at the
// hex, its targets by whether it is a facility.
CUnitList* createUnit(World& world, Region& region, int typeId, uint32_t id, float size, uint32_t hex)
{
    CUnitList* u = createUnitInProduction(world, region, id, typeId, size, 0, hex);
    if (u == nullptr)
        return nullptr;
    u->cost = 0.0f;
    u->workLeft = 0.0f;
    numberNewUnit(world, *u);
    // The schedule rebuild passes over pending units, so a finished one must lose the flag.
    u->stateFlags &= ~kUnitPending;
    // Left set, this bit would make the rebuild put a reserve unit in the arriving table.
    u->simOrder.statusBits &= ~kOrderStatusArriving;
    u->simOrder.targetClassMask = (u->stateFlags & kUnitPlaced) ? 0x1F : 0x0F;
    return u;
}

// Sets load2 to the type's full amount, cut back for a carrying unit whose cargo exceeds its
// capacity. With a full load of 50, a capacity of 100 and cargo of 120, room is -20 and load2
// becomes 30.
void fillReserveLoad(const World& world, CUnitList& u, const UnitType& t)
{
    float want = typeLoad2PerItem(t) * u.itemCount;
    // The cut applies only to the head of a carry chain that has no load2 yet; other units get the
    // full amount.
    if (!u.carrier && u.nextCarried && u.load2 == 0.0f) {
        float load = 0.0f;
        for (const CUnitList* c = u.nextCarried; c; c = c->nextCarried) {
            if (!(c->itemCount > 0.0f))
                continue;
            const UnitType* ct = unitTypeById(world, c->unitType);
            load += ct ? typeWeightPerItem(*ct) * c->itemCount : 0.0f;
            // A missile item adds its weight alone, while other cargo also brings along its own
            // loads.
            if (!(c->stateFlags & kUnitTypeFlag800))
                load += carriedLoadSum(world, *c, true, true, true) + c->load2;
        }
        const float room = typeLoad1PerItem(t) * u.itemCount - load;
        if (room < 0.0f)
            want += room;
    }
    // Cargo can exceed capacity by more than the full load, so the result is held at zero.
    u.load2 = std::max(want, 0.0f);
}
} // namespace

CUnitList* spawnUnits(World& world, int regionIndex, int typeId, int count, uint32_t hex, int inReserve, int fullKit,
                      uint32_t* outIds, int fillSupply)
{
    const UnitType* t = unitTypeById(world, typeId);
    Region* region = world.region(regionIndex);
    Region* neutral = world.region(0);
    if (!t || !region || !neutral)
        return nullptr;
    // The region index fills the top 8 bits and the counter the low 24, wrapping from 0xFFFFFF to
    // 0. A number is used up even if the creation that asked for it fails.
    auto nextId = [&]() {
        neutral->commandCounter = (neutral->commandCounter + 1) & 0xFFFFFF;
        return uint32_t(neutral->index) << 24 | neutral->commandCounter;
    };
    if (t->flags & kTypeMissile) {
        // One stock record holds the whole count, in reserve.
        const float items = float(std::max(count, 0));
        CUnitList* stock = createUnit(world, *region, typeId, nextId(), items, 0);
        if (!stock)
            return nullptr;   // the unit store is full
        stock->itemCount = stock->fullCount = items;
        // Set before filing, because the category of a missile unit depends on this bit.
        stock->simOrder.statusBits |= kOrderStatusReserve;
        stock->viewOrder = stock->simOrder;
        fileUnit(world, ScheduleTableKind::Reserve, *stock);
        if (outIds)
            outIds[0] = stock->id;
        return stock;
    }
    CUnitList* last = nullptr;
    for (int i = 0; i < count; ++i) {
        CUnitList* made = createUnit(world, *region, typeId, nextId(), standardSizeOf(world, *t), hex);
        if (!made)
            break;   // the unit store is full
        CUnitList& u = *made;
        // Without a hex the unit goes to reserve whatever inReserve says.
        const bool reserve = hex == 0 || inReserve != 0;
        u.simOrder.statusBits = reserve ? (u.simOrder.statusBits | kOrderStatusReserve)
                                        : (u.simOrder.statusBits & ~kOrderStatusReserve);
        u.simOrder.stateFlags = 0;
        // A unit spawned in reserve counts as reserve, so that its removal balances.
        const size_t c = u.unitClass & 7;
        if (reserve)
            ++region->work.unitClassCounts[c];
        else if (c < std::size(region->unitsPerCategory))
            ++region->unitsPerCategory[c];
        fileUnit(world, reserve ? ScheduleTableKind::Reserve : ScheduleTableKind::Active, u);
        if (!reserve) {
            updateMovementValues(world, u, false);
            if (Hex* h = unitHex(world, u)) {
                unlinkUnitFromHex(world, *h, u);
                linkUnitIntoHex(world, u, *h);
            }
        }
        const float F = typeLoad0PerItem(*t) * u.itemCount;
        // The full kit takes precedence over fillSupply. With neither, only units of carrier kind
        // 1 or 3 get their load0; the others keep the loads they were created with.
        if (fullKit) {
            u.condition = 1.2f;      // readiness
            u.experience = 5.0f;
            u.condition2 = 1.0f;     // morale
            u.alertness = 1.0f;      // cohesion
            fillReserveLoad(world, u, *t);
            u.load0 = F;
            u.load1 = typeLoad1PerItem(*t) * u.itemCount;
        } else if (fillSupply) {
            fillReserveLoad(world, u, *t);
            u.load0 = F;
        } else if (u.carrierKind == 1 || u.carrierKind == 3) {
            u.load0 = F;
        }
        recomputeUnitStrength(u);
        // An empty order: the reset, then the policy's formation bits.
        resetWholeOrder(world, u, 1);
        UnitOrder& o = u.simOrder;
        o.typeBits = 0;
        o.kind = 0;
        o.stateFlags = 0;
        o.level = 0;
        // Only the two bits of 0x3000 come from the region's setting: a setting of 0x2005
        // contributes 0x2000, and the order's other option bits stay.
        o.optionFlags = (o.optionFlags & ~0x3000u) | (region->simulated.unitSettings[1] & 0x3000u);
        u.stateFlags &= ~(0x10000u | 0x20000u | 0x200000u);
        u.actionMark = 0;
        countOrderEdit(u, 1);
        if (typeId == kTypeFacingWest)
            u.facing = u.facingTarget = 4.18879f;
        // Copied after the last order change, so both copies agree on the emptied order and its
        // formation bits.
        u.viewOrder = u.simOrder;
        if (outIds)
            outIds[i] = u.id;
        last = &u;
    }
    // After an early stop this is the last unit that was made, and the later slots of outIds are
    // untouched; a count of zero or less yields null here.
    return last;
}
