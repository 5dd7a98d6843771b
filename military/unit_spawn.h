// Creating finished units of a type for a region, on a hex or in reserve, outside the
// production queue: scenario set-up and events, default units, the map editor.
#pragma once
#include <cstdint>

class World;
class CUnitList;

// Creates count units of the type for the region at the packed hex (0: in reserve; with
// inReserve they go to reserve too), with ids from region 0's counter, files them, places the
// active ones, fills their loads (fullKit: full kit; fillSupply: supply and fuel) and gives
// them an empty order. A stock type (flag 0x2) makes one record holding the whole count.
// Their ids go into outIds when given (the caller's array has room for count ids and ends
// with 0). Returns the last unit created, or none.
CUnitList* spawnUnits(World& world, int region, int typeId, int count, uint32_t hex, int inReserve, int fullKit,
                      uint32_t* outIds, int fillSupply);
