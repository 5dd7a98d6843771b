// The daily walk over every hex of the map.
#pragma once

class World;

// Counts each region's hexes into the day's hex count (work.counterAWork), sums the
// people on them (work.hexBasePopulation) and picks its capital candidate.
void dailyHexPass(World& world);
