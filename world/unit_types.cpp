// Row finishing of the terrain-type table.
#include "world/unit_types.h"

void finishTerrainTypeRecord(TerrainType& terrain)
{
    // Wrapping sums, as the stored 32-bit fields would give; never signed overflow.
    terrain.atlasRight = static_cast<int32_t>(static_cast<uint32_t>(terrain.atlasLeft) +
                                              static_cast<uint32_t>(terrain.atlasRight));
    terrain.atlasBottom = static_cast<int32_t>(static_cast<uint32_t>(terrain.atlasTop) +
                                               static_cast<uint32_t>(terrain.atlasBottom));
}
