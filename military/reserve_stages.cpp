// The reserve stages of the unit step: the depot stage of reserve units (refill, ready,
// mobilisation) and the loading stage of stock items waiting to be taken aboard.
#include <algorithm>

#include "military/combat.h"
#include "military/hex_units.h"
#include "military/embark.h"
#include "military/resupply.h"
#include "military/unit_operations.h"
#include "military/unit_orders.h"
#include "military/unit_routes.h"
#include "military/unit_stages.h"
#include "military/unit_stores.h"
#include "military/unit_types.h"
#include "nation/news.h"
#include "world/hex.h"
#include "world/region.h"
#include "world/unit_record.h"
#include "world/unit_schedule_tables.h"
#include "world/world.h"

namespace {
// While a unit is idle this bit must survive the stage for the long countdown to be chosen. Both
// stages clear it when there is work left, which keeps their short timers running.
constexpr uint32_t kStepping = 0x2000000;   // unchanged in this step
constexpr uint32_t kReady = 0x4000000;
// Same value as kReady but in another word: kReady lives in the unit's stateFlags, this one in the
// stateFlags of an order. Likewise kMobilisationOrdered shares its value with kStepping but
// belongs to orderFlags.
constexpr uint32_t kMobilisationPending = 0x4000000;   // order state bit
constexpr uint32_t kMobilisationOrdered = 0x2000000;   // order flag
constexpr uint32_t kTransportRequest = 0x10000000;     // order flag
// The mask covers two bits, and either one starts a return.
constexpr uint32_t kSupplyReturn = 0x18000000;         // order type bits
constexpr int kMobilisationNews = 220;

void writeCountdown(CUnitList& u, int n)
{
    // Stores one less than the wait asked for, down to 0: 18 is stored as 17, and both 1 and 0 as
    // 0.
    restartUnitCountdown(u, uint16_t(std::max(n - 1, 0)));
}

// The unit's stores go back to its region; the order's return bits are cleared with it, so
// the return is made once.
void returnSupplies(World& world, CUnitList& u)
{
    returnUnitSupplies(world, u, u.simOrder.typeBits & 0x10000000u);
    u.simOrder.typeBits &= ~kSupplyReturn;
}

// Refills a waiting reserve unit on a depot hex; true when it is ready.
bool refillAtDepot(World& world, CUnitList& u, const UnitType& t, Region& owner)
{
    Hex* hex = u.position ? unitHex(world, u) : nullptr;
    // One supply level is held back, so hexes at level 0 or 1 refill nothing and cannot make a
    // unit ready.
    const int L = hex ? int(hex->supplyLevel) - 1 : 0;
    if (L <= 0)
        return false;
    StoreNeeds n = unitStoreNeeds(world, u, t);
    if (n.fuel <= 0.001f && n.fire <= 0.001f && n.supply <= 0.001f && n.items <= 0.001f) {
        // A shortage of at most 0.001 items is rounded away without drawing stock, so the unit
        // does not chase a remainder.
        if (n.items > 0.0f) {
            u.itemCount = u.fullCount;
            recomputeUnitStrength(u);
        }
        return true;
    }
    const bool facility = (u.stateFlags & kUnitPlaced) != 0;
    const bool base = servingBaseIn(world, *hex, t);
    // R is the refill rate of this look. Supply level 4 gives L = 3; at condition 1 that is 18, or
    // 72 for a facility or beside a serving base. The 72 allows 1.2 fuel at g = 1, 0.3 fire stock
    // and 2.4 supplies.
    float R = float(L) * u.condition * 6.0f;
    if (facility || base)
        R *= 4.0f;
    else if ((u.simOrder.orderFlags & 0xE2000004u) && !(u.stateFlags & 0x100))
        R *= 2.0f;
    if (!(R > 0.0f))
        return false;
    const float w = typeWeightPerItem(t), work = typeBuildWorkPerItem(t);
    if (!facility && n.items > 0.0f && L >= 2 && w > 0.0f && work > 0.0f && (u.unitClass == 0 || base) &&
        !(u.stateFlags & 0x100) && !(u.simOrder.orderFlags & 0x8000)) {
        const float f = u.carrierKind == 1 ? 0.2f : 0.8f;
        // The amount is a weight, turned back into items by the division below. With f 0.8, R 75
        // and work 0.01 per item, the limit is 0.8 * 75 / 0.01 / 60000 = 0.1 items. The null
        // region means replacements come from the owner's stock alone, unlike the loads below.
        const float amount = std::min(n.items * w, f * R / work * w / 60000.0f);
        u.itemCount += drawRegionStock(owner, nullptr, RegionStock::Supply, amount) / w;
        // The needs are read again because itemCount has just changed.
        n = unitStoreNeeds(world, u, t);
        recomputeUnitStrength(u);
    }
    Region* hexOwner = world.region(hex->owner);
    if (n.fuel > 0.0f) {
        // Types with large tanks fill faster: 20 fuel per item gives g = 5, while 4 or less gives
        // 1.
        const float g = typeLoad0PerItem(t) > 4.0f ? typeLoad0PerItem(t) * 0.25f : 1.0f;
        u.load0 += drawRegionStock(owner, hexOwner, RegionStock::Fuel, std::min(n.fuel, g * R / 60.0f));
    }
    if (L >= 2 && n.fire > 0.0f)
        u.load1 += drawRegionStock(owner, hexOwner, RegionStock::Supply, std::min(n.fire, R / 240.0f));
    if (L >= 2 && n.supply > 0.0f)
        u.load2 += drawRegionStock(owner, hexOwner, RegionStock::Supply, std::min(n.supply, R / 30.0f));
    // Even a unit filled by this call reports false; the next look finds no needs left and makes
    // it ready.
    return false;
}

// A ready unit goes on duty when ordered or when its region's policy calls it up.
void mobilise(World& world, CUnitList& u, const UnitType& t, Region& owner)
{
    UnitOrder& o = u.simOrder;
    // An explicit order sets the waiting bit and falls through to the activation below in the same
    // call. A run that activates or refuses the unit clears the order flag, so the news is not
    // posted again.
    if (o.orderFlags & kMobilisationOrdered) {
        const uint32_t args[4] = {u.id, 0, 0, 0};
        postNewsToRegion(world, u.owner, u.owner, kMobilisationNews, nullptr, args, 0, false);
        o.stateFlags |= kMobilisationPending;
        u.viewOrder.stateFlags |= kMobilisationPending;
    }
    if (o.stateFlags & kMobilisationPending) {
        // resupplyStep tests this bit as kStayOutOfReserve, which lets the activated unit draw
        // stocks without a hold mark.
        u.stateFlags |= 0x400000u;
        // The simulated run is called directly, with no immediate run before it. If it refuses,
        // the waiting bit stays and a later look tries again.
        switchUnitReserve(world, u, 1);
        return;
    }
    if ((o.optionFlags & 0x40000000u) || world.state.minuteCounter <= world.state.commandLead + 5)
        return;
    // The region's readiness policy for the unit's carrier kind plus the unit's own setting.
    const uint32_t v = uint32_t(owner.simulated.kindPolicy[u.carrierKind & 3]) + 30u * ((o.settings >> 6) & 3u);
    const int32_t defcon = owner.simulated.defcon;
    // Unit id plus day spreads the call-up over time: at defcon 3 the remainders 0 to 3 qualify,
    // so a given unit is eligible on 4 days out of 20.
    bool call = false;
    if (v > 120 && defcon > 1 && (u.id + world.state.currentDay) % 20u <= uint32_t(defcon))
        call = true;
    else if ((regionFlagsOf(owner) & 0x4000) && ((t.flags & 0x400000) || u.carrierKind == 2))
        call = true;
    // This just marks the unit as waiting; the activation comes at its next look.
    if (call) {
        o.stateFlags |= kMobilisationPending;
        u.viewOrder.stateFlags |= kMobilisationPending;
    }
}

// The checks of the target's situation before a stock item boards it; false: wait.
bool loadingTargetFits(World& world, const CUnitList& u, const CUnitList& t)
{
    const Hex* hex = unitHex(world, t);
    if (!hex)
        return false;
    if (!(hex->owner == u.owner || t.carrierKind == 3 || passageOpen(world, u.owner, t.carrierKind, hex->owner)))
        return false;
    const UnitType* tt = unitTypeById(world, t.unitType);
    if (!tt || typeHangarSlotsPerItem(*tt) == 0 || hex->supplyLevel < 2)
        return false;
    // A target of carrier kind 1 must also be of class 1 and not moving, and a rocket type needs
    // flag 0x100000 as well.
    if (t.carrierKind == 1 &&
        (t.unitClass != 1 || (t.simOrder.orderFlags & 0x8000) || (t.stateFlags & 0x100) ||
         (tt->classByte == kMoveClassRocket && !(t.stateFlags & 0x100000))))
        return false;
    return true;
}
} // namespace

