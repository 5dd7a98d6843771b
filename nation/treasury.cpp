// The treasury and readiness pass of a region (filled in with the budget model).
#include "nation/region.h"

void Region::treasuryPass(World&) {}
