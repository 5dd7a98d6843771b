// The daily market pass; filled in with the market.
#include "nation/world_market.h"
#include "world/world.h"

void worldMarketPass() {}
