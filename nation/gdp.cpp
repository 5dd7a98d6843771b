// The GDP pass of a region (filled in with the economy).
#include "nation/region.h"

void Region::gdpPass(World&) {}
