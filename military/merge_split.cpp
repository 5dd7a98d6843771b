// The merge and split stage of a free unit's minute step: folding a partner of the same
// type into the unit, dividing the unit into two halves, the fire-on-order and supply
// hand-back tails, and the pairing of a unit that belongs on a carrier with one.
#include <algorithm>
#include <cmath>

#include "military/facilities.h"
#include "military/hex_path.h"
#include "military/hex_units.h"
#include "military/resupply.h"
#include "military/unit_combat.h"
#include "military/unit_movement.h"
#include "military/unit_operations.h"
#include "military/unit_orders.h"
#include "military/unit_routes.h"
#include "military/unit_schedule.h"
#include "military/unit_stages.h"
#include "military/unit_transfer.h"
#include "military/unit_types.h"
#include "nation/production_queue.h"
#include "world/commands.h"
#include "world/session_state.h"
#include "world/region.h"
#include "world/unit_record.h"
#include "world/unit_schedule_tables.h"
#include "world/world.h"

namespace {

// Carries out the last requests in a unit's minute step, in a fixed order: merge, split, fire on
// order, handing back supplies, and the search for a carrier. mergeSplitStage runs them. A merge
// or split that cannot happen yet leaves its request bit for a later step, while one that is done
// or has become impossible resets the whole order. A pairing with a carrier is written on both
// units, through linkedUnit and state bits, and later steps read those bits to test the pairing or
// to stop searching.
constexpr uint32_t kRequestMerge = 0x4000000;
constexpr uint32_t kRequestSplit = 0x2000000;
constexpr float kMergeLimit = 1.75f;   // of the standard size
// With a standard size of 20, a merge may reach 35 items and a split needs at least 18.
constexpr float kSplitLimit = 0.9f;

// The fire delay a unit's values give it; the defence bonus starts again from 0.
void applyFireDelay(CUnitList& u, const UnitType& t)
{
    // These classes lose a little time with each merge or split: 2 more each time, held at 250 so
    // that it fits the byte.
    if (u.unitClass == 2 || u.unitClass == 3) {
        u.fireDelay = uint8_t(std::min(int(u.fireDelay) + 2, 250));
    } else if (u.unitClass == 0) {
        // Better values make q larger and the delay shorter. With condition and condition2 at 0.9
        // and experience 0, q is 1; alertness 1 and fire rate 3 then give 0.5 * 26 / 1.3 = 10.
        const float q = std::sqrt(u.condition + 0.1f) * std::sqrt(u.condition2 + 0.1f) *
                        std::pow(u.experience + 1.0f, 0.25f);
        const float v = 0.5f * (35.0f / q - 9.0f * u.alertness) /
                        (1.0f + 0.1f * float(std::min<int>(typeFireRate(t), 10)));
        // Kept between 2 and 250, so very good values cannot bring the delay to nothing or below.
        u.fireDelay = uint8_t(std::min<long>(std::lround(std::max(v, 2.0f)), 250));
    }
    u.defenceBonus = 0;
}

// Average by item count: 0.5 over 10 items and 0.8 over 20 give 21 / 30 = 0.7. With no items at
// all the first value stands, which avoids a division by zero.
float weighted(float a, float na, float b, float nb)
{
    const float n = na + nb;
    return n > 0.0f ? (a * na + b * nb) / n : a;
}

bool mergeable(const CUnitList& u, const CUnitList* p)
{
    return p && p != &u && !(p->stateFlags & kUnitRemoved) && p->unitType != 0 &&
           !(p->simOrder.statusBits & kOrderStatusReserve) && p->owner == u.owner && p->unitType == u.unitType;
}

void merge(World& world, CUnitList& u, const UnitType& t, float standard)
{
    CUnitList* p = world.findUnitById(u.simOrder.linkedUnit);
    // A missing, removed, reserve, foreign or differently typed partner ends the request. Distance
    // and size, tested next, can still change, so those only make it wait.
    if (!mergeable(u, p)) {
        resetWholeOrder(world, u, 1);
        return;
    }
    if (p->position != u.position || u.itemCount + p->itemCount > kMergeLimit * standard)
        return;   // the request waits
    // Both counts are saved first, because all the averages below have to use the sizes from
    // before the merge.
    const float n1 = u.itemCount, n2 = p->itemCount;
    u.condition = weighted(u.condition, n1, p->condition, n2);
    u.experience = weighted(u.experience, n1, p->experience, n2);
    u.condition2 = weighted(u.condition2, n1, p->condition2, n2);
    u.wear = weighted(u.wear, n1, p->wear, n2);
    u.alertness = weighted(u.alertness, n1, p->alertness, n2);
    // Needs the averaged values, so it comes after them.
    applyFireDelay(u, t);
    u.mergedTally = uint16_t(u.mergedTally + p->mergedTally);
    u.mergedBits |= p->mergedBits;
    u.itemCount = n1 + n2;
    u.load0 += p->load0;
    u.load1 += p->load1;
    u.load2 += p->load2;
    u.stateFlags &= ~0x4000000u;
    // With a standard size of 20, two units of full count 10 get 30, while two of 20 keep their
    // sum of 40.
    u.fullCount = std::max(u.fullCount + p->fullCount, 1.5f * standard);
    recomputeUnitStrength(u);

    // The partner is emptied before removeUnit is called, as its items and loads now belong to the
    // unit.
    p->strength = p->effectiveStrength = 0.0f;
    p->load0 = p->load1 = p->load2 = 0.0f;
    p->itemCount = 0.0f;
    p->stateFlags2 &= ~0x40000000u;
    // The partner's riders join the unit, in front of its own.
    if (CUnitList* first = p->nextCarried) {
        CUnitList* last = first;
        // Points every rider at its new carrier and finds the end of the chain on the way.
        // Partner's riders A, B and own rider C become A, B, C.
        for (CUnitList* c = first; c; c = c->nextCarried) {
            c->carrier = &u;
            last = c;
        }
        last->nextCarried = u.nextCarried;
        u.nextCarried = first;
        p->nextCarried = nullptr;
    }
    removeUnit(world, *p, 1);
    resetWholeOrder(world, u, 1);
}

void split(World& world, CUnitList& u, const UnitType& t, float standard)
{
    // Too small for now, but worth waiting if it can fill up. With a standard size of 20, 12 items
    // of a full 20 wait, while 12 of a full 15 drop the request.
    if (u.itemCount < kSplitLimit * standard) {
        if (u.fullCount < kSplitLimit * standard)
            resetWholeOrder(world, u, 1);
        return;
    }
    Region* neutral = world.region(0);
    Region* owner = world.region(u.owner);
    if (!neutral || !owner)
        return;   // no id source or no owner: the request waits
    updateRegionUnits(world, u);
    GameCommand made{};
    // The new unit is made through a production command, and the id given here is the only way to
    // find it again afterwards.
    made.id = nextCommandId(*neutral);   // region 0 numbers the units split off
    made.a0 = uint32_t(u.unitType);
    made.a1 = floatWord(u.fullCount * 0.5f);
    made.position = u.position;
    createUnitInProduction(world, *owner, made);
    CUnitList* n = world.findUnitById(made.id);
    // Nothing of the unit has been halved yet, so it keeps all its items if no new unit came
    // about.
    if (!n)
        return;
    numberNewUnit(world, *n);
    // Production leaves marks of a unit still to be built; lifting them puts the new half in
    // service at once.
    n->stateFlags &= ~kUnitPending;
    n->workLeft = 0.0f;
    n->simOrder.statusBits &= ~(kOrderStatusReserve | kOrderStatusArriving);
    n->simOrder.stateFlags = 0;
    // The class is checked against the size of the counter array before it is used as an index.
    if (size_t(n->unitClass) < std::size(owner->unitsPerCategory))
        ++owner->unitsPerCategory[n->unitClass];
    fileUnit(world, ScheduleTableKind::Active, *n);
    updateMovementValues(world, *n, false);
    if (Hex* hex = unitHex(world, *n))
        unlinkUnitFromHex(world, *hex, *n);
    resolveFire(world, *n, u.position, 0);
    n->simOrder.optionFlags = u.simOrder.optionFlags;
    n->simOrder.settings = u.simOrder.settings;
    n->simOrder.stepHex = u.simOrder.stepHex;
    // Value and target are set alike, so the new unit starts with no turn to make.
    n->facing = n->facingTarget = u.facing;
    n->aimAngle = n->aimTargetAngle = u.aimAngle;
    stopUnit(world, *n, u.simOrder.targetHex, 0, 1);

    // Both halves keep the same quality values; only amounts are divided. They have to be copied
    // before applyFireDelay reads them.
    n->condition = u.condition;
    n->experience = u.experience;
    n->condition2 = u.condition2;
    n->wear = u.wear;
    n->alertness = u.alertness;
    applyFireDelay(*n, t);
    // Taken once before either unit is written. Fractions are kept: 25 items become 12.5 and 12.5.
    const float half = u.itemCount * 0.5f;
    n->itemCount = u.itemCount = half;
    n->load0 = u.load0 = u.load0 * 0.5f;
    n->load1 = u.load1 = u.load1 * 0.5f;
    n->load2 = u.load2 = u.load2 * 0.5f;
    n->fullCount = u.fullCount = u.fullCount * 0.5f;
    recomputeUnitStrength(u);
    recomputeUnitStrength(*n);
    resetWholeOrder(world, u, 1);
    resetWholeOrder(world, *n, 1);
    // Copied after the reset, so both order copies of the new unit start out the same.
    n->viewOrder = n->simOrder;
    sessionState().requestRefresh();
}


// Alive for a pairing: not removed, typed, not in reserve.
bool aliveUnit(const CUnitList& v)
{
    return !(v.stateFlags & kUnitRemoved) && v.unitType != 0 && !(v.simOrder.statusBits & kOrderStatusReserve);
}

bool liveFacility(const CUnitList& v)
{
    return (v.stateFlags & kUnitPlaced) && aliveUnit(v) && !(v.stateFlags & kUnitExcluded);
}

const Hex* hexOfPacked(World& world, uint32_t packed)
{
    // A packed position of 0 stands for no hex.
    return packed ? world.hexAt(packedHexX(packed), packedHexY(packed)) : nullptr;
}

// A working base of kind 2 (a port: second flag word 0x8) or kind 1 (type flags 0x100) on the hex.
bool workingBaseOn(World& world, uint32_t packed, int kind)
{
    const Hex* h = hexOfPacked(world, packed);
    if (!h)
        return false;
    for (const CUnitList* v = firstUnitInHex(world, *h); v; v = v->nextInHex) {
        if (!liveFacility(*v))
            continue;
        const UnitType* vt = unitTypeById(world, v->unitType);
        if (vt && (kind == 2 ? (vt->flags2 & 0x8) != 0 : (vt->flags & 0x100) != 0))
            return true;
    }
    return false;
}

// The unit's region may hold the hex: its own, carrier kind 3, or passage by agreement.
bool mayHold(World& world, const CUnitList& u, uint32_t packed)
{
    const Hex* h = hexOfPacked(world, packed);
    if (!h)
        return false;
    if (h->owner == u.owner || u.carrierKind == 3)
        return true;
    const Region* r = world.region(u.owner);
    // Passage needs a carrier kind below 3, the region flag and an agreement for that kind. A
    // block on the hex's owner overrules the agreement.
    return r && u.carrierKind < 3 && (regionFlagsOf(*r) & 0x20) && passageSetOf(*r, u.carrierKind).has(h->owner) &&
           !r->accessBlocked.has(h->owner);
}

// What a carrier already holds, by weight.
float carriedWeight(World& world, const CUnitList& p)
{
    float w = 0.0f;
    for (const CUnitList* c = p.nextCarried; c; c = c->nextCarried) {
        if (!(c->itemCount > 0.0f))
            continue;
        if (const UnitType* ct = unitTypeById(world, c->unitType))
            w += typeWeightPerItem(*ct) * c->itemCount;
        // Riders with this type flag weigh only their items; what they carry themselves is not
        // added.
        if (!(c->stateFlags & kUnitTypeFlag800))
            w += carriedLoadSum(world, *c, true, true, true) + c->load1;
    }
    return w;
}

// A kind-2 pairing stays while both are bound for one hex and the partner is free and alive.
void testPairing(World& world, CUnitList& u)
{
    UnitOrder& o = u.simOrder;
    CUnitList* p = o.linkedUnit ? world.findUnitById(o.linkedUnit) : nullptr;
    if (p) {
        // A unit with no destination is taken to be bound for the hex it stands on, so a waiting
        // unit and a carrier coming to it still match.
        const uint32_t d1 = o.destHex ? o.destHex : u.position;
        const uint32_t d2 = p->simOrder.destHex ? p->simOrder.destHex : p->position;
        if (d1 == d2 && aliveUnit(*p) && !p->carrier)
            return;
        // The partner is let go only if it still points back here. Otherwise it may have been
        // paired with another unit, and that pairing has to stay.
        if (p->simOrder.linkedUnit == u.id) {
            p->simOrder.linkedUnit = 0;
            p->stateFlags &= ~0x200000u;
        }
    }
    o.linkedUnit = 0;
    o.orderFlags &= ~0x10000000u;
    // With this mark gone, returnToCarrier searches for a new carrier on a later step.
    u.stateFlags &= ~0x10000u;
}

// The search for a carrier of kind 2 or 1 to take the unit, and the meeting.
void pairWithCarrier(World& world, CUnitList& u, const UnitType& t, int kind, bool wantClass12, bool portAtSecond,
                     bool atBase)
{
    // The weight the carrier has to take: the items, the unit's own load1 and whatever its riders
    // bring. The search below compares it with the free room.
    float W = typeWeightPerItem(t) * u.itemCount;
    if (!(u.stateFlags & kUnitTypeFlag800)) {
        W += u.load1;
        for (const CUnitList* c = u.nextCarried; c; c = c->nextCarried)
            if (c->itemCount > 0.0f)
                W += carriedLoadTotal(world, *c, true, true, true);
    }
    UnitScheduleArray& array = scheduleTable(world, ScheduleTableKind::Active).arrays[u.owner][kind];
    CUnitList* best = nullptr;
    bool bestSetsDownAnywhere = false;
    int bestDistance = 0;
    const uint32_t count = array.count();
    for (uint32_t i = 1; i < count; ++i) {
        CUnitList* p = array.entries[i].unit ? world.unitFromHandle(array.entries[i].unit) : nullptr;
        if (!p || p == &u || !aliveUnit(*p) || (p->stateFlags & (kUnitExcluded | kUnitPlaced)) || p->carrier ||
            p->owner != u.owner)
            continue;
        const int category = ((p->stateFlags & kUnitTypeFlag800) && (p->simOrder.statusBits & kOrderStatusReserve))
                                 ? 5
                                 : p->unitClass;
        const UnitType* pt = unitTypeById(world, p->unitType);
        // Of all order flags only 0x8000 and 0x800000 are allowed; a carrier with any other is
        // taken to be busy.
        if (!pt || category != kind || (p->simOrder.orderFlags & 0xFF7F7FFFu) ||
            (p->simOrder.optionFlags & 0x40000000) || (wantClass12 && pt->classByte != kMoveClassAir))
            continue;
        // A carrier of 4 items at 5 each that holds 12 has room for 8, so a weight of 8 fits and 9
        // does not. A weight of 0 skips the whole test, including the one for a carrier already
        // paired.
        if (W != 0.0f && ((pt->flags & 0x100) || (p->stateFlags & 0x200000) ||
                          typeLoad2PerItem(*pt) * p->itemCount - carriedWeight(world, *p) < W))
            continue;
        // A unit off the map has no distance to compare, so the first carrier that fits is taken.
        if (u.position == 0) {
            best = p;
            break;
        }
        const int d = hexDistance(world, u.position, p->position);
        const bool anywhere = !(pt->flags & 0x10000000);
        bool better = !best || d < bestDistance;
        // For kind 2 without a port at the second hex, a carrier whose type lacks flag 0x10000000
        // beats one that has it, even at 40 hexes against 5. Distance decides only between
        // carriers that are alike in this.
        if (best && kind == 2 && !portAtSecond && anywhere != bestSetsDownAnywhere)
            better = anywhere;
        if (better) {
            best = p;
            bestDistance = d;
            bestSetsDownAnywhere = anywhere;
        }
    }
    if (!best) {
        // No carrier was found, so a kind 1 unit goes to a base to wait, but only if one is less
        // than 10 hexes away: 9 is near enough, 10 is not.
        if (kind == 1 && !(u.simOrder.orderFlags & 0xFF0000) && !atBase) {
            const uint32_t base = findNearestBase(world, u, 1, u.position, false, false);
            if (base != 0 && hexDistance(world, u.position, base) < 10)
                stopUnit(world, u, base, 0, 1);
        }
        return;
    }
    CUnitList& p = *best;
    const UnitType* pt = unitTypeById(world, p.unitType);
    uint32_t meet = u.position;
    // By default the carrier comes to the unit. Kind 2, and rocket carriers when the unit is not
    // at a base, have to meet at a base near it.
    if (kind == 2 || (pt && pt->classByte == kMoveClassRocket && !atBase))
        meet = findNearestBase(world, p, p.carrierKind, u.position, false, false);
    if (meet == 0)
        meet = p.position;   // no base to meet at: the unit goes to the carrier
    if (meet != p.position)
        stopUnit(world, p, meet, 0, 1);
    if (meet != u.position)
        stopUnit(world, u, meet, 0, 1);
    else
        resetOrderDestination(world, u, 1, false);
    // Both links are needed: testPairing frees the carrier only when the link back names this
    // unit.
    u.simOrder.linkedUnit = p.id;
    p.simOrder.linkedUnit = u.id;
    u.simOrder.orderFlags |= 0x10000000;
    // On later steps 0x10000 sends the unit to testPairing, and 0x20000 keeps it from searching
    // again.
    u.stateFlags |= kind == 2 ? 0x10000u : 0x20000u;
    p.stateFlags |= 0x200000;
}

// The tail by which a unit that belongs on a carrier of kind 2 or 1 finds one.
void returnToCarrier(UnitStepFrame& f, const UnitType& t)
{
    World& world = f.world;
    CUnitList& u = f.unit;
    const UnitOrder& o = u.simOrder;
    // Flag 0x8 is handled first and returns, so a unit that also has 0x10 does not look for a kind
    // 1 carrier in the same step.
    if (o.orderFlags & 0x8) {
        if (u.stateFlags & 0x10000)
            testPairing(world, u);
        else if (u.timerArrival == 0)
            pairWithCarrier(world, u, t, 2, false, workingBaseOn(world, o.secondHex, 2), false);
        return;
    }
    if (!(o.orderFlags & 0x10) || (u.stateFlags & 0x20000) || u.timerArrival != 0)
        return;
    const bool atBase = f.holdMark && workingBaseOn(world, u.position, 1);
    bool wantClass12 = true;
    // Only an air class carrier will do unless the unit is at a base and either its type has flag
    // 0x20000 or the second hex is a working base its region may use.
    if (atBase && ((t.flags & 0x20000) || (mayHold(world, u, o.secondHex) && workingBaseOn(world, o.secondHex, 1))))
        wantClass12 = false;
    pairWithCarrier(world, u, t, 1, wantClass12, false, atBase);
}

} // namespace

