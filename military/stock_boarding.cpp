// Stock items taken aboard transports and facilities one item at a time, and the division of
// a transport's loads after a boarding.
#include "military/stock_boarding.h"

#include <algorithm>

#include "military/combat.h"
#include "military/hex_units.h"
#include "military/unit_operations.h"
#include "military/unit_orders.h"
#include "military/unit_routes.h"
#include "military/unit_stores.h"
#include "military/unit_types.h"
#include "nation/production_queue.h"
#include "platform/floatmode.h"
#include "world/hex.h"
#include "world/region.h"
#include "world/unit_record.h"
#include "world/world.h"

namespace {
constexpr uint32_t kTransportRequest = 0x10000000;   // order flag: asks to be taken aboard
constexpr uint32_t kServiced = 0x4000000;

// The stock unit's request ends: no target, no count, the view copy refreshed.
void endRequest(CUnitList& u)
{
    UnitOrder& o = u.simOrder;
    o.orderFlags &= ~kTransportRequest;
    o.linkedUnit = 0;
    o.level = 0;
    u.viewOrder = o;
}

// A stock item whose request bit is clear lets go of its transport.
void releaseIfEnded(CUnitList& u)
{
    UnitOrder& o = u.simOrder;
    if (o.orderFlags & kTransportRequest)
        return;
    o.stateFlags &= ~0x4000000u;
    o.linkedUnit = 0;
    o.level = 0;
    u.viewOrder = o;
}

// The owner's hex acceptance: its own hex, a kind-3 transport, or a passage it holds.
bool acceptsAt(World& world, int region, int kind, const Hex& hex)
{
    return hex.owner == region || kind == 3 || passageOpen(world, region, kind, hex.owner);
}

// Moves one item of the unit's weapon group from the reserve stock to the loaded stock.
void countLoadedItem(World& world, const CUnitList& u, const UnitType& t)
{
    Region* owner = world.region(u.owner);
    if (!owner)
        return;
    RegionMilitary& m = owner->military;
    const int g = typeWeaponGroup(t);
    if (typeBasingMask(t) & 0x10) {
        --m.baseStockInReserve[g];
        ++m.baseStockLoaded[g];
    } else {
        --m.stockInReserve[g];
        ++m.stockLoaded[g];
    }
}

void takeOneItem(CUnitList& u)
{
    u.itemCount -= 1.0f;
    if (u.itemCount < 1.0f)
        u.itemCount = 0.0f;
}
} // namespace

HangarRoom hangarRoomOf(World& world, const CUnitList& t)
{
    HangarRoom h;
    const UnitType* tt = unitTypeById(world, t.unitType);
    if (!tt)
        return h;
    if (!t.carrier)
        for (const CUnitList* c = t.nextCarried; c; c = c->nextCarried) {
            const UnitType* ct = unitTypeById(world, c->unitType);
            h.load += float(ct ? typeHangarSizePerItem(*ct) : 0) * c->itemCount;
        }
    const int slots = typeHangarSlotsPerItem(*tt);
    h.capacity = float(slots) * t.itemCount;
    int limit = slots;
    if ((tt->flags & 0x1000) && typeCarrierKind(*tt) != 0)
        limit /= 4;
    h.room = std::min(limit, plat::floatToInt(h.capacity - h.load));
    return h;
}

void rebalanceTransportLoads(World& world, CUnitList& t)
{
    const UnitType* tt = unitTypeById(world, t.unitType);
    if (!tt)
        return;
    const float total = t.load1 + t.load2;
    t.load2 = 0.0f;
    const float free = typeLoad2PerItem(*tt) * t.itemCount - carriedLoadSum(world, t, false, true, true);
    float cap1 = typeLoad1PerItem(*tt) * t.itemCount;
    if (t.nextCarried && free < 0.0f)
        cap1 += free;
    cap1 = std::max(cap1, 0.0f);
    t.load1 = std::min(total, cap1);
    float rest = total - t.load1;
    if (rest > 0.0f) {
        if (free > 0.0f) {
            t.load2 = std::min(rest, free);
            rest -= t.load2;
        }
        if (Region* owner = world.region(t.owner))
            supplyStock(*owner) += rest;
    }
}

