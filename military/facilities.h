// Facilities and hex improvements: placing a facility in one of a hex's seven slots (six
// ordinary slots and the base slot 6), the two link improvements a hex record holds, their
// daily wear and removal, and the base facility's counters and pending count.
#pragma once
#include <cstdint>

class World;
class CUnitList;
struct Hex;
struct UnitType;

// Fixed unit types of the facility rules.
constexpr int kDefaultBaseBit0 = 21002;
constexpr int kDefaultBaseBit1 = 21003;
constexpr int kDefaultBaseBit3 = 21004;
constexpr int kDefaultBaseBit2 = 21006;
constexpr int kWaterBaseType = 21902;     // the base a water hex gets with its first improvement
constexpr int kPendingSplitType = 352;    // units split off a base's pending count
constexpr int kBaseSlot = 6;
constexpr uint8_t kImprovementCompleteCondition = 240;

// Unit flag of a unit made by an immediate run and not yet simulated (excluded).
constexpr uint32_t kUnitExcluded = 0x40000000;

// Named views of the type record used by the facility rules.
uint8_t typeBaseCategory(const UnitType& t);
uint16_t typeFacilityPrerequisite(const UnitType& t, int i);
float typeImportance(const UnitType& t);
const float* typeProductTable(const World& world, const UnitType& t);   // 11 outputs, or none
// The base a facility of the base category goes on when its hex has none: bit 3 first
// (21004), then bit 2 (21006), bit 1 (21003), bit 0 (21002); 0 for none.
int defaultBaseFor(uint8_t category);

// Hex helpers: a hex's terrain cost for movement class 0, water terrain (flag bit 0), and a
// hex that land units cannot use (class-0 cost 0 and no hex flag 0x40).
int32_t hexLandCost(const World& world, const Hex& hex);
bool hexTerrainWater(const World& world, const Hex& hex);
bool hexBareWater(const World& world, const Hex& hex);
uint32_t hexPackedPosition(const World& world, const Hex& hex);
// The neighbour of a hex in direction 0..5 (east-west wrap), none off the map.
Hex* hexNeighbourOf(World& world, const Hex& hex, int direction);

// The facility in a slot (0..6) of the hex: the first facility unit of the hex list, not
// removed, typed, of that kind. The simulated run skips excluded units; the immediate run
// counts them only on the local player's hexes.
CUnitList* hexFacilityInSlot(World& world, const Hex& hex, int slot, bool simulated);
// A live facility on the hex (not removed, typed, not excluded) whose type has the second
// flag bits; none otherwise.
CUnitList* hexFacilityWithFlags2(World& world, const Hex& hex, uint32_t bits);

// Places (or with testOnly tests) a facility of the type in the hex: 1 when it is (or
// would be) placed. The immediate run makes the unit under construction with the command
// id; the simulated run binds that unit to its slot.
int placeFacility(World& world, Hex& hex, bool simulated, uint32_t commandId, int typeId, float count,
                  bool testOnly, bool complete, bool localOnly);
// Whether the hex's resources leave room for a producing type: some product the type makes
// is used below the hex's capacity for it (the capacity by the hex's resource level; what the
// producers there make, plus the market's base yield for that level where it applies, counts
// as used).
bool facilityResourceTest(World& world, const Hex& hex, const UnitType& type);
// Whether the hex's resources let the type be placed: a type that makes goods (second-flag
// bit 0 and a product table, not kept apart by bit 10) when the resource test passes; any
// other type always.
bool facilityFitsHexResources(World& world, const Hex& hex, const UnitType& type);
// Starts an improvement link (type 21903 or 21904) from the hex in a direction 0..5.
int startHexImprovement(World& world, Hex& hex, bool simulated, uint32_t commandId, int improvementType,
                        int direction, bool complete, bool localOnly);
void initImprovementSlot(World& world, Hex& hex, int slot, bool simulated, int improvementType);
void setImprovementDirection(World& world, Hex& hex, bool simulated, int slot, int link, int direction, bool force);
// One day of wear of an improvement slot; removes the hex's links when worn out.
void wearHexImprovement(World& world, Hex& hex, int slot);
void removeHexImprovement(World& world, Hex& hex, int slot);
// Joins the valid links of an improvement slot (0 or 1) with the neighbours they point at:
// a neighbour's slot of the same improvement type that has no link back takes one on a
// free link (simulated copy, published to the view copy).
void linkImprovementNeighbours(World& world, Hex& hex, int slot);
// The state nibble of an improvement slot in one copy (simulated or the view copy).
uint8_t improvementNibble(const Hex& hex, int slot, bool simulated);
void setImprovementNibble(Hex& hex, int slot, bool simulated, uint8_t nibble);
// The wear rate of the hex's facilities and improvements.
float hexWearRate(const Hex& hex);

// A base that builds units of the carrier kind (0 ground, 1 air, 2 naval): a placed, live
// facility, not excluded, of a base type that takes units (no other role), with build slots
// and a service mask that serves the kind; `onDuty` also asks that it is neither in reserve nor
// carried. A unit under construction is built only at such a base: every build order places
// its units at one, and the daily pass gives up a unit whose hex holds none.
bool baseBuildsFor(World& world, const CUnitList& base, int carrierKind, bool onDuty);
// Adds delta to one of the base facility's four counters (0..3), kept within 0..255, and
// returns the new value; 0 and no change without a base facility.
int adjustHexBaseCounter(World& world, Hex& hex, int counter, int delta);
// The four counter bytes of a unit.
uint8_t* unitSkills(CUnitList& unit);
// Splits a base facility's pending count off as new units on its hex.
void drainBasePending(World& world, CUnitList& base);
// The support of the units around a hex for its facilities (1 plus their weighted items,
// square-rooted above 1); noteFlag20 tells whether any of the hexes has hex flag 0x20.
float hexFacilitySupport(World& world, const Hex& hex, bool* noteFlag20 = nullptr);
