// Treaty commands: ending one treaty with another region, or all of them.
#pragma once
#include <cstdint>

class World;
struct Region;

void treatyCommandB6(World& world, Region& region, int simulated, uint32_t other, uint32_t kind, uint32_t silent);
// Puts a treaty kind in force toward other (want 1) or ends it (want 0) in the chosen copy.
void changeTreaty(Region& region, int simulated, int kind, int want, int other, int withLinked,
                  int withRatings, int quiet);
void treatyCommandB7(World& world, Region& region, int simulated, uint32_t other, uint32_t noRatings, uint32_t newsId);
