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
#include "world/region.h"

namespace {
constexpr int kTypeFacingWest = 349;   // spawned facing 240 degrees

// A new record of the type for the region: owner, id, build value and hex; flags and class
// from the type; inserted into the world's unit list under the unit-list lock.
CUnitList* createUnit(World& world, const UnitType& t, int typeId, int region, uint32_t id, float size, uint32_t hex)
{
    auto owned = std::make_unique<CUnitList>();
    CUnitList& u = *owned;
    u.unitType = int16_t(typeId);
    u.owner = uint8_t(region);
    u.id = id;
    u.position = hex;
    u.itemCount = size;
    u.fullCount = size;
    if (t.flags & kTypeFacility) u.stateFlags |= kUnitPlaced;
    if (t.flags & kTypeMissile) u.stateFlags |= kUnitTypeFlag800;
    if (t.flags2 & 0x1) u.stateFlags |= kUnitTypeFlag1000;
    u.category = t.unitCategory;
    u.unitClass = typeClassGroup(t);
    u.carrierKind = typeCarrierKind(t);
    u.simOrder.targetClassMask = (u.stateFlags & kUnitPlaced) ? 0x1F : 0x0F;
    plat::Lock lock(world.unitLock);
    CUnitList* stored = world.storeUnit(std::move(owned));
    if (stored) CLListItem::addsorted(world.units, stored);
    return stored;
}

void fillReserveLoad(const World& world, CUnitList& u, const UnitType& t)
{
    float want = typeLoad2PerItem(t) * u.itemCount;
    if (!u.carrier && u.nextCarried && u.load2 == 0.0f) {
        float load = 0.0f;
        for (const CUnitList* c = u.nextCarried; c; c = c->nextCarried) {
            if (!(c->itemCount > 0.0f))
                continue;
            const UnitType* ct = unitTypeById(world, c->unitType);
            load += ct ? typeWeightPerItem(*ct) * c->itemCount : 0.0f;
            if (!(c->stateFlags & kUnitTypeFlag800))
                load += carriedLoadSum(world, *c, true, true, true) + c->load2;
        }
        const float room = typeLoad1PerItem(t) * u.itemCount - load;
        if (room < 0.0f)
            want += room;
    }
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
    auto nextId = [&]() {
        neutral->commandCounter = (neutral->commandCounter + 1) & 0xFFFFFF;
        return uint32_t(neutral->index) << 24 | neutral->commandCounter;
    };
    if (t->flags & kTypeMissile) {
        // One stock record holds the whole count, in reserve.
        CUnitList* stock = createUnit(world, *t, typeId, regionIndex, nextId(), float(std::max(count, 0)), 0);
        if (!stock)
            return nullptr;   // the unit store is full
        stock->simOrder.statusBits |= kOrderStatusReserve;
        stock->viewOrder = stock->simOrder;
        fileUnit(world, ScheduleTableKind::Reserve, *stock);
        if (outIds)
            outIds[0] = stock->id;
        return stock;
    }
    CUnitList* last = nullptr;
    for (int i = 0; i < count; ++i) {
        CUnitList* made = createUnit(world, *t, typeId, regionIndex, nextId(), standardSizeOf(world, *t), hex);
        if (!made)
            break;   // the unit store is full
        CUnitList& u = *made;
        u.workLeft = 0.0f;
        u.simOrder.statusBits &= ~kOrderStatusArriving;
        u.stateFlags &= ~kUnitPending;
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
        o.optionFlags = (o.optionFlags & ~0x3000u) | (region->simulated.unitSettings[1] & 0x3000u);
        u.stateFlags &= ~(0x10000u | 0x20000u | 0x200000u);
        u.actionMark = 0;
        countOrderEdit(u, 1);
        if (typeId == kTypeFacingWest)
            u.facing = u.facingTarget = 4.18879f;
        u.viewOrder = u.simOrder;
        if (outIds)
            outIds[i] = u.id;
        last = &u;
    }
    return last;
}
