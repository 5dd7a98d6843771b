// Handing units and hexes from one region to another.
#pragma once
#include <cstdint>

class World;
class CUnitList;
struct Hex;

// Hands the unit and its cargo to the receiving region.
void transferUnitToRegion(World& world, CUnitList& unit, int receiver, int transferFlag, int flag);
// Removing units, losses and stock moves live in unit_removal.h; included here for the
// callers that know them from this header.
#include "military/unit_removal.h"
// Gives the hex to the region and deals with the facilities and units found on it.
void unitHexEntry(World& world, Hex& hex, int region, int a, int relationMask, int b, int c);
// One movement step of the unit toward its order's destination.
void advanceUnitMovement(World& world, CUnitList& unit, int* out, int a, int b);
