// Combat values: the per-unit combat cache, the surfaced test, attack modes and values, the
// target score the searches compare, and the effective weapon range.
#pragma once
#include <cstdint>

class World;
class CUnitList;
struct Hex;
struct TerrainType;
struct UnitType;

// The cached combat values of a unit, owned through its combatCache pointer. Valid while bit
// 0x40000000 of its second flag word is set; anything that changes its strength clears it.
struct CombatCache {
    float attackBySubclass[12];  // against a target of that subclass
    float defenceByMode[4];      // against attack mode 0..3
    float attackSpecial;         // used in attack mode 3
    Hex* hex;                    // the unit's hex when the block was filled
    const TerrainType* terrain;  // that hex's terrain type
};
constexpr uint32_t kCombatCacheValid = 0x40000000;

// The unit's block, allocated zero-filled when it has none.
CombatCache& combatCacheOf(CUnitList& unit);
// Fills the block when it is not valid.
void fillCombatCache(World& world, CUnitList& unit);

// A class-1 unit "in flight" (not surfaced) is unitAloft (military/spotting.h): the one
// predicate every combat rule uses.

// The attack mode 0..3 of the attacker against the target.
int combatAttackMode(World& world, const CUnitList& attacker, const CUnitList& target);
// The target's subclass index for attack values (in flight 0; category 4/5 aloft 3, 5 with 0x80: 4).
int targetSubclass(const World& world, const CUnitList& target);
// The attacker's cached attack value against the target in the mode (both caches filled).
float combatAttackValue(World& world, CUnitList& attacker, CUnitList& target, int mode);
// Attack value / the target's defence in the mode, doubled for the attacker's order target.
// Fills the target's cache, then the attacker's. 0 when the defence is not above 0.
float combatTargetScore(World& world, CUnitList& attacker, CUnitList& target, int mode);

// The reach in map range units of a unit type against target class c (0..3) for an owner
// region, with the world's range multiplier and, for indirect fire, the owner's range factor.
// `withFactor` false leaves out the owner's factor.
float effectiveRange(const World& world, const UnitType& type, int owner, int c, bool withFactor = true);
// The world's range bonus added to a scaled range (hex size x 0.25, set at session start;
// the spotting ranges add the same bonus).
float worldRangeBonus(const World& world);
// Whether the unit can take part in a fight: not removed, typed, not in reserve, not carried.
bool unitEngageable(const CUnitList& unit);
// Round half away from zero, computed explicitly (the simulation truncates).
int roundHalfAway(float v);
