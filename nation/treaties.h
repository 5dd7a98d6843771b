// Treaty commands: ending one treaty with another region, or all of them.
#pragma once
#include <cstdint>

class World;
struct Region;

void treatyCommandB6(World& world, Region& region, int simulated, uint32_t other, uint32_t kind, uint32_t silent);
void treatyCommandB7(World& world, Region& region, int simulated, uint32_t other, uint32_t noRatings, uint32_t newsId);
