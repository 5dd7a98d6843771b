// Bringing reserve units into active service: the request and the two runs of command 0x112
// (switchUnitReserve is declared with the unit orders).
#pragma once

class World;
class CUnitList;
struct Region;

// The request checkUnitReserveRequest is declared with the unit operations.
// Whether this machine keeps the region's immediate state: the local player's region, or a
// live region decided here (outside a network game, or on the host for a computer player).
bool executorKeepsRegion(const World& world, const Region& region);
