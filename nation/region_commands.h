// Region-level commands: moving the capital (the region record's own command handlers are
// members of Region).
#pragma once
#include <cstdint>

class World;
struct Region;

// Command 0x12A: moves the capital of the run's block to the hex (packed, x in the map).
void moveCapitalCommand(World& world, Region& region, int flag, uint32_t hex);
