// Finding units for the game screens' placement of units.
#pragma once
#include <cstdint>

class World;
class CUnitList;

// The region's unit of the given movement kind nearest to the unit; none when it has none.
CUnitList* findNearestUnitOfKind(World& world, const CUnitList& unit, int region, int movementKind);
