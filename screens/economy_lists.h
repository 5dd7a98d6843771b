// The lists of the land and production departments: a region's facilities by class, its
// products with their facility counts, its products by holding or by need with the chosen
// product's details, and the facility types that can be built.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class Coblistbox;
class CHap;
struct Region;
struct UnitType;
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
// producing facilities (any owner from scope 1 on); the counts also go to the current view's
// counters 0..10.
void fillProductionCountList(World& world, Coblistbox& list, const Region& region, CHap* row);
// The product list's kinds of row: every product (1), one the region holds (2), one the chosen
// product needs or that needs the chosen product (4 and 8, asked by the mask), and the chosen
// product's two detail text rows (0x10).
constexpr uint32_t kProductRowAny = 0x1, kProductRowHeld = 0x2, kProductRowInputs = 0x4,
                   kProductRowUsers = 0x8, kProductRowDetails = 0x10;
// The region's products as the product list shows them: those whose kinds meet the filter
// mask (0: all), largest first by sort column 1 (the stock), 2 (the need: the chosen
// product's units of p per unit with kProductRowInputs, p's units of the chosen product with
// kProductRowUsers) or otherwise the product number. A figure that is not a number sorts last.
std::vector<int> productListOrder(const Region& region, int sortColumn, uint32_t mask, int chosen);
// The chosen product's detail rows: what industry uses of it a year and what consumers use,
// each over the time divisor and only when above 0.
std::vector<std::string> productDetailRows(const Region& region, int chosen, float timeDivisor);
// One panel row from `entry` per listed product (obUdef the product), then, with
// kProductRowDetails in the mask, the chosen product's detail rows as text rows (id 11).
void fillProductList(Coblistbox& list, const Region& region, uint32_t mask, int sortColumn, CHap* entry);

// The group a facility type takes in the defence facility list for defence class k (0..3, or
// -1 for every class): 0 area defences (key structure, zone 0, area cover, a defence mask
// meeting class k's mask or any class mask), 1 point defences (key structure, zone 0, point
// defence, its sub-class, land 0, air 1 or sea 2, equal to k), 2 other defence works (no
// cover and no point defence); -1 when the type is left out (not a defence facility, or a
// cover of another class).
int defenceGroupOf(const UnitType& type, int k);
// The region's defence facilities (any owner from scope 1 on) in three groups: a header row
// from `header` per group (its group number 1..3), and the open group's facilities as panel
// rows from `entry` carrying the facility's unit handle, keyed by their hex's name (unnamed hexes
// last), under one row from `allRow` for groups 0 and 1. A facility on the chosen hex is chosen
// as its row is added; else, with group 0 or 1 open, the first row. The group counts go to the
// current view.
void fillDefenceFacilityList(World& world, Coblistbox& list, const Region& region, int k, CHap* header, CHap* allRow,
                             CHap* entry);

// The facility types the region may place now (mayPlaceType; every type outside a game), one panel row
// each from `row` (a text row with the type's name without one) with obUdef the type number, by name (sort column 0) or newest first. The
// mask keeps types of the groups 0x100, 0x200, 0x400 (class groups 0..2) and 0x800 (none);
// 0 keeps all. The group counts go to the current view.
void fillFacilityTypeList(World& world, Coblistbox& list, const Region& region, bool gameRunning, uint32_t mask,
                          CHap* row);