void boardStockItem(World& world, CUnitList& u, CUnitList* t)
{
    if (!(u.stateFlags & kUnitTypeFlag800))
        return;
    UnitOrder& o = u.simOrder;
    const UnitType* ut = unitTypeById(world, u.unitType);
    if (t == &u || o.level == 0)
        t = nullptr;
    if (u.itemCount < 1.0f) {
        u.itemCount = 0.0f;
        return;
    }
    if (!t || !ut || !unitEngageable(*t)) {
        o.orderFlags &= ~kTransportRequest;
        releaseIfEnded(u);
        return;
    }
    const UnitType* tt = unitTypeById(world, t->unitType);
    if (!tt)
        return;
    // Acceptance: the transport's hex must take the owner's stock, and the type must be
    // based on this kind of transport. A failed test keeps the request for a later step.
    const bool facility = (t->stateFlags & kUnitPlaced) != 0;
    if (!((t->stateFlags & 0x1000000) && (t->stateFlags & 0x100000))) {
        const Hex* hex = unitHex(world, *t);
        if (!hex || hex->supplyLevel == 0 || !acceptsAt(world, u.owner, t->carrierKind, *hex))
            return;
    }
    const uint8_t kindBit = facility ? 0x10 : uint8_t(1u << (typeClassGroup(*tt) & 7));
    if (!(typeBasingMask(*ut) & kindBit))
        return;
    // Room.
    const HangarRoom h = hangarRoomOf(world, *t);
    const int s = typeHangarSizePerItem(*ut);
    if (!(h.load + float(s) <= h.capacity && s <= h.room)) {
        o.orderFlags &= ~kTransportRequest;
        releaseIfEnded(u);
        return;
    }
    // One item goes aboard.
    if (o.level != 255)
        --o.level;
    if (o.level == 0 || u.itemCount < 2.0f || (o.linkedUnit != 0 && h.capacity < 2.0f * float(s) + h.load))
        endRequest(u);
    countLoadedItem(world, u, *ut);
    const uint32_t mode = (o.optionFlags & 0x2000) ? 4u : 0u;
    if (!facility) {
        for (CUnitList* c = t->nextCarried; c; c = c->nextCarried) {
            if (c->unitType != u.unitType || (c->stateFlags & kUnitRemoved) || c->simOrder.linkedUnit != 0 ||
                ((c->simOrder.optionFlags & 0x2000) != 0) != (mode == 4))
                continue;
            c->itemCount += 1.0f;
            recomputeUnitStrength(*c);
            takeOneItem(u);
            rebalanceTransportLoads(world, *t);
            t->stateFlags &= ~kServiced;
            releaseIfEnded(u);
            return;
        }
    }
    takeOneItem(u);
    Region* owner = world.region(u.owner);
    CUnitList* x = owner ? createUnitNow(world, *owner, u.unitType, 1.0f, mode, false) : nullptr;
    if (x) {
        x->carrier = t;
        x->nextCarried = t->nextCarried;
        t->nextCarried = x;
        t->load2 += u.load2;
        u.load2 = 0.0f;
        u.stateFlags &= ~kServiced;
        rebalanceTransportLoads(world, *t);
        t->stateFlags &= ~(0x200000u | kServiced);
        x->position = 0;
        if (x->scheduleEntry)
            x->scheduleEntry->hexPos = 0;
        x->offsetX = x->offsetY = 0.0f;
        x->simOrder.orderFlags &= ~kTransportRequest;
        x->simOrder.linkedUnit = 0;
        x->simOrder.level = 0;
        x->stateFlags &= ~0x30000u;
        resetOrderDestination(world, *x, 1, false);
    }
    releaseIfEnded(u);
}
