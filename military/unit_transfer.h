// Units and hexes changing hands: a unit handed to another region, a unit taken off the
// map, and a hex entered by a region.
#pragma once
#include <cstdint>

class World;
class CUnitList;
struct Hex;

// Hands the unit and its cargo to the receiving region and files it again in that
// region's schedule tables.
void transferUnitToRegion(World& world, CUnitList& unit, int receiver, int transferFlag, int flag);
// Removes the unit and its cargo from the map, its hex's unit list and the unit lists.
void removeUnit(World& world, CUnitList& unit, int flag);
// Gives the hex to the region and deals with the base facilities and units found on it
// for that region (relationMask selects the regions whose units are dealt with).
void unitHexEntry(World& world, Hex& hex, int region, int arg2, uint32_t relationMask, int arg4, int arg5);
