// The product consumption pass of a region (filled in with the economy).
#include "nation/region.h"

void Region::productMarketPass(World&) {}
