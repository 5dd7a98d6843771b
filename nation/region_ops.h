// Region operations used at session start and by the daily passes: the leader table, the
// party evaluation and the absorption of a member region when groups merge.
#pragma once

class World;
struct Region;

// Chooses the region's leaders from the person records at session start.
void initLeaderTable(World& world, Region& region);
// Recomputes the four party shares and returns the party with the largest (0..3).
int evaluateParties(World& world, Region& region);
// Moves a member region into the destination when region groups merge: the source becomes
// empty; unless the destination keeps its own data (masterdata) it takes the source's
// money, reserves and stocks, and its people-weighted averages.
void absorbRegion(World& world, Region& destination, Region& source);
