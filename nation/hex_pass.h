// The daily walk over every hex of the map.
#pragma once

class World;

// Counts each region's hexes (work.counterAWork), adds up its hex base population and rural
// population and the production bases of its products from its urban and resource hexes,
// and picks its capital candidate (its most populous urban hex).
void dailyHexPass(World& world);
