// Reserve activation: the request, and the immediate and simulated runs of command 0x112.
#include "military/reserve_activation.h"

#include <algorithm>

#include "military/hex_units.h"
#include "military/unit_combat.h"
#include "military/unit_movement.h"
#include "military/unit_operations.h"
#include "military/unit_orders.h"
#include "military/unit_routes.h"
#include "military/unit_schedule.h"
#include "military/unit_types.h"
#include "nation/news.h"
#include "platform/floatmode.h"
#include "world/commands.h"
#include "world/hex.h"
#include "world/session_state.h"
#include "world/unit_record.h"
#include "world/world.h"

namespace {
// This bit ties the two runs together. An immediate run that books the cost in pendingReserveCost
// sets it and links the unit into its hex. The simulated run tests it to know that there is a
// booking to release and, on refusal, a link to undo.
constexpr uint32_t kCharged = 0x200;   // flags2: an immediate run charged the activation

// The cost follows the present itemCount: 2 manpower per item and 50 items cost 100. An unknown
// type costs 0.
float activationCost(World& world, const CUnitList& u)
{
    const UnitType* t = unitTypeById(world, u.unitType);
    return t ? float(typeManpowerPerItem(*t)) * u.itemCount : 0.0f;
}

// Relation of region r to the owner in the chosen block copy: 1 own, 8 at war, 2 allied, 4 other.
int relationIn(World& world, int owner, int r, bool simulated)
{
    if (r == owner)
        return 1;
    const Region* o = world.region(owner);
    if (!o)
        return 4;
    const RegionBlock& b = simulated ? o->simulated : o->immediate;
    // War is tested before alliance, so a region found in both sets yields 8 and its units stay
    // out of friendlyStack.
    if (b.atWar.has(unsigned(r)))
        return 8;
    return b.allied.has(unsigned(r)) ? 2 : 4;
}

// Friendly units of the unit's class on the hex that count for stacking.
int friendlyStack(World& world, const CUnitList& u, Hex& hex, bool simulated, bool fogRule)
{
    int n = 0;
    for (const CUnitList* c = firstUnitInHex(world, hex); c; c = c->nextInHex) {
        // The unit itself is skipped because an immediate run may already have linked it here. The
        // result therefore counts the others: nine others pass a test for fewer than 10, ten do
        // not.
        if (c == &u || (c->stateFlags & (0xA000u | 0x20u | kUnitTypeFlag800)) || c->unitType == 0 ||
            c->unitClass != u.unitClass)
            continue;
        if (simulated && (c->simOrder.statusBits & kOrderStatusReserve))
            continue;
        const int rel = relationIn(world, u.owner, c->owner, simulated);
        if (rel != 1 && rel != 2)
            continue;
        // With the fog rule, an allied unit that the owner cannot see is left out. The simulated
        // run passes false, so its count does not depend on sight.
        if (fogRule && c->owner != u.owner && !unitSeenBy(world, *c, u.owner))
            continue;
        ++n;
    }
    return n;
}

// The hex's base for reserve units (a facility housing reserve units with deck room).
const CUnitList* reserveBase(World& world, Hex& hex, bool simulated)
{
    for (const CUnitList* c = firstUnitInHex(world, hex); c; c = c->nextInHex) {
        if (!(c->stateFlags & kUnitPlaced) || (c->stateFlags & kUnitRemoved) || c->unitType == 0)
            continue;
        if (simulated && (c->stateFlags & kUnitPending))
            continue;
        // The immediate run reads viewOrder and the simulated run simOrder. A base that is itself
        // in reserve in that copy cannot serve.
        const UnitOrder& o = simulated ? c->simOrder : c->viewOrder;
        if (o.statusBits & kOrderStatusReserve)
            continue;
        const UnitType* t = unitTypeById(world, c->unitType);
        if (t && (t->flags2 & kType2Base) && typeDeckCapacity(*t) != 0)
            return c;
    }
    return nullptr;
}

bool unitFree(const CUnitList& u) { return !(u.simOrder.statusBits & kOrderStatusReserve) && !u.carrier; }

// Flag 0x400 raises the limit from 10 to 17 until a successful simulated run clears it through the
// mask 0x10000400.
int stackingLimit(const CUnitList& u) { return (u.stateFlags2 & 0x400) ? 17 : 10; }

// Releases the booking after a refusal and after a success alike, since on success the manpower
// has really left popminreserve. Clearing the flag makes a second call for the same booking do
// nothing.
void refund(World& world, CUnitList& u, float cost)
{
    if (!(u.stateFlags2 & kCharged))
        return;
    Region* r = world.region(u.owner);
    if (r && executorKeepsRegion(world, *r))
        r->pendingReserveCost = std::max(0.0f, r->pendingReserveCost - cost);
    u.stateFlags2 &= ~kCharged;
}

// Takes off the one that an immediate run added to editsInFlight. With two edits in flight, the
// first simulated run leaves 1 and viewOrder keeps showing the later edit; the second copies
// simOrder over it. At 0, as when mobilise runs the simulated half without a command, nothing
// changes.
void finishSimulatedRun(CUnitList& u)
{
    if (u.editsInFlight > 0) {
        --u.editsInFlight;
        if (u.editsInFlight == 0)
            u.viewOrder = u.simOrder;
    }
}

// After activation on a hex: rally toward the destination of the base's slot, or mark an
// overfilled hex.
void rallyOrOverfill(World& world, CUnitList& u, Hex& hex, int stacked)
{
    if (u.simOrder.destHex == 0) {
        const CUnitList* base = nullptr;
        for (const CUnitList* c = firstUnitInHex(world, hex); c && !base; c = c->nextInHex) {
            if (!(c->stateFlags & kUnitPlaced) || (c->stateFlags & (kUnitRemoved | kUnitPending)) || c->unitType == 0 ||
                !unitFree(*c))
                continue;
            const UnitType* t = unitTypeById(world, c->unitType);
            if (!t || !(t->flags2 & kType2Base) || typeBaseRole(*t) != 0 || typeDeckCapacity(*t) == 0)
                continue;
            const int serves = (t->flags2 & kType2Port) ? 2 : ((t->flags & kTypeAirfield) ? 1 : 0);
            if (serves == u.carrierKind)
                base = c;
        }
        if (base) {
            // The first placed unit of the base's kind decides. If it has no destination the
            // search stops there and the overfill test below still runs.
            for (const CUnitList* c = firstUnitInHex(world, hex); c; c = c->nextInHex)
                if ((c->stateFlags & kUnitPlaced) && !(c->stateFlags & (kUnitRemoved | kUnitPending)) &&
                    c->unitType != 0 && c->kind == base->kind) {
                    if (c->simOrder.destHex != 0) {
                        stopUnit(world, u, c->simOrder.destHex, 0, 1);
                        return;
                    }
                    break;
                }
        }
    }
    // stacked leaves out the unit itself and is 0 when the caller made no count. With the limit of
    // 7, seven others set no mark and eight do; an active airfield with deck room raises the limit
    // to 14.
    int limit = 7;
    for (const CUnitList* c = firstUnitInHex(world, hex); c; c = c->nextInHex) {
        if (!(c->stateFlags & kUnitPlaced) || (c->stateFlags & (kUnitRemoved | kUnitPending)) || c->unitType == 0 ||
            (c->simOrder.statusBits & kOrderStatusReserve))
            continue;
        const UnitType* t = unitTypeById(world, c->unitType);
        if (t && (t->flags & kTypeAirfield) && typeDeckCapacity(*t) != 0) {
            limit = 14;
            break;
        }
    }
    if (stacked > limit)
        u.stateFlags |= 0x10000000u;
}
} // namespace

