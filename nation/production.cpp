// The production and product stock passes of a region (filled in with the economy).
#include "nation/region.h"

void Region::productionPass(World&) {}
void Region::productStockPass(World&) {}
