// Treaty changes: a treaty kind put in force between two regions or ended (with the side
// effects of the special kinds and the kinds linked to it), and the treaty commands.
// Peace and alliance are Region::leaveRelationSet and Region::joinRelationSet.
#pragma once
#include <cstdint>

class World;
struct Region;

// Puts treaty kind in force toward other (want 1) or ends it (want 0) in the chosen copy
// (simulated 1: the simulated block, copied to the immediate one). withLinked also changes
// every kind linked to this one; withRatings moves attitudes and ratings (simulated run
// only); quiet posts no news. Nothing happens when the bit already has the wanted value,
// or when a treaty is to be put in force with a region that is not live.
void changeTreaty(World& world, Region& region, int simulated, int kind, int want, int other, int withLinked,
                  int withRatings, int quiet);

// Command 0xB6: ends one treaty kind with other, with its news and (unless silent) ratings.
void treatyCommandB6(World& world, Region& region, int simulated, uint32_t other, uint32_t kind, uint32_t silent);
// Command 0xB7: ends every treaty with other; newsId names the news other receives.
void treatyCommandB7(World& world, Region& region, int simulated, uint32_t other, uint32_t noRatings,
                     uint32_t newsId);
