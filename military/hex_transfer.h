// Hexes changing hands outside combat, re-homing the reserve units filed at a hex, and the
// daily wear of the facilities.
#pragma once
#include <cstdint>

class World;
class CUnitList;
struct Hex;

// The population share a hex holds: bits 2..15 of its value word (kept in place), times 256
// for bit 1, then times 16 for bit 0.
float hexPopulationShare(uint16_t value);
// Hands the hex, its population share and its facilities to the new owner: 1 when it
// changed hands, 0 when the new owner already holds it. With full set a hex at home for its
// old owner becomes at home for the new one.
int transferHexOwner(World& world, Hex& hex, int newOwner, bool full);
// The reserve, active and arriving units filed at the hex: switched on, re-homed or given
// up (region -1: none; group -1 all categories 0..3, 0 or 1 that category, 2 categories 2
// and 3), and the base facility's pending count and counters.
void rehomeHexReserveUnits(World& world, Hex& hex, bool release, bool orderStranded, int region, int group);
void transferHexUnitsByRelation(World& world, Hex& hex, int region, int group);
// One day of wear of a facility against the support of the units around it.
void dailyUnitHexPass(World& world, CUnitList& facility);
// Brings a facility's hex up to date after its items ran out.
void refreshUnitHexFlags(World& world, CUnitList& unit);