StageResult mergeSplitStage(UnitStepFrame& frame)
{
    World& world = frame.world;
    CUnitList& u = frame.unit;
    // The frame may come without a type. If the lookup finds none either, the unit passes through
    // unchanged.
    const UnitType* t = frame.type ? frame.type : unitTypeById(world, u.unitType);
    if (!t)
        return StageResult::Continue;
    const float standard = standardSizeOf(world, *t);
    if (u.simOrder.typeBits & kRequestMerge)
        merge(world, u, *t, standard);
    // The request bits are read afresh here, because the merge may have reset the order.
    if (u.simOrder.typeBits & kRequestSplit)
        split(world, u, *t, standard);

    // Fire on order; a unit that did not come through it is let go at once.
    UnitOrder& o = u.simOrder;
    if ((o.orderFlags & 0x4) && !(o.orderFlags & 0xFF8000)) {
        // When this returns true the step ends at once, and the unit is not touched again.
        if (fireAndUpdateRegion(world, u))
            return StageResult::Abandon;
        o.orderFlags |= 0x2;
    }
    // Hand back supplies at a base; the step ends here (the unit comes up again next minute).
    if ((o.typeBits & 0x18000000) && u.carrierKind != 0 && (u.stateFlags & 0x100000)) {
        returnUnitSupplies(world, u, o.typeBits & 0x10000000);
        return StageResult::Abandon;
    }
    // Reached only when neither firing nor handing back supplies has ended the step.
    returnToCarrier(frame, *t);
    return StageResult::Continue;
}
