// The population pass of a region (filled in with the population model).
#include "world/region.h"

void Region::populationPass(World&) {}
