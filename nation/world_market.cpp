// The world-market record over the world's buffer; the market pass is filled in with
// the market.
#include "nation/world_market.h"
#include "world/world.h"

WorldMarket* worldMarketOf(World& world)
{
    return reinterpret_cast<WorldMarket*>(world.worldMarket());
}

void worldMarketPass() {}
