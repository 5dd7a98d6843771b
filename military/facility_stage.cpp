// The facility stage of the unit step: timers and aim, then fire, restock and service, the
// hangar pass and the sensor sweep, and the facility's next countdown.
#include "military/facility_stage.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "military/combat.h"
#include "military/engagement_stage.h"
#include "military/hex_units.h"
#include "military/spotting.h"
#include "military/embark.h"
#include "military/resupply.h"
#include "military/unit_combat.h"
#include "military/unit_orders.h"
#include "military/unit_routes.h"
#include "military/unit_schedule.h"
#include "military/unit_stages.h"
#include "military/unit_stores.h"
#include "military/unit_types.h"
#include "world/game_setup.h"
#include "world/hex.h"
#include "world/region.h"
#include "world/unit_record.h"
#include "world/unit_schedule_tables.h"
#include "world/world.h"

namespace {
// Runs one step of a facility: timers are aged and the aim turned, then each pass whose timer has
// reached 0 runs, and the timers are rearmed to give the next countdown. The passes report through
// bits in stateFlags: one that changes something, or still has work, clears kUnchanged. The stage
// reads that bit last, to choose between a short and a long countdown and to decide whether the
// view order is refreshed.
constexpr uint32_t kUnchanged = 0x2000000;
// Set when the facility's loads need nothing; restocking is then skipped until a shortage or a
// hand-out clears it.
constexpr uint32_t kServiced = 0x4000000;
// Makes the hangar pass run on the next step without waiting for timerArrival.
constexpr uint32_t kHangarAgain = 0x8000000;
// Also the distance at which the aim snaps onto its target; at this rate a half turn takes 30
// minutes.
constexpr float kTurnPerMinute = 0.10471976f;   // 6 degrees
constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831853f;

int hexSpanOf(const World& world) { return world.header.mapScale > 0 ? world.header.mapScale : 1; }

bool live(const CUnitList& u)
{
    return !(u.stateFlags & kUnitRemoved) && u.unitType != 0 && !(u.simOrder.statusBits & kOrderStatusReserve);
}

// Turns the aim toward its target by the minutes elapsed, the short way round.
void turnAim(CUnitList& u, int ticks)
{
    const float current = u.aimAngle, target = u.aimTargetAngle;
    const float d = std::fabs(target - current);
    // Capped at the remaining difference, so a long step does not swing past the target.
    float step = std::min(float(ticks) * kTurnPerMinute, d);
    if (!(current < target))
        step = -step;
    // With a difference of pi or more the step is reversed to cross zero. From 0.2 toward 6.2 the
    // aim goes to about 0.095, then to about -0.01, which wraps to 6.27, and then reaches 6.2.
    float a = d < kPi ? current + step : current - step;
    if (std::fabs(target - a) < kTurnPerMinute) {
        a = target;
    } else if (a < 0.0f) {
        a += kTwoPi;
    } else if (a >= kTwoPi) {
        a -= kTwoPi;
    }
    u.aimAngle = a;
    u.stateFlags &= ~kUnchanged;
}

// The subtraction is done in int and held at 0: 2 minus 5 gives 0, where a byte would wrap to 253.
void ageTimer(uint8_t& t, int ticks) { t = uint8_t(std::max(0, int(t) - ticks)); }
void ageTimer(uint16_t& t, int ticks) { t = uint16_t(std::max(0, int(t) - ticks)); }

// The facility's own restock from the national stocks (nothing below hex level 2).
void restockFacility(World& world, CUnitList& u, const UnitType& t, int levelAbove1)
{
    if ((u.stateFlags & kServiced) || levelAbove1 <= 0)
        return;
    // A type that carries none of the three loads is marked serviced at once, so later passes stop
    // at the first test.
    if (typeLoad1PerItem(t) == 0.0f && typeLoad0PerItem(t) == 0.0f && typeLoad2PerItem(t) == 0.0f) {
        u.stateFlags |= kServiced;
        u.stateFlags2 &= ~0x10000000u;
        return;
    }
    const StoreNeeds n = unitStoreNeeds(world, u, t);
    if (n.fuel <= 0.001f && n.fire <= 0.001f && n.supply <= 0.001f && n.items <= 0.001f) {
        // An item shortage this small is closed by setting the full count, and the strength has to
        // be recomputed to match.
        if (n.items > 0.0f) {
            u.itemCount = u.fullCount;
            recomputeUnitStrength(u);
        }
        u.stateFlags |= kServiced;
        u.stateFlags2 &= ~0x10000000u;
        return;
    }
    // A facility restocks at four times the base rate of a unit.
    const float a = float(levelAbove1) * u.condition * 0.5f * 4.0f;
    Region* owner = world.region(u.owner);
    if (a > 0.0f && owner) {
        const Hex* hex = unitHex(world, u);
        Region* hexOwner = hex ? world.region(hex->owner) : nullptr;
        if (n.fuel > 0.0f) {
            // Types with more than 4 fuel per item draw proportionally faster: 8 per item doubles
            // the limit.
            const float f = typeLoad0PerItem(t) > 4.0f ? typeLoad0PerItem(t) / 4.0f : 1.0f;
            u.load0 += drawRegionStock(*owner, hexOwner, RegionStock::Fuel, std::min(n.fuel, f * a * 0.016666668f));
        }
        if (n.fire > 0.0f && levelAbove1 > 1)
            u.load1 += drawRegionStock(*owner, hexOwner, RegionStock::Supply, std::min(n.fire, a * 0.004166667f));
        if (n.supply > 0.0f && levelAbove1 > 1)
            u.load2 += drawRegionStock(*owner, hexOwner, RegionStock::Supply, std::min(n.supply, a * 0.033333335f));
    }
    // Still short, so the next service pass must try again, even if nothing could be drawn this
    // time.
    u.stateFlags &= ~(kServiced | kUnchanged);
}

// The hand-out of the facility's supplies to own and allied units of its hex and the six
// around it, in proportion to what each lacks.
void serveNearbyUnits(World& world, CUnitList& u)
{
    if (!(u.load2 > 0.0f))
        return;
    if (handOutSupplies(world, u) == 0)
        return;
    if (u.load2 < 0.1f)
        u.load2 = 0.0f;
    // Supplies went out, so the facility has to restock again.
    u.stateFlags &= ~(kServiced | kUnchanged);
}
} // namespace

