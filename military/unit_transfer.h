// Handing units and hexes from one region to another.
#pragma once
#include <cstdint>

class World;
class CUnitList;
struct Hex;

// Hands the unit to the receiving region: filed in its tables with an empty order of its
// defaults and the counters moved. keepState 1 keeps the unit's readiness, morale and battle
// state (else they drop by the relation of the two regions); relocate 1 moves it to the new
// owner's key hex, where it keeps only part of its items. A unit still being built goes
// through the production hand-over, the victory unit and a unit with no place in the new
// region are removed instead.
void transferUnitToRegion(World& world, CUnitList& unit, int receiver, int keepState, int relocate);
// Removing units, losses and stock moves live in unit_removal.h; included here for the
// callers that know them from this header.
#include "military/unit_removal.h"
// The region's forces take the hex (and with visitNeighbours its neighbours first, unless
// defended) when its owner's relation to the region is in the mask (1 own, 2 allied, 4
// other, 8 at war; 0xF any): its facilities, reserve units, base stocks, the capital's
// treasury, news and notices go with it. movementKind 2 takes no land; with keepRegion 0 a
// hex at home for an ally goes back to it. Returns the number of hexes taken.
int unitHexEntry(World& world, Hex& hex, int region, int visitNeighbours, int relationMask, int movementKind,
                 int keepRegion);
// One movement step of the unit toward its order's destination: the leg it flies or drives
// next within its range (planUnitLeg, military/unit_routes.h), with the same two switches
// (ownBasesOnly, forceStop). Writes the unit's destination afterwards to out[0].
void advanceUnitMovement(World& world, CUnitList& unit, int* out, int ownBasesOnly, int forceStop);
