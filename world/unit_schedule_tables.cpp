// Storage of the unit schedule tables: append with doubling growth, vacate, clear, and the
// walk-numbered countdowns of the entries.
#include "world/unit_schedule_tables.h"

#include <cstring>

#include "world/unit_record.h"
#include "world/world.h"

namespace {

uint32_t bitWords(const UnitScheduleArray& array) { return array.capacity() / 64; }

// Marks the entry as possibly due at walk `walk`.
void markDue(UnitScheduleArray& array, uint32_t index, uint32_t walk)
{
    // The mark is only a hint, since walks 64 apart share a slot: walks 66 and 130 both land in
    // slot 2. The exact walk stays in `due`.
    const uint32_t slot = walk % kDueSlots;
    array.dueBits[size_t(slot) * bitWords(array) + index / 64] |= uint64_t(1) << (index % 64);
}

// The walk that next visits the entry: this one for an entry ahead of the walk under way
// (entries appended during a walk lie beyond its end), else the next.
uint32_t nextVisit(const UnitScheduleArray& array, uint32_t index)
{
    // With cursor 5, walkEnd 10 and walks 7, entry 8 is still to be visited by walk 7, while entry
    // 3, entry 5 itself and an appended entry 10 wait for walk 8.
    const bool ahead = array.walkEnd != 0 && index > array.cursor && index < array.walkEnd;
    return ahead ? array.walks : array.walks + (array.walkEnd != 0 ? 1 : 0);
}

// Gives the array room for `capacity` entries, their walk numbers and due marks, keeping
// those it holds.
void growArray(UnitScheduleArray& array, uint32_t capacity)
{
    const uint32_t old = array.capacity();
    auto entries = std::make_unique<UnitScheduleEntry[]>(capacity);
    auto due = std::make_unique<uint32_t[]>(capacity);
    auto since = std::make_unique<uint32_t[]>(capacity);
    auto bits = std::make_unique<uint64_t[]>(size_t(kDueSlots) * (capacity / 64));
    std::memset(entries.get(), 0, sizeof(UnitScheduleEntry) * capacity);
    std::memset(bits.get(), 0, sizeof(uint64_t) * kDueSlots * (capacity / 64));
    if (old != 0) {
        std::memcpy(entries.get(), array.entries.get(), sizeof(UnitScheduleEntry) * old);
        std::memcpy(due.get(), array.due.get(), sizeof(uint32_t) * old);
        std::memcpy(since.get(), array.since.get(), sizeof(uint32_t) * old);
        // A row's width follows the capacity, so the rows are moved one by one: going from 64 to
        // 128 entries, slot 3 moves from word 3 to word 6.
        for (uint32_t slot = 0; slot < kDueSlots; ++slot)
            std::memcpy(bits.get() + size_t(slot) * (capacity / 64), array.dueBits.get() + size_t(slot) * (old / 64),
                        sizeof(uint64_t) * (old / 64));
    } else {
        entries[0].unit = 1;
    }
    // Comes after the copy, which brings the old header and its old capacity along.
    entries[0].seenBy[0] = capacity;
    array.entries = std::move(entries);
    array.due = std::move(due);
    array.since = std::move(since);
    array.dueBits = std::move(bits);
}

void emptyArray(UnitScheduleArray& array)
{
    array.entries[0].unit = 1;
    std::memset(array.dueBits.get(), 0, sizeof(uint64_t) * kDueSlots * bitWords(array));
}

} // namespace

uint16_t scheduleCountdown(const UnitScheduleArray& array, uint32_t index)
{
    const UnitScheduleEntry& e = array.entries[index];
    // A filed entry needs no write per minute: with due 12 the countdown reads 2 when its next
    // visit is walk 10, and 1 when it is walk 11.
    return e.unit == 0 ? e.storedCountdown : uint16_t(array.due[index] - nextVisit(array, index));
}

uint8_t scheduleElapsed(const UnitScheduleArray& array, uint32_t index)
{
    const UnitScheduleEntry& e = array.entries[index];
    return e.unit == 0 ? e.storedElapsed : uint8_t(nextVisit(array, index) - array.since[index]);
}

void setScheduleCounts(UnitScheduleArray& array, uint32_t index, uint16_t countdown, uint8_t elapsed)
{
    UnitScheduleEntry& e = array.entries[index];
    e.storedCountdown = countdown;
    e.storedElapsed = elapsed;
    // Both values are based on the same visit, so reading them back at once returns what was
    // written. Elapsed 5 at visit 0 stores 0xFFFFFFFB, and the unsigned subtraction in
    // scheduleElapsed still gives 5.
    const uint32_t visit = nextVisit(array, index);
    array.due[index] = visit + countdown;
    array.since[index] = visit - elapsed;
    markDue(array, index, array.due[index]);
}

