// Commands the screens issue in the name of the local player's region.
#pragma once
#include <cstdint>

struct Region;

// The local player's region, or none outside a game.
Region* localRegion();
// Issues a command of the region with its two arguments (and the packed hex for hex commands),
// sent to the peers.
void issueRegionCommand(const Region& region, uint32_t type, uint32_t a0, uint32_t a1, uint32_t position = 0,
                        uint32_t a2 = 0);
// Issues a command of the type with its three arguments for the local region, sent to the
// peers; nothing without a local region.
void issueLocalCommand(uint32_t type, uint32_t a0, uint32_t a1, uint32_t a2 = 0);
