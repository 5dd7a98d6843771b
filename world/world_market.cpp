// The world-market record over the world's buffer.
#include "world/world_market.h"

#include "world/world.h"

WorldMarket* worldMarketOf(World& world)
{
    return reinterpret_cast<WorldMarket*>(world.worldMarket());
}
