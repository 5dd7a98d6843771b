// Fire resolution when a unit enters a hex. The encounter itself is built with combat; until
// then a unit is only set down on the hex.
#pragma once
#include <cstdint>

class World;
class CUnitList;
struct Hex;

// Puts the unit on the hex and resolves what it meets there; the hex the unit now stands on,
// or none when it did not survive.
Hex* resolveFire(World& world, CUnitList& unit, uint32_t hex, int mode);
// Fire resolution on the unit's own hex, then the movement values of its region's units:
// non-zero when the unit did not survive it or was re-filed (the caller lets it go).
int fireAndUpdateRegion(World& world, CUnitList& unit);

// One unit's attack on another: non-zero when an attack took place.
int engageUnit(World& world, CUnitList& target, CUnitList& attacker);
// A strike on every unit of a hex.
void engageHex(World& world, CUnitList& attacker, uint32_t hex, float hitFactor);
// One shot on one target: non-zero when it hit.
int resolveDamage(World& world, CUnitList& attacker, CUnitList& target, int mode, float hitFactor);
// The bookkeeping of one shot of attack kind 0..3: facing, effect and sound, reserve load,
// training and the entrenchment delay.
void fireShot(World& world, CUnitList& attacker, int kind);
