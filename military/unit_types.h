// Unit-type values the military reads by name, the derivation run after each UNITS row, and
// the two type queries: whether a region may field a type, and a type's value by column id.
#pragma once
#include <cstdint>

#include "world/unit_types.h"
#include "world/world.h"

class World;
struct Region;

// Named views of the unit-type record (UNITS columns given in data/INI/UNITS.CSV).
inline uint8_t typeLevel(const UnitType& t) { return t.col6; }
inline uint8_t typeLimitByte(const UnitType& t) { return t.col4; }
inline uint8_t typeEditorOnly(const UnitType& t) { return t.col5; }
inline uint8_t typeSubclass(const UnitType& t) { return t.col7; }
inline uint8_t typeClassGroup(const UnitType& t) { return t.extra9; }
// The class group of a target subclass (UNITS column 7, the index of the attack values a
// target is hit with): subclasses 0..3 are the four groups (land, air, surface ships,
// submarines), the rest (special weapons) count as ground.
inline uint8_t classGroupOfSubclass(int subclass) { return subclass >= 0 && subclass < 4 ? uint8_t(subclass) : 0; }
inline uint8_t typeFireRate(const UnitType& t) { return t.col9; }
inline uint8_t typeDeckCapacity(const UnitType& t) { return t.col10; }
// The platform byte (column 11): for a base, the platform kinds it serves; for a missile, its
// basing mask, the kinds of carrier that may take it on and launch it (bit 1 << the carrier's
// class group: 0 land launchers, 1 aircraft, 2 surface ships, 3 submarines; 0x10 a facility,
// the silos). The design lists group a missile by bits 0..3 of it.
inline uint8_t typePlatforms(const UnitType& t) { return t.col11; }
inline uint16_t typeDefaultFullCount(const UnitType& t) { return t.col13; }
inline uint16_t typeManpowerPerItem(const UnitType& t) { return t.col14; }
inline uint16_t typeSuccessor(const UnitType& t) { return t.col15; }
inline uint16_t typeSpeed(const UnitType& t) { return t.col19; }
inline uint16_t typeHangarSlotsPerItem(const UnitType& t) { return t.col20; }
inline uint16_t typeSensor(const UnitType& t, int i) { return t.col21[i & 1]; }
inline float typeBuildWorkPerItem(const UnitType& t) { return t.col23; }
inline float typeValueMillions(const UnitType& t) { return t.col29; }
inline float typeWeightPerItem(const UnitType& t) { return t.col26; }
// A type's cost ratio: its value by the work of building it (what its upkeep is reckoned
// from); 0 for a type that takes no work.
inline float typeCostRatio(const UnitType& t) { return t.col23 > 0.0f ? t.col29 / t.col23 : 0.0f; }
inline float typeLoad2PerItem(const UnitType& t) { return t.col25; }
inline float typeShotLoadPerItem(const UnitType& t) { return t.col27; }
inline float typeLoad1PerItem(const UnitType& t) { return t.col28; }
inline float typeRange(const UnitType& t) { return t.col30; }
inline float typeMoveBase(const UnitType& t) { return t.extra80[1]; }
inline float typeLoad0PerItem(const UnitType& t) { return t.col32; }
// Attack values by target subclass: nine from the row, the tenth from the spare word.
inline uint16_t typeAttack(const UnitType& t, int subclass)
{
    if (subclass >= 0 && subclass < 9) return t.col35[subclass];
    return subclass == 9 ? t.extra118 : 0;
}
// The special attack value (attack mode 3): no column of the type rows fills it yet, so it
// is 0 (unitTypeColumnValue's column 21 says the same).
inline uint16_t typeAttackSpecial(const UnitType&) { return 0; }
inline uint8_t typeDerivedBits(const UnitType& t) { return t.extra14[0]; }
// How hard the type's units are to see (the hit-size byte), and its military sound cues:
// launch, strike, fire and destroyed.
inline uint8_t typeHitSize(const UnitType& t) { return t.col90; }
inline uint8_t typeSound(const UnitType& t, int i) { return t.col106[i & 3]; }
inline uint8_t typeBasingMask(const UnitType& t) { return typePlatforms(t); }
// The weapon group of a stock type, the index of its region's stock counters: 0 area
// weapons, 2 restricted, 3 others.
inline int stockGroupOf(const UnitType& t) { return (t.flags2 & 0x60000) ? 0 : (t.flags2 & 0x10000) ? 2 : 3; }
inline uint8_t typeHangarSizePerItem(const UnitType& t) { return t.col93to102[0]; }   // slots one item takes aboard
inline uint8_t typeBaseRole(const UnitType& t) { return t.col93to102[1]; }   // non-zero: takes no units
inline uint8_t typeHexMoveValue(const UnitType& t) { return t.col93to102[2]; }
inline uint8_t typeHexMoveValue10(const UnitType& t) { return t.col93to102[3]; }