StageResult reserveUnitStage(UnitStepFrame& f)
{
    World& world = f.world;
    CUnitList& u = f.unit;
    UnitOrder& o = u.simOrder;
    // Clamped at 0 because the field is an unsigned byte and more ticks may have passed than
    // remain.
    u.timerArrival = uint8_t(std::max(0, int(u.timerArrival) - f.ticks));
    if (o.typeBits & kSupplyReturn) {
        returnSupplies(world, u);
        return StageResult::Abandon;   // looked at again next minute
    }
    if (f.type && f.owner) {
        if (u.stateFlags & kReady) {
            mobilise(world, u, *f.type, *f.owner);
        } else {
            const bool ready = refillAtDepot(world, u, *f.type, *f.owner);
            // Becoming ready ends the work of this look; mobilise gets its turn at the next one.
            if (ready) {
                u.stateFlags |= kReady;
                u.stateFlags2 &= ~0x10000000u;
            } else {
                u.stateFlags &= ~(kReady | kStepping);
            }
        }
    }
    if (u.timerArrival == 0)
        u.timerArrival = 18;
    const bool idle = f.wasUnchanged && (u.stateFlags & kStepping) && u.simOrder.orderFlags == 0;
    // An idle unit waits 72, others for what is left of the 18-count timer: 18 less 5 ticks leaves
    // 13.
    writeCountdown(u, idle ? 72 : u.timerArrival);
    return StageResult::EndStep;
}

