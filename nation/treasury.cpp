// The treasury and readiness pass of a region (filled in with the budget model).
#include "world/region.h"

void Region::treasuryPass(World&) {}
