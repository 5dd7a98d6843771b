// The production and product stock passes of a region (filled in with the economy).
#include "world/region.h"

void Region::productionPass(World&) {}
void Region::productStockPass(World&) {}
