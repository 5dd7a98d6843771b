// A strike sortie launched by a carried unit.
#include "military/carried_strike.h"

#include <algorithm>
#include <cmath>

#include "military/combat.h"
#include "military/hex_units.h"
#include "military/reserve_activation.h"
#include "military/spotting.h"
#include "military/unit_combat.h"
#include "military/unit_movement.h"
#include "military/unit_orders.h"
#include "military/unit_removal.h"
#include "military/unit_routes.h"
#include "military/unit_schedule.h"
#include "military/unit_types.h"
#include "nation/hex_maps.h"
#include "nation/production_queue.h"
#include "platform/floatmode.h"
#include "world/commands.h"
#include "world/game_setup.h"
#include "world/hex.h"
#include "world/sound_cues.h"
#include "world/unit_record.h"
#include "world/world.h"

namespace {
// Turns part of a carried unit's items into a separate unit sent at a target. Striker, carrier and
// target are checked first, then the launch is charged to the carrier's budget and the striker's
// item count, and last the sortie is created with a copy of the order. Refusals return 0 in two
// ways: a target that no longer qualifies goes through the reset helper, which wipes the striker's
// order, while an obstacle such as distance leaves the order for a later call. The checks must
// stay ahead of the launch, since nothing after it gives items or budget back.
int resetStrike(World& world, CUnitList& s, CUnitList& carrier)
{
    resetWholeOrder(world, s, 1);
    // The carrier's target goes too, because a striker without a target copies it from the carrier
    // and would pick the rejected one up again.
    if (carrier.simOrder.orderFlags & 0x200)
        resetOrderTarget(world, carrier, 1);
    return 0;
}
} // namespace