bool executorKeepsRegion(const World& world, const Region& region)
{
    if (region.index == world.state.localRegion)
        return true;
    return region.isLive() && regionDecidedHere(world, region);
}

bool checkUnitReserveRequest(World& world, CUnitList& u)
{
    const uint32_t mode = sessionState().mode.load();
    // The editor changes simOrder directly and copies it to the view, with no command, cost or
    // stacking test.
    if (mode == kAppMapEditor) {
        u.simOrder.statusBits &= ~(kOrderStatusReserve | kOrderStatusArriving);
        u.workLeft = 0.0f;
        linkUnitIntoHex(world, u);
        u.viewOrder = u.simOrder;
        return true;
    }
    if (mode != kAppGameRunning)
        return false;
    if (u.viewOrder.statusBits & kOrderStatusArriving)
        return false;
    const Region* r = world.region(u.owner);
    // The cost must be strictly below what is left after bookings: with 1000 in the pool and 400
    // pending, 599 passes and 600 is refused.
    if (!r || !(activationCost(world, u) < r->popminreserve - r->pendingReserveCost))
        return false;
    if (u.carrierKind != 1 && u.position != 0)
        if (Hex* hex = unitHex(world, u); hex && friendlyStack(world, u, *hex, false, true) >= 10)
            return false;
    GameCommand cmd{};
    initCommandHeader(world, cmd, 0x112);
    cmd.region = u.owner;
    cmd.a0 = u.id;
    issueCommand(world, cmd, true);
    return true;
}

