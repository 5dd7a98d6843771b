// The unit schedule tables: per region and category, growable arrays of schedule entries.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#pragma pack(push, 1)
// One scheduled unit. Entry 0 of every array is the header instead: unit holds the count
// in use (so it starts at 1) and words[0] the capacity.
struct UnitScheduleEntry {
    uint32_t unit;               // unit handle; 0 = empty entry
    uint32_t words[8];           // copied from the unit
    uint32_t hex;                // packed hex
    uint16_t countdown;          // minutes
    uint8_t elapsed;
    uint8_t reserved;
};
#pragma pack(pop)
static_assert(sizeof(UnitScheduleEntry) == 44);

constexpr int kScheduleRegions = 256;
constexpr int kScheduleCategories = 6;       // unit classes 0..3, facilities 4, special 5
constexpr uint32_t kScheduleInitialCapacity = 64;

// The entries of one region and category.
using UnitScheduleArray = std::vector<UnitScheduleEntry>;

// One of the three tables (active units and facilities; reserve; arriving and being built).
struct UnitScheduleTable {
    UnitScheduleArray slots[kScheduleRegions][kScheduleCategories];
};

enum class ScheduleTableKind : uint8_t { Active = 0, Reserve = 1, Arriving = 2 };

class World;
// Rebuilds the schedule tables from the world's unit list.
void rebuildUnitSchedules(World& world);

class CUnitList;
// Files the unit under its category in a table, in the row of its owner (or of `region`),
// vacating its present entry. Nothing is filed until the schedule tables are built.
UnitScheduleEntry* fileUnit(World& world, ScheduleTableKind table, CUnitList& unit, int region = -1);
// Vacates the unit's entry and clears its back reference.
void unfileUnit(CUnitList& unit);
