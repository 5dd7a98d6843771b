// Values several military screens share: the selection's totals, a hex's estimated output of
// a product, the stacking of a composite panel's parts, a region set's names, and whether a
// unit type belongs in the current department's type list.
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

// Lays out the parts "LB0", "LB1", "LB2" and "BOX3" of a composite panel one under the other
// (hidden parts take no room) and gives the panel their height.
void stackPanelParts(CHap& panel);

// The names of the regions of the set (every region without one), "; " between them, at most
// 307 characters.
std::string formatRegionSetNames(const World& world, const RegionSet* set);

// Whether a unit type belongs in the type list of department 1..6 (others: the fallback).
bool unitTypeFitsDepartment(const UnitType& type, int department, bool fallback);