// Run flag 0 is the immediate run: it changes viewOrder, books the cost and leaves popminreserve
// alone. Any other value is the simulated run, which decides from simOrder, moves the manpower and
// files the unit as active, or undoes the booking.
void switchUnitReserve(World& world, CUnitList& u, int runFlag)
{
    Region* region = world.region(u.owner);
    const float cost = activationCost(world, u);
    if (runFlag == 0) {
        UnitOrder& v = u.viewOrder;
        // The charge test keeps a repeated immediate run from booking the same unit twice.
        const bool eligible = (v.statusBits & kOrderStatusReserve) && !(u.stateFlags2 & kCharged) &&
                              !(u.stateFlags & kUnitRemoved) && region && executorKeepsRegion(world, *region);
        if (eligible) {
            Hex* hex = u.position ? unitHex(world, u) : nullptr;
            if (hex) {
                const CUnitList* base = reserveBase(world, *hex, false);
                const bool affordable = !(cost > region->popminreserve - region->pendingReserveCost);
                const bool room = !base || u.carrierKind == 1 ||
                                  friendlyStack(world, u, *hex, false, true) < stackingLimit(u);
                if (affordable && room) {
                    u.stateFlags2 |= kCharged;
                    v.statusBits &= ~kOrderStatusReserve;
                    v.stateFlags &= 0x00FFFFFFu;
                    linkUnitIntoHex(world, u, *hex);
                    region->pendingReserveCost += cost;
                }
            }
            v.orderFlags &= ~0x2000000u;
            v.typeBits = 0;
            // Without a booking the unit stays in reserve on view, shown as waiting for
            // mobilisation.
            if (!(u.stateFlags2 & kCharged))
                v.stateFlags |= 0x4000000u;
        }
        // Counted even when nothing was changed, because the matching simulated run takes one off
        // in either case.
        ++u.editsInFlight;
        return;
    }

    UnitOrder& o = u.simOrder;
    if (!(o.statusBits & kOrderStatusReserve)) {
        finishSimulatedRun(u);
        return;
    }
    Hex* hex = u.position ? unitHex(world, u) : nullptr;
    if (u.stateFlags & kUnitRemoved) {
        if (u.stateFlags2 & kCharged) {
            if (hex)
                unlinkUnitFromHex(world, *hex, u);
            // The charge is returned: nothing will ever activate this unit.
            refund(world, u, cost);
        }
        finishSimulatedRun(u);
        return;
    }
    // A unit with position 0 is checked for cost alone. One on a hex is checked when a base stands
    // there and the hex belongs to the unit's owner; otherwise activation goes ahead unchecked.
    bool checks = u.position == 0;
    if (hex) {
        const CUnitList* base = reserveBase(world, *hex, true);
        checks = base && hex->owner == u.owner;
    }
    int stacked = 0;
    bool ok = true;
    if (checks) {
        // Pending bookings are not subtracted here: they are made just where executorKeepsRegion
        // holds, while this test uses the pool itself.
        ok = region && !(cost > region->popminreserve);
        if (ok && u.carrierKind != 1 && hex && (hex->unitBits & (1u << (u.unitClass & 7)))) {
            stacked = friendlyStack(world, u, *hex, true, false);
            ok = stacked < stackingLimit(u);
        }
    }
    if (!ok) {
        // The reserve bit stays set and this bit marks the unit as waiting, so mobilise tries
        // again once the unit is ready.
        o.stateFlags |= 0x4000000u;
        if (u.stateFlags2 & kCharged) {
            if (hex)
                unlinkUnitFromHex(world, *hex, u);
            refund(world, u, cost);
        }
    } else {
        // The view is changed directly because finishSimulatedRun copies nothing when no edit was
        // in flight.
        u.viewOrder.statusBits &= ~kOrderStatusReserve;
        o.statusBits &= ~kOrderStatusReserve;
        u.stateFlags2 &= ~0x10000400u;
        // The reserve stage reads this bit as kReady and resupplyStep reads it as kServiced. Left
        // set, it would make resupplyStep pass over the newly active unit.
        u.stateFlags &= ~0x4000000u;
        o.stateFlags &= 0x00FFFFFFu;
        if (region) {
            const float whole = float(plat::floatToInt(cost));
            region->popminreserve = std::max(0.0f, region->popminreserve - whole);
            region->poptotalarmy += whole;
            if (!(u.stateFlags & (kUnitTypeFlag800 | 0x20u)) && (u.unitClass & 7) < kUnitCategorySlots) {
                ++region->unitsPerCategory[u.unitClass & 7];
                uint16_t& reserve = region->work.unitClassCounts[u.unitClass & 7];
                // The count is unsigned 16-bit, so lowering it from 0 would wrap to 65535.
                if (reserve > 0)
                    --reserve;
            }
        }
        fileUnit(world, ScheduleTableKind::Active, u);
        if (u.position != 0) {
            updateMovementValues(world, u, false);
            // An immediate run may have linked the unit here, so the link is removed before
            // resolveFire takes the position. The hex it returns, not the old one, is used from
            // then on.
            if (hex)
                unlinkUnitFromHex(world, *hex, u);
            Hex* now = resolveFire(world, u, u.position, 0);
            if (!now) {
                // Destroyed on entry: its charge is returned.
                refund(world, u, cost);
                return;
            }
            rallyOrOverfill(world, u, *now, stacked);
        }
        if (u.owner == world.state.localRegion)
            world.refreshRequested = true;
        // With 1000 in the pool and a cost of 150, the immediate run leaves 850 free through the
        // booking. Now the pool is 850 and the booking is gone, so 850 stays free; keeping it
        // would count the cost twice.
        refund(world, u, cost);
    }
    if ((o.settings >> 16) & 3)
        u.stateFlags |= 0x800000u;
    // The order is used up on refusal as well as success; just the waiting bit in stateFlags
    // carries a refused activation forward.
    o.orderFlags &= ~0x2000000u;
    o.typeBits = 0;
    finishSimulatedRun(u);
}
