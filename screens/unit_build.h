// Ordering units built from the defence pages: the base that takes the order and the build
// commands, the unit types a build branch offers, and a unit's own name.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CUnitList;
class World;
struct UnitType;

// Build branches of the defence pages: land, air, sea; 3 is the design list.
constexpr int kBuildBranches = 4;

// The hex (packed) of the region's base best placed to build a unit of the carrier kind (0
// ground, 1 air, 2 naval; `typeCarrierKind`): among the bases the daily pass builds such units
// at, the most free build capacity on its hex; 0 when the region has no base that builds it.
uint32_t findBestBuildBase(World& world, int region, int carrierKind);
// The kind of a base type: 2 a port, 1 an airfield, 0 any other.
int baseKindOf(const UnitType& type);
// The hex (packed) of the region's base of the kind (baseKindOf) that holds the fewest units in
// reserve, among the bases that build nothing themselves but serve launch platforms; the first
// found on ties; 0 when the region has none.
uint32_t findLeastLoadedBase(World& world, int region, int kind);

// The region may order units of the type: it has the design (its bit in the type's
// buildable-by set, both technologies known) and the type's allowed-region letters meet the
// region's, or the console's all-units mode is on.
bool mayOrderType(World& world, const UnitType& type, int region);
// The region may place a facility of the type in a running game: a facility type it may order
// (mayOrderType) that is not kept for the map editor (hidden: the settlements, which the map
// brings and their people re-grade, and the map's road feature).
bool mayPlaceType(World& world, const UnitType& type, int region);
// Orders `count` units of the type for the local region: a unit type through 0x110 at the
// chosen hex's base when it is the region's and builds the type's carrier kind, else at the
// best base for that kind; a missile (a stock item) through one 0x113 for the whole count.
// Returns the commands issued (0 when no base of the region builds the type, the type is
// unknown or the region may not order it: a choice left from before, or a script's).
int issueBuildOrder(World& world, int unitType, int count);

// The arm a type is built in, by its category: 0 land (0..3), 1 air (4, 5), 2 sea (6, 7),
// 3 anything else.
int typeBuildArm(World& world, int unitType);

// The types of the build branch the region has (its designs, within its technology level; every
// type in the all-units mode), not facilities, not missiles, which have their own list; not
// hidden, with a build size: ids, sorted by name (sortColumn 0), level (2) or newest first.
std::vector<int32_t> buildableTypes(World& world, int region, int branch, int sortColumn);

// The build page's type lists, grouped: the design list of a branch (0..2) by the type's
// class byte (22 groups), the types the region may have at any level whatever it knows; the
// missiles within the region's technology level (branch 3), with `hadOnly` only those whose
// design it has (the build list's), by the four launch platforms of their basing mask, a
// missile in every group of its mask. Counts per group;
// the entries of the open group (every group's with openGroup -1), by name (sortColumn 0),
// level (2) or newest first.
struct TypeGroups {
    static constexpr int kGroups = 22;
    int counts[kGroups] = {};
    std::vector<std::pair<int, int32_t>> entries;   // (group, type id)
};
TypeGroups designGroups(World& world, int region, int branch, int openGroup, int sortColumn);
TypeGroups missileDesignGroups(World& world, int region, int openGroup, bool hadOnly);

// The figures the build pages show of a type for a region. The price p: 1 for a type built
// at full size, else the world's value for its category (twice category 14's for movement
// class 12 in category 14).
struct TypeCosts {
    float buildPrice = 0.0f;     // p x build cost + 0.9
    float basePrice = 0.0f;      // p x base cost
    float buildTotal = 0.0f;     // build price x the price group's build factor
    float runningCost = 0.0f;    // base price x the price group's running factor
};
TypeCosts typeCosts(World& world, const UnitType& type);
// Cost component 1..3 at the type's price (0 when the component is 0 or out of range); the
// third is halved for price group 2 unless the type is of category 8.
float typeComponentPrice(World& world, const UnitType& type, int component);
// The type can be fielded by the region: a present type whose design the region has, with
// both technologies known; type id 0 counts as fieldable.
bool typeFieldableBy(World& world, int typeId, int region);
// Some later model (the successor chain from the type's successor) is fieldable.
bool successorFieldableBy(World& world, const UnitType& type, int region);
// The type's longer sensor range (map range units); with `countTerm` a sensor that counts
// above 200 reaches further by V x (count - 200) / 200.
float typeSensorRange(World& world, const UnitType& type, bool countTerm);
// The production slots of a build branch: with a unit chosen, what the free bases on its hex
// that build the branch's kinds take at once; without one (or none there), the region's units
// of the branch.
int branchProductionSlots(World& world, int region, int branch, const CUnitList* chosen);

// The order panel for a picked unit, by what it is: none, gone or no facility "LAN2_2C1"; being built
// "LAN2_2C1N"; a base type by its base category (A harbour, C settlement, else B); kinds 0x40
// (B) and 0x20 (G); a base by its branch (L, J, K, H for 1 to 4; branch 0: D with the first
// extra byte, E with byte 13, I with a sensor, else F); kind 0x100 (O); else by the base
// category (M for a land base, B for another, F for none).
const char* pickedUnitOrderPanel(World& world, const CUnitList* unit);

// Gives the unit its own name (empty: back to its numbered name) under the unit lock; only a
// unit of the local region, and at most 31 characters are kept. False when refused.
bool setUnitCustomName(World& world, CUnitList& unit, const std::string& name);
