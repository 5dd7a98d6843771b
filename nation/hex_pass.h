// The daily walk over every hex of the map.
#pragma once

class World;

// Adds up each region's hex base population and rural population and the production bases
// of its products from its urban and resource hexes.
void dailyHexPass(World& world);
