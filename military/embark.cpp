// Boarding: a unit or one stock item taken aboard a carrier, transport or base, the checks of
// reach and room before it, and the carrier's loads after it. The cargo and boarding stages
// of the minute step and the hangar pass of facilities share it.
#include "military/embark.h"

#include <algorithm>
#include <vector>

#include "military/combat.h"
#include "military/hex_units.h"
#include "military/resupply.h"
#include "military/unit_movement.h"
#include "military/unit_operations.h"
#include "military/unit_orders.h"
#include "military/unit_removal.h"
#include "military/unit_routes.h"
#include "military/unit_types.h"
#include "nation/production_queue.h"
#include "platform/floatmode.h"
#include "world/hex.h"
#include "world/hex_path_record.h"
#include "world/region.h"
#include "world/unit_record.h"
#include "world/world.h"

namespace {
// Moves units into a carrier's chain of riders and keeps loads and stock counters in step with it.
// embarkUnit settles which carrier is meant, checks access, reach and room in that order, then
// splits one item off a stock record or takes a whole unit off its hex. Stock items are measured
// in hangar slots, other units by weight. A boarder bound for the carrier's destination also sends
// the carrier on its way and calls embarkUnit again for units waiting at the hex.
constexpr uint32_t kTransportRequested = 0x10000000;   // order flag: the unit asks to board
constexpr uint32_t kTravelWithCarrier = 0x18;          // order flags: bound for the carrier's destination
constexpr uint32_t kUnderWay = 0x800000;

bool isStockItem(const CUnitList& u) { return (u.stateFlags & kUnitTypeFlag800) != 0; }

Hex* hexAtPacked(World& world, uint32_t packed)
{
    // Packed position 0 stands for no hex, which is also what a boarded unit's position is set to.
    return packed ? world.hexAt(packedHexX(packed), packedHexY(packed)) : nullptr;
}

// The end hex of a route: its goal, or its start when it walks its waypoints backward.
uint32_t routeEnd(const HexPath* path)
{
    if (!path)
        return 0;
    return (path->flags & kPathWaypointsBackward) ? path->start : path->goal;
}

// A stack of the type and flavour already aboard the carrier that is free to take more.
CUnitList* stackAboard(const CUnitList& carrier, const CUnitList& item, bool flavour4)
{
    // A stack whose order still links a unit is passed over, and the item itself is excluded
    // because it may already ride here.
    for (CUnitList* c = carrier.nextCarried; c; c = c->nextCarried)
        if (c != &item && c->unitType == item.unitType && isStockItem(*c) && !(c->stateFlags & kUnitRemoved) &&
            c->simOrder.linkedUnit == 0 && ((c->simOrder.optionFlags & 0x2000) != 0) == flavour4)
            return c;
    return nullptr;
}

// The end of a stock item's request for transport.
void endTransportRequest(CUnitList& u)
{
    UnitOrder& o = u.simOrder;
    o.orderFlags &= ~kTransportRequested;
    o.linkedUnit = 0;
    // Level 0 also makes embarkUnit ignore any carrier for a stock item until a new request sets
    // it.
    o.level = 0;
    u.viewOrder = o;
}

// X goes to the head of the carrier's riders: its own stock items back to stock, its other
// riders become the carrier's, then the carrier's former riders.
void linkAboard(World& world, CUnitList& x, CUnitList& carrier)
{
    CUnitList* former = carrier.nextCarried;
    carrier.nextCarried = &x;
    x.carrier = &carrier;
    CUnitList* tail = &x;
    for (CUnitList* r = x.nextCarried; r;) {
        // The next rider is read first, because both branches below change the links.
        CUnitList* next = r->nextCarried;
        if (isStockItem(*r)) {
            r->simOrder.level = 255;
            detachToStock(world, x, *r);
            r->nextCarried = nullptr;
            r->carrier = nullptr;
            removeUnit(world, *r, 1);
        } else {
            r->carrier = &carrier;
            tail->nextCarried = r;
            tail = r;
        }
        r = next;
    }
    // If x carries stock item A and unit B while the carrier already holds C, the chain ends as x,
    // B, C. This write also replaces x's old first link when its riders were all stock items.
    tail->nextCarried = former;
}
} // namespace

