// The per-minute unit step and the daily military pass.
#pragma once
#include <cstdint>

class World;
class CUnitList;
struct WorldState;

// One game minute of every unit; runs under the world lock.
void stepUnits(World& world, int minutesLeft);
// The daily per-region unit pass.
void dailyMilitaryPass(WorldState& state);
