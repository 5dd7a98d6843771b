// Region operations used at session start.
#include "nation/region_ops.h"


void initLeaderTable(World&, Region&) {}

void absorbRegion(World&, Region&, Region&) {}
