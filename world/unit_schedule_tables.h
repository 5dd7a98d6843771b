// The three per-region unit schedule tables of the world (active, reserve, arriving): for
// each of 256 regions and 6 categories a growable array of 44-byte entries whose entry 0 is
// the header. Filing rules belong to the military; this holds the storage.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

class World;
class CUnitList;

#pragma pack(push, 1)
// One filed unit. In entry 0 of an array, `unit` holds the count of entries in use (header
// included, so 1 means empty) and seenBy[0] the capacity.
struct UnitScheduleEntry {
    uint32_t unit;               // the unit's handle in the world; 0 = vacated
    uint32_t seenBy[8];          // copied from the unit when filed
    uint32_t hexPos;             // the unit's packed hex when filed
    uint16_t countdown;          // minutes until the unit is stepped again (interval - 1)
    uint8_t elapsed;             // minutes counted down since its last step
    uint8_t reserved;
};
#pragma pack(pop)
static_assert(sizeof(UnitScheduleEntry) == 44);

constexpr int kScheduleRegions = 256;
constexpr int kScheduleCategories = 6;       // unit classes 0..3, facilities 4, special 5
constexpr uint32_t kScheduleInitialCapacity = 64;

// One array: header entry 0 then the entries. A missing array holds no units.
struct UnitScheduleArray {
    std::unique_ptr<UnitScheduleEntry[]> entries;
    uint32_t count() const { return entries ? entries[0].unit : 1; }
    uint32_t capacity() const { return entries ? entries[0].seenBy[0] : 0; }
    UnitScheduleEntry* entry(uint32_t index) { return entries && index < count() ? &entries[index] : nullptr; }
};

struct UnitScheduleTable {
    UnitScheduleArray arrays[kScheduleRegions][kScheduleCategories];
};

// Appends an entry for the unit to the array (allocating 64 entries, or doubling a full array
// and re-pointing the units of the moved entries), vacating the unit's present entry first.
// Returns the new entry.
UnitScheduleEntry* appendScheduleEntry(World& world, UnitScheduleArray& array, CUnitList& unit);
// Vacates the unit's entry (the entry stays as a hole) and clears its back reference.
void unfileUnit(CUnitList& unit);
// Empties every array of the table (count back to 1) and clears the back references of the
// units filed there; the blocks stay.
void clearScheduleTable(World& world, UnitScheduleTable& table, int highestRegion);
// Replaces the array's entries with the given ones (their `unit` fields hold unit handles,
// 0 for a vacated entry), in order, and points each unit at its entry: a loaded game's
// tables as they stood when it was saved.
void restoreScheduleArray(World& world, UnitScheduleArray& array, const UnitScheduleEntry* entries, uint32_t count);

// Drops every entry of the three tables without touching units: used when the world's units
// are freed or replaced, so that no entry outlives its unit.
void resetAllScheduleTables(World& world);
