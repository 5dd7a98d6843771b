// Values several military and research screens share: the selection's totals, a hex's
// estimated output of a product, the names of a region set, the stacking of a composite
// panel's parts and whether a unit type belongs in a department's type list.
#pragma once
#include <string>
#include <vector>

class CHap;
class CUnitList;
class World;
struct Hex;
struct RegionSet;
struct UnitType;

// The selection's totals: strength weighted by readiness, readiness, the load and supply
// ratios, and how many units were summed.
struct SelectionTotals {
    float strength = 0.0f;
    float readiness = 0.0f;
    float load = 0.0f;
    float supply = 0.0f;
    int count = 0;
};
SelectionTotals& selectionTotals();
void sumSelectionValues(const std::vector<CUnitList*>& units);

// A year's estimated output of product k (0..10) on the hex: its resource level, the owner's
// hold on it, its people and the facilities that work it.
float hexProductEstimate(World& world, const Hex& hex, int k);

// The names of the regions of the set, "; " between them: every index from 0 to the
// highest the set holds (every region index without a set), each by its name-table entry,
// else its own name, else "Region N"; at most 307 characters, cut at a whole character.
std::string formatRegionSetNames(const World& world, const RegionSet* set);

// Lays out the parts of a composite panel one under the other: "LB0" (its height, when
// shown), "LB1" with its rows stacked, "LB2" likewise when shown, then "BOX3" when shown,
// keeping its height; the panel's root takes the total height.
void stackPanelParts(CHap& panel);

// Whether a unit type belongs in the unit-type list of department 1..6 (other departments:
// the fallback). Production (1) takes the types that may have raw production and yield the
// preferred terrain column's product (the map orders' preferredColumn).
bool unitTypeFitsDepartment(const UnitType& type, int department, bool fallback);
