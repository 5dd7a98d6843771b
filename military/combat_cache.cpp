// The combat cache and the values the target searches and the damage resolution share.
#include "military/combat.h"

#include <cmath>
#include <cstring>

#include "military/hex_units.h"
#include "military/spotting.h"
#include "military/unit_schedule.h"
#include "military/unit_types.h"
#include "world/game_setup.h"
#include "world/hex.h"
#include "world/unit_record.h"
#include "world/world.h"
#include "platform/floatmode.h"

namespace {
// An owner outside 0..kMaxRegions-1 gives 0, not 1, so it wipes out any product it enters: a unit
// with such an owner gets attack values of 0.
float ownerFactor(const World& world, int owner, int entry)
{
    return owner >= 0 && owner < kMaxRegions ? world.effects[owner][entry] : 0.0f;
}
} // namespace

// The half is added to the magnitude and the sign put back afterwards, because the conversion
// truncates: 2.5 becomes 3 and -2.5 becomes -3, where adding 0.5 to -2.5 directly would give -2.
int roundHalfAway(float v)
{
    return v < 0.0f ? -plat::floatToInt(-v + 0.5f) : plat::floatToInt(v + 0.5f);
}

bool unitEngageable(const CUnitList& u)
{
    return !(u.stateFlags & kUnitRemoved) && u.unitType != 0 && !(u.simOrder.statusBits & kOrderStatusReserve) &&
           !u.carrier;
}

CombatCache& combatCacheOf(CUnitList& unit)
{
    if (!unit.combatCache) {
        // The unit holds the block as raw bytes. The valid bit is cleared along with the
        // allocation, otherwise the zeros would pass for computed values.
        unit.combatCache = new uint8_t[sizeof(CombatCache)]();
        unit.stateFlags2 &= ~kCombatCacheValid;
    }
    return *reinterpret_cast<CombatCache*>(unit.combatCache);
}

void fillCombatCache(World& world, CUnitList& u)
{
    CombatCache& c = combatCacheOf(u);
    if (u.stateFlags2 & kCombatCacheValid)
        return;
    const UnitType* t = unitTypeById(world, u.unitType);
    Hex* hex = u.position ? unitHex(world, u) : nullptr;
    c.hex = hex;
    const TerrainType* terrain = nullptr;
    if (hex && hex->terrainType() < world.terrainTypes.size())
        terrain = &world.terrainTypes[hex->terrainType()];
    c.terrain = terrain;
    // A unit whose type is not found attacks with 0 and defends with its bare item count. The
    // block is still marked valid, so the lookup is not repeated on the next call.
    if (!t) {
        std::memset(c.attackBySubclass, 0, sizeof c.attackBySubclass);
        for (float& d : c.defenceByMode)
            d = u.itemCount;
        c.attackSpecial = 0.0f;
        u.stateFlags2 |= kCombatCacheValid;
        return;
    }
    // Ground skills.
    const uint32_t tf = terrain ? terrain->terrainFlags : 0;
    // One match of a state bit with its hex or terrain flag is enough, and several do not stack:
    // the factor is 1.3 or 1, and it enters both attack and defence.
    const bool skilled = (hex && (hex->flags & 0x04) && (u.stateFlags & 0x10)) || ((tf & 0x8) && (u.stateFlags & 0x8)) ||
                         ((tf & 0x4) && (u.stateFlags & 0x4)) || ((tf & 0x2) && (u.stateFlags & 0x2));
    const float g = skilled ? 1.3f : 1.0f;

    float a = g;
    if ((u.stateFlags & 0x100) && (t->flags & 0x40000000))
        a *= 0.5f;
    a *= ownerFactor(world, u.owner, 118 + (u.unitClass & 3));
    for (int i = 0; i < 12; ++i) {
        const float v = float(typeAttack(*t, i));
        // The type's value counts squared: value 10, effective strength 5 and factor 1.3 give 10 *
        // 10 * 5 * 1.3 = 650.
        c.attackBySubclass[i] = v * v * u.effectiveStrength * a;
    }
    const float special = float(typeAttackSpecial(*t));
    c.attackSpecial = special * special * u.effectiveStrength * a;

    float d = g;
    if (u.simOrder.statusBits & kOrderStatusReserve)
        d *= 0.5f;
    d *= 1.0f + 0.01f * float(u.defenceBonus);
    // Subclass 0 reads entry 117 and subclass 1 entry 116; higher subclasses take no owner factor.
    if (typeSubclass(*t) < 2)
        d *= ownerFactor(world, u.owner, 117 - typeSubclass(*t));

    const bool aloft = unitAloft(world, u);
    for (int m = 0; m < 4; ++m) {
        float value = d;
        int k = m;
        // Aloft, a unit gets no cover and defends with its mode 3 value, except against mode 2,
        // which keeps its own.
        if (aloft) {
            if (m != 2)
                k = 3;
        } else {
            // Cover is the better of the terrain's factor and the base facility's, the latter
            // tripling the result in mode 1 for flagged types. Below 0.3 it counts as none: 0.25
            // becomes 1, while 0.5 halves the defence. Without terrain it starts at 0 and so ends
            // at 1.
            float cover = terrain ? terrain->defenceFactorByMode[m] : 0.0f;
            if (hex) {
                if (const CUnitList* base = hexBaseFacility(world, *hex); base && unitEngageable(*base)) {
                    if (const UnitType* bt = unitTypeById(world, base->unitType)) {
                        cover = std::max(cover, float(bt->defenceByMode[3]));
                        if ((bt->flags2 & 0x4) && m == 1)
                            cover *= 3.0f;
                    }
                }
            }
            if (cover < 0.3f)
                cover = 1.0f;
            value *= cover;
        }
        const float dv = float(t->defenceByMode[k]);
        // The item count is added unscaled, so a unit with items keeps a defence above 0 even when
        // its type's value is 0; combatTargetScore divides by this.
        c.defenceByMode[m] = dv * dv * u.strength * value + u.itemCount;
    }
    u.stateFlags2 |= kCombatCacheValid;
}