// The material columns paid by construction and upkeep: product 9 by the material cost
// (column 24), product 6 by column 25, as the dismantling refund counts them.
inline float typeCostPerItemB(const UnitType& t) { return t.col24; }
inline float typeCostPerItemA(const UnitType& t) { return t.col25; }
// The entrenchment limit an own unit of the type gives its hex (column 97), and for a base
// the units it can build at once (column 93, the byte the computer players' build planning
// reads as the base's capacity; a base is never carried, so it is not read as a hangar size).
inline uint8_t typeEntrenchmentLimit(const UnitType& t) { return t.col93to102[4]; }
inline uint8_t typeBuildSlots(const UnitType& t) { return t.col93to102[0]; }
// What the world community reads of a design it may offer: the last technology level at
// which it is still offered (column 98; 0 = no limit), its rarity (column 99: offered on a
// draw below the square) and whether it is offered at all (column 100, not 0).
inline uint8_t typeLastLevel(const UnitType& t) { return t.col93to102[5]; }
inline uint8_t typeRarity(const UnitType& t) { return t.col93to102[6]; }
inline uint8_t typeOfferable(const UnitType& t) { return t.col93to102[7]; }
// The defence fields of a facility type (column 107's four bytes and column 101), read by the
// defence department's facility list: its defence class bits (bit 2: a defence facility), its
// zone byte Z (0: it belongs to the region's defence network; otherwise it guards only its own
// hex), its area cover A (the hexes around it that it covers), its point defence D (its own
// strength against attack), and its defence mask: the defence classes its area cover works
// against, matched against the world's four defence class masks (`gDefenceClassMasks`).
inline uint8_t typeDefenceClassBits(const UnitType& t) { return t.col107[0]; }
inline uint8_t typeDefenceZone(const UnitType& t) { return t.col107[1]; }
inline uint8_t typeDefenceArea(const UnitType& t) { return t.col107[2]; }
inline uint8_t typeDefencePoint(const UnitType& t) { return t.col107[3]; }
inline uint8_t typeDefenceMask(const UnitType& t) { return t.col93to102[8]; }
constexpr uint8_t kDefenceFacilityBit = 0x4;
// The world's defence class masks, one per class 0 land, 1 air, 2 sea, 3 missiles (section
// DEFCLASSES); 0 until the rules are read.
constexpr int kDefenceClasses = 4;
extern uint8_t gDefenceClassMasks[kDefenceClasses];
// What a base builds (column 105, a bit per unit category), and the categories a carrier kind
// takes in: ground, air and naval; category 8 (kind 3) is built at no base.
inline uint32_t typeServiceMask(const UnitType& t) { return t.col105; }
inline uint32_t carrierKindServiceMask(int kind)
{
    constexpr uint32_t kMasks[3] = {0x7F, 0x7E80, 0x1F8000};
    return kind >= 0 && kind < 3 ? kMasks[kind] : 0;
}
// What a type costs, as the build pages price it. The base cost (column 23, also the work
// one element takes to build) and the build cost (column 24); the three further cost
// components are the material values a dismantled unit gives back: 1 column 24 (paid in
// product 9), 2 column 25 (product 6), 3 column 26 (product 10); other indices have none.
inline float typeBaseCost(const UnitType& t) { return t.col23; }
inline float typeBuildCost(const UnitType& t) { return t.col24; }
inline float typeCostComponent(const UnitType& t, int i)
{
    return i == 1 ? t.col24 : i == 2 ? t.col25 : i == 3 ? t.col26 : 0.0f;
}
// The price group (the class group, 0..3) and its factors on the build cost and on the
// running cost (the price of keeping one in service).
inline uint8_t typePriceGroup(const UnitType& t) { return typeClassGroup(t); }
constexpr float kPriceGroupBuildFactor[4] = {1.0f, 1.5f, 2.0f, 2.5f};
constexpr float kPriceGroupRunningFactor[4] = {0.02f, 0.04f, 0.03f, 0.03f};
// The weapon group of a stock type: 0 for the two strike kinds, 2 for the third, else 3.
inline int typeWeaponGroup(const UnitType& t)
{
    return (t.flags2 & 0x60000) ? 0 : (t.flags2 & 0x10000) ? 2 : 3;
}

