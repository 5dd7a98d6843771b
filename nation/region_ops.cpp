// Region operations used at session start.
#include "nation/region_ops.h"

#include "world/world.h"
#include "world/region.h"


void initLeaderTable(World&, Region&) {}

void absorbRegion(World&, Region&, Region&) {}

int countRegionsAbove(World& world, float Region::*value, const Region& reference)
{
    int rank = 1;
    const int last = int(world.state.highestRegionIndex);
    for (int i = 1; i <= last && i < kMaxRegions; ++i)
        if (const Region* r = world.region(i); r && r->isLive() && r->*value > reference.*value)
            ++rank;
    return rank;
}
