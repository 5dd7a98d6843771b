// Scoring unit types for a region against the weight tables of their type group, and the
// two build passes of the computer player: units at the region's production facilities
// and missiles bought outright.
#pragma once
#include <cstdint>

class World;
class CUnitList;
struct Region;

// Which types scoreUnitType looks at: those the region can field now (both modes off), those
// whose design research is under way, or those it could start researching.
enum class AiTypeMode { Available, Design, Research };

// The best-scoring type of group g for the region, or 0. p (0..1) blends the group's low and
// high weights; flags A, B and C nudge them; s, platforms and levelLimit only matter for
// missiles (group 8). The best score is stored through bestScore when a type was found.
int scoreUnitType(World& world, const Region& region, int g, float p, bool flagA, bool flagB, bool flagC, int s,
                  uint32_t platforms, int levelLimit, float* bestScore, AiTypeMode mode);

// The group family (0, 1 or 2) of a type group, or -1 for a group beyond the tables.
int aiGroupFamily(int group);

// Units of the facility's region at its position that are not facilities and stand in
// reserve or aboard, whose reserve bit 1 equals the bit value.
int countHexReserveUnits(World& world, const CUnitList& facility, int bitValue);

// The build emphasis of the region (percent): 0..2 build categories, 3 missiles, 4..6 the
// three group families.
uint8_t aiBuildEmphasis(const Region& region, int entry);
// The region's preference word (its defence post's standing priorities, command 0x102).
uint32_t aiPreferenceFlags(const Region& region);

// Forgets the per-category index of the unit types (the type table was replaced).
void forgetAiTypeIndex();

// A unit-type's build price: 1 for a type of partial strength, else its group's world price.
float aiBuildPrice(const World& world, int typeId);