void facilityFire(World& world, CUnitList& u)
{
    const UnitType* tp = unitTypeById(world, u.unitType);
    if (!tp)
        return;
    const UnitType& t = *tp;
    if (typeLoad1PerItem(t) == 0.0f && typeHangarSlotsPerItem(t) == 0)
        return;
    // Falls by one per fire pass, not per minute; clearing the bit keeps the countdown short while
    // it runs.
    if (u.fireDelay != 0) {
        --u.fireDelay;
        u.stateFlags &= ~kUnchanged;
        return;
    }
    float maxReach = 0.0f;
    for (int c = 0; c < 4; ++c)
        maxReach = std::max(maxReach, effectiveRange(world, t, u.owner, c));
    if (!(maxReach > 0.0f) && typeHangarSlotsPerItem(t) == 0)
        return;
    UnitOrder& o = u.simOrder;
    // Cleared first so that the test after the block sees only what this pass set.
    o.orderFlags &= ~0x8000u;
    // The loop runs once; break skips to the shared test at the end, while return is kept for a
    // unit removed during the engagement.
    do {
        if (maxReach == 0.0f)
            break;
        // Every item needs load for a shot, less one percent: 10 items at 0.5 each need 4.95 in
        // load1.
        if (0.99f * typeShotLoadPerItem(t) * u.itemCount > u.load1)
            break;
        if (closeRangeEngagement(world, u, t))
            break;
        if (u.stateFlags & kUnitRemoved)
            return;
        if (o.targetUnit != 0) {
            CUnitList* target = world.findUnitById(o.targetUnit);
            if (target && unitEngageable(*target))
                engageUnit(world, *target, u);
            else
                resetOrderTarget(world, u, 1);
        }
        // The long-range search is skipped when one hex spans more than the longest reach.
        if (float(hexSpanOf(world)) > maxReach)
            break;
        longRangeTargetSearch(world, u, t, 30, 2);
    } while (false);
    if ((o.orderFlags & 0x8000) || o.targetUnit != 0)
        u.stateFlags &= ~kUnchanged;
}

