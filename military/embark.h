// Taking units aboard carriers, transports and bases: the hangar and weight measures, the
// boarding of a unit or of one stock item, and the rebalance of a carrier's loads.
#pragma once
#include <cstdint>

class World;
class CUnitList;
struct Hex;

// Puts the unit aboard the carrier (none: the unit's linked unit). A stock item boards one
// item at a time (merged into a stack of its type already aboard, or split off as a new
// one-item record); any other unit boards whole. A carrier out of reach makes the unit move
// toward it; a missing carrier or one without room ends the unit's request for transport.
// Units ordered to travel with the carrier send it to their destination and pull aboard the
// units waiting with them.
void embarkUnit(World& world, CUnitList& unit, CUnitList* carrier);

// The access of a region's carriers of a kind to a hex: its own, kind 3, or passage by
// agreement with the hex's owner (not when that owner is blocked).
bool regionMayUseHex(World& world, int region, const Hex& hex, int kind);
// The hex holds a working port (a facility in play whose type serves ships).
bool hexHoldsPort(World& world, const Hex& hex);
// The hangar slots the carrier's stock items take, its hangar capacity, and the slots it
// offers one boarding (never above what is free).
float hangarLoadOf(const World& world, const CUnitList& carrier);
float hangarCapacityOf(const World& world, const CUnitList& carrier);
int hangarRoomOf(const World& world, const CUnitList& carrier);
// The carrier's supply room by weight, and what a boarding unit weighs.
float weightCapacityOf(const World& world, const CUnitList& carrier);
float boardingWeightOf(const World& world, const CUnitList& unit);
// Shares the carrier's fire stock and supplies out again after its cargo changed: the fire
// stock first, supplies in the room left, the rest back to the owner's supply stock.
void rebalanceCarrierLoads(World& world, CUnitList& carrier);
