// Engagement: whether a unit can fire on another now, the area fire on a hex, and the
// bookkeeping of a shot.
#include <algorithm>
#include <cmath>

#include "military/combat.h"
#include "military/hex_units.h"
#include "military/spotting.h"
#include "military/unit_combat.h"
#include "military/unit_orders.h"
#include "military/unit_routes.h"
#include "military/unit_schedule.h"
#include "military/unit_types.h"
#include "nation/hex_maps.h"
#include "world/game_setup.h"
#include "world/run_tally.h"
#include "world/hex.h"
#include "world/map_effects.h"
#include "world/sound_cues.h"
#include "world/unit_record.h"
#include "world/world.h"
#include "platform/floatmode.h"

namespace {
// The attacker drops its target: engaged hex, current target, take-off bits and the order's
// target.
int disengage(World& world, CUnitList& a)
{
    resetOrderTarget(world, a, 1);
    return 0;
}

bool atWar(const World& world, int attackerOwner, int other)
{
    // A region is not at war with itself, and an attacker without a region record is at war with
    // nobody.
    const Region* r = world.region(attackerOwner);
    return r && other != attackerOwner && r->simulated.atWar.has(unsigned(other));
}

// The hit chance at hex distance d for a reach in map range units: 1 on the same or a
// neighbouring hex, falling to 1 / reach at the edge, 0 beyond. A hex scale of 0 counts as 1.
float hitChance(const World& world, int d, float range)
{
    const int span = world.header.mapScale > 0 ? world.header.mapScale : 1;
    // The near edge of the hex is compared, in range units. At scale 10 and range 40 the reach is
    // 41: distance 3 starts at 21 and gives 21/41, distance 5 gives 1/41, distance 6 starts at 51
    // and gives 0.
    const int near = span * (d > 0 ? d - 1 : 0) + 1;
    const int reach = plat::floatToInt(range) + 1;
    if (reach <= 0 || near > reach)
        return 0.0f;
    return float(reach - near + 1) / float(reach);
}

// Units of categories 4 and 5 take off when they fire on what calls for it.
void takeOff(World& world, CUnitList& a, const UnitType& at, const CUnitList& tgt)
{
    if ((at.unitCategory != 4 && at.unitCategory != 5) || (at.flags & 0x4))
        return;
    const UnitType* tt = unitTypeById(world, tgt.unitType);
    const int tc = tt ? tt->unitCategory : 0;
    const bool aloft = tgt.stateFlags & 0x80000;
    // A target that is aloft, or of another category, sends the attacker up; a grounded one of
    // category 4 or 5 goes to the other branch.
    if (unitAloft(world, tgt) || (tc != 4 && tc != 5) || aloft) {
        a.stateFlags |= 0x80000;
        // A type without speed holds still once up, instead of having its movement values worked
        // out.
        if (typeSpeed(at) == 0) {
            a.moveRate = 0.0f;
            a.speedFactor = 0.0f;
        } else {
            a.simOrder.speedPercent = 50;
            updateMovementValues(world, a, false);
        }
    } else if (tc == 4 || (tc == 5 && (tgt.stateFlags & 0x80))) {
        if (at.unitCategory == 5)
            a.stateFlags |= 0x80;
    }
}
} // namespace

