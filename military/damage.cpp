// Damage resolution: one attack of one unit on another, its losses, wear, retreat, removal,
// the attacker's reward, what the map shows and the news it sends.
#include <algorithm>
#include <cmath>

#include "military/combat.h"
#include "military/hex_transfer.h"
#include "military/hex_units.h"
#include "military/spotting.h"
#include "military/unit_combat.h"
#include "military/unit_removal.h"
#include "military/unit_routes.h"
#include "military/unit_types.h"
#include "nation/hex_maps.h"
#include "nation/news.h"
#include "nation/relations.h"
#include "world/game_setup.h"
#include "world/hex.h"
#include "world/map_effects.h"
#include "world/session_state.h"
#include "world/sound_cues.h"
#include "world/unit_record.h"
#include "world/unit_schedule_tables.h"
#include "world/world.h"
#include "platform/floatmode.h"

namespace {
// Turns an attack value and a defence value, both read from the units' combat caches, into a
// number of lost items, and then takes one of two paths. A target left with enough items is worn
// down and may retreat, while one below its threshold is removed and the attacker rewarded. The
// helpers ahead of resolveDamage carry the side effects: population and approval for cities, and
// news for the owners. Position and type are copied before a step that may change them, because
// later news and map effects still refer to the place and type that were hit.
struct NewsNumbers {
    uint32_t args[4] = {};
    NewsNumbers(std::initializer_list<uint32_t> numbers)
    {
        int i = 0;
        for (uint32_t n : numbers)
            if (i < 4)
                args[i++] = n;
    }
};

void post(World& world, int recipient, int templateId, NewsNumbers numbers)
{
    postNewsToRegion(world, recipient, recipient, templateId, nullptr, numbers.args, 0, false);
}

void broadcast(World& world, int subject, int templateId, NewsNumbers numbers)
{
    // The same template fills all four slots, so the text does not depend on which slot
    // broadcastNews picks for a reader.
    const int ids[4] = {templateId, templateId, templateId, templateId};
    broadcastNews(world, subject, ids, numbers.args);
}

// Whether the local player sees the unit's hex or the unit itself.
bool localPlayerSees(World& world, const CUnitList& u)
{
    if (!(world.setup.head.ruleFlags & kRuleFogOfWar) || !world.region(int(world.state.localRegion)))
        return true;
    return localPlayerSeesHex(world, u.position) || unitSeenBy(world, u, int(world.state.localRegion));
}

bool gameRunning() { return sessionState().mode == kAppGameRunning; }

// The population of a hex as the damage rules read it: while a game runs, the hex's
// share of its owner's population beyond the hexes is counted in.
float hexPopulation(World& world, const Hex& hex)
{
    const float p = float(decodeHexPopulation(hex.value));
    const Region* owner = world.region(hex.owner);
    // With 1,000 people in the hex, 50,000 on all the owner's hexes and 100,000 beyond them, the
    // result is 1,000 / 50,000 * 100,000 + 1,000 = 3,000. The zero test on hexBasePopulation also
    // guards the division.
    if (gameRunning() && owner && owner->civilianPopulation != 0.0f && owner->hexBasePopulation != 0.0f)
        return p / owner->hexBasePopulation * owner->civilianPopulation + p;
    return p;
}

// Takes `casualties` off the hex's population. While a game runs the hex owner's total
// falls with it, and the owner's population on its hexes and beyond them absorb the change:
// what the hex itself does not hold comes off the population beyond the hexes.
void lowerHexPopulation(World& world, Hex& hex, float casualties)
{
    float left = float(decodeHexPopulation(hex.value)) - casualties;
    Region* owner = world.region(hex.owner);
    if (gameRunning() && owner) {
        owner->totalPopulation -= casualties;
        if (left >= 0.0f) {
            owner->hexBasePopulation -= casualties;
        } else {
            // Casualties can exceed what the hex stores, because hexPopulation adds a share from
            // beyond it. With 1,000 stored and 1,500 lost, left is -500: civilianPopulation falls
            // by 500 and hexBasePopulation by 1,000, together the 1,500 taken off the total.
            owner->civilianPopulation += left;
            owner->hexBasePopulation -= casualties + left;
        }
    }
    // The clamp must come before encoding, since a negative count would turn into a huge unsigned
    // one.
    left = std::max(0.0f, left);
    hex.value = encodeHexPopulation(uint32_t(plat::floatToInt(left)));
}

void bookCityCasualties(World& world, CUnitList& target, Hex& hex, float casualties)
{
    Region* owner = world.region(target.owner);
    if (!owner || !(casualties > 0.0f))
        return;
    // The total is read before lowerHexPopulation reduces it. Losing 2,000 of 10,000 gives s = 0.2
    // and multiplies approval by 0.9; losing the whole total or more gives s = 1 and halves it.
    const float total = owner->totalPopulation;
    const float s = casualties < total && total > 0.0f ? casualties / total : 1.0f;
    owner->addCasualties(casualties);
    owner->civapproval *= 1.0f - s * 0.5f;
    lowerHexPopulation(world, hex, casualties);
}

// A placed city unit takes the city type that matches its hex's population.
void matchCityType(World& world, CUnitList& target, const Hex& hex)
{
    if (!(target.stateFlags & kUnitPlaced))
        return;
    const Region* owner = world.region(target.owner);
    const bool capital = owner && owner->simulated.capitalx == packedHexX(target.position) &&
                         owner->simulated.capitaly == packedHexY(target.position);
    int chosen = target.unitType;
    if (capital) {
        chosen = kUnitTypeCapital;
    } else {
        // The search stops at the first type that is missing or whose threshold is too high, so
        // city types must be numbered by rising sizeThreshold. With thresholds of 10, 50 and 200,
        // a population of 60,000 picks the second. If even the first is too large, the smallest
        // settlement stays chosen.
        const float thousands = hexPopulation(world, hex) * 0.001f;
        int k = kUnitTypeSmallestSettlement;
        for (int n = kUnitTypeCityFirst; n < kUnitTypeCityEnd; ++n) {
            const UnitType* t = unitTypeById(world, n);
            if (!t || t->sizeThreshold > thousands)
                break;
            k = n;
        }
        chosen = k;
    }
    const UnitType* t = unitTypeById(world, chosen);
    if (chosen != target.unitType && t && (t->flags & kTypeFacility)) {
        target.unitType = int16_t(chosen);
        // The cached combat values belong to the old type, so they are marked invalid along with
        // the change.
        target.stateFlags2 &= ~kCombatCacheValid;
    }
}

// Works from startHex rather than the target's position, because the target may have retreated or
// been removed by the time this runs. Regions already at war get no such news; otherwise the
// template depends on whether the victim is allied to the attacker and, if not, on whose ground
// the target stood.
void relationNews(World& world, CUnitList& attacker, CUnitList& target, const UnitType& tt, uint32_t startHex)
{
    Region* victim = world.region(target.owner);
    if (!victim || attacker.owner == target.owner)
        return;
    if (victim->simulated.atWar.has(attacker.owner))
        return;
    const bool fixed = (tt.flags & kTypeFacility) != 0;
    const Hex* h = world.hexAt(packedHexX(startHex), packedHexY(startHex));
    const int hexOwner = h ? h->owner : 0;
    if (victim->simulated.allied.has(attacker.owner)) {
        if (fixed)
            post(world, target.owner, 124, {uint32_t(target.unitType), startHex, attacker.owner});
        else
            post(world, target.owner, 380, {target.id, uint32_t(hexOwner), attacker.owner});
        return;
    }
    if (hexOwner == target.owner) {
        // A nonzero result from noticeForeignAction suppresses the news below. It is asked only
        // when the target was hit on its owner's own ground.
        if (noticeForeignAction(world, *victim, attacker.owner, 3) != 0)
            return;
        if (fixed)
            post(world, target.owner, 126, {uint32_t(target.unitType), startHex, attacker.owner, attacker.owner});
        else
            post(world, target.owner, 125, {attacker.owner, attacker.owner});
    } else {
        post(world, target.owner, 379, {target.id, uint32_t(hexOwner), attacker.owner});
    }
}

int countCrowd(World& world, const CUnitList& a)
{
    Hex* hex = a.position ? unitHex(world, a) : nullptr;
    // The hex keeps one bit per unit class, so a clear bit ends the count without walking the unit
    // list.
    if (!hex || !(hex->unitBits & (1u << (a.unitClass & 7))))
        return 0;
    int n = 0;
    for (CUnitList* u = firstUnitInHex(world, *hex); u; u = u->nextInHex)
        if (!(u->stateFlags & (0xA000u | 0x20u)) && u->unitType != 0 &&
            !(u->simOrder.statusBits & kOrderStatusReserve) && u->unitClass == a.unitClass)
            ++n;
    return n;
}
} // namespace

