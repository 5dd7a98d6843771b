// What the bundled rules say of the facility types beyond their own rows, written by the
// world generator: the industry types make goods (the raw-production bit, the product-making
// bit, and a RAWPROD row of what each makes a year), and every type that stands on the map
// has the class the lists and the place page name it by.
#pragma once
#include <string>
#include <vector>

#include "tools/mechanism_rows.h"

namespace worldgen {

// The UNITS columns set here, by the number the file's header gives them.
namespace col {
constexpr int kClass = kMoveClass;   // the class byte: movement class of what moves, the list's class of the rest
constexpr int kRawProduction = 66;   // the type may have a RAWPROD row of outputs
constexpr int kMakesGoods = kIndustryBase;   // industry: a base that takes it, or a facility that makes goods
}

// The class entries ("milclass") of the types that stand on the map.
constexpr int kClassInstallation = 20, kClassSettlement = 21;

// The industry types and the product each makes (products in the world market's order).
struct IndustryOutput {
    int type;
    int product;
};
constexpr IndustryOutput kIndustryOutputs[] = {
    {21010, 0}, {21013, 1}, {21014, 2}, {21017, 3}, {21025, 4},  {21028, 5},
    {21032, 6}, {21038, 7}, {21050, 8}, {21055, 9}, {21060, 10},
};
// What one facility of an industry type makes of its product a year: the yield of a resource
// hex of level 1 (entry 1 of the market's hexresmults). A hex takes facilities of a product
// until their output with its own yield reaches its capacity for the product (entries 4 to 7).
constexpr int kIndustryOutputPerYear = 250;

// The industry types make goods: each may have its row of outputs and counts as a product-making
// facility (a region that loses one in war keeps part of its items).
inline void makeIndustryProduce(std::vector<UnitSection>& sections)
{
    for (UnitSection& s : sections)
        for (UnitRow& r : s.rows)
            for (const IndustryOutput& o : kIndustryOutputs)
                if (r.id == o.type)
                    r.set(col::kRawProduction, 1).set(col::kMakesGoods, 1);
}

// Every type on the map is named by its class: the settlements as settlements, the rest as
// installations. Their class byte is no movement class: none of them moves.
inline void giveMapTypesTheirClass(std::vector<UnitSection>& sections)
{
    for (UnitSection& s : sections)
        for (UnitRow& r : s.rows)
            if (r.value(col::kOnMap) == "1")
                r.set(col::kClass, r.value(col::kSettlement) == "1" ? kClassSettlement : kClassInstallation);
}

inline void addFacilityRuleColumns(std::vector<UnitSection>& sections)
{
    makeIndustryProduce(sections);
    giveMapTypesTheirClass(sections);
}

// The RAWPROD rows of the industry types, after the UNITS sections (a row is taken only for a
// type whose raw-production column is set): the type, then what it makes a year of each
// product 0..10 and a twelfth value that no rule reads.
inline std::string rawProductionRows()
{
    std::string out = "// RAWPROD: what a facility of each industry type makes a year: the type, then one value for\n"
                      "// each product 0..10 (the world market's order) and a twelfth that no rule reads. Only a\n"
                      "// type with column 66 set may have a row; column 71 makes it a product-making facility.\n"
                      "&&RAWPROD\t0, \n";
    for (const IndustryOutput& o : kIndustryOutputs) {
        out += std::to_string(o.type);
        for (int p = 0; p < 12; ++p)
            out += ", " + std::to_string(p == o.product ? kIndustryOutputPerYear : 0);
        out += ",\n";
    }
    out += "&&END\t0, \n";
    return out;
}

} // namespace worldgen