namespace {
// Valid only while the unit's entry pointer lies in the array's present block, which is why growth
// re-points the filed units.
uint32_t entryIndex(const CUnitList& unit) { return uint32_t(unit.scheduleEntry - unit.scheduleArray->entries.get()); }
} // namespace

uint16_t unitCountdown(const CUnitList& unit)
{
    if (!unit.scheduleEntry)
        return 0;
    return unit.scheduleArray ? scheduleCountdown(*unit.scheduleArray, entryIndex(unit))
                              : unit.scheduleEntry->storedCountdown;
}

uint8_t unitElapsed(const CUnitList& unit)
{
    if (!unit.scheduleEntry)
        return 0;
    return unit.scheduleArray ? scheduleElapsed(*unit.scheduleArray, entryIndex(unit))
                              : unit.scheduleEntry->storedElapsed;
}

void setUnitCountdown(CUnitList& unit, uint16_t countdown)
{
    if (UnitScheduleArray* array = unit.scheduleArray)
        setScheduleCounts(*array, entryIndex(unit), countdown, scheduleElapsed(*array, entryIndex(unit)));
}

void restartUnitCountdown(CUnitList& unit, uint16_t countdown)
{
    if (UnitScheduleArray* array = unit.scheduleArray)
        setScheduleCounts(*array, entryIndex(unit), countdown, 0);
}

void beginScheduleWalk(UnitScheduleArray& array)
{
    array.cursor = 0;
    // The end is fixed here, so entries appended by a step wait for the next walk. A missing array
    // counts 1, which leaves nothing to visit.
    array.walkEnd = array.count();
}

uint32_t nextDueEntry(UnitScheduleArray& array)
{
    const uint32_t walk = array.walks;
    // Read afresh for every entry: a stage may grow the array or mark entries ahead.
    for (uint32_t i = array.cursor + 1; i < array.walkEnd;) {
        const uint32_t words = bitWords(array);
        uint64_t* row = array.dueBits.get() + size_t(walk % kDueSlots) * words;
        // Hides the marks below i within its word: for i = 70, word 1 loses the bits of entries 64
        // to 69.
        const uint64_t bits = row[i / 64] & (~uint64_t(0) << (i % 64));
        if (bits == 0) {
            i = (i / 64 + 1) * 64;
            continue;
        }
        i = (i & ~63u) + uint32_t(__builtin_ctzll(bits));
        if (i >= array.walkEnd)
            break;
        const uint64_t bit = uint64_t(1) << (i % 64);
        const uint32_t due = array.due[i];
        // An entry in the same slot but due at a later walk keeps its mark: at walk 46, one due at
        // walk 110 is passed over and found by that same mark 64 walks on.
        if (due % kDueSlots != walk % kDueSlots) {
            row[i / 64] &= ~bit;   // marked for a walk the entry no longer has
        } else if (due == walk) {
            row[i / 64] &= ~bit;
            if (array.entries[i].unit != 0) {
                array.cursor = i;
                // Taken: it reads countdown 0 and keeps its elapsed minutes until its step
                // writes (if the step writes nothing, settleTakenEntry marks it for the next walk).
                array.due[i] = walk + 1;
                // Moving the cursor here shifts the entry's next visit by one walk, which would
                // add a minute to its elapsed time. At walk 10 with since 4, elapsed is 6 before
                // and 11 - 5 = 6 after.
                array.since[i] += 1;
                return i;
            }
        }
        ++i;
    }
    array.cursor = array.walkEnd;
    return 0;
}

void settleTakenEntry(UnitScheduleArray& array, uint32_t index)
{
    // nextDueEntry moved `due` without setting a mark, so an entry whose step wrote nothing would
    // be overlooked. This must run before endScheduleWalk, as the test relies on the current walk
    // number. A countdown of 0 just written also matches, and marking it twice changes nothing.
    if (array.entries[index].unit != 0 && array.due[index] == array.walks + 1)
        markDue(array, index, array.walks + 1);
}

// Leaves the marks and the cursor alone and does not test for a vacated entry, so the result is a
// hint, not a promise that nextDueEntry will take it.
uint32_t peekDueEntry(const UnitScheduleArray& array, uint32_t after)
{
    const uint32_t walk = array.walks;
    const uint32_t words = bitWords(array);
    const uint64_t* row = array.dueBits.get() + size_t(walk % kDueSlots) * words;
    for (uint32_t i = after + 1; i < array.walkEnd;) {
        const uint64_t bits = row[i / 64] & (~uint64_t(0) << (i % 64));
        if (bits == 0) {
            i = (i / 64 + 1) * 64;
            continue;
        }
        i = (i & ~63u) + uint32_t(__builtin_ctzll(bits));
        if (i < array.walkEnd && array.due[i] == walk)
            return i;
        ++i;
    }
    return 0;
}

