// Unloading carriers, the order state reset of a unit leaving the map, and entering reserve
// at a base.
#include <algorithm>
#include <cmath>

#include "military/hex_path.h"
#include "military/hex_units.h"
#include "military/unit_movement.h"
#include "military/unit_orders.h"
#include "military/unit_placement.h"
#include "military/unit_removal.h"
#include "military/unit_routes.h"
#include "military/unit_schedule.h"
#include "military/unit_types.h"
#include "world/hex.h"
#include "world/hex_path_record.h"
#include "world/region.h"
#include "world/unit_record.h"
#include "world/world.h"
#include "platform/floatmode.h"

// Empties carriers onto the map and takes units off the map into reserve at a base. Carried units
// form a singly linked chain through nextCarried, headed by the carrier; an ordinary unload
// unlinks a unit, sets its wear and fire delay, then places it on a hex. Entering reserve makes
// its checks first, then resets the orders, unloads the cargo, hands the unit's load to its owner
// and refiles the unit in the reserve table. The order reset drops flags, type bits and level, so
// a caller saves beforehand whatever must outlive it.
void resetUnitOrderState(World& world, CUnitList& u)
{
    UnitOrder& o = u.simOrder;
    const UnitType* t = unitTypeById(world, u.unitType);
    u.actionValue = 0;
    u.stateFlags &= ~0x80080u;
    o.targetHex = 0;
    o.orderFlags &= ~0xFF00u;
    o.targetUnit = 0;
    if (o.orderFlags == 0)
        o.typeBits = 0;
    if (!(u.stateFlags & 0x21000000u))
        o.linkedUnit = 0;
    o.secondHex = 0;
    countOrderEdit(u, 1);
    // A rocket outside reserve and without state bit 0x100000 keeps its destination, next hex and
    // order bits 0x840000, though its path is still marked ended. A unit with no known type takes
    // the other branch.
    if (t && t->classByte == kMoveClassRocket && !(u.stateFlags & 0x100000u) &&
        !(o.statusBits & kOrderStatusReserve)) {
        o.orderFlags &= 0x840000u;
        if (u.path)
            u.path->flags |= kPathEnded;
        freeHexPath(u.path2);
    } else {
        u.nextHex = 0;
        u.stateFlags &= ~0x440401u;
        if (u.path) {
            u.path->flags |= kPathEnded;
            if (!u.path2 && o.destHex && (o.orderFlags & 0x40000000u) && u.path->goal != u.position)
                o.orderFlags &= ~0x40000000u;
        }
        freeHexPath(u.path2);
        u.stateFlags2 &= ~0x100u;
        o.destHex = 0;
        o.orderFlags &= ~0x840000u;
        o.stateFlags &= ~0xFFu;
        if ((o.orderFlags & ~0x8000u) == 0)
            o.typeBits = 0;
        o.orderFlags = 0;
    }
    countOrderEdit(u, 1);
    o.kind = 0;
    o.typeBits = 0;
    o.stateFlags = 0;
    o.level = 0;
    // Bits 0x3000 return to the owner region's setting and the other option bits stay; without an
    // owner region nothing changes here.
    if (const Region* r = world.region(u.owner))
        o.optionFlags = (o.optionFlags & ~0x3000u) | (r->simulated.unitSettings[1] & 0x3000u);
    u.stateFlags &= ~0x230000u;
    u.actionMark = 0;
    countOrderEdit(u, 1);
}

// With a chain A, B, C, taking off A makes B the head, and taking off B links A to C. A unit not
// found leaves the chain as it was, but its own links are still cleared.
void takeOffCarrier(CUnitList& u, CUnitList& carrier)
{
    if (carrier.nextCarried == &u) {
        carrier.nextCarried = u.nextCarried;
    } else {
        for (CUnitList* c = carrier.nextCarried; c; c = c->nextCarried)
            if (c->nextCarried == &u) {
                c->nextCarried = u.nextCarried;
                break;
            }
    }
    u.nextCarried = nullptr;
    u.carrier = nullptr;
}

// Returns the first usable base in the hex that serves exactly this kind, or null. Ownership is
// not looked at, so enterReserveAtBase checks the hex's owner first.
const CUnitList* reserveBaseAt(World& world, const Hex& hex, int carrierKind)
{
    for (const CUnitList* b = firstUnitInHex(world, hex); b; b = b->nextInHex) {
        if (!(b->stateFlags & kUnitPlaced) || (b->stateFlags & (kUnitRemoved | kUnitPending)) || b->carrier ||
            (b->simOrder.statusBits & kOrderStatusReserve))
            continue;
        const UnitType* bt = unitTypeById(world, b->unitType);
        if (!bt || !(bt->flags2 & kType2Base) || typeBaseRole(*bt) != 0 || typeDeckCapacity(*bt) == 0)
            continue;
        // Port is tested before airfield, so a base with both flags serves kind 2 only, and kind 0
        // needs a base with neither.
        const int serves = (bt->flags2 & kType2Port) ? 2 : (bt->flags & kTypeAirfield) ? 1 : 0;
        if (serves == carrierKind)
            return b;
    }
    return nullptr;
}