StageResult embarkedReserveStage(UnitStepFrame& f)
{
    World& world = f.world;
    CUnitList& u = f.unit;
    UnitOrder& o = u.simOrder;
    u.timerList = uint8_t(std::max(0, int(u.timerList) - f.ticks));
    if (u.itemCount > 0.0f) {
        if (o.typeBits & kSupplyReturn) {
            returnSupplies(world, u);
            return StageResult::Abandon;
        }
        if (o.orderFlags & kTransportRequest) {
            CUnitList* t = o.linkedUnit ? world.findUnitById(o.linkedUnit) : nullptr;
            // The item waits just when its target is engageable but badly placed. A missing or
            // unengageable target goes on to embarkUnit, which settles the request instead of
            // leaving it to wait.
            if (!t || !unitEngageable(*t) || loadingTargetFits(world, u, *t))
                embarkUnit(world, u, t);
        }
        // Tested after the embark attempt, so it sees flags as embarkUnit left them.
        if ((u.stateFlags & kUnitTypeFlag800) && !(o.orderFlags & kTransportRequest)) {
            o.stateFlags &= ~kMobilisationPending;
            o.linkedUnit = 0;
            o.level = 0;
            u.viewOrder = o;
        }
        u.stateFlags &= ~kStepping;
        const bool automatic = (o.optionFlags & 0x2000) && (o.stateFlags & kMobilisationPending);
        // Regions not run by a human get their items marked automatically. Once both bits are set,
        // automatic is true and the order is not written again.
        if (f.owner && f.owner->status != kRegionHuman && !automatic && f.type && !(f.type->flags2 & 0x70000)) {
            o.stateFlags |= kMobilisationPending;
            o.optionFlags |= 0x2000;
            // The change reaches the view copy as every change of the simulated order does
            // while no edit is in flight.
            if (u.editsInFlight == 0)
                u.viewOrder = o;
        }
    }
    if (u.timerList == 0)
        u.timerList = 6;
    // kStepping was cleared above for an item with a positive count, so the wait of 254 is left to
    // empty ones.
    const bool idle = f.wasUnchanged && (u.stateFlags & kStepping) && o.orderFlags == 0;
    writeCountdown(u, idle ? 254 : u.timerList);
    return StageResult::EndStep;
}
