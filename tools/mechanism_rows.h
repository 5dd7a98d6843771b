// The rule rows the simulation's further mechanisms act on, written into the bundled rules
// by the world generator: the settlements as the bases the computer players review, the
// default bases and the water base, the facilities ordered beside bases (a research
// institute among them), missiles and the platforms that launch them, the designs the world
// community offers, the order kinds of an attack on one or several units, and the
// technology that opens the satellite launches.
#pragma once
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/unit_rows.h"

namespace worldgen {

// The UNITS columns these rows set, by the number the file's header gives them.
namespace col {
constexpr int kCategory = 2, kMesh = 3, kLevel = 6, kSubclass = 7, kMoveClass = 8, kPlatforms = 11, kElements = 13,
              kManpower = 14, kSpeed = 19, kHangarSlots = 20, kStrength = 23, kMaterial = 24, kSupply = 25, kWeight = 26, kShots = 27,
              kFireStock = 28, kValue = 29, kRange = 30, kResponse = 31, kFuel = 32, kSize = 34, kAttack = 35,
              kWeaponRange = 37, kOnMap = 38, kMissile = 39, kAgainstSubmarines = 40, kKeyStructure = 42,
              kIndustrial = 43, kAirfield = 46, kPort = 69, kTakesUnits = 70, kIndustryBase = 71, kSettlement = 72,
              kLowLevel = 73, kMilitaryBase = 74, kBaseType = 78, kResearch = 79, kStartsAvailable = 86,
              kBuildSlots = 93, kHangarSize = 93, kBaseRole = 94, kEntrenchment = 97, kLastLevel = 98, kRarity = 99, kOfferable = 100, kEra = 103,
              kServiceMask = 105, kBaseCategory = 106;
}

// Base categories (column 106, first value): which bases a facility goes on. A facility
// placed on a hex without a base brings the default base of its category.
constexpr int kCategoryIndustry = 0x1, kCategoryGeneral = 0x2, kCategoryFortified = 0x4, kCategoryWater = 0x8;

// A fixed installation: on the map, built in `days` from `material` (arms) and `supplies`,
// worth `value` millions.
inline UnitRow installation(int id, const char* name, int mesh, int days, int material, int supplies, int value)
{
    UnitRow r(id, name, "A");
    r.set(col::kCategory, 10).set(col::kMesh, mesh).set(col::kOnMap, 1).set(col::kStrength, days);
    r.set(col::kMaterial, material).set(col::kWeight, supplies).set(col::kValue, value);
    return r;
}

// The settlements are the bases of their hexes (slot 6): the computer players review them,
// raise their levels and garrison them. Towns take industry and general facilities and are
// the ground bases of the land units around them; the towns below the capital look after
// the industry of their region.
inline void makeSettlementsBases(std::vector<UnitSection>& sections)
{
    for (UnitSection& s : sections)
        for (UnitRow& r : s.rows) {
            if (r.id < 21700 || r.id > 21710)
                continue;
            r.set(col::kBaseType, 1).set(col::kTakesUnits, 1).at(col::kBaseCategory, 0, kCategoryIndustry | kCategoryGeneral);
            if (r.id != 21710)
                r.set(col::kIndustryBase, 1);
        }
}

// The default bases a facility brings when its hex has none (by its base category: 21002
// industry, 21003 general, 21006 fortified, 21004 on the water), the map editor's default
// units (21003, 21006 where a key structure stands, 21902 on the water), and the facilities
// the computer players order beside their bases.
inline UnitSection baseSection()
{
    UnitSection s;
    s.comment = "// Bases: a hex's base stands in its slot 6 and takes the facilities whose base category\n"
                "// (column 106) it shares; a facility placed where no base stands brings the default base\n"
                "// of its category: 21002 industry (bit 0), 21003 general (bit 1), 21006 fortified (bit 2)\n"
                "// and 21004 on the water (bit 3). 21902 is the base a water hex gets with its first link.\n"
                "// 74 with 73: a military base the computer players garrison; 71: a base whose region\n"
                "// orders industry beside it; 78: a base type; 79: a research facility (research slots\n"
                "// and points each day).\n";
    s.rows.push_back(installation(21002, "Industrial Estate", 9, 20, 10, 5, 200)
                         .set(col::kBaseType, 1).set(col::kIndustryBase, 1)
                         .at(col::kBaseCategory, 0, kCategoryIndustry));
    s.rows.push_back(installation(21003, "Garrison Post", 9, 15, 8, 5, 150)
                         .set(col::kBaseType, 1).set(col::kTakesUnits, 1).set(col::kLowLevel, 1)
                         .set(col::kMilitaryBase, 1).set(col::kEntrenchment, 15)
                         .at(col::kBaseCategory, 0, kCategoryGeneral));
    s.rows.push_back(installation(21004, "Offshore Platform", 11, 40, 20, 10, 600)
                         .set(col::kBaseType, 1).set(col::kPort, 1).set(col::kTakesUnits, 1)
                         .at(col::kBaseCategory, 0, kCategoryWater));
    s.rows.push_back(installation(21006, "Fortress", 9, 30, 20, 10, 500)
                         .set(col::kBaseType, 1).set(col::kTakesUnits, 1).set(col::kLowLevel, 1)
                         .set(col::kMilitaryBase, 1).set(col::kEntrenchment, 25)
                         .at(col::kBaseCategory, 0, kCategoryFortified));
    s.rows.push_back(installation(21902, "Harbour Works", 11, 15, 5, 5, 100)
                         .set(col::kLowLevel, 1).at(col::kBaseCategory, 0, kCategoryWater));
    return s;
}

// The facilities a base review orders: the general facilities by slot (21210 beside a
// production facility without an airfield, 21211 beside an airfield), and the industry of
// each product (first and second choices).
inline UnitSection facilitySection()
{
    UnitSection s;
    s.comment = "// Facilities ordered beside bases: 21210 and 21211 beside a production facility, and the\n"
                "// industry of each product (43: its upkeep is industrial). The research institute (21211)\n"
                "// and the services' research centres (21060) are research facilities (79).\n";
    s.rows.push_back(installation(21210, "Supply Depot", 9, 20, 10, 10, 250)
                         .set(col::kIndustrial, 1).set(col::kLowLevel, 1).at(col::kBaseCategory, 0, kCategoryGeneral));
    s.rows.push_back(installation(21211, "Research Institute", 9, 40, 10, 20, 800)
                         .set(col::kIndustrial, 1).set(col::kLowLevel, 1).set(col::kResearch, 1)
                         .at(col::kBaseCategory, 0, kCategoryGeneral));
    const struct {
        int id;
        const char* name;
    } industry[] = {{21010, "Grain Farms"},      {21013, "Stock Farms"},       {21014, "Sawmills"},
                    {21017, "Ore Mines"},        {21025, "Coal Mines"},        {21028, "Oil Wells"},
                    {21032, "Mineral Works"},    {21038, "Power Station"},     {21050, "Factories"},
                    {21055, "Arms Works"},       {21060, "Research Centres"}};
    for (const auto& f : industry)
        s.rows.push_back(installation(f.id, f.name, 9, 25, 15, 5, 300)
                             .set(col::kIndustrial, 1).set(col::kLowLevel, 1)
                             .at(col::kBaseCategory, 0, kCategoryIndustry));
    // The services' industry is research: its centres give research slots and points.
    s.rows.back().set(col::kResearch, 1);
    return s;
}

// Missiles (stock items of category 8, bought by platform kind and target kind) and the
// platforms that launch them: launchers on land (platform kind 0, a design that needs
// Rocketry) and silos (kind 4, the kind every region may buy for). A missile takes one hangar
// slot aboard; the silo is a launch facility (base role 2: it takes no units, only the
// missiles based at facilities) with room for ten, and the land launcher has a slot for each
// of its launchers (the surface warships' slots are in their rows).
constexpr int kLaunchFacilityRole = 2;
constexpr int kMissileHangarSize = 1, kSiloHangarSlots = 10, kLauncherHangarSlots = 1;
// A missile is a stock item, which the map never draws: its picture number (column 3) names a
// cell of the unit pictures of its own, whose picture shows a missile, and no model.
constexpr int kMissilePicture = 12;
inline UnitSection missileSection()
{
    UnitSection s;
    s.comment = "// Missiles: 39 a stock item, 11 the platform kinds that launch it (bits: 0 land\n"
                "// launchers, 1 aircraft, 2 surface ships, 3 submarines, 4 silos), 35 its attack values\n"
                "// (by target kind: 7 land targets, 2 air, 3 ships, 1 submarines), 34 its size (below 5\n"
                "// bought in fives), 93 the hangar slots one takes aboard. Their launchers: a brigade on\n"
                "// land with a hangar slot (20) for each launcher, a silo, a launch facility (94: 2) with\n"
                "// hangar slots for ten, and the surface warships. 630 needs research.\n";
    s.rows.push_back(UnitRow(600, "Tactical Missile", "A")
                         .set(col::kCategory, 8).set(col::kMesh, kMissilePicture).set(col::kSubclass, 1).set(col::kMoveClass, 13)
                         .set(col::kPlatforms, 0x11).set(col::kElements, 1).set(col::kSpeed, 3000)
                         .set(col::kStrength, 2).set(col::kMaterial, 40).set(col::kValue, 20).set(col::kRange, 600)
                         .set(col::kSize, 2).at(col::kAttack, 0, 12).at(col::kAttack, 1, 4).at(col::kAttack, 6, 12)
                         .at(col::kWeaponRange, 0, 1).set(col::kMissile, 1).set(col::kHangarSize, kMissileHangarSize).set(col::kEra, 30));
    s.rows.push_back(UnitRow(610, "Anti-Ship Missile", "A")
                         .set(col::kCategory, 8).set(col::kMesh, kMissilePicture).set(col::kSubclass, 1).set(col::kMoveClass, 13)
                         .set(col::kPlatforms, 0x17).set(col::kElements, 1).set(col::kSpeed, 2500)
                         .set(col::kStrength, 2).set(col::kMaterial, 50).set(col::kValue, 25).set(col::kRange, 400)
                         .set(col::kSize, 2).at(col::kAttack, 2, 15).at(col::kAttack, 3, 10)
                         .at(col::kWeaponRange, 2, 1).set(col::kMissile, 1).set(col::kHangarSize, kMissileHangarSize).set(col::kEra, 35));
    // A longer-ranged missile that needs research (Rocketry and Radar): the one missile design
    // the world community offers.
    s.rows.push_back(UnitRow(630, "Cruise Missile", "A")
                         .set(col::kCategory, 8).set(col::kMesh, kMissilePicture).set(col::kSubclass, 1).set(col::kMoveClass, 13)
                         .set(col::kPlatforms, 0x11).set(col::kElements, 1).set(col::kSpeed, 2000)
                         .set(col::kStrength, 3).set(col::kMaterial, 70).set(col::kValue, 35).set(col::kRange, 1200)
                         .set(col::kSize, 3).at(col::kAttack, 0, 16).at(col::kAttack, 2, 8).at(col::kAttack, 6, 16)
                         .at(col::kWeaponRange, 0, 1).set(col::kMissile, 1).set(col::kHangarSize, kMissileHangarSize).set(col::kEra, 45).at(104, 0, 41)
                         .at(104, 1, 43));
    s.rows.push_back(UnitRow(620, "Rocket Artillery Brigade", "A")
                         .set(col::kCategory, 2).set(col::kMesh, 2).set(col::kMoveClass, 2).set(col::kPlatforms, 0x1).set(col::kElements, 60)
                         .set(col::kHangarSlots, kLauncherHangarSlots).set(col::kManpower, 10).set(col::kSpeed, 40).set(col::kStrength, 5).set(col::kMaterial, 80)
                         .set(col::kFireStock, 4).set(col::kResponse, 200).set(col::kFuel, 1)
                         .at(col::kAttack, 0, 8).at(col::kAttack, 8, 4).at(col::kWeaponRange, 0, 2)
                         .set(col::kEntrenchment, 10).set(col::kEra, 30).at(104, 0, 41).at(104, 1, 7));
    s.rows.push_back(installation(21230, "Missile Silo", 9, 30, 30, 10, 700)
                         .set(col::kPlatforms, 0x10).set(col::kLowLevel, 1).set(col::kHangarSlots, kSiloHangarSlots)
                         .set(col::kBaseRole, kLaunchFacilityRole)
                         .at(col::kBaseCategory, 0, kCategoryFortified));
    return s;
}

// The designs that need research are offered by the world community as aid (column 100),
// always on its draw (rarity 10: a draw below 100), at any technology level.
inline void makeDesignsOfferable(std::vector<UnitSection>& sections)
{
    for (UnitSection& s : sections)
        for (UnitRow& r : s.rows)
            if (r.value(104, 0) != "0" || r.value(104, 1) != "0")
                r.set(col::kOfferable, 1).set(col::kRarity, 10);
}

// The field forces that need no research are known to every region from the start
// (column 86 with level 0): the computer players build them to replace their losses.
constexpr int kStartingDesigns[] = {100, 110, 200, 300, 400, 410, 600, 610};

inline void makeStartingDesignsAvailable(std::vector<UnitSection>& sections)
{
    for (UnitSection& s : sections)
        for (UnitRow& r : s.rows)
            for (const int id : kStartingDesigns)
                if (r.id == id)
                    r.set(col::kStartsAvailable, 1);
}

// Every group of the mechanisms' unit rows, added after the hand-kept ones.
inline void addMechanismUnitRows(std::vector<UnitSection>& sections)
{
    makeSettlementsBases(sections);
    sections.push_back(baseSection());
    sections.push_back(facilitySection());
    sections.push_back(missileSection());
    makeDesignsOfferable(sections);
    makeStartingDesignsAvailable(sections);
}

// ORDERS rows of the order kinds a click on enemy units gives: 9 attacks the one enemy unit
// on the hex and follows it, 11 attacks the units at war on the hex (with its facility); and
// of the kinds the computer players' answers give: 34 (a carrier puts its cargo ashore) and
// 41 (a garrison, or a large army's units, sent to a hex of any owner).
inline std::string mechanismOrderRows()
{
    return "// Kinds 9 and 11, given by a click on enemy units: 9 attacks the one enemy unit on the hex\r\n"
           "// and follows it (0x00020000: the unit follows the order's target unit), 11 the units at\r\n"
           "// war on the hex and its facility.\r\n"
           "&&ORDERS\t0, \r\n"
           "9, \"Attack unit\", 0x0, 1, 1, 1, 1, 0x80000000, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0x30100, 0x0, 3, 3, \r\n"
           "11, \"Attack units\", 0x0, 1, 1, 1, 1, 0x80000000, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0x10100, 0x0, 3, 3, \r\n"
           "&&END\t0, \r\n"
           "// Kinds the computer players give: 34 sends a loaded carrier to a hex to put its units\r\n"
           "// ashore there (0x04000000: the carried units leave at the order's second hex, the hex given);\r\n"
           "// 41 sends a unit to a hex of any owner, at war or not (a base's garrison, or a large\r\n"
           "// army's share of an attack); it ends there, the unit free for the next order.\r\n"
           "&&ORDERS\t0, \r\n"
           "34, \"Land troops\", 0x0, 1, 1, 1, 1, 0x0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0x4040000, 0x0, 1, 1, \r\n"
           "41, \"Advance\", 0x0, 1, 1, 1, 1, 0x0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0x40000, 0x0, 1, 1, \r\n"
           "&&END\t0, \r\n";
}

// The world community (the world entity, whose technology level the scenario sets high)
// knows at the start the technologies the offered designs rest on: their rows carry the
// start-known flag (0x2). They all lie above the eras any region knows at the start.
constexpr int kWorldKnownTechnologies[] = {9, 10, 11, 14, 21, 28, 29, 41, 42, 43};

// A TTR row ("index, ..., flags") with the start-known flag set when the world community
// knows the technology; other rows as they are.
inline std::string markedTechnologyRow(const std::string& line)
{
    const int index = std::atoi(line.c_str());
    bool known = false;
    for (const int t : kWorldKnownTechnologies)
        known = known || t == index;
    if (!known)
        return line;
    // The start-known flag is the row's 17th value (the index first).
    size_t at = 0;
    for (int field = 0; field < 16; ++field) {
        at = line.find(", ", at);
        if (at == std::string::npos)
            return line;
        at += 2;
    }
    if (at >= line.size())
        return line;
    std::string marked = line;
    marked[at] = '1';
    return marked;
}

// The technology that opens the satellite launches (effect 210), with its name and the
// effect's name.
inline std::string mechanismTechnologySections()
{
    return "&&TTR\t0, \n"
           "46, 3, 60, 46, 15, 41, 210, 4, 0, 0.02, 8.5, 85000000, 88, 88, 6, 0, 0, 0, 0, 0,\n"
           "&&END\t0, \n"
           "&&TTRTEXT\t0, \n"
           "46, \"Launch Vehicles\", \"Rockets that put satellites in orbit.\",\n"
           "&&END\t0, \n"
           "&&TECHEFFECTSTEXT\t0, \n"
           "210, \"Satellite launches\",\n"
           "&&END\t0, \n";
}

} // namespace worldgen
