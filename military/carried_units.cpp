// The minute step of a unit riding on another: a stock item aboard a carrier or base waits
// until it is ready, searches for a target within its carrier's reach and strikes, or goes
// back into stock; a unit carried as cargo watches for its destination and lands on a hex
// where it may stand.
#include <algorithm>

#include "military/carried_strike.h"
#include "military/embark.h"
#include "military/engagement_stage.h"
#include "military/facilities.h"
#include "military/hex_path.h"
#include "military/hex_units.h"
#include "military/spotting.h"
#include "military/unit_orders.h"
#include "military/unit_removal.h"
#include "military/unit_routes.h"
#include "military/unit_stages.h"
#include "military/unit_transfer.h"
#include "military/unit_types.h"
#include "platform/floatmode.h"
#include "world/hex.h"
#include "world/region.h"
#include "world/unit_record.h"
#include "world/unit_schedule_tables.h"
#include "world/world.h"

namespace {
// Runs one step of a unit that rides on another, which ends with the rider waiting aboard,
// striking, or leaving its carrier. The stage function at the end counts down the action timer and
// sends stock items one way and cargo the other. A stock item tries a return to stock, then an
// ordered strike, then a search of its own, and sets its next countdown on the way out. Cargo
// first decides whether it has arrived, which raises the leave flag, and then looks for a hex to
// land on. Both paths clear the stepping bit when something changed or must be retried soon.
constexpr uint32_t kUnchanged = 0x2000000;   // the stepping bit
constexpr uint32_t kLeaveCarrier = 0x4000000;
constexpr uint32_t kIssuedAboard = 0x18;     // order issued while carried, bound for secondHex
constexpr uint32_t kPortsOnly = 0x10000000;  // carrier type: unloads only into a port

Hex* hexAtPacked(World& world, uint32_t packed)
{
    return packed ? world.hexAt(packedHexX(packed), packedHexY(packed)) : nullptr;
}

// The strike size of a carrier's riders: one item, and one more for every four the carrier has.
int strikeSize(const CUnitList& carrier, const UnitType& riderType)
{
    // Types with either of these bits go one at a time; for others a carrier of 8 items gives 1 +
    // 2 = 3.
    if (riderType.flags2 & 0x60000)
        return 1;
    return 1 + plat::floatToInt(carrier.itemCount / 4.0f);
}

// Writes the rider's next countdown (the end of a stock item's step).
StageResult endMissileStep(CUnitList& u, int next)
{
    // The view copy is refreshed only after a change, with the action timer run out and no edits
    // in flight. This has to be tested before the timer is set back to 3 below.
    if (!(u.stateFlags & kUnchanged) && u.timerAction == 0 && u.editsInFlight == 0)
        u.viewOrder = u.simOrder;
    if (u.timerAction == 0)
        u.timerAction = 3;
    // A change overrides whatever wait the caller asked for, so the rider is looked at again soon:
    // 240 would be handed on as 239, but 35 goes on as 34.
    if (!(u.stateFlags & kUnchanged))
        next = 35;
    restartUnitCountdown(u, uint16_t(std::max(next, 1) - 1));
    return StageResult::EndStep;
}

// The tests run from the most binding order to the rider's own initiative, and each exit passes
// through endMissileStep except the one where the record is removed.
StageResult stockItemStep(UnitStepFrame& f, CUnitList& carrier)
{
    World& world = f.world;
    CUnitList& u = f.unit;
    UnitOrder& o = u.simOrder;
    const UnitType* t = f.type;
    int next = 254;
    if (!t)
        return endMissileStep(u, next);

    // Back into stock.
    if (o.orderFlags & kLeaveCarrier) {
        // Cleared before the hex is tested, so a return that is not possible yet is tried again
        // after the short countdown, not after 254.
        u.stateFlags &= ~kUnchanged;
        if (carrier.carrierKind != 1 || unitAloft(world, carrier)) {
            const Hex* hex = hexAtPacked(world, carrier.position);
            const bool usable =
                hex && hex->supplyLevel != 0 && regionMayUseHex(world, carrier.owner, *hex, carrier.carrierKind);
            if (usable || (carrier.stateFlags & 0x1000000)) {
                detachToStock(world, carrier, u);
                if (u.itemCount <= 0.0f) {
                    // Nothing left aboard: the empty record goes.
                    takeOffCarrier(u, carrier);
                    // The rider is taken off its carrier before removal, and the step is abandoned
                    // because the record may not be used any more.
                    removeUnit(world, u, 1);
                    return StageResult::Abandon;
                }
            }
        }
        return endMissileStep(u, next);
    }

    // Permission to strike.
    const Region* owner = f.owner;
    const uint32_t policy = owner ? regionFlagsOf(*owner) : 0;
    // Types with 0x60000 also need policy bit 0x2 and types with 0x10000 bit 0x4. Without an owner
    // the policy is 0, so both are refused.
    if (!(o.optionFlags & 0x2000) || ((t->flags2 & 0x60000) && !(policy & 0x2)) ||
        ((t->flags2 & 0x10000) && !(policy & 0x4)))
        return endMissileStep(u, next);
    next = 240;

    // An ordered strike.
    const int size = strikeSize(carrier, *t);
    bool ordered = false;
    if (o.orderFlags & 0x200) {
        ordered = true;
        // A failed ordered strike falls through: the rider may then search at once, since the
        // readiness wait below is skipped for it.
        if (carriedUnitStrike(world, u, size) != 0) {
            if (t->flags2 & 0x60000)
                resetOrderTarget(world, u, 1);
            u.stateFlags &= ~kUnchanged;
            return endMissileStep(u, next);
        }
    }
    // These types strike on orders alone and do not search for targets themselves.
    if (t->flags2 & 0x70000)
        return endMissileStep(u, next);

    // Readiness.
    u.searchMinutes = uint8_t(std::min(int(u.searchMinutes) + f.ticks, 255));
    if (!ordered) {
        const UnitType* ct = unitTypeById(world, carrier.unitType);
        const int base = unitAloft(world, carrier) ? 150 : carrier.carrierKind == 1 ? 20 : 60;
        const float alert = owner ? owner->alertlevel : 0.0f;
        // A carrier neither aloft nor of kind 1, with fire rate 5, alertness 1 and an owner's
        // alert level of 0.5, gives 1 * 1.5 * (60 - 20) = 60. A rider at 45 then waits 15 more.
        // The threshold can exceed 255, where the counter stops, so a full counter passes as
        // ready.
        const int threshold = std::max(
            12, plat::floatToInt((2.0f - carrier.alertness) * (2.0f - alert) *
                                 float(base - 4 * int(ct ? typeFireRate(*ct) : 0))));
        if (!(int(u.searchMinutes) > threshold || u.searchMinutes == 255))
            // Never a countdown of 0: stored minus one it would put the rider to sleep.
            return endMissileStep(u, std::max(threshold - int(u.searchMinutes), 1));
    }
    u.searchMinutes = 0;
    if (o.optionFlags & 0x800)
        return endMissileStep(u, next);

    // The strike gets no target argument and reads the rider's order, so the search has to run
    // first.
    if (searchLongRangeTarget(world, u, *t) && carriedUnitStrike(world, u, size) != 0)
        u.stateFlags &= ~kUnchanged;
    return endMissileStep(u, next);
}

// The leave flag stays set until a landing succeeds, so a rider that finds no hex now tries again
// in a later step.
StageResult cargoStep(UnitStepFrame& f, CUnitList& carrier)
{
    World& world = f.world;
    CUnitList& u = f.unit;
    UnitOrder& o = u.simOrder;
    const UnitType* ct = unitTypeById(world, carrier.unitType);
    const bool portsOnly = ct && (ct->flags & kPortsOnly);

    // Arrival.
    if (o.orderFlags & kIssuedAboard) {
        bool arrived = o.secondHex == carrier.position;
        // A carrier of kind 2 need only come beside the second hex, but one bound to ports also
        // needs a port there.
        if (!arrived && carrier.carrierKind == 2 && o.secondHex &&
            hexDistance(world, carrier.position, o.secondHex) == 1) {
            const Hex* second = hexAtPacked(world, o.secondHex);
            arrived = !portsOnly || (second && hexHoldsPort(world, *second));
        }
        if (arrived) {
            o.orderFlags |= kLeaveCarrier;
            const UnitOrder& co = carrier.simOrder;
            if ((co.destHex == 0 || co.destHex == carrier.position) && ct && ct->classByte == kMoveClassRocket) {
                int scratch[8] = {};
                advanceUnitMovement(world, carrier, scratch, 0, 0);
            }
            u.stateFlags &= ~kUnchanged;
        }
    }
    if (!(o.orderFlags & kLeaveCarrier) || !f.type || !f.owner) {
        endCarriedUnitStep(f);
        return StageResult::EndStep;
    }

    // Where it may land.
    const UnitType& t = *f.type;
    const uint32_t policy = regionFlagsOf(*f.owner);
    // When this holds, the entry rights are left empty and the test below passes any owner.
    const bool unrestricted =
        (t.classByte >= 11 && ((policy & 0x800) || (t.flags & kTypeMissile))) || u.carrierKind >= 3;
    RegionSet rights{};
    if (!unrestricted)
        rebuildEntryRights(*f.owner, u.carrierKind, rights);
    auto allowed = [&](const Hex& h) { return unrestricted || rights.has(h.owner); };

    // The carrier's own hex is the fallback, also when the second hex is more than one step away.
    uint32_t landing = carrier.position;
    if (carrier.carrierKind == 2) {
        if (o.secondHex == 0) {
            for (int d = 0; d < 6; ++d) {
                const uint32_t n = neighbourHex(world, carrier.position, d);
                const Hex* h = hexAtPacked(world, n);
                if (h && !hexBareWater(world, *h) && allowed(*h) && (!portsOnly || hexHoldsPort(world, *h))) {
                    landing = n;
                    break;
                }
            }
        } else if (hexDistance(world, carrier.position, o.secondHex) == 1) {
            const Hex* second = hexAtPacked(world, o.secondHex);
            if (!portsOnly || (second && hexHoldsPort(world, *second)))
                landing = o.secondHex;
        }
    }
    const Hex* landingHex = hexAtPacked(world, landing);
    // A move cost of 0 means the rider cannot stand there and blocks the landing.
    const int value = landingHex ? hexMoveCost(world, t, landing) : 0;
    const bool mayLand = !ct || ct->classByte != kMoveClassRocket || (t.flags & 0x20000) || unitAloft(world, carrier);
    if (value != 0 && landingHex && allowed(*landingHex) && mayLand) {
        // unloadCarriedUnit is given no hex, so the landing place is put into the order before the
        // call and cleared after it.
        o.secondHex = landing;
        unloadCarriedUnit(world, u, carrier);
        o.orderFlags &= ~kLeaveCarrier;
        o.secondHex = 0;
        // Other order flags survive the landing: 0x218 becomes 0x200. If nothing but the
        // issued-aboard bits is left, the order is finished and is reset whole.
        if (o.orderFlags & ~kIssuedAboard)
            o.orderFlags &= ~kIssuedAboard;
        else
            resetWholeOrder(world, u, 1);
        return StageResult::Abandon;
    }
    u.stateFlags &= ~kUnchanged;
    endCarriedUnitStep(f);
    return StageResult::EndStep;
}
} // namespace

StageResult carriedUnitStage(UnitStepFrame& f)
{
    CUnitList& u = f.unit;
    // Subtracting no more than is left keeps the byte from wrapping: 2 minus 5 ticks gives 0, not
    // 253.
    u.timerAction = uint8_t(u.timerAction - std::min<int>(u.timerAction, f.ticks));
    CUnitList* carrier = u.carrier;
    if (!carrier) {
        endCarriedUnitStep(f);
        return StageResult::EndStep;
    }
    if (u.stateFlags & kUnitTypeFlag800)
        return stockItemStep(f, *carrier);
    return cargoStep(f, *carrier);
}
