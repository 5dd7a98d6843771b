// The arrival and notices stage of a free unit's minute step: the computer setting, the
// defection, the unit's own withdrawals, holding its ground (rally and the fall-back search),
// the notices to its computer player, the overfilled hex and the at-base mark.
#include <algorithm>
#include <cmath>
#include <vector>

#include "military/embark.h"
#include "military/facilities.h"
#include "military/hex_path.h"
#include "military/hex_units.h"
#include "military/unit_movement.h"
#include "military/unit_transfer.h"
#include "military/unit_routes.h"
#include "military/unit_orders.h"
#include "military/unit_stages.h"
#include "military/unit_types.h"
#include "nation/news.h"
#include "world/game_setup.h"
#include "world/region.h"
#include "world/region_notices.h"
#include "world/unit_record.h"
#include "world/world.h"

namespace {

// Runs one unit's arrival step. When timerArrival is zero the unit may change sides, withdraw,
// press on or hold its ground, then sends its stock notice and thins out an overfilled hex; when
// timerList is zero its at-base mark is refreshed. The steps read supply, pressure and entry
// rights from the shared UnitStepFrame and leave their decisions as flags and orders on the units.
// Order matters: a defection skips the withdrawals, and holding ground is reached only through the
// withdrawals, once pressure is above 50 and no withdrawal applies.
constexpr uint32_t kUnitWithdrawing = 0x800000;
constexpr uint32_t kUnitAtBase = 0x100000;
constexpr uint32_t kUnitStockNoticed = 0x10000000;   // in stateFlags2

// Settings are packed two bits each, so index 8 reads bits 16 and 17: settings of 0x20000 give 2.
int setting(const UnitOrder& o, int index) { return int((o.settings >> (2 * index)) & 3); }

// The marks are added after the reset, so that they belong to the fresh order.
void withdraw(World& world, CUnitList& u, uint32_t marks)
{
    resetWholeOrder(world, u, 1);
    u.simOrder.orderFlags |= marks;
    u.stateFlags |= kUnitWithdrawing | 0x1;
}

// Tests capacity, not free space: it is true when the unit can carry load2 at all. Callers compare
// load2 themselves.
bool hasLoad2Room(const UnitType& t, const CUnitList& u) { return typeLoad2PerItem(t) * u.itemCount > 0.0f; }

// Does not look at kUnitPlaced, so callers that want units without facilities must filter that
// flag themselves.
bool aliveUnit(const CUnitList& v)
{
    return !(v.stateFlags & kUnitRemoved) && v.unitType != 0 && !(v.simOrder.statusBits & kOrderStatusReserve);
}

// A region the unit's owner is at war with (never the owner itself).
bool hostileTo(World& world, int region, int other)
{
    // Reads the war set of the first region only, so the order of the arguments matters.
    const Region* r = world.region(region);
    return r && other != region && r->simulated.atWar.has(unsigned(other));
}

// Step 2: a worn-down unit goes over to the region of the enemy unit it last fought.
bool defect(UnitStepFrame& f, const UnitType& t)
{
    World& world = f.world;
    CUnitList& u = f.unit;
    Region* owner = world.region(u.owner);
    // Better condition lowers both limits: at 0.5 each, the first rating must be below 0.12 and
    // the second below 0.15. The negated comparisons make a NaN refuse the defection.
    if (!owner || !(u.simOrder.orderFlags & 0x8000) || (t.flags & 0x80000000u) || u.unitType == 6001 ||
        !(0.17f - 0.1f * u.condition2 > owner->generalRatings[0]) ||
        !(0.2f - 0.1f * u.condition > owner->generalRatings[1]) || u.currentTarget == 0)
        return false;
    const CUnitList* enemy = world.findUnitById(u.currentTarget);
    if (!enemy || enemy->owner == u.owner || enemy->unitClass != u.unitClass || !(enemy->load1 > 0.0f))
        return false;
    const Region* to = world.region(enemy->owner);
    const UnitType* et = unitTypeById(world, enemy->unitType);
    if (!to || !to->isLive() || !et || (et->flags & 0x80000000u))
        return false;
    const int receiver = enemy->owner;
    const int ids[4] = {486, 486, 486, 486};
    const uint32_t args[4] = {owner->index, u.id, uint32_t(receiver), 0};
    // The news must go out before the transfer, while u.owner still names the region being left.
    broadcastNews(world, u.owner, ids, args);
    transferUnitToRegion(world, u, receiver, 0, 0);
    // The frame holds a pointer to the owning region, which has to follow the transfer.
    f.owner = world.region(u.owner);
    resetWholeOrder(world, u, 1);
    u.simOrder.orderFlags |= 0x2000006;
    u.stateFlags |= kUnitWithdrawing | 0x1;
    u.load1 = 0.0f;
    return true;
}

// Defined further down, after the rally and fall-back helpers it calls.
void holdGround(UnitStepFrame& f, const UnitType& t, bool canFire);

// Steps 3 to 6: the unit's own withdrawals, pressing on or holding its ground.
void withdrawals(UnitStepFrame& f, const UnitType& t)
{
    CUnitList& u = f.unit;
    UnitOrder& o = u.simOrder;
    if (f.withdrawalPressure <= 50 || (o.optionFlags & 0x40000000))
        return;
    const float s = float(setting(o, 8));
    // A higher setting 8 lets the unit shrink further before it counts as weak: with a full count
    // of 100 the limit is 80 at setting 0, 60 at 1 and 20 at 3.
    const bool underStrength = u.itemCount < (0.8f - 0.2f * s) * u.fullCount;
    // Units of carrierKind 1 are settled entirely in this block, so they do not reach pressing on
    // or holding.
    if (u.carrierKind == 1) {
        if ((o.destHex == o.stepHex && o.destHex != 0) || (u.stateFlags & kUnitWithdrawing))
            return;
        if (underStrength)
            withdraw(f.world, u, 0x2000006);
        else if (hasLoad2Room(t, u) && u.load2 < 1.0f && !u.carrier && !u.nextCarried && !(o.orderFlags & 0x8000))
            withdraw(f.world, u, 0x2000002);
        return;
    }
    // Bit 0x4 is among the marks of a withdrawal for weak strength, so a unit already sent back
    // for that reason is left alone here while the order keeps the bit.
    if (t.classByte == 0 || (o.orderFlags & 0x4))
        return;
    // This means a practically full shot load, not merely some of it: 10 items at 3 per item need
    // 29.7. Where the shot load per item is 0, a load1 of 0 already passes.
    const bool canFire = u.load1 >= 0.99f * typeShotLoadPerItem(t) * u.itemCount;
    const bool cannotFight = (t.flags & 0x20000000) || !canFire || (typeAttack(t, 0) == 0 && typeAttack(t, 1) == 0) ||
                             (u.stateFlags & 0x40000);
    if (!(u.stateFlags & kUnitWithdrawing) && hasLoad2Room(t, u) && u.load2 < 1.0f && !u.carrier && !u.nextCarried &&
        u.unitClass != 1 && u.unitClass != 3 && cannotFight)
        withdraw(f.world, u, 0x2000002);
    // Catches the mark set just above as well as an older one, so the unit does not get a second
    // order in the same step.
    if (u.stateFlags & kUnitWithdrawing)
        return;
    // Press on, or hold.
    const bool pressOn = underStrength || (canFire && (f.supplyLevel < 4 || !f.holdMark)) ||
                         (u.carrierKind == 2 && o.kind == 0 && u.load0 < 0.7f * typeLoad0PerItem(t) * u.itemCount);
    // holdGround returns at once when canFire is set, so a fully loaded unit that comes this way,
    // being well supplied and with the hold mark, simply stays as it is.
    if (!pressOn) {
        holdGround(f, t, canFire);
        return;
    }
    // Pressing on changes the order only off base and with a defenceBonus below 6. A weak or
    // carrierKind 2 or 3 unit withdraws, a supplied one steps towards its own position, and an
    // unsupplied one gets a fresh marked order.
    if (!(u.stateFlags & kUnitAtBase) && u.defenceBonus < 6) {
        if (underStrength || u.carrierKind != 0) {
            withdraw(f.world, u, 0x2000006);
        } else if (f.supplyLevel > 0) {
            stepUnitTowards(f.world, u, u.position);
        } else {
            // Unlike withdraw, this does not set kUnitWithdrawing, so later steps are not stopped
            // by that mark and can weigh pressing on or holding again.
            resetWholeOrder(f.world, u, 1);
            u.simOrder.orderFlags |= 0x2000002;
            u.stateFlags |= 0x1;
        }
    }
    // The land notices, once until the mark is cleared.
    if (u.carrierKind == 0 && !(u.stateFlags2 & kUnitStockNoticed) && ((u.simOrder.orderFlags & 0x8000) || canFire) &&
        hasLocalComputerPlayer(f.world, u.owner)) {
        // These notices share their mark with stockNotice, so sending them also silences the stock
        // notice that runs later in this same stage.
        pushRegionNotice(f.world, u.owner, 2, 2000, 24, u.position, 0);
        pushRegionNotice(f.world, u.owner, 3, 5000, 12, u.position, 0);
        u.stateFlags2 |= kUnitStockNoticed;
    }
}

// Step 7: the stock notice, once until the mark is cleared.
void stockNotice(UnitStepFrame& f, const UnitType& t)
{
    CUnitList& u = f.unit;
    // The limit is a fifth of the load0 capacity: 10 items at 5 per item hold 50, so a notice
    // needs less than 10. Good supply together with the hold mark rules it out.
    if ((u.stateFlags2 & kUnitStockNoticed) || (f.supplyLevel >= 4 && f.holdMark) ||
        !(u.load0 < 0.2f * typeLoad0PerItem(t) * u.itemCount))
        return;
    const int kind = u.carrierKind == 0 ? 3 : (u.carrierKind == 2 ? 6 : 0);
    if (kind && hasLocalComputerPlayer(f.world, u.owner))
        pushRegionNotice(f.world, u.owner, kind, 5000, 12, u.position, 0);
    // The mark is set even when no notice went out, so units of other carrier kinds, or of regions
    // without a local computer player, are not tested again until it is cleared.
    u.stateFlags2 |= kUnitStockNoticed;
}

// The counterpart of aliveUnit for facilities: it demands kUnitPlaced, and it also refuses
// excluded ones.
bool liveFacility(const CUnitList& v)
{
    return (v.stateFlags & kUnitPlaced) && !(v.stateFlags & (kUnitRemoved | kUnitExcluded)) && v.unitType != 0 &&
           !(v.simOrder.statusBits & kOrderStatusReserve);
}

// The at-base mark from the facilities on the unit's hex.
void refreshAtBase(UnitStepFrame& f, const UnitType& t)
{
    CUnitList& u = f.unit;
    const UnitOrder& o = u.simOrder;
    // 0x1100000 is kUnitAtBase together with 0x1000000. Without the hold mark an existing at-base
    // mark gets past this test only when both bits are set.
    if (!f.holdMark && (u.stateFlags & 0x1100000) != 0x1100000) {
        u.stateFlags &= ~kUnitAtBase;
        return;
    }
    if (!f.hex)
        return;
    if (u.carrierKind == 1) {
        if (o.orderFlags & 0x808000) {
            u.stateFlags &= ~kUnitAtBase;
            return;
        }
        bool found = false;
        for (const CUnitList* v = firstUnitInHex(f.world, *f.hex); v && !found; v = v->nextInHex) {
            // Rockets look for a facility type with flags bit 0x100, other units of this carrier
            // kind for flags2 bit 0x10. Either way one live facility is enough.
            const UnitType* vt = liveFacility(*v) ? unitTypeById(f.world, v->unitType) : nullptr;
            found = vt && (t.classByte == kMoveClassRocket ? (vt->flags & 0x100) != 0 : (vt->flags2 & 0x10) != 0);
        }
        // The two branches are not opposites. With a facility present, a unit with 0x100 keeps
        // whatever mark it had; without one, 0x1000000 protects an existing mark.
        if (found && !(u.stateFlags & 0x100))
            u.stateFlags |= kUnitAtBase;
        else if (!found && !(u.stateFlags & 0x1000000))
            u.stateFlags &= ~kUnitAtBase;
        return;
    }
    // With neither the order bit nor a mark there is nothing to refresh, which saves walking the
    // hex. Units of carrierKind 2 go on, but only to lose the mark below.
    if (!(o.orderFlags & 0x40000000) && !(u.stateFlags & kUnitAtBase) && u.carrierKind != 2)
        return;
    // The mark is cleared first and has to be earned again: only carrier kinds 0 and 3 can do so,
    // through a live base facility that is not itself carried.
    u.stateFlags &= ~kUnitAtBase;
    if ((u.stateFlags & 0x100) || (o.orderFlags & 0x808000))
        return;
    if (u.carrierKind == 0 || u.carrierKind == 3) {
        for (const CUnitList* v = firstUnitInHex(f.world, *f.hex); v; v = v->nextInHex)
            if (liveFacility(*v) && v->kind == kBaseSlot && !v->carrier) {
                u.stateFlags |= kUnitAtBase;
                break;
            }
    }
}


// The facing sector of an angle (radians): the neighbour direction it points to.
int facingSector(float facing)
{
    // The sectors are 60 degrees wide and, with rising angle from 0, run 1, 2, 5, 4, 3, 0, so
    // opposite directions add up to 5. One turn is added to a negative angle, so the input must
    // lie within a turn of zero. A facing of 1.0 (about 57 degrees) gives 2.
    constexpr float kPi = 3.14159265f;
    float a = facing < 0.0f ? facing + 2.0f * kPi : facing;
    if (a < kPi / 6.0f || a >= 11.0f * kPi / 6.0f) return 1;
    if (a < kPi / 2.0f) return 2;
    if (a < 5.0f * kPi / 6.0f) return 5;
    if (a < 7.0f * kPi / 6.0f) return 4;
    if (a < 3.0f * kPi / 2.0f) return 3;
    return 0;
}

// A fit, visible unit of a region at war with the region stands on the hex or next to it.
bool enemyNear(World& world, const Hex& n, int region)
{
    for (int d = 0; d < 6; ++d) {
        const Hex* h = hexNeighbourOf(world, n, d);
        if (!h)
            continue;
        for (const CUnitList* v = firstUnitInHex(world, *h); v; v = v->nextInHex)
            if (!(v->stateFlags & (kUnitPlaced | 0x20)) && aliveUnit(*v) && hostileTo(world, region, v->owner) &&
                unitSeenBy(world, *v, region))
                return true;
    }
    return false;
}

// Step 8: the units above the hex's allowance move off to the least crowded open neighbours.
void disperseOverfill(UnitStepFrame& f)
{
    CUnitList& u = f.unit;
    // This bit is in stateFlags; kUnitStockNoticed has the same value but lives in stateFlags2.
    if (!(u.stateFlags & 0x10000000) || !f.hex)
        return;
    World& world = f.world;
    Hex& hex = *f.hex;
    // The count takes in the units of any owner that this owner can see, but only the owner's own
    // units are moved off further down.
    int count = 0;
    bool airBase = false;
    for (CUnitList* v = firstUnitInHex(world, hex); v; v = v->nextInHex) {
        if (liveFacility(*v))
            if (const UnitType* vt = unitTypeById(world, v->unitType); vt && (vt->flags & 0x100) && typeDeckCapacity(*vt))
                airBase = true;
        if (v->unitClass != u.unitClass || !aliveUnit(*v) || (v->stateFlags & (kUnitPlaced | 0x800 | 0x20)) ||
            !unitSeenBy(world, *v, u.owner))
            continue;
        // Clearing the trigger on the owner's other units too keeps each of them from repeating
        // the dispersal in its own step.
        if (v->owner == u.owner)
            v->stateFlags &= ~0x10000000u;
        if (!(v->stateFlags & 0x100))
            ++count;
    }
    // Ten units leave an excess of 3 over the usual seven. For class 1 on a hex with an air base
    // the allowance is 14, and the same ten may all stay.
    int excess = count - ((u.unitClass == 1 && airBase) ? 14 : 7);
    if (excess <= 0)
        return;
    const int moveClass = u.unitClass == 0 ? 0 : (u.unitClass == 1 ? kMoveClassAir : kMoveClassSea);
    RegionSet row;
    if (const Region* owner = world.region(u.owner))
        rebuildEntryRights(*owner, std::min<int>(u.unitClass, 2), row);
    // A neighbour that is missing, barred to the owner or close to an enemy keeps room 0, which
    // the choice below reads as closed.
    int room[6] = {}, crowd[6] = {};
    for (int d = 0; d < 6; ++d) {
        const Hex* n = hexNeighbourOf(world, hex, d);
        if (!n || !row.has(n->owner) || enemyNear(world, *n, u.owner))
            continue;
        // The class bit tells whether such units are present at all, so hexes without it need no
        // walk through their list.
        if (n->unitBits & (1u << (u.unitClass & 3)))
            for (const CUnitList* v = firstUnitInHex(world, *n); v; v = v->nextInHex)
                if (!(v->stateFlags & (kUnitPlaced | 0x20)) && aliveUnit(*v) && v->unitClass == u.unitClass)
                    ++crowd[d];
        room[d] = hexWayIn(world, moveClass, hexPackedPosition(world, *n));
    }
    // The first pass spares units with a reason to stay; the second takes them too, if the excess
    // is not yet gone.
    for (int pass = 0; pass < 2 && excess > 0; ++pass) {
        for (CUnitList* v = firstUnitInHex(world, hex); v && excess > 0; v = v->nextInHex) {
            if ((v->stateFlags & (kUnitPlaced | 0x800 | 0x20 | 0x100)) || !aliveUnit(*v) || v->unitClass != u.unitClass ||
                v->owner != u.owner)
                continue;
            const UnitOrder& o = v->simOrder;
            // A unit with one of these bits is not given a new order but counts as one fewer in
            // the excess. It is counted in the first pass only, or it would be deducted twice.
            if (o.orderFlags & 0xFF0000) {
                if (pass == 0)
                    --excess;
                continue;
            }
            const UnitType* vt = unitTypeById(world, v->unitType);
            if (!vt || (o.orderFlags & 0x60000020) || v->unitType == 6001)
                continue;
            if (pass == 0) {
                // Spared in the first pass are rockets of carrierKind 1 and, for other carrier
                // kinds, units at a base or bound to one by 0x40000000, as well as units outside
                // classes 1 and 3 that lack a full shot load or any attack.
                if (v->carrierKind == 1 ? vt->classByte == kMoveClassRocket
                                        : ((o.orderFlags & 0x40000000) || (v->stateFlags & kUnitAtBase) ||
                                           (v->unitClass != 1 && v->unitClass != 3 &&
                                            ((vt->flags & 0x20000000) ||
                                             v->load1 < 0.99f * typeShotLoadPerItem(*vt) * v->itemCount ||
                                             typeAttack(*vt, 0) + typeAttack(*vt, 1) == 0 ||
                                             (v->stateFlags & 0x40000)))))
                    continue;
            }
            // The offsets go from straight ahead to the two sides and finally to the rear.
            const int face = facingSector(v->facing);
            const int offsets[6] = {0, 1, -1, 2, -2, 3};
            int best = -1;
            for (int off : offsets) {
                // Directions run 1, 2, 5, 4, 3, 0 round the hex, so an index that crosses between
                // the halves 0 to 2 and 3 to 5 must be mirrored. Facing 1, offset 2 gives 3 and
                // becomes 5; the whole order tried is 1, 2, 0, 5, 3, 4.
                int r = ((face + off) % 6 + 6) % 6;
                if (face <= 2 && r >= 3)
                    r = 8 - r;
                else if (face >= 3 && r <= 2)
                    r = 2 - r;
                // The strict comparison keeps the earlier candidate on a tie, so of equally
                // crowded neighbours the one nearest the facing wins.
                if (room[r] && (best < 0 || crowd[r] < crowd[best]))
                    best = r;
            }
            // With no open neighbour the unit is still sent the way it faces, provided a hex
            // exists there.
            if (best < 0)
                best = face;
            // Counting the unit as already there steers the next one towards a different
            // neighbour.
            ++crowd[best];
            const Hex* target = hexNeighbourOf(world, hex, best);
            if (!target)
                continue;
            // Sent with a route, so that the unit really moves off.
            stopUnit(world, *v, hexPackedPosition(world, *target), 1, 1);
            --excess;
        }
    }
}


// The base score a hex's base facility adds: by its type's second flag word.
int baseFacilityScore(World& world, const Hex& h, int a, int b, int c)
{
    const CUnitList* base = hexFacilityInSlot(world, h, kBaseSlot, true);
    const UnitType* bt = base ? unitTypeById(world, base->unitType) : nullptr;
    if (!bt)
        return 0;
    // The first matching bit decides. Callers pass a, b and c in falling order, so a type with
    // several of the bits counts at its highest score.
    return (bt->flags2 & 0x10) ? a : (bt->flags2 & 0x40) ? b : (bt->flags2 & 0x20) ? c : 0;
}

// Class 3 always counts as grounded, and classes other than 1 and 3 never do. A class 1 unit whose
// type is not found is judged by its order and state flags alone.
bool grounded(World& world, const CUnitList& d)
{
    if (d.unitClass == 3)
        return true;
    if (d.unitClass != 1)
        return false;
    const UnitType* dt = unitTypeById(world, d.unitType);
    return (d.simOrder.orderFlags & 0x8000) || (d.stateFlags & 0x100) ||
           (dt && dt->classByte == kMoveClassRocket && !(d.stateFlags & kUnitAtBase));
}

// An attacker's attack on a target standing on hex `on`.
float attackOn(World& world, const CUnitList& a, const CUnitList& target, const Hex& on)
{
    // A missing type gives 0, which then adds nothing to the balance.
    const UnitType* at = unitTypeById(world, a.unitType);
    const UnitType* tt = unitTypeById(world, target.unitType);
    if (!at || !tt)
        return 0.0f;
    if (on.flags & 0x04)
        return float(typeAttackSpecial(*at));
    return float(typeAttack(*at, typeSubclass(*tt))) * a.condition * a.itemCount;
}

// A defender's defence against an attacker; `cover` is whether the defender's hex has flag 0x04.
float defenceAgainst(World& world, const CUnitList& d, const CUnitList& a, bool cover)
{
    const UnitType* dt = unitTypeById(world, d.unitType);
    const UnitType* at = unitTypeById(world, a.unitType);
    if (!dt || !at)
        return 0.0f;
    // The order of the tests decides the mode: an attacker type with flag 0x4 takes mode 2 even if
    // it is of class 1, unless the defender is grounded. Cover matters only for class 0 defenders
    // that neither earlier case caught.
    int m = 0;
    if ((at->flags & 0x4) && !grounded(world, d))
        m = 2;
    else if (a.unitClass == 1)
        m = 1;
    else if (d.unitClass == 0 && cover)
        m = 3;
    return float(dt->defenceByMode[m]) * d.condition * d.itemCount;
}

// One side's attack over the other's defence; a defence of 0 adds nothing (no infinity).
float ratio(float attack, float defence) { return defence > 0.0f ? attack / defence : 0.0f; }

// Whether the unit's region may hold the hex: its own, or by passage for land movers.
bool heldForUnit(World& world, const CUnitList& u, uint32_t packed)
{
    // A packed position of 0 means there is no hex, and the answer is then no.
    const Hex* h = packed ? world.hexAt(packedHexX(packed), packedHexY(packed)) : nullptr;
    if (!h)
        return false;
    if (h->owner == u.owner)
        return true;
    const Region* r = world.region(u.owner);
    return r && (regionFlagsOf(*r) & 0x20) && passageSetOf(*r, 0).has(h->owner) && !r->accessBlocked.has(h->owner);
}

// Step 6.1: the rally of the region's units at its rally hex.
void rally(UnitStepFrame& f, const UnitType& t)
{
    World& world = f.world;
    CUnitList& u = f.unit;
    Region* owner = world.region(u.owner);
    if (!owner)
        return;
    const uint32_t policy = regionFlagsOf(*owner);
    if (!(policy & 0x4000) || (u.simOrder.orderFlags & 0x800000) || (u.stateFlags & 0x100))
        return;
    // The first unit to find no rally hex only asks the region for one and does nothing else this
    // step. If none turns up, the policy bit is switched off, so the region's other units stop
    // asking.
    if (owner->rallyHex == 0) {
        uint32_t h = 0;
        owner->keyHex(world, h, 2);
        if (h != 0)
            owner->rallyHex = h;
        else
            setRegionFlagsOf(*owner, policy & ~0x4000u);
        return;
    }
    const uint32_t rallyAt = owner->rallyHex;
    const bool near = hexDistance(world, u.position, rallyAt) <= 1;
    // These types only need to come within a hex of the rally point and take nobody aboard.
    if (t.flags & 0x400000) {
        if (!near)
            stopUnit(world, u, rallyAt, 0, 1);
        return;
    }
    if (u.unitClass != 2 || !(typeLoad2PerItem(t) > 100.0f) || (t.flags & 0x10000000))
        return;
    if (!near) {
        stopUnit(world, u, rallyAt, 0, 1);
        return;
    }
    // Within a hex of the rally point: take aboard the land units around it and here.
    if (!f.hex)
        return;
    // Direction 6 stands for the unit's own hex, after its six neighbours.
    for (int d = 0; d <= 6; ++d) {
        const Hex* h = d < 6 ? hexNeighbourOf(world, *f.hex, d) : f.hex;
        if (!h || !(h->unitBits & 0xF))
            continue;
        // The boarders are collected first, so that the hex's linked list is not being walked
        // while embarkUnit works on its members.
        std::vector<CUnitList*> boarders;
        for (CUnitList* v = firstUnitInHex(world, *h); v; v = v->nextInHex)
            if (!(v->stateFlags & (kUnitPlaced | 0x20)) && aliveUnit(*v) && !v->carrier && v->owner == u.owner &&
                v != &u && v->unitClass == 0)
                boarders.push_back(v);
        for (CUnitList* v : boarders)
            embarkUnit(world, *v, &u);
    }
}

// Step 6.2: whether the fall-back search may run (and the land unit's step out of a hostile
// or unsupplied hex first).
bool mayFallBack(UnitStepFrame& f, const UnitType& t)
{
    World& world = f.world;
    CUnitList& u = f.unit;
    UnitOrder& o = u.simOrder;
    if (t.flags & 0xE0000000u)
        return false;
    if (u.carrierKind == 0 && f.hex && (hostileTo(world, u.owner, f.hex->owner) || f.hex->supplyLevel == 0)) {
        // A unit already on its way to a hex its region may hold is left to finish that move.
        if ((o.orderFlags & 0x800000) && heldForUnit(world, u, o.destHex))
            return false;
        int scratch = 0;
        advanceUnitMovement(world, u, &scratch, 0, 1);
        // Writes 1 into setting 6 (bits 12 and 13). For an order whose kind is not 0, holdGround
        // returns early while that setting is nonzero.
        o.settings = (o.settings & ~(3u << 12)) | (1u << 12);
    }
    const float c0 = typeLoad0PerItem(t) * u.itemCount, c1 = typeLoad1PerItem(t) * u.itemCount;
    // Both loads must be at least half full: 10 items at 4 per item need a load0 of 20. A unit
    // with no capacity for either one does not search.
    if (c0 == 0.0f || c1 == 0.0f || u.load0 < 0.5f * c0 || u.load1 < 0.5f * c1 || u.load1 == 0.0f)
        return false;
    if (u.nextCarried || u.wear > 0.2f || u.condition2 < 0.2f)
        return false;
    // A move that ends within one hex is allowed to finish instead of being replaced.
    if ((o.orderFlags & 0xFF0000) && hexDistance(world, u.position, o.destHex) <= 1)
        return false;
    return true;
}

// The price of the step into a neighbour for the fall-back search; 0 when it cannot be made.
int fallBackPrice(UnitStepFrame& f, const UnitType& t, uint32_t q, int d)
{
    World& world = f.world;
    CUnitList& u = f.unit;
    const uint32_t a = u.position;
    // Without an entry set the mask is null, and this function then bars no region in its
    // carrierKind 2 branch.
    const RegionSet* mask = f.hasEntrySet ? &f.entrySet : nullptr;
    if (u.carrierKind == 2) {
        const Hex* A = world.hexAt(packedHexX(a), packedHexY(a));
        const Hex* Q = world.hexAt(packedHexX(q), packedHexY(q));
        if (!A || !Q || (mask && !mask->has(Q->owner)))
            return 0;
        auto cost = [&](const Hex& h, int c) {
            const size_t tt = h.terrainType();
            return tt < world.terrainTypes.size() ? std::max(world.terrainTypes[tt].moveCost[c], 0) : 0;
        };
        // For carrierKind 2 the entered hex only decides whether the step is possible; the price
        // is the sea cost of the hex being left, or 40 if that has none.
        const int ca = cost(*A, kMoveClassSea);
        int cq = cost(*Q, kMoveClassSea);
        const int c = t.classByte;
        // A hex closed to sea movement can still be entered by other move classes, at their own
        // terrain cost, when a live facility there has flags2 bit 0x8.
        if (cq == 0 && c != kMoveClassSea && c != kMoveClassAir && c != kMoveClassRocket)
            for (const CUnitList* v = firstUnitInHex(world, *Q); v && cq == 0; v = v->nextInHex)
                if (liveFacility(*v))
                    if (const UnitType* vt = unitTypeById(world, v->unitType); vt && (vt->flags2 & 0x8))
                        cq = cost(*Q, c);
        return cq > 0 ? (ca > 0 ? ca : 40) : 0;
    }
    HexSearchContext ctx;
    ctx.moveClass = t.classByte;
    ctx.moverRegion = u.owner;
    ctx.entryMask = mask;
    ctx.ownerPenaltyWeight = 0;
    ctx.useTerrainCap = 0;
    return hexStepPrice(world, ctx, a, q, d);
}

// Step 6.3 and 6.4: the fall-back search over the six neighbours, and the move to the best.
void fallBack(UnitStepFrame& f, const UnitType& t)
{
    World& world = f.world;
    CUnitList& u = f.unit;
    if (!f.hex)
        return;
    const bool fuelRich = u.load0 > 0.75f * typeLoad0PerItem(t) * u.itemCount;
    const int face = facingSector(u.facing);
    const uint32_t minute = world.state.minuteCounter;
    bool metEnemy = false;
    uint32_t best = 0;
    int bestScore = 0;
    // Each neighbour is scored from its owner and supply, the hostile hexes around it, the price
    // of the step and the balance of strength. A neighbour with price 0 is left out.
    for (int d = 0; d < 6; ++d) {
        const uint32_t q = neighbourHex(world, u.position, d);
        const Hex* Q = q ? world.hexAt(packedHexX(q), packedHexY(q)) : nullptr;
        if (!Q)
            continue;
        const int p = fallBackPrice(f, t, q, d);
        if (p == 0)
            continue;
        const int plain = (fuelRich && u.carrierKind == 2) ? 20 : 0;
        // A hostile hex scores 500, or 1500 when its secondRegion is the unit's own, plus its
        // base: with a 0x10 base that makes up to 3000. A hex of a region not at war with supply
        // below 6 starts at -1500.
        int s = 0;
        if (Q->owner == 0)
            s = plain;
        else if (hostileTo(world, u.owner, Q->owner))
            s = (Q->secondRegion == u.owner ? 1500 : 500) + baseFacilityScore(world, *Q, 1500, 1000, 750);
        else
            s = Q->supplyLevel < 6 ? -1500 : plain;
        // The neighbourhood: hostile hexes around Q, and the balance against the enemy there.
        int n = 0;
        // O adds up the unit's strength ratio against each enemy found, E each enemy's ratio
        // against the unit.
        float O = 0.0f, E = 0.0f;
        for (int d2 = 0; d2 < 6; ++d2) {
            const Hex* N = hexNeighbourOf(world, *Q, d2);
            if (!N || !hostileTo(world, u.owner, N->owner))
                continue;
            s += 200 + (N->secondRegion == u.owner ? 100 : 0) + baseFacilityScore(world, *N, 1000, 500, 200);
            for (const CUnitList* e = firstUnitInHex(world, *N); e; e = e->nextInHex) {
                if ((e->stateFlags & kUnitPlaced) || e->unitClass != u.unitClass || !aliveUnit(*e) ||
                    !unitSeenBy(world, *e, u.owner) || !hostileTo(world, u.owner, e->owner))
                    continue;
                ++n;
                O += ratio(attackOn(world, u, *e, *N), defenceAgainst(world, *e, u, (N->flags & 0x04) != 0));
                const bool cover = (f.hex->flags & 0x04) && !(u.stateFlags & kUnitPlaced);
                E += ratio(attackOn(world, *e, u, *Q), defenceAgainst(world, u, *e, cover));
            }
        }
        // A neighbour still at 0 gets no price bonus, so cheapness alone cannot make it
        // attractive. A price of 40 adds 160, one of 300 takes off 100.
        if (s != 0) {
            s += 200 - p;
            // A small bonus that moves with the minute and differs between units: id 7 at minute
            // 25 gives 32 % 30 = 2 and favours direction 2. For remainders 6 to 29 no direction
            // gets it.
            if ((u.id + minute) % 30u == uint32_t(d))
                s += 25;
            // With plenty of load0, going straight on is preferred; 5 - face is the opposite
            // direction, so turning back costs 50.
            if (fuelRich) {
                if (d == face)
                    s += 20;
                else if (d == 5 - face)
                    s -= 50;
            }
        }
        // E is held against the mean of O. With three enemies and O at 6 the mean is 2: E below 2
        // adds 1500, from 2 to below 4 adds 750, and from 4 up takes off 5000.
        if (n > 0) {
            const float mean = O / float(n);
            if (E < mean) {
                s += 1500;
            } else if (0.5f * E < mean) {
                s += 750;
                metEnemy = true;
            } else {
                s -= 5000;
            }
        }
        // Only a score above 0 can win, so the unit stays put when nothing nearby is worth it; on
        // a tie the lower direction is kept.
        if (s > bestScore) {
            bestScore = s;
            best = q;
        }
    }
    if (best == 0)
        return;
    stopUnit(world, u, best, 0, 1);
    const int kind = u.carrierKind == 0 ? 2 : (u.carrierKind == 2 ? 7 : 0);
    if (metEnemy && kind && hasLocalComputerPlayer(world, u.owner))
        pushRegionNotice(world, u.owner, kind, 1500, 24, best, 0);
}

// Step 6: a unit that neither withdraws nor presses on holds its ground: it rallies, or looks
// for a better hex next to it.
void holdGround(UnitStepFrame& f, const UnitType& t, bool canFire)
{
    CUnitList& u = f.unit;
    const UnitOrder& o = u.simOrder;
    // Only units without a full shot load and without a target get past this point. Setting 3 at 0
    // switches holding off altogether.
    if (u.carrierKind == 1 || (u.stateFlags & 0x440000) || canFire || (o.orderFlags & 0x8000) || o.targetUnit ||
        o.targetHex || setting(o, 3) < 1 || (o.kind != 0 && setting(o, 6) != 0))
        return;
    // The rally goes first, and mayFallBack then judges the order as the rally left it.
    rally(f, t);
    if (mayFallBack(f, t))
        fallBack(f, t);
}

} // namespace

StageResult arrivalStage(UnitStepFrame& frame)
{
    CUnitList& u = frame.unit;
    // The type in the frame is preferred to a lookup; if neither yields one, the whole stage is
    // skipped.
    const UnitType* t = frame.type ? frame.type : unitTypeById(frame.world, u.unitType);
    if (!t)
        return StageResult::Continue;
    if (u.timerArrival == 0) {
        Region* owner = frame.owner ? frame.owner : frame.world.region(u.owner);
        // This must come before the withdrawals, which read setting 8: at 1, a unit counts as weak
        // below 60 percent of its full count.
        if (owner && owner->status == kRegionComputer && setting(u.simOrder, 8) != 1 &&
            frame.world.setup.head.difficulty[0] > 1)
            u.simOrder.settings = (u.simOrder.settings & ~(3u << 16)) | (1u << 16);
        if (!defect(frame, *t))
            withdrawals(frame, *t);
        stockNotice(frame, *t);
        disperseOverfill(frame);
    }
    // The at-base mark has its own timer, so it can be refreshed in steps where the rest of the
    // stage does not run.
    if (u.timerList == 0)
        refreshAtBase(frame, *t);
    return StageResult::Continue;
}