void facilityService(World& world, CUnitList& u, int levelAbove1)
{
    const UnitType* t = unitTypeById(world, u.unitType);
    if (!t)
        return;
    // Restocking comes first, so the hand-out can use what was just drawn, and its clearing of
    // kServiced lasts until the next pass.
    restockFacility(world, u, *t, levelAbove1);
    serveNearbyUnits(world, u);
}

void facilityHangarPass(World& world, CUnitList& u, int levelAbove1)
{
    const UnitType* t = unitTypeById(world, u.unitType);
    if (!t || typeHangarSlotsPerItem(*t) == 0 || levelAbove1 <= 0)
        return;
    if (!(hangarCapacityOf(world, u) > hangarLoadOf(world, u)) || (u.simOrder.optionFlags & 0x10000))
        return;
    const int free = hangarRoomOf(world, u);
    if (free <= 0)
        return;
    UnitScheduleArray& array = world.reserveSchedules.arrays[u.owner][5];
    CUnitList* candidate = nullptr;
    // The first reserve unit that fits is taken, so the array's order decides between several.
    for (uint32_t i = 1; i < array.count() && !candidate; ++i) {
        CUnitList* c = world.unitFromHandle(array.entries[i].unit);
        if (!c || (c->stateFlags & (kUnitRemoved | kUnitPending | kUnitPlaced)) || c->unitType == 0 ||
            !(c->simOrder.statusBits & kOrderStatusReserve) || c->owner != u.owner ||
            !(c->stateFlags & kUnitTypeFlag800) || !(c->simOrder.orderFlags & 0x10000000u) || c->itemCount < 1.0f)
            continue;
        const UnitType* ct = unitTypeById(world, c->unitType);
        if (!ct || !(typeBasingMask(*ct) & 0x10) || typeHangarSizePerItem(*ct) > free)
            continue;
        // A unit linked to a particular carrier boards only that one; an unlinked unit may board
        // here.
        if (c->simOrder.linkedUnit != 0 && c->simOrder.linkedUnit != u.id)
            continue;
        candidate = c;
    }
    if (!candidate) {
        u.stateFlags &= ~kHangarAgain;
        return;
    }
    if (candidate->simOrder.level == 0)
        candidate->simOrder.level = 1;
    embarkUnit(world, *candidate, &u);
    // One unit boards per pass; the bit brings the next one in on the following step.
    u.stateFlags |= kHangarAgain;
    u.stateFlags &= ~kUnchanged;
}

void facilitySensorSweep(World& world, CUnitList& u, int levelAbove1)
{
    const UnitType* t = unitTypeById(world, u.unitType);
    if (u.wakeTimer != 0 || levelAbove1 <= 0 || !t || typeSensor(*t, 0) == 0 ||
        !(world.setup.head.ruleFlags & kRuleFogOfWar))
        return;
    // Rearmed before the local region is looked at, so the timer, and the countdown drawn from it,
    // do not depend on which player is local.
    u.wakeTimer = sweepPeriodMinutes(u.category);
    const int local = int(world.state.localRegion);
    if (u.owner != local) {
        const Region* lr = world.region(local);
        if (!lr || !lr->work.sharedSight.has(u.owner))
            return;
    }
    if (u.unitClass == 1 && unitAloft(world, u))
        return;
    if (const Hex* hex = unitHex(world, u))
        raiseSensorCover(world, u, *hex);
}

