// Storage of the unit schedule tables: append with doubling growth, vacate, clear.
#include "world/unit_schedule_tables.h"

#include <cstring>

#include "world/unit_record.h"
#include "world/world.h"

UnitScheduleEntry* appendScheduleEntry(World& world, UnitScheduleArray& array, CUnitList& unit)
{
    unfileUnit(unit);
    if (!array.entries) {
        array.entries = std::make_unique<UnitScheduleEntry[]>(kScheduleInitialCapacity);
        std::memset(array.entries.get(), 0, sizeof(UnitScheduleEntry) * kScheduleInitialCapacity);
        array.entries[0].unit = 1;
        array.entries[0].seenBy[0] = kScheduleInitialCapacity;
    } else if (array.count() == array.capacity()) {
        const uint32_t capacity = array.capacity();
        auto grown = std::make_unique<UnitScheduleEntry[]>(size_t(capacity) * 2);
        std::memset(grown.get(), 0, sizeof(UnitScheduleEntry) * capacity * 2);
        std::memcpy(grown.get(), array.entries.get(), sizeof(UnitScheduleEntry) * capacity);
        array.entries = std::move(grown);
        array.entries[0].seenBy[0] = capacity * 2;
        // Growth moves the entries: the units filed here follow them.
        for (uint32_t i = 1; i < array.count(); ++i)
            if (CUnitList* filed = world.unitFromHandle(array.entries[i].unit))
                filed->scheduleEntry = &array.entries[i];
    }
    UnitScheduleEntry& e = array.entries[array.count()];
    ++array.entries[0].unit;
    e.unit = unit.handle;
    std::memcpy(e.seenBy, unit.scheduleWords, sizeof e.seenBy);
    e.hexPos = unit.position;
    e.countdown = 0;
    e.elapsed = 0;
    unit.scheduleEntry = &e;
    return &e;
}

void unfileUnit(CUnitList& unit)
{
    if (unit.scheduleEntry)
        unit.scheduleEntry->unit = 0;
    unit.scheduleEntry = nullptr;
}

void clearScheduleTable(World& world, UnitScheduleTable& table, int highestRegion)
{
    for (int r = 0; r <= highestRegion && r < kScheduleRegions; ++r)
        for (UnitScheduleArray& array : table.arrays[r]) {
            if (!array.entries)
                continue;
            for (uint32_t i = 1; i < array.count(); ++i)
                if (CUnitList* filed = world.unitFromHandle(array.entries[i].unit);
                    filed && filed->scheduleEntry == &array.entries[i])
                    filed->scheduleEntry = nullptr;
            array.entries[0].unit = 1;
        }
}

void restoreScheduleArray(World& world, UnitScheduleArray& array, const UnitScheduleEntry* entries, uint32_t count)
{
    uint32_t capacity = kScheduleInitialCapacity;
    while (capacity < count + 1)
        capacity *= 2;
    array.entries = std::make_unique<UnitScheduleEntry[]>(capacity);
    std::memset(array.entries.get(), 0, sizeof(UnitScheduleEntry) * capacity);
    array.entries[0].unit = count + 1;
    array.entries[0].seenBy[0] = capacity;
    for (uint32_t i = 0; i < count; ++i) {
        UnitScheduleEntry& e = array.entries[i + 1];
        e = entries[i];
        if (CUnitList* unit = world.unitFromHandle(e.unit)) {
            unfileUnit(*unit);
            unit->scheduleEntry = &e;
        } else {
            e.unit = 0;
        }
    }
}

void resetAllScheduleTables(World& world)
{
    for (UnitScheduleTable* table : {&world.activeSchedules, &world.reserveSchedules, &world.arrivingSchedules})
        for (auto& row : table->arrays)
            for (UnitScheduleArray& array : row)
                if (array.entries)
                    array.entries[0].unit = 1;
}