int combatAttackMode(World& world, const CUnitList& a, const CUnitList& tgt)
{
    const UnitType* at = unitTypeById(world, a.unitType);
    const bool indirect = at && (at->flags & 0x4);
    const bool navalLine = unitAloft(world, tgt) || tgt.unitClass == 3;
    if (a.unitClass == 1)
        return indirect && !navalLine ? 2 : 1;
    // Indirect fire does not use mode 2 against targets aloft or of class 3. Mode 3 is left for
    // direct attackers outside class 1.
    if (indirect && !navalLine)
        return 2;
    if (tgt.unitClass == 0 && !(tgt.stateFlags & kUnitPlaced)) {
        const Hex* h = world.hexAt(packedHexX(tgt.position), packedHexY(tgt.position));
        if (h && (h->flags & 0x04))
            return 3;
    }
    return 0;
}

int targetSubclass(const World& world, const CUnitList& tgt)
{
    const UnitType* t = unitTypeById(world, tgt.unitType);
    int s = t ? typeSubclass(*t) : 0;
    // Flight is tested before the other cases, so it overrides the type's subclass.
    if (unitAloft(world, tgt))
        return 0;
    if ((s == 4 || s == 5) && (tgt.stateFlags & 0x80000))
        return 3;
    if (s == 5 && (tgt.stateFlags & 0x80))
        return 4;
    return s < 12 ? s : 0;
}

float combatAttackValue(World& world, CUnitList& a, CUnitList& tgt, int mode)
{
    fillCombatCache(world, a);
    const CombatCache& c = combatCacheOf(a);
    return mode == 3 ? c.attackSpecial : c.attackBySubclass[targetSubclass(world, tgt)];
}

float combatTargetScore(World& world, CUnitList& a, CUnitList& tgt, int mode)
{
    fillCombatCache(world, tgt);
    fillCombatCache(world, a);
    const float defence = combatCacheOf(tgt).defenceByMode[mode & 3];
    // Written as a negated test so that a NaN defence also scores 0.
    if (!(defence > 0.0f))
        return 0.0f;
    float score = combatAttackValue(world, a, tgt, mode) / defence;
    if (a.simOrder.targetUnit != 0 && a.simOrder.targetUnit == tgt.id)
        score *= 2.0f;
    return score;
}

float worldRangeBonus(const World& world) { return world.state.spotCurveB; }

float effectiveRange(const World& world, const UnitType& type, int owner, int c, bool withFactor)
{
    float r = type.rangeByClass[c & 3];
    // A zero range returns before the bonus is added, so a type that cannot reach a class gains no
    // reach from it.
    if (r == 0.0f)
        return 0.0f;
    const bool indirect = (type.flags & 0x4) != 0;
    if ((c != 0 || indirect || typeCarrierKind(type) == 1) && !(world.setup.head.ruleFlags & kRuleNoRangeMult) &&
        r < 400.0f) {
        const float M = worldRangeScale(world);
        // The stretch fades as the range grows: with M = 2, a range of 100 becomes 1.75 * 100 =
        // 175 plus the bonus, and near 400 the factor falls to 1, which is why the branch stops
        // there.
        r = (M - (M - 1.0f) * r * 0.0025f) * r + worldRangeBonus(world);
    }
    if (withFactor && owner != 0 && indirect && (c == 0 || c == 2))
        r *= ownerFactor(world, owner, (type.flags & 0x8) ? 122 : 126);
    return r;
}
