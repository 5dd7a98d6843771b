// Region operations used at session start: the leader table and the absorption of a
// member region when groups merge.
#pragma once

class World;
struct Region;

// Chooses the region's leaders from the person records at session start.
void initLeaderTable(World& world, Region& region);
// Moves a member region into the destination when region groups merge.
void absorbRegion(World& world, Region& destination, Region& source);
// The rank of the reference region by a value: 1 + the live regions 1..highest whose value
// is strictly greater.
int countRegionsAbove(World& world, float Region::*value, const Region& reference);
