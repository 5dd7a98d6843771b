// Game-start hex maps: supply levels spread from the supply facilities, the civilian
// population spread over the hexes, and the local player's line-of-sight map; and the
// neighbour rule of the hex grid they share with the minute loop.
#pragma once
#include <cstdint>
#include <vector>

class World;

// The neighbour of (x, y) in direction d (0..5) of the flat-topped grid (odd columns half
// a hex lower); x wraps when the world wraps east-west. False when it is off the map.
bool hexNeighbour(const World& world, int x, int y, int d, int& nx, int& ny);

// Spreads supply from every live region's supply facilities (mode 1: only facilities whose
// type carries flag 0x40) and stores each hex's supply level.
void computeSupplyLevels(World& world, int mode);

// Spreads each live region's civilian population over its supplied land hexes.
void hexSpreadPass(World& world);

// The population of a hex's population code, and the code of a population.
uint32_t decodeHexPopulation(uint16_t code);
uint16_t encodeHexPopulation(uint32_t population);

// The local player's line-of-sight byte map (one byte per hex; empty until built), also
// the visibility map that the minute loop decays and renews.
std::vector<uint8_t>& lineOfSightMap();
// Builds the map from the local player's territory by visibility class.
void buildLineOfSightMap(World& world);

// Base sight of a hex by its visibility class (bits 0..1 of its flag byte).
constexpr int32_t kVisibilityByClass[4] = {30, 60, 120, 240};
