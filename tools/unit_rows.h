// The bundled rules' unit types (data/INI/UNITS.CSV), written by the world generator so that
// a fresh clone makes the same file. A row is kept as the text of its values in the order of
// the UNITS section's field descriptors; a column is set by its number (1 = the name, as the
// file's header counts them), an array column by its number and the index of the value.
// The hand-kept types come first; further groups of rows are added by functions of their own.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/schema.h"

namespace worldgen {

// Where each UNITS column's values start in a row (index 1 = column 1), and the row's value
// count at the end, taken from the section's field descriptors.
inline const std::vector<int>& unitColumnStarts()
{
    static const std::vector<int> starts = [] {
        std::vector<int> s{0};
        int at = 0;
        for (const FieldDescriptor* f = DataSchema[kSecUnits].fields; f && f->type != kFieldEnd; ++f) {
            s.push_back(at);
            at += f->count > 0 ? f->count : 1;
        }
        s.push_back(at);
        return s;
    }();
    return starts;
}

inline int unitColumnCount() { return int(unitColumnStarts().size()) - 2; }

struct UnitRow {
    int id = 0;
    std::vector<std::string> values;

    UnitRow(int typeId, const std::string& name, const std::string& letters) : id(typeId)
    {
        values.assign(size_t(unitColumnStarts().back()), "0");
        set(1, "\"" + name + "\"");
        set(12, "\"" + letters + "\"");
        set(105, "0x0");
    }
    // Value `index` of column `column`, as it is written in the file ("1.5", "0x7F", "\"A\"").
    UnitRow& at(int column, int index, const std::string& text)
    {
        const std::vector<int>& starts = unitColumnStarts();
        if (column < 1 || column > unitColumnCount() || index < 0 || starts[size_t(column)] + index >= starts[size_t(column) + 1]) {
            std::fprintf(stderr, "worldgen: unit type %d has no column %d value %d\n", id, column, index);
            std::abort();
        }
        values[size_t(starts[size_t(column)] + index)] = text;
        return *this;
    }
    UnitRow& set(int column, const std::string& text) { return at(column, 0, text); }
    UnitRow& at(int column, int index, long value) { return at(column, index, std::to_string(value)); }
    UnitRow& set(int column, long value) { return at(column, 0, std::to_string(value)); }
    // The columns' values as written.
    const std::string& value(int column, int index = 0) const
    {
        return values[size_t(unitColumnStarts()[size_t(column)] + index)];
    }
};

// A UNITS section with the comment lines above it (comments may not stand inside a section).
struct UnitSection {
    std::string comment;
    std::vector<UnitRow> rows;
};

inline const char* unitsFileHeader()
{
    return
        "// UNITS: the unit types. One row per type: the type number (1..21999) then 107 columns.\n"
        "// Comment lines may not stand inside a section (the loader would read them as rows), so\n"
        "// the file is split into several UNITS sections with the comments between them.\n"
        "// Written by worldgen (tools/unit_rows.h): change the tool and run it again rather than\n"
        "// editing this file by hand.\n"
        "//\n"
        "// Columns used by the bundled rules (the rest are 0):\n"
        "//  1   name\n"
        "//  2   category, the kind the unit details name (\"miltype\" by it): 1 infantry, 2 armour, 4\n"
        "//      aircraft, 6 surface ships, 7 submarines, 8 missiles (the settlements too), 9 links, 10\n"
        "//      installations; a facility other than a link is named a facility, whatever its category\n"
        "//  3   mesh record: the PICNUMS row the map draws the type with (0 = none), and the cell of\n"
        "//      the unit pictures that shows it; a missile, which the map never draws, has a cell of\n"
        "//      its own and no row\n"
        "//  5   kept for the map editor (1): a running game offers the type nowhere\n"
        "//  6   level                        7   subclass: 0 land, 1 air, 2 surface ships, 3 submarines\n"
        "//  8   class: the movement class of a type that moves (see TERRAIN); 20 an installation and\n"
        "//      21 a settlement for the types on the map (the \"milclass\" entry lists name it by)\n"
        "//  12  region letters that may field the type (\"A\" = all)\n"
        "//  13  elements in a full-strength unit (0 for fixed installations); a unit built of a type of\n"
        "//      many elements has as many: the standard size of its category (WMDATA battstrdefault)\n"
        "//  14  manpower per element         19  speed (map range units; 0 = does not move)\n"
        "//  20  hangar slots per element: the missiles a launcher, a warship or a launch facility\n"
        "//      takes aboard (a ship of one element takes a quarter of them at a time)\n"
        "//  23  combat strength and the work to build one element   24  material cost of one element\n"
        "//      (for a type of many elements the generator keeps both for a whole unit and writes\n"
        "//      them here over its elements)\n"
        "//  25  supply carried per element   26  weight per element, in tonnes\n"
        "//  27  shots per load of column 28  28  fire stock per element\n"
        "//  29  value of an element, in millions   30  range (0 = unlimited)\n"
        "//  31  response value: how far the computer players will send the type to answer a\n"
        "//      threat (larger = sent from further; 0 for types that are not sent)\n"
        "//  32  fuel per element             35  attack values by target subclass (9 values); the\n"
        "//      last is the value the computer players rank land units by for inland threats\n"
        "//  37  weapon range against land, air, surface and submarine units (4 values, in the\n"
        "//      map's hex-size units, 0 = cannot engage that class); below one hex size a unit\n"
        "//      fights only its own and the neighbouring hexes. Ranges against air, surface and\n"
        "//      submarine units, and all ranges of aircraft, grow with the map's hex size.\n"
        "//  46  airfield (a base of this kind takes aircraft)\n"
        "//  38  on the map (fixed installation, placed with the map)\n"
        "//  41  key structure kind 2 (port)  42  key structure\n"
        "//  72  settlement: re-graded by the population of its hex at game start\n"
        "//  66  may have a RAWPROD row: what a facility of the type makes (after the UNITS sections)\n"
        "//  69  port (a base of this kind takes ships)     70  base: takes units of its kind\n"
        "//  71  industry: a base whose region orders industry beside it, or a facility that makes goods\n"
        "//  74  key structure kind 1 (airfield)\n"
        "//  95  movement cost this type gives its hex (roads)\n"
        "//  97  entrenchment limit: an own unit of the type lets the land units in its hex dig in\n"
        "//      to this defence bonus (percent); infantry 15-20, light and staff units 10\n"
        "//  92  settlement size threshold, in thousands of people on the hex\n"
        "//  93  units the base builds at once (more orders wait); for a missile, the hangar slots one\n"
        "//      takes aboard               94  base role: 2 a launch facility (takes missiles, no units)\n"
        "//  105 what a base builds (hex mask: 0x7F ground, 0x7E80 air, 0x1F8000 naval): the unit orders\n"
        "//      it takes and the computer players' builds\n"
        "//  103 era in which the type appears\n"
        "//  98  last technology level at which the world community still offers the design (0 = any)\n"
        "//  99  rarity: the world community offers the design on a draw (0..99) below its square\n"
        "//  100 offered by the world community as aid (not 0); no bundled design is\n"
        "//\n";
}

// The types kept by hand: settlements, the transport network, the key structures, the
// field forces and the designs that need research.
inline std::vector<UnitSection> handKeptUnitSections()
{
    std::vector<UnitSection> sections;
    {
        UnitSection s;
        s.comment = "// Settlements, smallest first; 21710 is the capital city. The map brings them and their\n"
                    "// people re-grade them (5: kept for the map editor, no region places one).\n";
        s.rows.push_back(UnitRow(21700, "Hamlet", "A").set(2, "8").set(5, "1").set(3, "8").set(24, "2").set(38, "1").set(44, "1").set(72, "1"));
        s.rows.push_back(UnitRow(21701, "Village", "A").set(2, "8").set(5, "1").set(3, "8").set(24, "3").set(38, "1").set(44, "1").set(72, "1").set(92, "10"));
        s.rows.push_back(UnitRow(21702, "Market Town", "A").set(2, "8").set(5, "1").set(3, "8").set(24, "4").set(38, "1").set(44, "1").set(72, "1").set(92, "25"));
        s.rows.push_back(UnitRow(21703, "Town", "A").set(2, "8").set(5, "1").set(3, "8").set(24, "5").set(38, "1").set(44, "1").set(72, "1").set(92, "50"));
        s.rows.push_back(UnitRow(21704, "Large Town", "A").set(2, "8").set(5, "1").set(3, "8").set(24, "6").set(38, "1").set(44, "1").set(72, "1").set(92, "100"));
        s.rows.push_back(UnitRow(21705, "Small City", "A").set(2, "8").set(5, "1").set(3, "8").set(24, "7").set(38, "1").set(44, "1").set(72, "1").set(92, "200"));
        s.rows.push_back(UnitRow(21706, "City", "A").set(2, "8").set(5, "1").set(3, "8").set(24, "8").set(38, "1").set(44, "1").set(72, "1").set(92, "400"));
        s.rows.push_back(UnitRow(21707, "Large City", "A").set(2, "8").set(5, "1").set(3, "8").set(24, "9").set(38, "1").set(44, "1").set(72, "1").set(92, "800"));
        s.rows.push_back(UnitRow(21708, "Metropolis", "A").set(2, "8").set(5, "1").set(3, "8").set(24, "10").set(38, "1").set(44, "1").set(72, "1").set(92, "1500"));
        s.rows.push_back(UnitRow(21709, "Great Metropolis", "A").set(2, "8").set(5, "1").set(3, "8").set(24, "11").set(38, "1").set(44, "1").set(72, "1").set(92, "3000"));
        s.rows.push_back(UnitRow(21710, "Capital City", "A").set(2, "8").set(5, "1").set(3, "8").set(24, "12").set(38, "1").set(44, "1").set(72, "1"));
        sections.push_back(std::move(s));
    }
    {
        UnitSection s;
        s.comment = "// Transport network and map features: the road is the map's own (5: kept for the map\n"
                    "// editor), bridges and railways are laid from hex to hex.\n";
        s.rows.push_back(UnitRow(21901, "Road", "A").set(2, "9").set(5, "1").set(38, "1").set(95, "5"));
        s.rows.push_back(UnitRow(21903, "Bridge", "A").set(2, "9").set(38, "1"));
        s.rows.push_back(UnitRow(21904, "Railway", "A").set(2, "9").set(38, "1"));
        sections.push_back(std::move(s));
    }
    {
        UnitSection s;
        s.comment = "// Key structures: the seat of government, the main airfield and the main port. Their work\n"
                    "// (23) and value (29) set the upkeep their region pays for them each day.\n";
        s.rows.push_back(UnitRow(21800, "Seat of Government", "A").set(2, "10").set(3, "9").set(23, "30").set(24, "8").set(29, "300").set(38, "1").set(42, "1").set(44, "1"));
        s.rows.push_back(UnitRow(21801, "Strategic Airfield", "A").set(2, "10").set(3, "10").set(23, "40").set(29, "400").set(38, "1").set(42, "1").set(46, "1").set(70, "1").set(74, "1").set(93, "2").set(105, "0x7EFF"));
        s.rows.push_back(UnitRow(21802, "Naval Dockyard", "A").set(2, "10").set(3, "11").set(23, "50").set(29, "500").set(38, "1").set(41, "1").set(42, "1").set(69, "1").set(70, "1").set(93, "2").set(105, "0x1F8000"));
        sections.push_back(std::move(s));
    }
    {
        UnitSection s;
        s.comment = "// Field forces. 6001 is the victory unit: each region's headquarters in the race to the\n"
                    "// scenario's goal hex (victory condition 2); it marches at a foot unit's pace and a little more.\n"
                    "// The surface warships have hangar slots (20) for the missiles they launch: four a frigate,\n"
                    "// eight a destroyer (below).\n";
        s.rows.push_back(UnitRow(6001, "Field Headquarters", "A").set(2, "1").set(3, "7").set(13, "1").set(19, "40").set(23, "1").set(24, "40").set(97, "10").set(103, "10"));
        s.rows.push_back(UnitRow(100, "Rifle Brigade", "A").set(2, "1").set(3, "1").set(13, "3000").set(14, "3").set(19, "30").set(23, "3").set(24, "20").set(28, "2").set(31, "100").at(35, 0, "6").at(35, 1, "2").at(35, 8, "4").at(37, 0, "3").at(37, 1, "2").set(97, "20").set(103, "10"));
        s.rows.push_back(UnitRow(110, "Motor Rifle Brigade", "A").set(2, "1").set(3, "1").set(8, "1").set(13, "3000").set(14, "3").set(19, "60").set(23, "4").set(24, "45").set(28, "2").set(31, "150").set(32, "1").at(35, 0, "5").at(35, 1, "3").at(35, 8, "4").at(37, 0, "4").at(37, 1, "2").set(97, "15").set(103, "20"));
        s.rows.push_back(UnitRow(200, "Armoured Regiment", "A").set(2, "2").set(3, "2").set(8, "2").set(13, "60").set(14, "4").set(19, "50").set(23, "9").set(24, "120").set(28, "4").set(31, "400").set(32, "2").at(35, 0, "400").at(35, 1, "300").at(35, 8, "300").at(37, 0, "5").at(37, 1, "2").set(103, "25"));
        s.rows.push_back(UnitRow(300, "Fighter Wing", "A").set(2, "4").set(3, "4").set(7, "1").set(8, "12").set(13, "24").set(14, "2").set(19, "900").set(23, "6").set(24, "150").set(28, "1").set(30, "1200").set(31, "200").set(32, "2").at(35, 0, "3").at(35, 1, "2").at(37, 0, "5").at(37, 1, "20").at(37, 2, "5").set(103, "25"));
        s.rows.push_back(UnitRow(400, "Frigate", "A").set(2, "6").set(3, "5").set(7, "2").set(8, "10").set(13, "1").set(20, "4").set(14, "20").set(19, "40").set(23, "5").set(24, "200").set(28, "10").set(31, "150").set(32, "5").at(35, 0, "2").at(35, 1, "1").at(37, 0, "15").at(37, 1, "10").at(37, 2, "30").at(37, 3, "10").set(103, "20"));
        s.rows.push_back(UnitRow(410, "Patrol Submarine", "A").set(2, "7").set(3, "6").set(7, "3").set(8, "10").set(13, "1").set(14, "30").set(19, "30").set(23, "4").set(24, "180").set(28, "8").set(31, "150").set(32, "4").at(35, 0, "1").at(35, 1, "1").at(37, 2, "20").at(37, 3, "10").set(103, "30"));
        sections.push_back(std::move(s));
    }
    {
        UnitSection s;
        s.comment = "// Designs that need research: column 104 names the two technologies (TTR) a region must\n"
                    "// know before it can research the design; none is known at the start. Research cost in\n"
                    "// points: 3 x the strength of a whole unit (column 23 x the standard size of the category).\n"
                    "// Each takes the subclass (7) and movement class (8) of its branch.\n";
        s.rows.push_back(UnitRow(120, "Mechanised Infantry", "A").set(2, "1").set(3, "1").set(8, "1").set(13, "3000").set(23, "4").set(24, "60").set(31, "150").at(37, 0, "4").at(37, 1, "2").set(97, "15").set(103, "30").set(14, "3").set(19, "55").set(28, "2").set(32, "1").at(104, 0, "7").at(104, 1, "21"));
        s.rows.push_back(UnitRow(130, "Air Assault Brigade", "A").set(2, "1").set(3, "1").set(13, "3000").set(23, "4").set(24, "70").set(31, "120").at(37, 0, "3").at(37, 1, "2").set(97, "10").set(103, "45").set(14, "3").set(19, "40").set(28, "2").at(104, 0, "11").at(104, 1, "14"));
        s.rows.push_back(UnitRow(210, "Main Battle Tank Regiment", "A").set(2, "2").set(3, "2").set(8, "2").set(13, "60").set(23, "4").set(24, "150").set(31, "450").at(37, 0, "6").at(37, 1, "2").set(103, "40").set(14, "4").set(19, "55").set(28, "4").set(32, "2").at(104, 0, "10").at(104, 1, "21"));
        s.rows.push_back(UnitRow(310, "Jet Fighter Wing", "A").set(2, "4").set(3, "4").set(7, "1").set(8, "12").set(13, "24").set(14, "2").set(19, "1100").set(23, "2").set(24, "200").set(31, "250").at(37, 0, "8").at(37, 1, "40").at(37, 2, "8").set(103, "45").set(28, "1").set(30, "1400").set(32, "2").at(104, 0, "42").at(104, 1, "43"));
        s.rows.push_back(UnitRow(420, "Destroyer", "A").set(2, "6").set(3, "5").set(7, "2").set(8, "10").set(13, "1").set(20, "8").set(14, "25").set(19, "45").set(23, "1.5").set(24, "260").set(31, "200").at(37, 0, "20").at(37, 1, "25").at(37, 2, "35").at(37, 3, "15").set(103, "38").set(28, "12").set(32, "6").at(104, 0, "28").at(104, 1, "43"));
        s.rows.push_back(UnitRow(430, "Attack Submarine", "A").set(2, "7").set(3, "6").set(7, "3").set(8, "10").set(13, "1").set(14, "35").set(19, "35").set(23, "1.5").set(24, "240").set(31, "200").at(37, 2, "25").at(37, 3, "15").set(103, "50").set(28, "10").set(32, "5").at(104, 0, "29").at(104, 1, "9"));
        sections.push_back(std::move(s));
    }
    return sections;
}

// The worth and the weight of one element of each type the game builds, keeps or carries (a
// soldier's share of a brigade, one tank, aircraft, ship or missile, one installation): the
// value in millions (column 29: what building the type costs in money and what its upkeep and
// a unit's worth are reckoned from; an aircraft or ship is worth ten times a land element or
// more, as the computer players' choice of builds weighs them) and the weight in tonnes
// (column 26: what a carrier takes aboard, and the supplies its building and keep use). The road and railway layers of a hex are priced for their upkeep by their
// value, a year a kilometre. The settlements and the plain road, which no one builds, keeps
// or carries, have neither.
struct ValueAndWeight {
    int type;
    const char* value;    // millions an element; nullptr: as the row has it
    const char* weight;   // tonnes an element; nullptr: as the row has it
};
constexpr ValueAndWeight kValuesAndWeights[] = {
    {6001, "2", "200"},                                                    // field headquarters
    {100, "0.05", "0.5"},   {110, "0.15", "2"},    {120, "0.25", "3"},     // infantry
    {130, "0.1", "0.6"},
    {200, "1.5", "45"},     {210, "2.5", "60"},    {620, "2", "25"},       // armour, rockets
    {300, "10", "12"},      {310, "20", "18"},                             // fighters
    {400, "25", "3000"},    {420, "40", "6000"},                           // surface ships
    {410, "30", "2000"},    {430, "45", "7000"},                           // submarines
    {600, nullptr, "2"},    {610, nullptr, "0.7"},  {630, nullptr, "1.5"}, // missiles
    {21800, nullptr, "10"}, {21801, nullptr, "20"}, {21802, nullptr, "20"}, // key structures
    {21903, "0.05", nullptr}, {21904, "0.1", nullptr},                     // road and railway layers
};

inline void giveTypesValueAndWeight(std::vector<UnitSection>& sections)
{
    constexpr int kWeightColumn = 26, kValueColumn = 29;
    for (UnitSection& s : sections)
        for (UnitRow& r : s.rows)
            for (const ValueAndWeight& v : kValuesAndWeights)
                if (r.id == v.type) {
                    if (v.value != nullptr)
                        r.set(kValueColumn, v.value);
                    if (v.weight != nullptr)
                        r.set(kWeightColumn, v.weight);
                }
}

// A unit is built at its type's standard size, the world rules' size for its category, which
// is the full count (column 13) of the category's types of many elements (the brigades of
// category 1 all have 3,000), and the game reckons a unit's build work (column 23, its
// strength too) and material (column 24) by the element. The rows keep both for a whole unit;
// they are written over its elements, so that a unit built at its standard size takes the
// work and the material its row gives, as a ship or a missile of one element does.
inline void spreadUnitFiguresOverElements(std::vector<UnitSection>& sections)
{
    constexpr int kElementsColumn = 13, kWorkColumn = 23, kMaterialColumn = 24;
    for (UnitSection& s : sections)
        for (UnitRow& r : s.rows) {
            const double elements = std::atof(r.value(kElementsColumn).c_str());
            if (elements <= 1.0)
                continue;
            for (const int column : {kWorkColumn, kMaterialColumn}) {
                char text[32];
                std::snprintf(text, sizeof text, "%.7g", std::atof(r.value(column).c_str()) / elements);
                r.set(column, text);
            }
        }
}

inline std::string unitsFileText(const std::vector<UnitSection>& sections)
{
    std::string text = unitsFileHeader();
    for (const UnitSection& s : sections) {
        text += s.comment;
        text += "&&UNITS\t0, \n";
        for (const UnitRow& row : s.rows) {
            text += std::to_string(row.id);
            for (const std::string& v : row.values)
                text += ", " + v;
            text += ",\n";
        }
        text += "&&END\t0, \n";
    }
    return text;
}

} // namespace worldgen