// Each failed check drops the attacker's target and returns 0, so callers can read 0 as no shot
// and look elsewhere.
int engageUnit(World& world, CUnitList& tgt, CUnitList& a)
{
    if (!unitEngageable(tgt))
        return disengage(world, a);
    if (!atWar(world, a.owner, tgt.owner))
        return disengage(world, a);
    const UnitType* at = unitTypeById(world, a.unitType);
    if (!at)
        return disengage(world, a);
    // A target aloft is judged by the range against class 0, whatever its own class.
    const int c = unitAloft(world, tgt) ? 0 : (tgt.unitClass & 3);
    const int d = hexDistance(world, a.position, tgt.position);
    const float chance = hitChance(world, d, effectiveRange(world, *at, a.owner, c));
    // Stock items skip the sight check.
    const bool visible = (a.stateFlags & kUnitTypeFlag800) || unitSeenBy(world, tgt, a.owner);
    if (!(chance > 0.0f) || !visible)
        return disengage(world, a);
    // Set before damage is dealt, because fireShot takes its aim from it.
    a.currentTarget = tgt.id;
    runTally().addEngagement(world.turnNow());
    const int kind = combatAttackMode(world, a, tgt);
    int result = 0;
    if (kind == 2) {
        // Area fire strikes whatever stands in the hex, so the hex's owner must be an enemy too,
        // not just the target's.
        fillCombatCache(world, tgt);
        const Hex* h = combatCacheOf(tgt).hex;
        if (!h || !atWar(world, a.owner, h->owner))
            return disengage(world, a);
        engageHex(world, a, tgt.position, chance);
        // The target then takes a direct hit at the full chance on top of what the hex walk dealt,
        // unless that walk removed it.
        if (!(tgt.stateFlags & kUnitRemoved))
            resolveDamage(world, a, tgt, 2, chance);
        result = 1;
    } else {
        result = resolveDamage(world, a, tgt, kind, chance);
        if (result == 0)
            return disengage(world, a);
    }
    // Stock items leave before fireShot, so no load is spent and no delay is set for them here.
    if (a.stateFlags & kUnitTypeFlag800)
        return result;
    fireShot(world, a, kind);
    takeOff(world, a, *at, tgt);
    return result;
}

void engageHex(World& world, CUnitList& a, uint32_t hexPos, float p)
{
    // Recorded even at chance 0; fireShot aims here when it finds no target unit.
    a.engagedHex = hexPos;
    if (!(p > 0.0f))
        return;
    Hex* hex = world.hexAt(packedHexX(hexPos), packedHexY(hexPos));
    if (!hex)
        return;
    for (CUnitList* u = firstUnitInHex(world, *hex); u;) {
        // Read before the damage, which may take the unit off the list.
        CUnitList* next = u->nextInHex;
        if (u->unitClass != 3 && unitEngageable(*u) && !unitAloft(world, *u)) {
            resolveDamage(world, a, *u, 2, p);
            // Each unit fired on weakens what is left for the next: 0.5, 0.4, 0.32.
            p *= 0.8f;
        }
        u = next;
    }
    // One structure at most takes the chance that remains after the units.
    for (CUnitList* u = firstUnitInHex(world, *hex); u; u = u->nextInHex)
        if ((u->stateFlags & kUnitPlaced) && !(u->stateFlags & (kUnitRemoved | kUnitPending)) && u->unitType != 0 &&
            u->kind == kUnitKindStructure) {
            resolveDamage(world, a, *u, 2, p);
            break;
        }
}

