// The population pass of a region (filled in with the population model).
#include "nation/region.h"

void Region::populationPass(World&) {}
