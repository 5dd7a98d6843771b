// Supplying units from their region's stocks: the loads a unit can take, drawing fuel and
// supplies from the national stocks, and a unit's hand-out of supplies to the units around it.
#pragma once
#include <cstdint>

class World;
class CUnitList;
struct Region;
struct UnitType;

// The two national stocks the units draw from.
enum class RegionStock { Fuel, Supply };
// Takes `amount` of a stock for a unit of `owner`: from the owner's stock when it holds the
// whole amount, else from the hex owner's (none: no second source), else nothing. The
// owner's daily tallies count what was asked and what was delivered. Returns the amount
// taken (all or 0; never part of it).
float drawRegionStock(Region& owner, Region* hexOwner, RegionStock stock, float amount);
// Hands the unit's fuel back to its region's fuel stock and its fire stock and supplies to the
// supply stock, then recomputes the region's movement values. The caller lets the unit go.
void returnUnitSupplies(World& world, CUnitList& unit, uint32_t returnAll);

struct Hex;
// The hex holds a base that serves the type's carrier kind: a working facility whose type is
// a base that takes units (a port serves kind 2, an airfield kind 1, any other base kind 0).
bool servingBaseIn(World& world, const Hex& hex, const UnitType& type);

// What the unit's cargo weighs (0 when the unit is itself carried).
float cargoWeightOf(const World& world, const CUnitList& unit);
// The unit's room for its fire stock: its type's load per item times its items, less the
// weight of its cargo beyond its supply room when it carries units and holds no supplies.
float fireStockCapacity(const World& world, const CUnitList& unit, const UnitType& type);
// What a unit lacks of fuel and of fire stock (0 when full).
float fuelNeedOf(const World& world, const CUnitList& unit);
float fireNeedOf(const World& world, const CUnitList& unit);

// The supply hand-out of a unit holding supplies to the own and allied units of the six hexes
// around it and its own, in proportion to what they lack (each store at most 1 per unit from
// a land unit, 4 from others). Returns how many units were listed; what is left of the
// server's supplies and its serviced bit are the caller's.
int handOutSupplies(World& world, CUnitList& server);