void fireShot(World& world, CUnitList& a, int kind)
{
    const UnitType* at = unitTypeById(world, a.unitType);
    // runEngagementStage clears this flag before firing and reads it afterwards to tell that a
    // shot was made.
    a.simOrder.orderFlags |= 0x8000;
    a.stateFlags &= ~0x100000u;
    CUnitList* target = a.currentTarget ? world.findUnitById(a.currentTarget) : nullptr;
    const uint32_t aim = target ? target->position : a.engagedHex;
    // Scales both the load spent and the delay; 1 is an ordinary shot.
    float r = 1.0f;
    if (aim != 0) {
        // Facing toward the aim.
        const int ax = packedHexX(a.position), ay = packedHexY(a.position);
        // Odd columns are shifted by one in this measure, so the column's parity enters the row
        // difference.
        const int dyq = ay + (ax & 1) - packedHexY(aim);
        int dx = ax - packedHexX(aim);
        const int w = world.header.width;
        if ((world.header.flags & kMapWrapsEastWest) && w > 0) {
            // Takes the shorter way round: at width 100, from column 98 to column 2, 96 becomes
            // -4.
            if (dx > w / 2)
                dx -= w;
            else if (dx < -w / 2)
                dx += w;
        }
        int dir = dyq < 1 ? 4 : 1;
        // Sideways sectors are chosen when the columns outweigh half the row measure. From (10,10)
        // to (13,10), dyq is 0 and dx is -3, giving dir 5 and a facing of 2.094.
        if (std::abs(dyq / 2) < std::abs(dx)) {
            if (dx < 1)
                dir = dyq < 1 ? 5 : 2;
            else
                dir = dyq < 1 ? 3 : 0;
        }
        static constexpr float kFacing[6] = {5.235988f, 0.0f, 1.047197f, 4.188790f, 3.141593f, 2.094395f};
        if (!(at && (at->flags & 0x20)))
            a.facing = kFacing[dir];
        if (at && (a.owner == world.state.localRegion || localPlayerSeesHex(world, aim))) {
            const int n = kind == 2 ? 1 : (target && target->unitClass == 1 ? 2 : 0);
            if (const int cue = typeSound(*at, n))
                playMilitaryCue(cue, 1.0f);
            addMapEffect(16, aim, target ? target->offsetX : 0.0f, target ? target->offsetY : 0.0f, 8, 50,
                         0x9FFFFFFFu, 1.0f);
        }
        const int d = hexDistance(world, a.position, aim);
        if (at && kind == 2) {
            const int span = world.header.mapScale > 0 ? world.header.mapScale : 1;
            const float R = effectiveRange(world, *at, a.owner, 0, false);
            if (plat::floatToInt(R / float(span)) + 1 < d) {
                const float f = world.effects[a.owner][(at->flags & 0x8) ? 122 : 126];
                // An effect value of 1.5 makes such a distant shot cost 2.25 times the load and
                // delay.
                r = f * f;
            }
        } else if (kind == 1 && a.unitClass == 2 && target && !unitAloft(world, *target)) {
            const UnitType* tt = unitTypeById(world, target->unitType);
            const int cat = tt ? tt->unitCategory : 0;
            const bool cat3 = cat == 3 || ((cat == 4 || cat == 5) && (target->stateFlags & 0x80000));
            if (cat3 && d < 3)
                r = 0.25f;
        }
    }
    // Four items at 2 per shot spend 7.92 when r is 1. The 0.99 matches the threshold in canFire,
    // and the floor keeps the load from going negative.
    if (at)
        a.load1 = std::max(0.0f, a.load1 - typeShotLoadPerItem(*at) * a.itemCount * 0.99f * r);
    a.stateFlags &= ~0x4000000u;
    // Training.
    if (a.experience < 1.0f)
        a.experience += 0.001f;
    if (a.alertness < 1.0f)
        a.alertness += 0.01f;
    if (a.condition2 < 1.0f)
        a.condition2 *= 1.005f;
    recomputeUnitStrength(a);
    // The entrenchment delay before the unit may fire again.
    const float base = 1.0f / std::sqrt(std::max(a.condition2 + 0.1f, 1e-6f)) / std::sqrt(std::sqrt(a.experience + 1.0f)) /
                       std::sqrt(std::max(a.condition + 0.1f, 1e-6f));
    // The cap of 10 means the fire rate can at most halve the delay.
    const int rate = at ? std::min<int>(typeFireRate(*at), 10) : 0;
    // With base 1, alertness 1, rate 10 and r 1, this is (35 - 9) / 2 = 13.
    float delay = (base * 35.0f - a.alertness * 9.0f) / (float(rate) * 0.1f + 1.0f) * r;
    delay = std::max(delay, 2.0f);
    // Doubled after the floor of 2, so area fire waits at least 4.
    if (kind == 2)
        delay *= 2.0f;
    // The cap of 250 keeps the value within the byte.
    a.fireDelay = uint8_t(std::min(plat::floatToInt(delay), 250));
}