void endScheduleWalk(UnitScheduleArray& array)
{
    // Clearing walkEnd and raising `walks` together keep the readings steady: an entry behind the
    // cursor in walk 7 had walk 8 as its next visit, and still has.
    array.walkEnd = 0;
    array.cursor = 0;
    ++array.walks;
}

void vacateScheduleEntry(UnitScheduleArray& array, uint32_t index)
{
    UnitScheduleEntry& e = array.entries[index];
    if (e.unit == 0)
        return;
    // Both reads need `unit` still set, since for a vacated entry they return the stored fields.
    e.storedCountdown = scheduleCountdown(array, index);
    e.storedElapsed = scheduleElapsed(array, index);
    e.unit = 0;
}

UnitScheduleEntry* appendScheduleEntry(World& world, UnitScheduleArray& array, CUnitList& unit)
{
    // Done before any growth, since the old entry's index is worked out from the block its pointer
    // lies in.
    unfileUnit(unit);
    if (!array.entries) {
        growArray(array, kScheduleInitialCapacity);
    } else if (array.count() == array.capacity()) {
        growArray(array, array.capacity() * 2);
        // Growth moves the entries: the units filed here follow them.
        for (uint32_t i = 1; i < array.count(); ++i)
            if (CUnitList* filed = world.unitFromHandle(array.entries[i].unit))
                filed->scheduleEntry = &array.entries[i];
    }
    const uint32_t index = array.count();
    UnitScheduleEntry& e = array.entries[index];
    ++array.entries[0].unit;
    e.unit = unit.handle;
    std::memcpy(e.seenBy, unit.scheduleWords, sizeof e.seenBy);
    e.hexPos = unit.position;
    setScheduleCounts(array, index, 0, 0);
    unit.scheduleEntry = &e;
    unit.scheduleArray = &array;
    return &e;
}

void unfileUnit(CUnitList& unit)
{
    if (unit.scheduleEntry && unit.scheduleArray)
        vacateScheduleEntry(*unit.scheduleArray, entryIndex(unit));
    else if (unit.scheduleEntry)
        unit.scheduleEntry->unit = 0;
    unit.scheduleEntry = nullptr;
    unit.scheduleArray = nullptr;
}

void clearScheduleTable(World& world, UnitScheduleTable& table, int highestRegion)
{
    for (int r = 0; r <= highestRegion && r < kScheduleRegions; ++r)
        for (UnitScheduleArray& array : table.arrays[r]) {
            if (!array.entries)
                continue;
            // Only a unit that points back at this very entry is let go, so one filed elsewhere
            // keeps its links.
            for (uint32_t i = 1; i < array.count(); ++i)
                if (CUnitList* filed = world.unitFromHandle(array.entries[i].unit);
                    filed && filed->scheduleEntry == &array.entries[i]) {
                    filed->scheduleEntry = nullptr;
                    filed->scheduleArray = nullptr;
                }
            emptyArray(array);
        }
}

void restoreScheduleArray(World& world, UnitScheduleArray& array, const UnitScheduleEntry* entries, uint32_t count)
{
    uint32_t capacity = kScheduleInitialCapacity;
    // The header takes one place: 63 entries fit a capacity of 64, while 64 need 128.
    while (capacity < count + 1)
        capacity *= 2;
    // Frees the old block and returns the walk number to 0, so `entries` must not point into this
    // array.
    array = UnitScheduleArray{};
    growArray(array, capacity);
    array.entries[0].unit = count + 1;
    for (uint32_t i = 0; i < count; ++i) {
        UnitScheduleEntry& e = array.entries[i + 1];
        e = entries[i];
        if (CUnitList* unit = world.unitFromHandle(e.unit)) {
            if (unit->scheduleArray != &array)   // (an entry of this array's old block is gone)
                unfileUnit(*unit);
            unit->scheduleEntry = &e;
            unit->scheduleArray = &array;
            // No walk is under way and the walk number is 0, so a stored countdown of 7 becomes
            // due at walk 7.
            setScheduleCounts(array, i + 1, e.storedCountdown, e.storedElapsed);
        } else {
            // The place stays as a hole, so the entries after it keep their index.
            e.unit = 0;
        }
    }
}

void resetAllScheduleTables(World& world)
{
    // Looks up no handle, so it does not depend on the filed units still existing.
    for (UnitScheduleTable* table : {&world.activeSchedules, &world.reserveSchedules, &world.arrivingSchedules})
        for (auto& row : table->arrays)
            for (UnitScheduleArray& array : row)
                if (array.entries)
                    emptyArray(array);
}
