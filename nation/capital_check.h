// Keeping capitals valid, and the end of a region that has lost its land, people or
// capital: elimination, the hand-over of its hexes and the release of its units.
#pragma once
#include <cstdint>

class World;
struct Region;

// The day's capital check of a region led by a person or a computer player, followed by
// its elimination when it has no hex, no people or no capital left (force eliminates it
// at once). outcomeGameEnd is the game's outcome when the game ends with it,
// outcomeLocalOut when only the local player is out.
void regionCapitalPass(World& world, Region& region, int force, uint32_t outcomeGameEnd, uint32_t outcomeLocalOut);

// An eliminated region's hexes pass to the neighbours at war with it, then to any
// neighbour; hexes no neighbour takes go to the region's heir.
void handOverHexes(World& world, int regionIndex);

// The region's units pass to its successor or to the owners of the hexes they stand on
// (transfer is passed on to the hand-over), or are removed.
void regionUnitsRelease(World& world, Region& region, int transfer);
