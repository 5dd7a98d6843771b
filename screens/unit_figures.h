// The figures the unit screens show of a unit type, or of one unit of it: prices at the
// market's class factor, weights, loads, capacities and the unit's own state. A figure of a
// unit is the type's figure per element times the unit's strength factor (its strength),
// or the unit's own value; without a unit the type's own figure stands.
#pragma once
#include <cstdint>

class CUnitList;
class World;
struct RawProduction;
struct Region;
struct UnitType;

// The market's class factor of a type: the world's standard size of its class (1 for types
// counted by the item), damped toward a unit's own element count when that differs
// (the geometric mean of the two).
float marketClassFactor(const World& world, const UnitType& type, const CUnitList* unit);

// The unit's strength factor (its strength; 1 without a unit).
float unitStrengthFactor(const CUnitList* unit);

// The statistic a unit-figure code shows for the type (and the unit, when there is one):
// false when the code shows nothing for them (a unit-only figure without a unit, a figure
// that is 0 where the code hides it, a code that is no statistic). `index` is the widget's
// own number where the code picks an entry; `region` prices the figures that depend on it.
bool unitStatistic(const World& world, int code, int index, const UnitType& type, const CUnitList* unit,
                   const Region* region, float& value);

// What the region's forces of a type would carry in total: the capacity of each unit the
// unit carries (none when it is carried itself), each times its strength factor.
float carriedCapacity(const World& world, const CUnitList& unit);

// The eleven product weights of a type that stands on the map and has its row of outputs;
// none for any other type.
const RawProduction* unitTypeProductWeights(const UnitType& type);

// The product a producing type makes most of (its largest weight, the first on a tie); -1
// for a type that makes none.
int unitTypeMainProduct(const UnitType& type);
