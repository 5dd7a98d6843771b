// The product consumption pass of a region (filled in with the economy).
#include "world/region.h"

void Region::productMarketPass(World&) {}
