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
    // Minutes until the unit is stepped again (interval - 1) and minutes counted down since
    // its last step, as stored: a filed entry's live values are kept by its array (below)
    // and written here only when the entry is vacated or saved.
    uint16_t storedCountdown;
    uint8_t storedElapsed;
    uint8_t reserved;
};
#pragma pack(pop)
static_assert(sizeof(UnitScheduleEntry) == 44);

constexpr int kScheduleRegions = 256;
static_assert(kScheduleRegions > UINT8_MAX);   // a unit's owner (one byte) is always a row
constexpr int kScheduleCategories = 6;       // unit classes 0..3, facilities 4, special 5
constexpr uint32_t kScheduleInitialCapacity = 64;

constexpr uint32_t kDueSlots = 64;            // due marks by walk, modulo this

// One array: header entry 0 then the entries. A missing array holds no units.
//
// The minute walk visits each walked array once a minute, stepping the entries whose
// countdown has run out and counting the others down. Rather than count every entry down,
// the array numbers its walks and keeps for each entry the walk that steps it (`due`) and the
// walk its elapsed minutes count from (`since`); a countdown written while the array is being
// walked counts from this walk for an entry ahead of the walk's place and from the next one
// for the rest, as counting down would. A bitmap per walk (modulo kDueSlots) marks the
// entries that may be due, so that a walk looks only at those.
struct UnitScheduleArray {
    std::unique_ptr<UnitScheduleEntry[]> entries;
    std::unique_ptr<uint32_t[]> due;       // by entry index
    std::unique_ptr<uint32_t[]> since;
    std::unique_ptr<uint64_t[]> dueBits;   // kDueSlots rows of capacity / 64 words
    uint32_t walks = 0;      // the walk under way, else the next one
    uint32_t cursor = 0;     // the entry the walk under way is at
    uint32_t walkEnd = 0;    // the count the walk under way began with; 0 between walks

    uint32_t count() const { return entries ? entries[0].unit : 1; }
    uint32_t capacity() const { return entries ? entries[0].seenBy[0] : 0; }
    UnitScheduleEntry* entry(uint32_t index) { return entries && index < count() ? &entries[index] : nullptr; }
};

// The live countdown and elapsed minutes of a filed entry (a vacated one keeps its stored ones).
uint16_t scheduleCountdown(const UnitScheduleArray& array, uint32_t index);
uint8_t scheduleElapsed(const UnitScheduleArray& array, uint32_t index);
// Writes an entry's countdown and elapsed minutes, as the step and the stages do.
void setScheduleCounts(UnitScheduleArray& array, uint32_t index, uint16_t countdown, uint8_t elapsed);

// The same for a filed unit's entry; nothing (0) for a unit that is not filed.
uint16_t unitCountdown(const CUnitList& unit);
uint8_t unitElapsed(const CUnitList& unit);
void setUnitCountdown(CUnitList& unit, uint16_t countdown);       // elapsed minutes kept
void restartUnitCountdown(CUnitList& unit, uint16_t countdown);   // elapsed minutes back to 0

// The minute walk of one array: begin, take the entries due in index order (0 when none is
// left; the entry taken reads countdown 0 until its step writes the next one) and settle each
// after its step, end. peekDueEntry names the next entry due after `after` without taking it
// (0 when none), for fetching ahead.
void beginScheduleWalk(UnitScheduleArray& array);
uint32_t nextDueEntry(UnitScheduleArray& array);
void settleTakenEntry(UnitScheduleArray& array, uint32_t index);
uint32_t peekDueEntry(const UnitScheduleArray& array, uint32_t after);
void endScheduleWalk(UnitScheduleArray& array);
// Vacates entry `index`, keeping its countdown and elapsed minutes as they stand.
void vacateScheduleEntry(UnitScheduleArray& array, uint32_t index);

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
