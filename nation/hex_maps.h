// Game-start hex maps: supply levels spread from the supply facilities, the civilian
// population spread over the hexes, and the local player's line-of-sight map.
#pragma once
#include <cstdint>
#include <vector>

#include "world/hex_sight.h"

class World;

// Spreads supply from every live region's supply facilities (mode 1: only facilities whose
// type carries flag 0x40) and stores each hex's supply level.
void computeSupplyLevels(World& world, int mode);

// Spreads each live region's civilian population over its supplied land hexes.
void hexSpreadPass(World& world);


// The local player's line-of-sight byte map (one byte per hex; empty until built), also
// the visibility map that the minute loop decays and renews: the world's sensor map.
std::vector<uint8_t>& lineOfSightMap();
// Builds the map from the local player's territory by visibility class.
void buildLineOfSightMap(World& world);

// Whether the local player sees a hex: its level on the line-of-sight map, raised to the
// hex's base sight by class when the local player shares the sight of the hex's owner, is
// not 0. Without fog of war, before the map is built or for a hex off the map's rows, every
// hex counts as seen.
bool localPlayerSeesHex(const World& world, uint32_t packedHex);
