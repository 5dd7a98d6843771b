// Region operations used at session start: the ruler's and the region's names, the
// leader table and the absorption of a member region when groups merge.
#pragma once

class World;
struct Region;

// The ruler's name in a shared buffer of at most 31 characters, valid until the next call.
const char* leaderName(const World& world, const Region& region);
// The region's display name: its text-table name, else its own name, else the ruler's.
const char* displayName(const World& world, const Region& region);
// Chooses the region's leaders from the person records at session start.
void initLeaderTable(World& world, Region& region);
// Moves a member region into the destination when region groups merge.
void absorbRegion(World& world, Region& destination, Region& source);
