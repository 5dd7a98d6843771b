// Keeping capitals valid and releasing the units of an eliminated region.
#pragma once

class World;
struct Region;

// The region's units pass to the owners of the hexes they stand on (transfer set) or are
// removed.
void regionUnitsRelease(World& world, Region& region, int transfer);
