// Bringing reserve units into active service: the request and the two runs of command 0x112
// (switchUnitReserve is declared with the unit orders).
#pragma once

class World;
class CUnitList;
struct Region;

// Asks for the unit's activation: in a running game issues command 0x112 when the manpower
// and the stacking limit allow it; in the map editor activates it at once. 1 when done.
int checkUnitReserveRequest(World& world, CUnitList& unit);
// Whether this machine keeps the region's immediate state: the local player's region, or a
// live region decided here (outside a network game, or on the host for a computer player).
bool executorKeepsRegion(const World& world, const Region& region);
