// The units department's lists: which of a region's units they hold and in what order.
#pragma once
#include <vector>

class CUnitList;
class Coblistbox;
class World;

// The region's live units that are not facilities, on active duty or (reserve) in reserve.
std::vector<CUnitList*> regionUnits(World& world, int region, bool reserve);
// The units in list order: sort column 1 by name, 4 by position (easternmost column first,
// within it the southernmost row), anything else by unit type, largest first; equal keys
// keep their order.
std::vector<CUnitList*> sortedUnitRows(const World& world, std::vector<CUnitList*> units, int sortColumn);

// The region's active units of a branch (0 land, 1 air, 2 sea, 3 missiles; -1 any) grouped by
// their type's movement class: how many each class has, and the units of the open class (-1
// none, kEveryClass all of them) in list order for the sort column.
constexpr int kUnitClassGroups = 22;
constexpr int kEveryClass = -2;
struct BranchUnitGroups {
    int counts[kUnitClassGroups] = {};
    std::vector<CUnitList*> open;
};
BranchUnitGroups branchUnitGroups(World& world, int region, int branch, int openClass, int sortColumn);

// The units of a list's rows (row ids are unit handles): the chosen rows, or with `marked` the
// marked ones; header rows and units that are gone are left out.
std::vector<CUnitList*> listRowUnits(World& world, const Coblistbox& list, bool marked);
// Assigns the rows' units (commands of the local region, one set per unit): to the carrier
// when one is given; with `apply` and no carrier, mobilised at their level (or raised a
// level with `raise`); without `apply` taken off their assignment.
void assignListUnits(World& world, const Coblistbox& list, bool marked, CUnitList* carrier, bool apply, bool raise);
// Orders the chosen rows' units home (order kind 46, 48 for a unit that rides a carrier kind)
// and moves the list's choice to the next row.
void returnListUnits(World& world, Coblistbox& list);
// Adds the chosen rows' units to the map's selection and moves the list's choice on.
void selectListUnits(World& world, Coblistbox& list);
