// The daily walk over every hex of the map.
#pragma once

struct WorldState;

void dailyHexPass(WorldState& state);