void unloadCarriedUnit(World& world, CUnitList& u, CUnitList& carrier)
{
    takeOffCarrier(u, carrier);
    updateMovementValues(world, u, false);
    if (u.unitClass == 0) {
        const UnitType* t = unitTypeById(world, u.unitType);
        // With both conditions at 0.9, experience 0 and alertness 1, base is about 35 - 9 = 26. A
        // fire rate of 0 gives divisor 1 and a delay near 13; a rate of 10 or more gives divisor 2
        // and about half that.
        const float base = 1.0f / std::sqrt(u.condition2 + 0.1f) / std::sqrt(std::sqrt(u.experience + 1.0f)) /
                           std::sqrt(u.condition + 0.1f) * 35.0f - u.alertness * 9.0f;
        const float divisor = float(std::min<int>(t ? typeFireRate(*t) : 0, 10)) * 0.1f + 1.0f;
        const int delay = plat::floatToInt(std::max(2.0f, base) / divisor * 0.5f);
        u.fireDelay = uint8_t(std::clamp(delay, 0, 250));
    } else if (u.unitClass >= 2) {
        u.fireDelay = uint8_t(std::min(int(u.fireDelay) + 2, 250));
    }
    u.stateFlags &= ~0x4000000u;
    u.wear = 0.6f;
    uint32_t target = u.simOrder.secondHex ? u.simOrder.secondHex : carrier.position;
    const UnitType* t = unitTypeById(world, u.unitType);
    // Landing away from the carrier's hex halves condition unless the type has kTypeTerrainCap; a
    // unit with no known type pays too.
    if (target != carrier.position && !(t && (t->flags & kTypeTerrainCap)))
        u.condition *= 0.5f;
    placeUnitOnHex(world, u, target, 0);
    recomputeUnitStrength(carrier);
}

void unloadCarrier(World& world, CUnitList& carrier)
{
    for (CUnitList* c = carrier.nextCarried; c;) {
        // Read before the unit is detached, because takeOffCarrier clears nextCarried.
        CUnitList* next = c->nextCarried;
        if (c->stateFlags & kUnitTypeFlag800) {
            resetUnitOrderState(world, *c);
            // Must follow the reset, which zeroes level.
            c->simOrder.level = 255;
            detachToStock(world, carrier, *c);
        } else {
            // Replaces any landing target set earlier, so the unit lands under the carrier and
            // keeps its full condition.
            c->simOrder.secondHex = carrier.position;
            unloadCarriedUnit(world, *c, carrier);
        }
        c = next;
    }
    if (carrier.deckCount == 0)
        return;
    Hex* hex = carrier.position ? unitHex(world, carrier) : nullptr;
    if (hex && (hex->unitBits & 0x2)) {
        const uint32_t to = carrier.position
                                ? neighbourHex(world, carrier.position, sectorDirection(normaliseAngle(carrier.facing)))
                                : 0;
        // Class 1 units here that are tied to this carrier through linkedUnit lose bit 0x100000
        // and are routed to the neighbouring hex the carrier faces.
        for (CUnitList* a = firstUnitInHex(world, *hex); a; a = a->nextInHex)
            if (a->unitClass == 1 && (a->stateFlags & 0x100000u) && a->simOrder.linkedUnit == carrier.id) {
                a->stateFlags &= ~0x100000u;
                startUnitRoute(world, *a, to, false, true);
            }
    }
    carrier.deckCount = 0;
}

int enterReserveAtBase(World& world, CUnitList& u)
{
    if (u.carrier || u.unitType == 6001 || (u.stateFlags & 0x20))
        return 0;
    uint32_t at = u.position;
    bool useStop = false;
    // A kind 2 unit may enter at its step hex when that is at most one hex away; its own hex is
    // then not tried.
    if (u.carrierKind == 2 && u.simOrder.stepHex && hexDistance(world, u.position, u.simOrder.stepHex) < 2) {
        at = u.simOrder.stepHex;
        useStop = true;
    }
    Hex* hex = at ? world.hexAt(packedHexX(at), packedHexY(at)) : nullptr;
    if (!hex || hex->owner != u.owner)
        return 0;
    if (!reserveBaseAt(world, *hex, u.carrierKind))
        return 0;
    // Every refusal lies above, so a result of 0 leaves the unit unchanged. The move precedes
    // unloading because cargo is put down at the carrier's position.
    if (useStop) {
        leaveHexList(world, u);
        placeUnitOnHex(world, u, at, 0);
    }
    // These bits and the level are saved because the reset clears them; they are put back at the
    // end.
    const uint32_t savedFlag = u.simOrder.orderFlags & 0x2000000u;
    const uint32_t savedWord = u.simOrder.typeBits & 0x19000000u;
    const uint8_t savedLevel = u.simOrder.level;
    resetUnitOrderState(world, u);
    u.wear = 0.0f;
    u.stateFlags &= ~(0x800000u | 0x100000u | 0x100u);
    unloadCarrier(world, u);
    Region* owner = world.region(u.owner);
    if (owner) {
        owner->products[10].stock += u.load2;
        u.load2 = 0.0f;
    }
    u.stateFlags &= ~0x4000000u;
    u.simOrder.statusBits |= kOrderStatusReserve;
    u.viewOrder.statusBits |= kOrderStatusReserve;
    leaveHexList(world, u);
    fileUnit(world, ScheduleTableKind::Reserve, u);
    if (owner) {
        const UnitType* t = unitTypeById(world, u.unitType);
        // At 5 people per item, 12 items move 60 from the army total to the reserve total, and the
        // army total stops at zero.
        const float manpower = t ? float(typeManpowerPerItem(*t)) * u.itemCount : 0.0f;
        owner->popminreserve += manpower;
        owner->poptotalarmy = std::max(owner->poptotalarmy - manpower, 0.0f);
        const size_t c = u.unitClass & 7;
        if (owner->unitsPerCategory[c] > 0)
            --owner->unitsPerCategory[c];
        ++owner->work.unitClassCounts[c];
    }
    // The saved bits are added to whatever each order block holds, while level is overwritten in
    // both.
    for (UnitOrder* o : {&u.simOrder, &u.viewOrder}) {
        o->orderFlags |= savedFlag;
        o->typeBits |= savedWord;
        o->level = savedLevel;
    }
    recomputeUnitStrength(u);
    world.refreshRequested = true;
    return 1;
}
