// What the movement stages share: the map point geometry of the hexes, the hex of a map
// point, turning toward an angle, and ending or restarting a unit's movement.
#pragma once
#include <cstdint>

class World;
class CUnitList;

constexpr float kTwoPi = 6.2831853f;

// The centre of a hex in map units: (18 x + 12, 22 y + 11), 11 less in y in an even column.
void hexCentre(uint32_t hex, float& x, float& y);
// The packed hex holding a map point, 0 when it lies off the map (the column wraps on a
// wrapping world).
uint32_t hexAtPoint(const World& world, float x, float y);
// The direction 0..5 of a heading by 60-degree sectors (below 30 degrees: 1, below 90: 2,
// below 150: 5, below 210: 4, below 270: 3, below 330: 0, else 1).
int sectorDirection(float angle);
// An angle brought into 0..2 pi.
float normaliseAngle(float angle);

// Ends the unit's movement (next hex, destination and waiting byte cleared, the second
// route freed); with restart, heads it for the hex (as its second route when `second`).
void stopUnit(World& world, CUnitList& unit, uint32_t hex, int second, int restart);
// Moves the unit one hex toward the hex: air units by a movement step, others by heading for
// the enterable neighbour nearest to it. Nothing when the unit stands on the hex already.
void stepUnitTowards(World& world, CUnitList& unit, uint32_t hex);