bool regionMayUseHex(World& world, int region, const Hex& hex, int kind)
{
    if (hex.owner == region || kind == 3)
        return true;
    const Region* r = world.region(region);
    return r && !r->accessBlocked.has(hex.owner) && passageOpen(world, region, kind, hex.owner);
}

bool hexHoldsPort(World& world, const Hex& hex)
{
    for (const CUnitList* p = firstUnitInHex(world, hex); p; p = p->nextInHex) {
        if (!(p->stateFlags & kUnitPlaced) || (p->stateFlags & kUnitPending) || !unitEngageable(*p))
            continue;
        const UnitType* pt = unitTypeById(world, p->unitType);
        if (pt && (pt->flags2 & kType2Port))
            return true;
    }
    return false;
}

float hangarLoadOf(const World& world, const CUnitList& carrier)
{
    // nextCarried is both a carrier's first rider and a rider's next sibling. For a unit that is
    // itself aboard, the walk would count its siblings, so the load is 0.
    if (carrier.carrier)
        return 0.0f;
    float load = 0.0f;
    for (const CUnitList* c = carrier.nextCarried; c; c = c->nextCarried)
        if (const UnitType* ct = unitTypeById(world, c->unitType))
            load += float(typeHangarSizePerItem(*ct)) * c->itemCount;
    return load;
}

float hangarCapacityOf(const World& world, const CUnitList& carrier)
{
    const UnitType* t = unitTypeById(world, carrier.unitType);
    return t ? float(typeHangarSlotsPerItem(*t)) * carrier.itemCount : 0.0f;
}

int hangarRoomOf(const World& world, const CUnitList& carrier)
{
    const UnitType* t = unitTypeById(world, carrier.unitType);
    if (!t)
        return 0;
    int limit = typeHangarSlotsPerItem(*t);
    if ((t->flags & kTypeFlag1000) && typeCarrierKind(*t) != 0)
        limit /= 4;
    // With 40 slots per item, the flagged quarter limit, 2 items and a load of 50, the limit is 10
    // and 30 slots are free, so 10 are offered. An overfull carrier gives a negative result.
    const float free = hangarCapacityOf(world, carrier) - hangarLoadOf(world, carrier);
    return std::min(limit, plat::floatToInt(free));
}

float weightCapacityOf(const World& world, const CUnitList& carrier)
{
    const UnitType* t = unitTypeById(world, carrier.unitType);
    return t ? typeLoad2PerItem(*t) * carrier.itemCount : 0.0f;
}

float boardingWeightOf(const World& world, const CUnitList& unit)
{
    return carriedLoadTotal(world, unit, false, true, true);
}

void rebalanceCarrierLoads(World& world, CUnitList& k)
{
    const UnitType* t = unitTypeById(world, k.unitType);
    if (!t)
        return;
    const float total = k.load1 + k.load2;
    k.load2 = 0.0f;
    const float free = weightCapacityOf(world, k) - cargoWeightOf(world, k);
    float cap1 = typeLoad1PerItem(*t) * k.itemCount;
    // Riders heavier than the weight capacity eat into the room for load1. With 30 pooled, a load1
    // cap of 25 and riders 10 over, the cap drops to 15; load1 takes 15, load2 stays 0 and 15 go
    // back to the owner.
    if (k.nextCarried && free < 0.0f)
        cap1 += free;
    cap1 = std::max(cap1, 0.0f);
    k.load1 = std::min(total, cap1);
    float rest = total - k.load1;
    if (rest > 0.0f) {
        if (free > 0.0f) {
            k.load2 = std::min(rest, free);
            rest -= k.load2;
        }
        if (Region* owner = world.region(k.owner))
            owner->products[10].stock += rest;
    }
}

