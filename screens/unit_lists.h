// The units department's lists: which of a region's units they hold and in what order.
#pragma once
#include <vector>

class CUnitList;
class World;

// The region's live units that are not facilities, on active duty or (reserve) in reserve.
std::vector<CUnitList*> regionUnits(World& world, int region, bool reserve);
// The units in list order: sort column 1 by name, 4 by position (easternmost column first,
// within it the southernmost row), anything else by unit type, largest first; equal keys
// keep their order.
std::vector<CUnitList*> sortedUnitRows(const World& world, std::vector<CUnitList*> units, int sortColumn);