// Type flags named by the military.
constexpr uint32_t kTypeFacility = 0x1;
constexpr uint32_t kTypeMissile = 0x2;
constexpr uint32_t kTypeAirfield = 0x100;
constexpr uint32_t kTypeFlag1000 = 0x1000;     // partial strength: counted by the item
constexpr uint32_t kTypeTerrainCap = 0x400000;
constexpr uint32_t kType2RawProduction = kUnitTypeMayHaveRawProduction;   // its eleven outputs
constexpr uint32_t kType2Port = 0x8;
constexpr uint32_t kType2Base = 0x10;
constexpr uint32_t kType2Producer = 0x400;      // its outputs count apart from the hex's resources
constexpr uint32_t kType2Special = 0x1000;
constexpr uint32_t kType2Disabled = 0x1000000;   // never fielded or offered
constexpr uint32_t kType2HoldersOnly = 0x4000000; // fielded only by regions that hold the design
constexpr int kMoveClassSea = 10;       // movement kind 2 (ports)
constexpr int kMoveClassAir = 12;       // movement kind 1 (airfields)
constexpr int kMoveClassRocket = 13;    // kind 1, with the special movement rules
constexpr int kMoveClassRail = 15;
constexpr int kMoveClassCap = 14;       // the terrain cost column used as a cap

// The carrier kind of a type: 2 for class group 3, 3 for category 8, else the class group.
inline uint8_t typeCarrierKind(const UnitType& t)
{
    return typeClassGroup(t) == 3 ? 2 : (t.unitCategory == 8 ? 3 : typeClassGroup(t));
}

// Derives the fields of a type record just read.
void finishUnitTypeRecord(UnitType& type);
// The player options' all-units mode (third flag word, no key: a console code sets it, every
// game start clears it): every type may be fielded, whatever the region has.
constexpr uint32_t kOptionAllUnits = 0x8;
// 1 when the region may field the type (region -1: no region tests; knownMode -1: skip).
// optionFlags is the player options' third flag word (0x8 all units, 0x800 none, 0x1000 no
// successor check, 0x4000 no region-value cap), passed in by the caller.
int canFieldUnitType(const World& world, const UnitType& type, int carrierKind, int maxLevel, int region,
                     bool checkSuccessor, int knownMode, bool useOptions, int weaponGroupMode,
                     uint32_t optionFlags = 0);
// The region has the design: its known bit, and both prerequisite technologies.
bool regionHasType(const World& world, const UnitType& type, int region);
// The type's allowed-region letters (UNITS column 12) meet the region's letters (`worldavail`,
// a letter mask once the region's game has started): a type meant for other kinds of region
// is not the region's to field, build or place.
bool typeAllowedInRegion(const UnitType& type, const Region& region);
// A type's value by column id 1..90; 0 for other ids.
float unitTypeColumnValue(const World& world, int columnId, const UnitType& type);
// The standard size (build value) of a type: 1 for a type of partial strength (flag 0x1000),
// else the world rules' default for its category (twice the category-14 value for movement
// class 12 in category 14).
float standardSizeOf(const World& world, const UnitType& type);