void embarkUnit(World& world, CUnitList& u, CUnitList* t)
{
    UnitOrder& o = u.simOrder;
    const bool stock = isStockItem(u);
    if (!t && o.linkedUnit)
        t = world.findUnitById(o.linkedUnit);
    // A unit cannot carry itself, and a stock item with no level left has nothing to send; both
    // then count as having no carrier.
    if (t == &u || (stock && o.level == 0))
        t = nullptr;
    if (stock && u.itemCount < 1.0f) {
        u.itemCount = 0.0f;
        return;
    }
    const UnitType* ut = unitTypeById(world, u.unitType);
    const UnitType* tt = t ? unitTypeById(world, t->unitType) : nullptr;
    // Does nothing for a stock item whose request flag is still set, so its link and level survive
    // for another try.
    auto finish = [&] {
        if (stock && !(o.orderFlags & kTransportRequested)) {
            o.stateFlags &= ~0x4000000u;
            endTransportRequest(u);
        }
    };
    if (!t || !tt || !ut || !unitEngageable(*t)) {
        o.orderFlags &= ~kTransportRequested;
        finish();
        return;
    }
    Hex* carrierHex = hexAtPacked(world, t->position);
    const bool facilityHost = (t->stateFlags & kUnitPlaced) != 0;
    if (stock) {
        // An item refused for access, supply or basing returns with its request untouched, so a
        // later call can try again.
        const bool exempt = (t->stateFlags & 0x1000000) && (t->stateFlags & 0x100000);
        if (!exempt && (!carrierHex || !regionMayUseHex(world, u.owner, *carrierHex, t->carrierKind) ||
                        carrierHex->supplyLevel == 0))
            return;
        // A placed host is matched by bit 0x10, another carrier by its class group: group 2 gives
        // 0x04.
        const uint8_t kindBit = facilityHost ? 0x10 : uint8_t(1u << (typeClassGroup(*tt) & 7));
        if (!(typeBasingMask(*ut) & kindBit))
            return;
    }
    bool near = stock || u.position == t->position;
    // A carrier of kind 2 may also load from the neighbouring hex, if the unit's type has the
    // terrain flag or the unit stands at a port.
    if (!near && t->carrierKind == 2 && hexDistance(world, u.position, t->position) < 2) {
        Hex* own = hexAtPacked(world, u.position);
        near = (ut->flags & kTypeTerrainCap) || (own && hexHoldsPort(world, *own));
    }
    if (!near || (tt->classByte == kMoveClassRocket && !(t->stateFlags & 0x100000))) {
        if (u.position != t->simOrder.destHex && !stock) {
            // The meeting place is the carrier's destination if it has one, otherwise where it
            // stands now.
            const uint32_t meet = t->simOrder.destHex ? t->simOrder.destHex : t->position;
            // A unit already under way there, or with a route ending there, is left alone, so
            // repeated calls do not restart its movement.
            if (!(o.destHex == meet && (o.orderFlags & kUnderWay)) && routeEnd(u.path) != meet)
                stopUnit(world, u, meet, 0, 1);
        }
        finish();
        return;
    }

    // Room.
    const float size = float(typeHangarSizePerItem(*ut));
    // A stock item must fit twice over: within the total capacity and within the slots offered to
    // one boarding.
    const bool fits = stock ? hangarLoadOf(world, *t) + size <= hangarCapacityOf(world, *t) &&
                                  size <= float(hangarRoomOf(world, *t))
                            : cargoWeightOf(world, *t) + boardingWeightOf(world, u) <= weightCapacityOf(world, *t);
    if (!fits) {
        o.orderFlags &= ~kTransportRequested;
        finish();
        return;
    }

    // For a stock item, u stays behind as the shrinking stack and x becomes the new one-item
    // record; otherwise both are the same unit.
    CUnitList* x = &u;
    // Kept because the position is cleared below, while the search for waiting units still needs
    // it.
    const uint32_t boardedFrom = u.position;
    if (stock) {
        // Level counts the items still to send, except 255, which does not run down.
        if (o.level != 255)
            --o.level;
        // The request ends early when no whole item would remain or a second one would not fit.
        // With size 3, load 5 and capacity 10, this item boards, but two would need 11.
        if (o.level == 0 || u.itemCount < 2.0f ||
            (o.linkedUnit && hangarCapacityOf(world, *t) < 2.0f * size + hangarLoadOf(world, *t)))
            endTransportRequest(u);
        // The counters are moved before the split into merging or creating, so both ways of
        // boarding are covered.
        if (Region* owner = world.region(u.owner)) {
            const int i = stockGroupOf(*ut);
            --stockItemCounters(*owner, *ut, true)[i];
            ++stockItemCounters(*owner, *ut, false)[i];
        }
        const bool flavour4 = (o.optionFlags & 0x2000) != 0;
        // A placed host gets a new record for each item instead of a merge.
        CUnitList* stack = facilityHost ? nullptr : stackAboard(*t, u, flavour4);
        u.itemCount -= 1.0f;
        if (u.itemCount < 1.0f)
            u.itemCount = 0.0f;
        if (stack) {
            stack->itemCount += 1.0f;
            recomputeUnitStrength(*stack);
            rebalanceCarrierLoads(world, *t);
            t->stateFlags &= ~0x4000000u;
            return;
        }
        Region* owner = world.region(u.owner);
        x = owner ? createUnitNow(world, *owner, u.unitType, 1.0f, flavour4 ? 4u : 0u, false) : nullptr;
        if (!x) {
            finish();
            return;
        }
        x->itemCount = 1.0f;
        x->fullCount = 1.0f;
        recomputeUnitStrength(*x);
    } else {
        leaveHexList(world, u);
        world.refreshRequested = true;
    }

    linkAboard(world, *x, *t);
    // The boarder's load2 joins the carrier's before the rebalance, so it is shared out with the
    // rest and any excess returns to the owner.
    t->load2 += u.load2;
    u.load2 = 0.0f;
    u.stateFlags &= ~0x4000000u;
    rebalanceCarrierLoads(world, *t);
    t->stateFlags &= ~(0x200000u | 0x4000000u);
    x->position = 0;
    // The long-range target search skips schedule entries whose hex is 0, so a unit aboard is no
    // longer found there.
    if (x->scheduleEntry)
        x->scheduleEntry->hexPos = 0;
    x->offsetX = x->offsetY = 0.0f;
    x->simOrder.orderFlags &= ~kTransportRequested;
    x->simOrder.linkedUnit = 0;
    x->simOrder.level = 0;
    x->stateFlags &= ~0x30000u;
    resetOrderDestination(world, *x, 1, false);

    if (x->simOrder.orderFlags & kTravelWithCarrier) {
        stopUnit(world, *t, x->simOrder.secondHex, 0, 1);
        // The carrier may have loaded from a neighbouring hex, so companions are sought where this
        // unit boarded, not where the carrier stands.
        const uint32_t from = t->position == boardedFrom || boardedFrom == 0 ? t->position : boardedFrom;
        Hex* hex = hexAtPacked(world, from);
        if (hex && (hex->unitBits & 0x1)) {
            // Gathered first, because boarding takes units off the hex list and would break a walk
            // along it.
            std::vector<CUnitList*> waiting;
            for (CUnitList* v = firstUnitInHex(world, *hex); v; v = v->nextInHex)
                if (v != x && v->unitClass == 0 && unitEngageable(*v) && v->owner == t->owner &&
                    (v->simOrder.orderFlags & kTravelWithCarrier) && v->simOrder.secondHex == t->simOrder.destHex)
                    waiting.push_back(v);
            // Free weight is measured again for each candidate, since those before it have used
            // some.
            for (CUnitList* v : waiting)
                if (boardingWeightOf(world, *v) <= weightCapacityOf(world, *t) - cargoWeightOf(world, *t)) {
                    v->simOrder.linkedUnit = t->id;
                    embarkUnit(world, *v, t);
                }
        }
    }
    finish();
}
