// The lists of the land and production departments: a region's facilities by class, its
// products with their facility counts, and the facility types that can be built.
#pragma once
#include <cstdint>
#include <vector>

class Coblistbox;
class CHap;
struct Region;
class World;

// The panel that makes a list's entry rows: the one found when its screen was set up, or the
// one its screen name names.
CHap* listEntryPanel(Coblistbox& list);
// Rebuilds the list as one panel row from `entry` per id, in order, keeping the chosen row
// and the scroll position.
void setPanelRows(Coblistbox& list, const std::vector<int32_t>& ids, CHap* entry);

// The region's facilities grouped by class (0..3; a header row from `header` per class with
// obUdef the class and group class + 1), the open group's entries as panel rows from the
// class's template (`entries[class]`) carrying the hex (packed), or with textRows as text rows
// naming the hex ("X:%03d Y:%03d" when it has no name). area -1 takes any area; typeCondition
// keeps only facilities whose type has flag 0x1000. The class counts go to the current view.
// Nothing changes while no hex is chosen or the cursor hex is at column 0, row 0.
void fillLandFacilityList(World& world, Coblistbox& list, const Region& region, int area, bool typeCondition,
                          bool textRows, CHap* header, CHap* const entries[4]);
// Eleven panel rows from `row`, obUdef 0..10, after counting per product the region's
// producing facilities (any owner from scope 1 on).
void fillProductionCountList(World& world, Coblistbox& list, const Region& region, CHap* row);
// The facility types the region can build now (every type outside a game), one panel row
// each from `row` (a text row with the type's name without one) with obUdef the type number, by name (sort column 0) or newest first. The
// mask keeps types of the groups 0x100, 0x200, 0x400 (class groups 0..2) and 0x800 (none);
// 0 keeps all. The group counts go to the current view.
void fillFacilityTypeList(World& world, Coblistbox& list, const Region& region, bool gameRunning, uint32_t mask,
                          CHap* row);