// Returns 0 when the target is already removed, a type is unknown or the attack value is zero, and
// 1 otherwise, even if the damage came to nothing. The mask on kind below keeps it within 0 to 3
// as an index into defenceByMode.
int resolveDamage(World& world, CUnitList& a, CUnitList& tgt, int kind, float chance)
{
    if (tgt.stateFlags & kUnitRemoved)
        return 0;
    a.engagedHex = tgt.position;
    const UnitType* tt = unitTypeById(world, tgt.unitType);
    const UnitType* at = unitTypeById(world, a.unitType);
    if (!tt || !at)
        return 0;
    const int category = targetSubclass(world, tgt);
    kind &= 3;
    if (kind == 0 && typeClassGroup(*tt) == 0 && !(tt->flags & kTypeFacility)) {
        const Hex* h = world.hexAt(packedHexX(tgt.position), packedHexY(tgt.position));
        if (h && (h->flags & 0x04))
            kind = 3;
    }
    fillCombatCache(world, a);
    float attack = kind == 3 ? combatCacheOf(a).attackSpecial : combatCacheOf(a).attackBySubclass[category];
    if (attack == 0.0f)
        return 0;
    // More than seven units of one class in a hex share the attack of seven: with 14 there, each
    // attacks at half value.
    if (const int crowd = countCrowd(world, a); crowd > 7)
        attack = attack / float(crowd) * 7.0f;
    if (kind == 2) {
        // A type group priced 0 (no market yet) counts as 1: the area attack stays finite.
        float f = standardSizeOf(world, *tt);
        if (!(f > 0.0f))
            f = 1.0f;
        attack = (tgt.itemCount / f) * attack * 0.6f;
    }
    if ((a.stateFlags & kUnitTypeFlag800) && !(tt->flags & 0x10)) {
        if (at->flags2 & 0x40000)
            attack *= 5.0f;
        else if (at->flags2 & 0x20000)
            attack *= 10.0f;
    }
    fillCombatCache(world, tgt);
    const float defence = combatCacheOf(tgt).defenceByMode[kind];
    // A defence of 0 (no items, no values) takes no damage rather than an infinite one.
    const float r = defence > 0.0f ? 1.0f / defence : 0.0f;
    // Small targets are harder to hit. A chance of 0.4 becomes 0.2 at hit size 150 (80 / 160) and
    // 0.8 at hit size 30 (80 / 40), with 1 as the limit. A chance of 1 or more skips this scaling.
    if (chance < 1.0f)
        chance = std::min(1.0f, 80.0f / (float(typeHitSize(*tt)) + 10.0f) * chance);
    // Attack 40 against defence 5 with 20 items gives 8 * 20 * 0.1 = 16, whose root is 4; a chance
    // of 0.5 leaves 2 lost items. Because of the root, doubling the attack raises damage only
    // about 1.4 times.
    const float product = r * attack * tgt.itemCount * 0.1f;
    float damage = (product > 0.0f ? std::sqrt(product) : 0.0f) * chance;
    float cap = tgt.itemCount;
    // Without flag 0x4 on its type, an attacker cannot destroy more items than it has itself, or
    // ten times that with flag 0x1000: five items destroy at most 5 or 50.
    if (!(at->flags & 0x4))
        cap = std::min(cap, (at->flags & 0x1000) ? a.itemCount * 10.0f : a.itemCount);
    if ((tt->flags & kTypeFacility) && damage > 0.0f)
        damage *= tgt.itemCount + 0.025f;
    damage = std::min(damage, cap);
    const uint32_t startHex = tgt.position;
    if (damage > 0.0f)
        accountLosses(world, tgt, damage);

    // A target whose itemCount is below this after its losses is removed. Flag 0x1000 lowers the
    // limit to 0.2, or to 0.01 for a facility; a facility without that flag keeps 2.
    float threshold = 2.0f;
    if (tt->flags & 0x1000)
        threshold = (tt->flags & kTypeFacility) ? 0.01f : 0.2f;
    const bool fixed = (tt->flags & kTypeFacility) != 0, weapon = (tt->flags & kTypeMissile) != 0;
    Hex* hex = world.hexAt(packedHexX(tgt.position), packedHexY(tgt.position));

    if (!(tgt.itemCount < threshold)) {
        if (!fixed && !weapon) {
            if (kind == 2) {
                tgt.wear += category == 1 ? std::sqrt(std::max(0.0f, r * attack)) / 3.0f : r * attack / 6.0f;
            } else {
                tgt.wear += r * attack * (category == 1 ? 0.05f : 0.1f);
                const float hold = float((tgt.simOrder.optionFlags >> 16) & 3);
                // The two hold bits give 0 to 3, each step adding 0.25 to the wear a unit stands
                // before retreating. At condition 0.8 and hold 1 the limit is 0.2 + 0.25 = 0.45.
                // The test uses wear before it is capped at 1 further down.
                if (tgt.wear > tgt.condition2 * 0.25f + hold * 0.25f && !(tgt.stateFlags & 0x40000)) {
                    retreatUnit(world, tgt, a.position);
                    tgt.condition2 *= 0.9f;
                }
            }
            if (tgt.defenceBonus > 0)
                --tgt.defenceBonus;
            tgt.condition2 *= 0.995f;
            if (kind == 2) {
                if (tgt.experience < 0.25f)
                    tgt.experience += 0.0005f;
            } else {
                // The target learns less from an experienced attacker: at attacker experience 1
                // the gain is 0.001, plus 0.002 when damage exceeds 1.
                tgt.experience += 0.002f / (a.experience + 1.0f);
                if (damage > 1.0f) {
                    tgt.experience += 0.004f / (a.experience + 1.0f);
                    tgt.condition2 *= 0.99f;
                }
            }
        } else if (fixed && !weapon && (tt->flags2 & 0x40) && hex) {
            // Damage acts as a share of the population here: 0.1 on 20,000 people costs 2,000. The
            // city type is matched afterwards, so it sees the reduced population.
            bookCityCasualties(world, tgt, *hex, hexPopulation(world, *hex) * damage);
            matchCityType(world, tgt, *hex);
        }
        if (fixed && !weapon) {
            post(world, tgt.owner, 144, {uint32_t(tgt.unitType), tgt.position});
            post(world, tgt.owner, 364, {uint32_t(tgt.unitType)});
        }
        tgt.wear = std::min(tgt.wear, 1.0f);
        tgt.stateFlags &= ~0x2000000u;
        setUnitCountdown(tgt, 0);
        recomputeUnitStrength(tgt);
    } else {
        // Type and position are saved before removal for the news and map effect. The target's
        // owner, id and offsets are still read after removeUnit, so the record must outlive that
        // call.
        const int typeId = tgt.unitType;
        const uint32_t where = tgt.position;
        const int n = removeUnit(world, tgt, 0);
        if (Region* ar = world.region(a.owner))
            for (int i = 3; i < 6; ++i)
                ar->landTallies[i] += n;
        // The order of these branches decides the outcome for a type with several flags: missile
        // first, then 0x40, 0x10 and 0x20, then other facilities, then mobile units, which alone
        // raise killCount.
        if (weapon) {
            post(world, a.owner, 408, {});
        } else if (fixed && (tt->flags2 & 0x40)) {
            if (hex)
                bookCityCasualties(world, tgt, *hex, hexPopulation(world, *hex));
            post(world, tgt.owner, 455, {where});
            broadcast(world, tgt.owner, 456, {where});
            if (hex)
                recomputeHexFeatureBits(world, *hex);
        } else if (fixed && (tt->flags2 & 0x10)) {
            // A lost base that held units hands on the reserve units filed at its hex.
            if (hex && typePlatforms(*tt) != 0)
                rehomeHexReserveUnits(world, *hex, true, true, 0, (tt->flags2 & 0x8) ? 2 : int((tt->flags >> 8) & 1));
            post(world, tgt.owner, 451, {uint32_t(typeId), where});
            broadcast(world, tgt.owner, 452, {uint32_t(typeId), where});
            if (hex)
                recomputeHexFeatureBits(world, *hex);
        } else if (fixed && (tt->flags2 & 0x20)) {
            post(world, tgt.owner, 453, {uint32_t(typeId), where});
            broadcast(world, tgt.owner, 454, {uint32_t(typeId)});
            if (hex)
                recomputeHexFeatureBits(world, *hex);
        } else if (fixed) {
            if (tt->flags2 & 0x80)
                broadcast(world, tgt.owner, 145, {where});
            if (hex)
                recomputeHexFeatureBits(world, *hex);
        } else {
            ++a.killCount;
            post(world, tgt.owner, 459, {tgt.id, where});
            post(world, a.owner, 399, {uint32_t(typeId)});
        }
        // The attacker's reward.
        a.experience += 0.02f;
        // Condition below 1 grows by a tenth, 0.8 to 0.88, but from 1 upward by only a hundredth.
        a.condition2 *= a.condition2 >= 1.0f ? 1.01f : 1.1f;
        recomputeUnitStrength(a);
        if (a.currentTarget == tgt.id)
            a.currentTarget = 0;
        if (a.simOrder.targetUnit == tgt.id) {
            // The simulated and displayed orders are cleared together, so neither keeps pointing
            // at the removed unit.
            a.simOrder.targetUnit = a.viewOrder.targetUnit = 0;
            a.simOrder.targetHex = a.viewOrder.targetHex = 0;
        }
        if (localPlayerSees(world, tgt)) {
            addMapEffect(0, where, tgt.offsetX, tgt.offsetY, 16, 100, 0xBFFFFFFFu, 1.0f);
            if (const int cue = typeSound(*tt, 3))
                playMilitaryCue(cue, 1.0f);
        }
    }
    if (!weapon)
        relationNews(world, a, tgt, *tt, startHex);
    return 1;
}