int carriedUnitStrike(World& world, CUnitList& s, int size)
{
    CUnitList* carrierPtr = s.carrier;
    if (!carrierPtr)
        return 0;
    CUnitList& carrier = *carrierPtr;
    const UnitType* st = unitTypeById(world, s.unitType);
    const UnitType* ct = unitTypeById(world, carrier.unitType);
    if (!st || !ct)
        return 0;
    const uint8_t basing = typeBasingMask(*st);
    // A placed carrier of base role 2 is matched by basing bit 0x10, any other by the bit of its
    // unit class: class 2 needs bit 0x04.
    if ((carrier.stateFlags & kUnitPlaced) && typeBaseRole(*ct) == 2) {
        if (!(basing & 0x10))
            return 0;
    } else if (!(basing & (1u << (carrier.unitClass & 7)))) {
        return 0;
    }
    if (s.itemCount < 1.0f)
        return 0;
    UnitOrder& o = s.simOrder;
    // The striker's own target wins; the carrier's is copied only when both fields are empty.
    if (o.targetUnit == 0 && o.targetHex == 0) {
        o.targetUnit = carrier.simOrder.targetUnit;
        o.targetHex = carrier.simOrder.targetHex;
        if (carrier.simOrder.orderFlags & 0x800)
            o.orderFlags |= 0x800;
    }
    const bool area = (st->flags & 0x4) != 0;
    CUnitList* target = nullptr;
    if (o.targetUnit != 0) {
        target = world.findUnitById(o.targetUnit);
        if (!target || !unitEngageable(*target) || !unitSeenBy(world, *target, s.owner) ||
            relationTo(world, s.owner, target->owner) != 8)
            return resetStrike(world, s, carrier);
        // Taken afresh on each call, so the strike follows a target unit that has moved.
        o.targetHex = target->position;
        if (typeAttack(*st, targetSubclass(world, *target)) == 0)
            return 0;
    }
    if (o.targetHex == 0)
        return resetStrike(world, s, carrier);
    Hex* hex = world.hexAt(packedHexX(o.targetHex), packedHexY(o.targetHex));
    if (!hex)
        return resetStrike(world, s, carrier);
    if (!area && !target && !hexBaseFacility(world, *hex))
        return resetStrike(world, s, carrier);
    // With moveMinutes 5 a target six hexes away is in reach; at seven the order is kept and the
    // striker waits.
    if (hexDistance(world, carrier.position, o.targetHex) > s.moveMinutes + 1)
        return 0;
    const int hexRelation = relationTo(world, s.owner, hex->owner);
    const bool friendlyHex = hexRelation == 1 || hexRelation == 2;
    if (!area && !target && (friendlyHex || typeAttack(*st, 2) == 0))
        return resetStrike(world, s, carrier);
    if (area) {
        int hostile = 0, other = 0;
        for (CUnitList* c = firstUnitInHex(world, *hex); c; c = c->nextInHex) {
            if ((c->stateFlags & (kUnitPlaced | 0x20u)) || !unitEngageable(*c) || !unitSeenBy(world, *c, s.owner))
                continue;
            // A unit counts only if the hex's own bit for its class is set too. Anything not at
            // relation 8, the striker's own units included, lands in the second counter and holds
            // the strike back.
            if (!((c->unitClass == 0 && (hex->unitBits & 1)) || (c->unitClass == 2 && (hex->unitBits & 4))))
                continue;
            (relationTo(world, s.owner, c->owner) == 8 ? hostile : other)++;
        }
        if (hostile == 0 && friendlyHex)
            return resetStrike(world, s, carrier);
        if (other != 0)
            return 0;
    }

    // Launch: the carrier side.
    carrier.simOrder.orderFlags |= 0x8000;
    carrier.stateFlags &= ~0x100000u;
    // The budget outlives the call, so several strikes can share it; a new one is worked out only
    // at 0. Four items with 24 hangar slots each give max(4, 2) = 4, and the result is held
    // between 1 and 10.
    if (carrier.launchBudget == 0) {
        const int v = plat::floatToInt(std::max(float(typeHangarSlotsPerItem(*ct)) * carrier.itemCount / 24.0f,
                                                carrier.itemCount * 0.5f));
        carrier.launchBudget = uint8_t(v > 10 ? 10 : (v <= 0 ? 1 : v));
    }
    const int n = std::min({size, int(carrier.launchBudget), plat::floatToInt(s.itemCount)});
    if (n <= 0)
        return 0;
    carrier.launchBudget = n >= carrier.launchBudget ? 0 : uint8_t(carrier.launchBudget - n);
    if (carrier.launchBudget == 0) {
        // A spent budget starts the fire delay. With both conditions 0.9 and experience 0 the root
        // is 1; alertness 1 and fire rate 10 then give (35 - 9) / 2 = 13. Poorer condition shrinks
        // the root and lengthens the delay, and the bounds 2 to 250 keep it within a byte.
        const float root = std::sqrt(std::max(carrier.condition2 + 0.1f, 1e-6f)) *
                           std::sqrt(std::sqrt(std::max(carrier.experience + 1.0f, 0.0f))) *
                           std::sqrt(std::max(carrier.condition + 0.1f, 1e-6f));
        const float delay = (35.0f / root - 9.0f * carrier.alertness) /
                            (0.1f * float(std::min<int>(typeFireRate(*ct), 10)) + 1.0f);
        carrier.fireDelay = uint8_t(std::min(250, std::max(2, plat::floatToInt(delay))));
    }
    carrier.experience += 0.001f;
    carrier.stateFlags &= ~0x4000000u;
    if (s.owner == world.state.localRegion || localPlayerSeesHex(world, carrier.position))
        if (const int cue = typeSound(*st, 0))
            playMilitaryCue(cue, 1.0f);

    // The sortie.
    s.itemCount -= float(n);
    if (s.itemCount < 1.0f)
        s.itemCount = 0.0f;
    Region* owner = world.region(s.owner);
    // The launched items leave the loaded count of their weapon group (the base pair for
    // types launched from bases, as loading counted them).
    if (owner)
        stockItemCounters(*owner, *st, false)[stockGroupOf(*st)] -= n;
    CUnitList* sortie = owner ? createUnitNow(world, *owner, s.unitType, float(n), 0, false) : nullptr;
    if (sortie) {
        sortie->itemCount = sortie->fullCount = float(n);
        recomputeUnitStrength(*sortie);
        UnitOrder& so = sortie->simOrder;
        so.targetHex = o.targetHex;
        so.targetUnit = o.targetUnit;
        so.orderFlags = o.orderFlags;
        so.typeBits = o.typeBits;
        so.stateFlags = o.stateFlags;
        so.optionFlags = o.optionFlags;
        sortie->viewOrder = so;
        sortie->facing = sortie->facingTarget = carrier.facing;
        updateMovementValues(world, *sortie, false);
        // A null result means the sortie did not survive being put on the carrier's hex, so the
        // target hex is passed on only for a survivor.
        if (resolveFire(world, *sortie, carrier.position, 0))
            stopUnit(world, *sortie, o.targetHex, 0, 1);
    }

    // Striking a region the attacker is not at war with.
    const int victim = (!area && target) ? target->owner : hex->owner;
    const int rel = relationTo(world, s.owner, victim);
    if (victim != 0 && rel == 4) {
        if (Region* v = world.region(victim))
            v->provocation[3].add(s.owner);
        if (owner && executorKeepsRegion(world, *owner)) {
            GameCommand cmd{};
            initCommandHeader(world, cmd, 0xB1);
            cmd.region = s.owner;
            cmd.a0 = uint32_t(victim);
            issueCommand(world, cmd, true);
        }
    }
    return n;
}
