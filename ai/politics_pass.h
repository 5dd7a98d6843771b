// The computer player's politics and economy pass (planAiPolitics, ai_passes.h) and what it
// counts of the world's units.
#pragma once
#include "world/region.h"

class World;

// The units of every region (by index) on the map and in reserve, facilities and units not
// yet built left out; and for every region the set of regions whose units it has seen.
struct AiCensus {
    explicit AiCensus(World& world);
    int active[256] = {};
    int reserve[256] = {};
    RegionSet seen[256] = {};
};
