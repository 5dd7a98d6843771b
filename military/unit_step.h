// The per-minute unit step, the daily military pass and unit creation.
#pragma once
#include <cstdint>

class World;
class CUnitList;
struct WorldState;

// One game minute of every unit; runs under the world lock.
void stepUnits(World& world, int minutesLeft);
// The daily per-region unit pass.
void dailyMilitaryPass(WorldState& state);
// Creates count units of a type for a region at a hex (0 = in reserve); their ids go into
// newIds (the caller ends the list with 0). Returns the last unit made, or none.
CUnitList* spawnUnits(int region, int unitType, int count, uint32_t packedHex, int flagA, int flagB,
                      uint32_t* newIds, int flagC);
