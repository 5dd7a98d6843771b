// The first stages of a free unit's minute step: the start stage (timers, the cost of its
// hex, stranded units, following, finished orders, aircraft home, entry rights, search
// parameters, carrier decks, turning and aim), the movement stage (its standing in its hex
// and taking undefended enemy hexes) and the hex-leave stage (moving within the hex and
// crossing into the next).
#include <algorithm>
#include <cmath>

#include "military/hex_path.h"
#include "military/hex_units.h"
#include "military/spotting.h"
#include "military/unit_combat.h"
#include "military/unit_movement.h"
#include "military/unit_orders.h"
#include "military/unit_routes.h"
#include "military/unit_schedule.h"
#include "military/unit_stages.h"
#include "military/unit_transfer.h"
#include "military/unit_types.h"
#include "nation/hex_maps.h"
#include "nation/news.h"
#include "world/hex.h"
#include "world/hex_path_record.h"
#include "world/map_effects.h"
#include "world/sound_cues.h"
#include "world/unit_record.h"
#include "world/world.h"

namespace {
constexpr uint32_t kUnchanged = 0x2000000;
constexpr uint32_t kUnderWay = 0x800000;      // order flag: moving between hexes
// Also the mark carrierDeck counts by: a class 1 unit linked to the carrier is on deck while this
// bit is set, and hexLeaveStage drops it as soon as the unit sets off.
constexpr uint32_t kLanded = 0x100000;
// The turn per tick in radians. startStage applies it in full to the aim and to units of
// carrierKind 1 and 3, and halved to the facing of the others.
constexpr float kSixDegrees = 0.10471976f;
constexpr float kPi = 3.1415927f;

// Distance weight of the path search by unit class and order setting 1.
constexpr int kDistanceWeight[4][4] = {{2, 3, 8, 2}, {2, 3, 8, 2}, {2, 8, 12, 2}, {2, 8, 12, 2}};

// A record with unitType 0 counts as empty. Facilities pass this test too, so callers that want
// one sort only check kUnitPlaced themselves.
bool activeUnit(const CUnitList& u)
{
    return !(u.stateFlags & kUnitRemoved) && u.unitType != 0 && !(u.simOrder.statusBits & kOrderStatusReserve);
}

bool waterHex(const World& world, const Hex& h)
{
    // The bounds test comes first, so a terrain type beyond the table reads as land instead of
    // indexing past its end.
    return h.terrainType() < world.terrainTypes.size() &&
           (world.terrainTypes[h.terrainType()].terrainFlags & kTerrainWater);
}

// A facility on the hex that is working (not removed, typed, not excluded, not in reserve)
// and passes the test.
template <typename Test>
const CUnitList* workingFacility(World& world, const Hex& h, Test test)
{
    for (const CUnitList* u = firstUnitInHex(world, h); u; u = u->nextInHex) {
        // A facility being carried by another unit does not serve the hex. The first one in list
        // order that passes is returned, which is enough because callers ask for existence alone.
        if (!(u->stateFlags & kUnitPlaced) || (u->stateFlags & kUnitPending) || !activeUnit(*u) || u->carrier)
            continue;
        const UnitType* t = unitTypeById(world, u->unitType);
        if (t && test(*t))
            return u;
    }
    return nullptr;
}

// The hold mark: the unit may stay on the hex and be served there.
bool holdMarkFor(World& world, const CUnitList& u, const Region* own, const Hex& h)
{
    // The unit's own hexes and carrierKind 3 are settled before policy or treaties are looked at.
    if (h.owner == u.owner || u.carrierKind == 3)
        return true;
    const uint32_t policy = own ? regionFlagsOf(*own) : 0;
    // The two policy bits work in opposite senses: 0x400 forbids staying on unowned water, while
    // 0x100 permits staying on unowned land. A unit without a region record has policy 0, so it
    // may hold on unowned water but not on unowned land.
    if (h.owner == 0)
        return waterHex(world, h) ? !(policy & 0x400) : (policy & 0x100) != 0;
    return passageOpen(world, u.owner, u.carrierKind, h.owner);
}

// The per-step values that follow the hex: hold mark, facility marker and supply level.
void noteHexValues(UnitStepFrame& f)
{
    World& world = f.world;
    // Off the map the frame keeps the values it had. hexLeaveStage calls this again after a
    // crossing, so the values must depend on nothing but the frame's current hex, unit and owner.
    if (!f.hex)
        return;
    // True on water without a base facility, that is, where an aircraft has nowhere to come down.
    // Both startStage and hexLeaveStage use it to keep aircraft moving.
    f.facilityMarker = waterHex(world, *f.hex) && !hexBaseFacility(world, *f.hex);
    f.holdMark = holdMarkFor(world, f.unit, f.owner, *f.hex);
    // Levels 0 and 1 both give 0, and level 3 gives 2. A unit out of load0 needs at least 1 here,
    // so a hex level of 2, to wait for supply.
    f.supplyLevel = std::max(int(f.hex->supplyLevel) - 1, 0);
}

// The entry set of the unit's owner for its movement kind: its entry rights (its own hexes,
// unowned hexes, passage by agreement, enemies' or others' hexes, as its policy says).
void noteEntrySet(UnitStepFrame& f)
{
    CUnitList& u = f.unit;
    const uint32_t policy = f.owner ? regionFlagsOf(*f.owner) : 0;
    f.hasEntrySet = true;
    if ((u.unitClass == 1 && ((policy & 0x800) || (f.type && (f.type->flags & kTypeMissile)))) ||
        u.carrierKind == 3) {
        // No set means no restriction: the search context then gets a null mask and crossingPrice
        // treats each owner as open.
        f.hasEntrySet = false;
        f.entryRight = true;
        return;
    }
    RegionSet& s = f.entrySet;
    s.clear();
    if (f.owner) {
        rebuildEntryRights(*f.owner, u.carrierKind, s);
    } else {
        // Without a region record there is no policy to build rights from, so the unit gets its
        // own hexes and, for carrierKind 2, the unowned ones.
        s.add(u.owner);
        if (u.carrierKind == 2)
            s.add(0);
    }
    // This must be read before the hex's owner is added below. Afterwards the set would contain
    // that owner in any case, and movementStage could no longer tell that the unit stands where it
    // has no right to be.
    f.entryRight = (u.stateFlags & 0x20) || !f.hex || s.has(f.hex->owner);
    if (f.hex)
        s.add(f.hex->owner);   // a unit may always move within the hex it stands on
}

// The search context takes the unit's movement parameters (the entry set stays with the
// frame: the context holds it only while the unit is stepped).
void setSearchParameters(UnitStepFrame& f)
{
    CUnitList& u = f.unit;
    HexSearchContext& ctx = hexSearchContext();
    const UnitType* t = f.type;
    const bool rocket = t && t->classByte == kMoveClassRocket;
    ctx.moveClass = t ? t->classByte : 0;
    ctx.moverRegion = u.owner;
    ctx.useTerrainCap = t && (t->flags & kTypeTerrainCap) ? 1 : 0;
    // The context holds a pointer into the frame, not a copy, so noteEntrySet has to run first and
    // the frame must outlive the searches made with it.
    ctx.entryMask = f.hasEntrySet ? &f.entrySet : nullptr;
    // Bits 2 and 3 of the settings choose the column. Settings 0x8 give column 2, so a class 0
    // unit gets 8 and a class 2 unit 12, before the adjustments below.
    int weight = (t && (t->flags & kTypeMissile)) ? 16 : kDistanceWeight[u.unitClass & 3][(u.simOrder.settings >> 2) & 3];
    if (rocket || (u.simOrder.orderFlags & 0x10000))
        weight *= 2;
    int penalty = rocket ? 0 : 1;
    // This override replaces the doubled weight, so state bit 0x1 ends at weight 2 and penalty 2
    // whatever the type or order.
    if (u.stateFlags & 0x1) {
        weight = 2;
        penalty = 2;
    }
    // Weights of 3 or less are left alone so that halving cannot push them to 1. A class 2 unit
    // with weight 12 goes to 6, and a missile of the rocket class goes from 16 to 32 and back to
    // 16, now with penalty 2.
    if ((u.simOrder.orderFlags & 0x2000006) && weight > 3) {
        weight /= 2;
        penalty = 2;
    }
    ctx.distanceWeight = weight;
    ctx.ownerPenaltyWeight = penalty;
}

bool seenByRegion(const World& world, const CUnitList& u, int r) { return unitSeenBy(world, u, r); }

// Whether a unit can take ground (and so defend a hex against capture).
bool canTakeGround(World& world, const CUnitList& u, const Hex* standing)
{
    const UnitType* t = unitTypeById(world, u.unitType);
    if (!t || (t->flags & 0x80000000u))
        return false;
    // Class 0 needs attack value 0 or 1 and class 2 needs attack value 6. Units of other classes
    // fail here, so they neither capture a hex nor count as its defenders.
    const bool armed = (u.unitClass == 0 && typeAttack(*t, 0) + typeAttack(*t, 1) != 0) ||
                       (u.unitClass == 2 && typeAttack(*t, 6) != 0);
    if (!armed)
        return false;
    // Option 0x4000 keeps the unit out of ground taking unless order flag 0x10000 overrides it.
    if ((u.simOrder.optionFlags & 0x4000) && !(u.simOrder.orderFlags & 0x10000))
        return false;
    // An intruder needs load1 within one percent of full: 10 items at 2 each need 19.8. A unit on
    // its own region's hex is excused, so a depleted garrison still blocks capture.
    return u.load1 >= 0.99f * typeShotLoadPerItem(*t) * u.itemCount || (standing && standing->owner == u.owner);
}

bool hostileDefender(World& world, const CUnitList& d, const Region* own, const Hex& h)
{
    // Facilities do not count as defenders, and without a region record nobody is hostile. The
    // defender's own hex is passed on, which gives it the home allowance of canTakeGround.
    return !(d.stateFlags & (kUnitPlaced | 0x20)) && activeUnit(d) && own &&
           own->simulated.atWar.has(unsigned(d.owner)) && canTakeGround(world, d, &h);
}

void loseStrandedUnit(UnitStepFrame& f)
{
    World& world = f.world;
    CUnitList& u = f.unit;
    // Position and offsets are copied before the removal because the map effect is placed after
    // it.
    const uint32_t at = u.position;
    const float ox = u.offsetX, oy = u.offsetY;
    // Missiles and units with kUnitTypeFlag800 vanish without news to their owner.
    if (!(f.type && (f.type->flags & kTypeMissile)) && !(u.stateFlags & kUnitTypeFlag800)) {
        const uint32_t args[4] = {u.id, 0, 0, 0};
        postNewsToRegion(world, u.owner, u.owner, u.carrierKind == 1 ? 363 : 362, nullptr, args, 0, false);
    }
    removeUnit(world, u, 0);
    addMapEffect(0, at, ox, oy, 16, 100, 0xBFFFFFFFu, 1.0f);
    const int local = int(world.state.localRegion);
    bool audible = u.owner == local || !(world.setup.head.ruleFlags & kRuleFogOfWar);
    if (!audible && f.hex) {
        const std::vector<uint8_t>& sight = lineOfSightMap();
        const Region* lr = world.region(local);
        // A sight map whose size differs from the hex table cannot be indexed by hex, so the sound
        // is then played. It is also played over hexes of a region that shares its sight with the
        // local one.
        if (sight.size() != world.hexes.size() || (lr && lr->work.sharedSight.has(f.hex->owner)))
            audible = true;
        else
            audible = sight[size_t(f.hex - world.hexes.data())] != 0;
    }
    if (audible && f.type)
        playMilitaryCue(typeSound(*f.type, 3), 1.0f);
}

// Turns a by at most step toward target the shorter way; true when it moved.
bool turnToward(float& a, float target, float step)
{
    if (a == target)
        return false;
    float d = target - a;
    // One correction brings the difference within half a turn when both angles are less than a
    // full turn apart. From 3.0 to -3.0 the raw difference is -6.0, which becomes about 0.28, so
    // the turn goes on through pi instead of back through zero.
    if (d > kPi) d -= kTwoPi;
    if (d < -kPi) d += kTwoPi;
    // The last part of the turn lands on the target exactly, so the equality test above ends the
    // turning. Stepping past it would make the angle swing about the target for good.
    if (std::fabs(d) <= step) {
        a = target;
        return true;
    }
    a = normaliseAngle(a + (d > 0.0f ? step : -step));
    return true;
}

void carrierDeck(UnitStepFrame& f)
{
    World& world = f.world;
    CUnitList& u = f.unit;
    // The recount runs just for units already noted as having a deck load. It is zeroed first, so
    // the early exits below leave the deck empty.
    if (u.deckCount == 0)
        return;
    u.deckCount = 0;
    // unitBits has one bit per unit class, so 0x2 tells whether any class 1 unit is on the hex
    // before the list is walked.
    if (!f.hex || !(f.hex->unitBits & 0x2) || !f.type)
        return;
    CUnitList* fullest = nullptr;
    float best = -1.0f;
    int count = 0;
    for (CUnitList* a = firstUnitInHex(world, *f.hex); a; a = a->nextInHex) {
        if (a->unitClass != 1 || !(a->stateFlags & kLanded) || a->simOrder.linkedUnit != u.id)
            continue;
        ++count;
        const UnitType* at = unitTypeById(world, a->unitType);
        const float full = at ? typeLoad0PerItem(*at) * a->itemCount : 0.0f;
        // Fuller means a larger share of the type's own full load0. A type without load0 counts as
        // 0, and since best starts at -1 the first aircraft counted is taken even then. Ties keep
        // the earlier one.
        const float fraction = full > 0.0f ? a->load0 / full : 0.0f;
        if (fraction > best) {
            best = fraction;
            fullest = a;
        }
    }
    u.deckCount = uint8_t(std::min(count, 255));
    // At most one aircraft leaves per call. With a capacity of 4 and 6 on deck, the fullest takes
    // off and deckCount ends at 5; the next call deals with the rest.
    if (count > typeDeckCapacity(*f.type) && fullest) {
        fullest->stateFlags &= ~kLanded;
        // It is sent to the hex ahead of the carrier, not back to the carrier's own hex.
        const uint32_t to = neighbourHex(world, u.position, sectorDirection(normaliseAngle(u.facing)));
        stopUnit(world, *fullest, to, 0, 1);
        const UnitType* at = unitTypeById(world, fullest->unitType);
        // Below half its load0 it also gives up its step hex and the 0x1000000 follow flag, so
        // startStage no longer leads it after the carrier through that flag.
        if (at && fullest->load0 < 0.5f * typeLoad0PerItem(*at) * fullest->itemCount) {
            fullest->stateFlags &= ~0x1000000u;
            fullest->simOrder.stepHex = 0;
        }
        --u.deckCount;
    }
}

StageResult startStage(UnitStepFrame& f)
{
    World& world = f.world;
    CUnitList& u = f.unit;
    UnitOrder& o = u.simOrder;
    const UnitType* t = f.type;
    const int cb = t ? t->classByte : 0;
    // Counts a timer down by the elapsed ticks and stops at zero: a timer of 3 after 5 ticks gives
    // 0. Without the limit an unsigned timer would wrap round to a large value.
    auto age = [&](auto& v) { v = decltype(+v)(v - std::min<int>(f.ticks, v)); };
    age(u.timerAction);
    age(u.timerList);
    age(u.timerArrival);
    age(u.wakeTimer);
    age(u.spotTimer);
    // At this point 0x100 still tells of the previous step, in which the unit turned or moved. It
    // is cleared further down, so tests of the old value must stay above that line.
    if (u.stateFlags & 0x100)
        u.stateFlags2 &= ~0x40000000u;
    noteHexValues(f);   // the unit stays on this hex for the rest of the start stage

    // What standing on the hex costs.
    if (t && (u.stepCost == 0 || (!(u.stateFlags & 0x100) && u.timerArrival == 0)))
        u.stepCost = uint8_t(hexMoveCost(world, *t, u.position));
    // A second way to find a cost when the hex itself gives none. If this yields 0 as well, the
    // unit counts as stranded below.
    if (u.stepCost == 0)
        u.stepCost = uint8_t(advanceUnitByFacing(world, u));

    // Following a leader.
    if (u.stateFlags & 0x21000000u) {
        CUnitList* leader = o.linkedUnit ? world.findUnitById(o.linkedUnit) : nullptr;
        // A leader that is gone, in reserve, carried or aloft cannot be followed; the unit then
        // drops its link and both follow flags and goes on as an ordinary unit.
        if (leader && activeUnit(*leader) && !leader->carrier && !unitAloft(world, *leader)) {
            // The unit is redirected when the leader has changed hex and the unit's step hex was
            // also its destination. In other cases just the step hex is brought up to date.
            if (o.stepHex != leader->position && o.stepHex == o.destHex)
                stopUnit(world, u, leader->position, u.path2 != nullptr, u.path2 == nullptr);
            o.stepHex = leader->position;
        } else {
            u.stateFlags &= ~0x21000000u;
            o.stepHex = 0;
            o.linkedUnit = 0;
        }
    }

    // A finished order.
    if ((o.orderFlags & 0x2) &&
        (((o.orderFlags & 0xFF0000) == 0 && (o.stateFlags & 0xFF) == 0) || (u.stateFlags & 0x400))) {
        // The bit is dropped before the reset, so the block does not run again in the next step
        // unless something sets the bit anew.
        o.orderFlags &= ~0x2u;
        resetOrderDestination(world, u, 1, false);
        int scratch = 0;
        const int b2 = (o.orderFlags >> 2) & 1;
        advanceUnitMovement(world, u, &scratch, b2, u.carrierKind == 2 ? 1 : b2);
    }

    // Aircraft go home when they have nothing to do.
    if ((cb == kMoveClassRocket || (cb == kMoveClassAir && f.facilityMarker)) && !(u.stateFlags & kLanded)) {
        // Zero load0 in flight is turned into a zero step cost, which sends the aircraft through
        // the same loss as a stranded unit. That is why this block stands before the stepCost
        // test.
        if (u.load0 == 0.0f) {
            u.stepCost = 0;
        } else if ((o.orderFlags & 0xFF0000) == 0) {
            // The goal is sought in order: the destination, then the step hex, then whatever
            // advanceUnitMovement comes up with.
            if (o.destHex)
                stopUnit(world, u, o.destHex, 0, 1);
            else if (o.stepHex)
                stopUnit(world, u, o.stepHex, 0, 1);
            else {
                int scratch = 0;
                advanceUnitMovement(world, u, &scratch, 0, 0);
            }
            if (o.destHex == 0) {
                // The last resort is the capital. Coordinates 0,0 mean that none is recorded, and
                // the aircraft then stays with its present position.
                uint32_t home = u.position;
                if (f.owner && (f.owner->simulated.capitalx || f.owner->simulated.capitaly))
                    home = packHex(f.owner->simulated.capitalx, f.owner->simulated.capitaly);
                stopUnit(world, u, home, 0, 1);
            }
        }
        // The low byte holds the reasons to wait. hexLeaveStage stops most units while it is
        // non-zero, so it is cleared for an aircraft that must keep flying.
        o.stateFlags &= ~0xFFu;
    }

    // Abandon means the unit has been removed, so nothing after this may touch it.
    if (u.stepCost == 0) {
        loseStrandedUnit(f);
        return StageResult::Abandon;
    }

    // Both bits describe this step alone: 0x40 is set again when a defender blocks a capture,
    // 0x100 when the unit turns or moves.
    u.stateFlags &= ~(0x40u | 0x100u);
    // Bits 6 and 7 of the settings give 0, 30, 60 or 90; settings 0x80 give 60. At zero in total,
    // movementStage does not pull a weakened unit back.
    f.withdrawalPressure = 30 * int((o.settings >> 6) & 3);
    // The owner's fallback policy for the unit's kind counts once the first commands can
    // have run.
    if (f.owner && world.state.minuteCounter >= world.state.commandLead + 5)
        f.withdrawalPressure += f.owner->simulated.kindPolicy[u.carrierKind & 3];
    // The order matters: the entry set must exist before setSearchParameters points the context at
    // it, and the fuel check below may then replace the distance weight just set.
    noteEntrySet(f);
    updateMovementValues(world, u, false);
    setSearchParameters(f);

    // Aircraft short of fuel for their base.
    if (u.carrierKind == 1 && o.stepHex) {
        const int d = hexDistance(world, u.position, o.stepHex);
        // Ten minutes are kept in hand: a base 20 hexes away needs a moveMinutes of 30. Below
        // that, a speed above 100 percent is cut to 100 and the movement values are worked out
        // again for it.
        if (u.moveMinutes < d + 10) {
            if (cb == kMoveClassRocket)
                hexSearchContext().distanceWeight = 16;
            if (o.speedPercent > 100) {
                o.speedPercent = 100;
                updateMovementValues(world, u, false);
            }
        }
    }

    carrierDeck(f);

    // Turning and aim.
    f.turnReady = !(std::fabs(u.facing - u.facingTarget) > 1.0471976f);
    // A unit whose type carries load0 cannot turn once it is out of it; a type that carries none
    // can. turnReady was taken before this turn, so a unit that comes within 60 degrees now is
    // ready from the next step.
    if (u.facing != u.facingTarget && (u.load0 != 0.0f || !t || typeLoad0PerItem(*t) == 0.0f)) {
        const float rate = (u.carrierKind == 1 || u.carrierKind == 3) ? 1.0f : 0.5f;
        if (turnToward(u.facing, u.facingTarget, float(f.ticks) * kSixDegrees * rate))
            u.stateFlags |= 0x100;
    }
    // The aim needs no load0, unlike the facing.
    if (turnToward(u.aimAngle, u.aimTargetAngle, float(f.ticks) * kSixDegrees))
        u.stateFlags &= ~kUnchanged;

    // Direction 6 means towards the hex centre: hexLeaveStage then limits the move so that the
    // unit comes to rest there.
    if (o.destHex == u.position)
        u.faceDirection = 6;
    return StageResult::Continue;
}

StageResult movementStage(UnitStepFrame& f)
{
    World& world = f.world;
    CUnitList& u = f.unit;
    UnitOrder& o = u.simOrder;
    // Bit 0x400000 records that the unit has already been told to leave. Being allowed to stay
    // again re-arms that order for the next time.
    if (f.holdMark)
        u.stateFlags &= ~0x400000u;
    if (o.stateFlags & 0x11)
        checkNextHexEntry(world, u);
    if (!f.hex)
        return StageResult::Continue;
    Hex& h = *f.hex;
    // Hostile wins over allied when a region is in both sets.
    int relation = 2;
    // The codes are 0 own, 1 allied, 2 neither and 3 at war. Without a region record the result is
    // 0 or 2, so such a unit does not get as far as a capture.
    if (h.owner == u.owner)
        relation = 0;
    else if (f.owner && f.owner->simulated.atWar.has(h.owner))
        relation = 3;
    else if (f.owner && f.owner->simulated.allied.has(h.owner))
        relation = 1;

    if (relation == 0) {
        // Marks the hex for a unit that has arrived, is not turning and has no order bits above
        // the low byte. handleFacility reads hex flag 0x20 when the hex is lost and then works
        // with a lower kept fraction.
        if (u.timerArrival == 0 && !(u.stateFlags & 0x100) && (o.orderFlags & 0xFFFF00) == 0 && f.type) {
            if (f.type->flags & (1u << 27)) h.flags |= 0x10;
            if (f.type->flags & (1u << 26)) h.flags |= 0x20;
        }
        return StageResult::Continue;
    }
    if (relation != 3) {
        // The pair 0x1100000 is an aircraft that is landed and following, as on a carrier's deck,
        // and it is left to its carrier. For others without hold or entry rights the order is
        // reset once, and 0x400000 keeps that from happening each step.
        if (!f.holdMark && !(u.stateFlags & 0x400000) && (u.stateFlags & 0x1100000) != 0x1100000 && !f.entryRight) {
            resetOrderDestination(world, u, 1, false);
            int scratch = 0;
            advanceUnitMovement(world, u, &scratch, 0, 1);
            u.stateFlags |= 0x400000;
        }
        return StageResult::Continue;
    }
    // At war.
    if (f.owner && (f.owner->scenarioFlags & kRegionNoCapitalLand))
        return StageResult::Continue;
    if (!canTakeGround(world, u, &h) || (u.stateFlags & 0x40000)) {
        const bool short1 = f.type && u.load1 < 0.99f * typeShotLoadPerItem(*f.type) * u.itemCount;
        // Units that cannot capture fall back if they are of carrierKind 0, have type bit 29 or
        // too little load1, carry no 0xFF0000 order, and the withdrawal pressure is above zero.
        if (u.carrierKind == 0 && f.type && ((f.type->flags & (1u << 29)) || short1) &&
            (o.orderFlags & 0xFF0000) == 0 && f.withdrawalPressure > 0 && !(o.optionFlags & 0x40000000)) {
            int scratch = 0;
            advanceUnitMovement(world, u, &scratch, 0, 1);
        }
        return StageResult::Continue;
    }
    for (const CUnitList* d = firstUnitInHex(world, h); d; d = d->nextInHex)
        if (hostileDefender(world, *d, f.owner, h)) {
            // One hostile defender on the hex itself is enough to stop the capture, and the bit
            // leaves word of it for the rest of the step.
            u.stateFlags |= 0x40;
            return StageResult::Continue;
        }
    bool defendedNearby = false;
    for (int dir = 0; dir < 6 && !defendedNearby; ++dir) {
        // A packed position of 0 stands for no neighbour and is skipped even if the lookup finds a
        // hex for it.
        Hex* n = world.hexAt(packedHexX(neighbourHex(world, u.position, dir)),
                             packedHexY(neighbourHex(world, u.position, dir)));
        if (!n || neighbourHex(world, u.position, dir) == 0)
            continue;
        for (const CUnitList* d = firstUnitInHex(world, *n); d && !defendedNearby; d = d->nextInHex)
            defendedNearby = hostileDefender(world, *d, f.owner, *n);
    }
    // The 8 is the war bit of the capture pass. With a defender nearby this hex alone is taken;
    // with none, unitHexEntry also tries the undefended neighbours.
    unitHexEntry(world, h, u.owner, defendedNearby ? 0 : 1, 8, u.unitClass, 0);
    return StageResult::Continue;
}

// The step price of crossing from a to its neighbour b in direction d.
int crossingPrice(UnitStepFrame& f, uint32_t a, uint32_t b, int d)
{
    World& world = f.world;
    HexSearchContext& ctx = hexSearchContext();
    // The owner penalty steers path searches and is no part of the real price, so it is zero while
    // pricing. The context is shared, so each way out must pass the line that restores it.
    const int penalty = ctx.ownerPenaltyWeight;
    ctx.ownerPenaltyWeight = 0;
    ctx.entryMask = f.hasEntrySet ? &f.entrySet : nullptr;
    Hex* A = world.hexAt(packedHexX(a), packedHexY(a));
    Hex* B = b ? world.hexAt(packedHexX(b), packedHexY(b)) : nullptr;
    int price = 0;
    if (B && A) {
        const bool entered = !f.hasEntrySet || f.entrySet.has(B->owner);
        if (f.unit.carrierKind == 2) {
            // The sea branch does its own entry check because it does not go through hexStepPrice.
            // A refused hex leaves the price at 0.
            if (!entered)
                noteRefusedEntry(world, *A, *B);
            if (entered) {
                auto sea = [&](const Hex& h) {
                    return h.terrainType() < world.terrainTypes.size()
                               ? world.terrainTypes[h.terrainType()].moveCost[kMoveClassSea] : 0;
                };
                const int ca = sea(*A);
                int cbCost = sea(*B);
                const int cls = f.type ? f.type->classByte : 0;
                // A land-class unit with no sea price for the next hex may still go ashore,
                // provided it leaves from a hex with a working port. The next hex is then judged
                // by the unit's own movement class.
                if (cbCost == 0 && cls != kMoveClassSea && cls != kMoveClassAir && cls != kMoveClassRocket &&
                    workingFacility(world, *A, [](const UnitType& t) { return (t.flags2 & kType2Port) != 0; }) &&
                    B->terrainType() < world.terrainTypes.size() && cls < 16)
                    cbCost = world.terrainTypes[B->terrainType()].moveCost[cls];
                // The next hex decides just whether the crossing is possible; the price is the sea
                // cost of the hex being left, or 40 if it has none. Costs 12 and 20 give 12, 0 and
                // 20 give 40, and 12 and 0 refuse the crossing.
                price = cbCost == 0 ? 0 : (ca != 0 ? ca : 40);
            }
        } else {
            price = hexStepPrice(world, ctx, a, b, d);
        }
    }
    ctx.ownerPenaltyWeight = penalty;
    // The price is stored in a byte where 0 means refused. Without the limit 300 would be stored
    // as 44.
    return std::clamp(price, 0, 255);
}

StageResult hexLeaveStage(UnitStepFrame& f)
{
    World& world = f.world;
    CUnitList& u = f.unit;
    UnitOrder& o = u.simOrder;
    const UnitType* t = f.type;
    if (!(o.orderFlags & kUnderWay) || !t)
        return StageResult::Continue;
    // Contact with visible hostile units of the same class in the next hex.
    if ((u.unitClass == 0 || u.unitClass == 2) && u.nextHex && f.owner && !f.owner->simulated.atWar.empty()) {
        Hex* n = world.hexAt(packedHexX(u.nextHex), packedHexY(u.nextHex));
        // A hex whose units' owners are all at peace with the unit's owner is passed over
        // without reading it or its units.
        const auto atWar = [&](int owner) { return f.owner && f.owner->simulated.atWar.has(unsigned(owner)); };
        if (n && hexMayHoldOwner(world, *n, atWar) && (n->unitBits & (1u << u.unitClass)))
            for (const CUnitList* e = firstUnitInHex(world, *n); e; e = e->nextInHex)
                if (!(e->stateFlags & (kUnitPlaced | 0x20)) && activeUnit(*e) && e->unitClass == u.unitClass &&
                    seenByRegion(world, *e, u.owner) && f.owner && f.owner->simulated.atWar.has(e->owner)) {
                    // Contact ends the stage before any load is spent or offset changed, so the
                    // unit keeps its place in front of the enemy.
                    f.contact = true;
                    return StageResult::Continue;
                }
    }
    // Kept so that a refused crossing can put the unit back exactly.
    const float oldX = u.offsetX, oldY = u.offsetY;
    if (!f.turnReady && !(u.stateFlags & 0x40000))
        return StageResult::Continue;
    if ((o.stateFlags & 0xFF) != 0) {
        // The exceptions to waiting: a unit with state bit 0x40000 and a second path, one that is
        // settling on the centre of its destination, a rocket in flight, and an aircraft over
        // water without a base.
        const bool goes = ((u.stateFlags & 0x40000) && u.path2) || (u.faceDirection == 6 && o.destHex == u.position) ||
                          (t->classByte == kMoveClassRocket && !(u.stateFlags & kLanded)) ||
                          (t->classByte == kMoveClassAir && f.facilityMarker);
        if (!goes)
            return StageResult::Continue;
    }
    u.stateFlags &= ~kLanded;
    // The load the move uses.
    float V = typeMoveBase(*t);
    const float range = typeRange(*t);
    const float span = float(world.header.mapScale > 0 ? world.header.mapScale : 1);
    if (t->flags & kTypeMissile) {
        // Short-range missiles use less per move on worlds with a larger range scale. With R at 3
        // and range 500 the divisor is 3 - 2 * 0.5 = 2. At range 1000 it reaches 1, so nothing
        // jumps where the rule ends.
        if (range < 1000.0f && !(world.setup.head.ruleFlags & kRuleNoMissileRangeMult)) {
            const float R = worldRangeScale(world);
            const float div = R - (R - 1.0f) * range * 0.001f;
            V = div != 0.0f ? V / div : 0.0f;
        }
    } else if (typeClassGroup(*t) == 0) {
        // A zero effect entry is read as no effect, not as free movement.
        V *= world.effects[u.owner][13] != 0.0f ? world.effects[u.owner][13] : 1.0f;
    }
    // The share nears 1 as the range grows against the map scale: range 300 on scale 100 gives
    // 0.75. The scale is at least 1, which keeps the sum above zero for ordinary ranges.
    const float share = span + range != 0.0f ? range / (span + range) : 0.0f;
    float use = u.moveRatePerHex * u.speedFactor * V * u.itemCount * 0.008333334f * share;
    // A NaN or negative result would spoil load0 for good, so it is turned into a move that costs
    // nothing.
    if (!std::isfinite(use) || use < 0.0f)
        use = 0.0f;
    // A move that cannot be paid in full is not made, and the remainder of load0 is lost.
    if (use > u.load0) {
        u.load0 = 0.0f;
        if (t->flags & kTypeMissile)
            return StageResult::Continue;
        u.stateFlags &= ~0x4000000u;
        const bool base = f.hex && workingFacility(world, *f.hex, [](const UnitType& bt) {
            return (bt.flags2 & kType2Base) != 0;
        });
        const bool airBase = f.hex && workingFacility(world, *f.hex, [](const UnitType& bt) {
            return (bt.flags2 & kType2Base) && (bt.flags & kTypeAirfield);
        });
        // At a base with supply where it may stay, the unit waits with 0x4; a rocket needs that
        // base to have an airfield as well. Elsewhere 0x2 is set. Either bit makes the low byte
        // non-zero and so holds the unit in later steps.
        if (f.holdMark && f.supplyLevel >= 1 && base) {
            if (t->classByte != kMoveClassRocket || airBase)
                o.stateFlags |= 0x4;
        } else {
            o.stateFlags |= 0x2;
        }
        return StageResult::Continue;
    }
    // The move.
    float vx = u.velocityX, vy = u.velocityY;
    if (u.faceDirection == 6) {
        // Towards the centre each component is cut to what is left: at offset -3 a velocity of 5
        // becomes 3 and the unit stops on 0. Without this it would run past the centre and back.
        vx = vx > 0.0f ? std::min(vx, -u.offsetX) : std::max(vx, -u.offsetX);
        vy = vy > 0.0f ? std::min(vy, -u.offsetY) : std::max(vy, -u.offsetY);
    } else {
        // Heading for another hex gives up the defence bonus built up on this one.
        u.defenceBonus = 0;
    }
    u.offsetX += vx;
    u.offsetY += vy;
    const float s = float(o.speedPercent) * 0.01f;
    // Wear grows with the fourth power of speed and shrinks with experience. With no experience,
    // 100 percent gives 0.99999 and 200 percent gives 0.99984. Types without flag 0x2000 wear at
    // 0.99995 or worse, and a factor of 1 or more changes nothing.
    float k = 1.0f - (s * s * s * s - 4.0f * u.experience) * 0.00001f;
    if (!(t->flags & 0x2000))
        k = std::min(k, 0.99995f);
    if (k < 1.0f) {
        u.condition *= k;
        u.condition2 *= k;
        recomputeUnitStrength(u);
    }
    u.load0 -= use;
    // The remainder is rounded to exactly zero because other steps test load0 for equality with
    // zero.
    if (u.load0 < 0.01f)
        u.load0 = 0.0f;
    u.stateFlags &= ~0x4000000u;
    u.stateFlags |= 0x100;
    u.stateFlags2 &= ~0x40000000u;

    // The hex the unit's point now lies in.
    float ax, ay;
    const uint32_t A = u.position;
    hexCentre(A, ax, ay);
    const uint32_t P = hexAtPoint(world, ax + u.offsetX, ay + u.offsetY);
    if (P == A)
        return StageResult::Continue;
    const int width = world.header.width;
    const bool wraps = (world.header.flags & kMapWrapsEastWest) != 0;
    int price = 0;
    int dir = 0;
    if (P != 0) {
        // Columns are staggered, so the row difference is corrected by the column's parity. It
        // picks 1 or 4 first, and a column change then shifts that by one either way. From 4,5 to
        // 3,4 both differences are 1, which gives direction 0.
        const int dy = packedHexY(A) + (packedHexX(A) & 1) - packedHexY(P);
        int dx = packedHexX(A) - packedHexX(P);
        if (wraps) {
            // Across the map's edge the short way counts: on a width of 100, going from column 99
            // to 0 gives 99, which becomes -1.
            if (dx > width / 2) dx -= width;
            else if (dx < -(width / 2)) dx += width;
        }
        dir = dy > 0 ? 1 : 4;
        if (std::abs(dx) > std::abs(dy / 2))
            dir = dx > 0 ? dir - 1 : dir + 1;
        price = crossingPrice(f, A, neighbourHex(world, A, dir), dir);
    }
    u.stepCost = uint8_t(price);
    // This covers both a refused hex and a point off the map, for which the price was left at 0.
    // The load and wear of the attempt stay spent, and the zero stepCost makes the next startStage
    // work the cost out again.
    if (price == 0) {
        // Refused (or off the map): back to where the unit stood.
        u.stateFlags |= 0x80000000u;
        u.offsetX = oldX;
        u.offsetY = oldY;
    } else {
        // The unit drifted into a hex other than the planned one, so it is no longer under way and
        // its paths are not advanced. On the planned hex path2 goes before path.
        if (P != u.nextHex) {
            o.orderFlags &= ~kUnderWay;
        } else if (u.path2) {
            advanceHexPath(world, *u.path2, P);
        } else if (u.path) {
            advanceHexPath(world, *u.path, P);
        }
        float px, py;
        hexCentre(P, px, py);
        // The old centre is moved by a whole map width so that both centres lie side by side.
        // Otherwise the new offset would be wrong by nearly the full width.
        if (wraps && packedHexX(P) == 0 && packedHexX(A) == width - 1)
            ax -= float(width * 18);
        else if (wraps && packedHexX(P) == width - 1 && packedHexX(A) == 0)
            ax += float(width * 18);
        // The unit's point stays where it is while the offset is restated from the new centre.
        // With centres 18 apart, an offset of 10 becomes -8.
        u.offsetX -= px - ax;
        u.offsetY -= py - ay;
        if (Hex* old = f.hex) {
            // The unit comes off the old hex's list before its feature bits are recomputed, so
            // that they no longer count it.
            unlinkUnitFromHex(world, *old, u);
            recomputeHexFeatureBits(world, *old);
        }
        Hex* now = resolveFire(world, u, P, 0);
        // Without a hex the unit's step is over, and the caller must not use the unit again.
        if (!now)
            return StageResult::Abandon;
        f.hex = now;
        // Later stages read the hold mark, facility marker and supply level from the frame, and
        // these must now describe the new hex.
        noteHexValues(f);
        if (o.destHex == u.position)
            u.faceDirection = 6;
    }
    // Reached after a crossing and after a refusal, but not while the unit stays within its hex.
    // The bit makes movementStage check the entry to the next hex, and until it is cleared it
    // holds the unit here. Rockets are not made to wait.
    if (t->classByte != kMoveClassRocket)
        o.stateFlags |= 0x1;
    return StageResult::Continue;
}
} // namespace

// Runs the three stages in order on one frame: the start stage fills in the hex values, entry set
// and turnReady that the other two read. Units with kUnitTypeFlag800 skip the movement stage,
// whose result can be ignored because it returns nothing but Continue. After Abandon the caller
// must leave the unit alone.
StageResult freeUnitStartStages(UnitStepFrame& f)
{
    if (startStage(f) == StageResult::Abandon)
        return StageResult::Abandon;
    if (!(f.unit.stateFlags & kUnitTypeFlag800))
        movementStage(f);
    return hexLeaveStage(f);
}

// With a null standing hex the home allowance falls away and the unit needs a nearly full load1.
bool unitCanTakeGround(World& world, const CUnitList& unit, const Hex* standing)
{
    return canTakeGround(world, unit, standing);
}