StageResult facilityStage(UnitStepFrame& f)
{
    World& world = f.world;
    CUnitList& u = f.unit;
    // The driver marked the step unchanged and noted whether it already was.
    if (!(u.itemCount > 0.0f))
        return StageResult::EndStep;   // looked at again next minute, as it is
    int next = 255;
    if (live(u)) {
        // At least one minute passes per step, so the timers cannot stall.
        const int ticks = std::max(f.ticks, 1);
        ageTimer(u.timerAction, ticks);
        ageTimer(u.timerList, ticks);
        ageTimer(u.timerArrival, ticks);
        ageTimer(u.wakeTimer, ticks);
        ageTimer(u.spotTimer, ticks);
        if (u.aimAngle != u.aimTargetAngle)
            turnAim(u, ticks);
        u.searchMinutes = uint8_t(std::min(255, int(u.searchMinutes) + ticks));
        const Hex* hex = unitHex(world, u);
        // A missing hex gives -1, which stops restocking, the hangar pass and the sensor sweep
        // just as level 1 does.
        const int levelAbove1 = hex ? int(hex->supplyLevel) - 1 : -1;
        if (u.timerAction == 0) {
            facilityFire(world, u);
            // The unit was removed while firing, so no timer or countdown of it is touched any
            // more.
            if (u.stateFlags & kUnitRemoved)
                return StageResult::Abandon;
            recoverUnit(u);
        }
        if (u.timerList == 0)
            facilityService(world, u, levelAbove1);
        if ((u.stateFlags & kHangarAgain) || u.timerArrival == 0) {
            // Cleared before the call, so the repetition ends unless the pass boards another unit.
            u.stateFlags &= ~kHangarAgain;
            facilityHangarPass(world, u, levelAbove1);
        }
        facilitySensorSweep(world, u, levelAbove1);
        const UnitType* t = f.type;
        // Timers are rearmed only after all passes, because the tests above read 0 as due.
        if (u.timerAction == 0)
            u.timerAction = 3;
        if (u.timerList == 0)
            u.timerList = 6;
        if (u.timerArrival == 0) {
            // Gives 18 minutes after a change, otherwise 72 for a type with load1 and 144 for the
            // rest; all fit the byte.
            const int factor = !(u.stateFlags & kUnchanged) ? 1 : (t && typeLoad1PerItem(*t) != 0.0f) ? 4 : 8;
            u.timerArrival = uint8_t(18 * factor);
        }
        // A long sleep needs two unchanged steps in a row; otherwise the facility returns when
        // timerAction is due.
        if (f.wasUnchanged && (u.stateFlags & kUnchanged)) {
            const bool idle = !t || (typeSensor(*t, 0) == 0 && typeHangarSlotsPerItem(*t) == 0 &&
                                     typeLoad1PerItem(*t) == 0.0f && typeLoad2PerItem(*t) == 0.0f);
            if (idle) {
                next = 255;
            } else {
                const int defcon = f.owner ? f.owner->simulated.defcon : 0;
                // Higher readiness and fire rate shorten the wait, but never below timerArrival:
                // at defcon 2 and rate 10 the formula gives 24, so a timerArrival of 72 wins.
                next = std::max(int(u.timerArrival), 50 - 8 * defcon - int(typeFireRate(*t)));
            }
        } else {
            next = u.timerAction;
        }
        next -= 1;
        // A pending sensor sweep pulls the countdown forward, even for an otherwise sleeping
        // facility.
        if (u.wakeTimer != 0)
            next = std::min(next, int(u.wakeTimer) - 1);
        next = std::max(next, 0);
    }
    // While edits are in flight the view order is left alone, since copying the simulated order
    // would overwrite them.
    if (!(u.stateFlags & kUnchanged) && u.editsInFlight == 0)
        u.viewOrder = u.simOrder;
    restartUnitCountdown(u, uint16_t(next));
    return StageResult::EndStep;
}
