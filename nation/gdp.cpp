// The GDP pass of a region (filled in with the economy).
#include "world/region.h"

void Region::gdpPass(World&) {}
