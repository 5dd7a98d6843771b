// The daily market pass over the world-market record.
#pragma once
#include "world/world_market.h"

class World;

// The daily clearing of the eleven product markets.
void worldMarketPass(World& world);
