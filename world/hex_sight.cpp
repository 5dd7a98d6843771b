// The local player's sight level of a hex.
#include "world/hex_sight.h"

#include <algorithm>

#include "world/game_setup.h"
#include "world/region.h"
#include "world/world.h"

bool hexSightMapped(const World& world)
{
    // Equal sizes mean that an index valid for the hexes is also valid for the sensor map, which
    // hexSightLevel relies on.
    return (world.setup.head.ruleFlags & kRuleFogOfWar) && !world.sensorMap.empty() &&
           world.sensorMap.size() == world.hexes.size();
}

int32_t hexSightLevel(const World& world, size_t i)
{
    if (!hexSightMapped(world) || i >= world.hexes.size())
        return 255;
    int32_t level = world.sensorMap[i];
    const Hex& hex = world.hexes[i];
    const Region* local = world.region(int(world.state.localRegion));
    // With class 2 the base is 120: a map byte of 20 rises to 120, one of 200 stays.
    if (local != nullptr && local->work.sharedSight.has(hex.owner))
        level = std::max(level, kVisibilityByClass[hex.flags & 3]);
    return level;
}
