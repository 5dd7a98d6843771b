// Ordering units built from the defence pages: the base that takes the order and the build
// commands, the unit types a build branch offers, and a unit's own name.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CUnitList;
class World;

// Build branches of the defence pages: land, air, sea; 3 is the design list.
constexpr int kBuildBranches = 4;

// The hex (packed) of the region's base best placed to build a unit of the category: the
// most free build capacity on its hex; 0 when the region has no base that builds it.
uint32_t findBestBuildBase(World& world, int region, int category);

// Orders `count` units of the type for the local region: a unit type through 0x110 at the
// chosen hex's base when it is the region's, else at the best base; a facility type through
// one 0x113. Returns the commands issued (0 when no base builds the type or it is unknown).
int issueBuildOrder(World& world, int unitType, int count);

// The arm a type is built in, by its category: 0 land (0..3), 1 air (4, 5), 2 sea (6, 7),
// 3 anything else.
int typeBuildArm(World& world, int unitType);

// The types of the build branch the region may field at its technology level (not facilities,
// not hidden, with a build size): ids, sorted by name (sortColumn 0), level (2) or newest first.
std::vector<int32_t> buildableTypes(World& world, int region, int branch, int sortColumn);

// Gives the unit its own name (empty: back to its numbered name) under the unit lock; only a
// unit of the local region, and at most 31 characters are kept. False when refused.
bool setUnitCustomName(World& world, CUnitList& unit, const std::string& name);
