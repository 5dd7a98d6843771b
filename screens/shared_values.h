// Values several military screens share: the selection's totals and a hex's estimated output
// of a product.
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

