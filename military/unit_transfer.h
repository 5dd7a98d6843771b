// Handing units and hexes from one region to another.
#pragma once
#include <cstdint>

class World;
class CUnitList;
struct Hex;

// Hands the unit and its cargo to the receiving region.
void transferUnitToRegion(World& world, CUnitList& unit, int receiver, int transferFlag, int flag);
// Removes the unit and its cargo from the map, its hex's unit list and the unit lists.
void removeUnit(World& world, CUnitList& unit, int flag);
// Moves up to count items of a stock unit to the receiving region.
void withdrawUnitCount(World& world, CUnitList& unit, int receiver, int count);
// Gives the hex to the region and deals with the facilities and units found on it.
void unitHexEntry(World& world, Hex& hex, int region, int a, int relationMask, int b, int c);
// One movement step of the unit toward its order's destination.
void advanceUnitMovement(World& world, CUnitList& unit, int* out, int a, int b);
