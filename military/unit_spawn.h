// Creating units of a type for a region, on a hex or in reserve.
#pragma once
#include <cstdint>

class World;
class CUnitList;

// Creates count units of the type for the region at the packed hex (0: in reserve), writes
// their ids into newIds when given (the caller ends the array with 0) and returns the last
// unit created, or none.
CUnitList* spawnUnits(World& world, int region, int unitType, int count, uint32_t packedHex, int flagA,
                      int flagB, uint32_t* newIds, int flagC);
