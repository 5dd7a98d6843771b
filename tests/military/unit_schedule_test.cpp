// The schedule tables: growth with back references, holes, categories, the rebuild and the
// derived movement values.
#include <gtest/gtest.h>

#include "tests/military/military_fixture.h"

TEST(UnitSchedule, TheSixtyFourthFilingDoublesTheArrayAndMovesTheBackReferences)
{
    MilitaryWorld f({"....", "...."});
    World& w = *f.world;
    std::vector<CUnitList*> units;
    for (uint32_t i = 1; i <= 64; ++i) {
        units.push_back(&f.addUnit(0x01000000 | i, 1, kRifles));
        fileUnit(w, ScheduleTableKind::Active, *units.back());
    }
    UnitScheduleArray& array = w.activeSchedules.arrays[1][0];
    EXPECT_EQ(array.capacity(), 128u);
    EXPECT_EQ(array.count(), 65u);
    EXPECT_EQ(units[63]->scheduleEntry, &array.entries[64]);   // the new unit is entry 64
    for (uint32_t i = 1; i < 64; ++i) {
        ASSERT_EQ(units[i - 1]->scheduleEntry, &array.entries[i]);
        EXPECT_EQ(array.entries[i].unit, units[i - 1]->handle);
    }

    // Filing again leaves a hole and appends a fresh entry, stepped at the next walk.
    array.entries[1].countdown = 30;
    fileUnit(w, ScheduleTableKind::Active, *units[0]);
    EXPECT_EQ(array.entries[1].unit, 0u);
    EXPECT_EQ(units[0]->scheduleEntry, &array.entries[65]);
    EXPECT_EQ(units[0]->scheduleEntry->countdown, 0);
}

TEST(UnitSchedule, CategoriesTablesAndTheRebuild)
{
    MilitaryWorld f({"....", "...."});
    World& w = *f.world;
    CUnitList& rifles = f.placeUnit(0x01000001, 1, kRifles, 1, 1);
    CUnitList& fighter = f.placeUnit(0x01000002, 1, kFighter, 1, 1);
    CUnitList& base = f.placeUnit(0x01000003, 1, kAirbase, 2, 1);
    base.simOrder.statusBits = kOrderStatusReserve;   // a facility stays active
    CUnitList& rockets = f.addUnit(0x01000004, 1, kRocket);
    rockets.stateFlags |= kUnitTypeFlag800;
    rockets.simOrder.statusBits = kOrderStatusReserve;
    CUnitList& arriving = f.addUnit(0x01000005, 1, kRifles);
    arriving.simOrder.statusBits = kOrderStatusReserve | kOrderStatusArriving;
    CUnitList& removed = f.addUnit(0x01000006, 1, kRifles);
    removed.stateFlags |= kUnitRemoved;
    CUnitList& untyped = f.addUnit(0x01000007, 1, 0);

    EXPECT_EQ(rebuildUnitSchedules(w), 5);
    struct Case {
        CUnitList* unit;
        UnitScheduleTable* table;
        int category;
    };
    const Case cases[] = {{&rifles, &w.activeSchedules, 0},   {&fighter, &w.activeSchedules, 1},
                          {&base, &w.activeSchedules, 4},     {&rockets, &w.reserveSchedules, 5},
                          {&arriving, &w.arrivingSchedules, 0}};
    for (const Case& c : cases) {
        UnitScheduleArray& array = c.table->arrays[1][c.category];
        ASSERT_NE(c.unit->scheduleEntry, nullptr);
        EXPECT_TRUE(c.unit->scheduleEntry > &array.entries[0] && c.unit->scheduleEntry < &array.entries[0] + array.count())
            << c.unit->id;
    }
    EXPECT_EQ(removed.scheduleEntry, nullptr);
    EXPECT_EQ(untyped.scheduleEntry, nullptr);

    // A second rebuild: the arriving entry is vacated and appended again (holes accumulate
    // there), the active table starts afresh.
    UnitScheduleEntry* firstArriving = arriving.scheduleEntry;
    EXPECT_EQ(rebuildUnitSchedules(w), 5);
    EXPECT_EQ(firstArriving->unit, 0u);
    EXPECT_EQ(w.arrivingSchedules.arrays[1][0].count(), 3u);
    EXPECT_EQ(w.activeSchedules.arrays[1][0].count(), 2u);

    // Freeing the world's units resets every table.
    w.freeUnits();
    EXPECT_EQ(w.arrivingSchedules.arrays[1][0].count(), 1u);
    EXPECT_EQ(rebuildUnitSchedules(w), 0);
}

TEST(UnitSchedule, DerivedMovementValues)
{
    struct Case {
        uint16_t speed;
        uint8_t moveClass, subclass;
        uint32_t setting0;
        uint32_t unitFlags;
        float moveRate, perHex, speedFactor;
        int32_t minutes;
    };
    // hexSpan 10, timeScale 1: m = speed x 12 / 10 x 0.015277778.
    const Case cases[] = {
        {100, 0, 0, 1, 0, 1.8333334f, 1.0f, 1.0f, 4},                  // land, 100 %
        {100, 0, 0, 3, 0, 3.6666667f, 2.0f, 2.0f, 2},                  // 200 %
        {1000, 0, 0, 3, 0, 36.666668f, 2.0f, 2.0f, 20},                // v = 12000: no scaling
        {4000, 0, 1, 1, 0, 18.333334f, 0.25f, 1.0f, 160},              // class group 1: k = 0.5, x 0.5
        {1000, kMoveClassRocket, 0, 1, 0x80000, 2.2916667f, 0.125f, 1.5f, 27},   // at most 50 %, x 1.5
    };
    for (const Case& c : cases) {
        MilitaryWorld f({"...."});
        World& w = *f.world;
        UnitType& t = w.unitTypes[kRifles];
        t.col19 = c.speed;
        t.classByte = c.moveClass;
        t.extra9 = c.subclass;
        t.extra80[1] = 10.0f;   // moveBase
        w.effects[1][13] = 1.0f;
        CUnitList& u = f.addUnit(0x01000001, 1, kRifles);
        u.itemCount = 1.0f;
        u.load0 = 4.0f;
        u.stateFlags = c.unitFlags;
        u.simOrder.settings = c.setting0;
        updateMovementValues(w, u, true);
        SCOPED_TRACE(c.speed);
        EXPECT_FLOAT_EQ(u.moveRate, c.moveRate);
        EXPECT_FLOAT_EQ(u.moveRatePerHex, c.perHex);
        EXPECT_FLOAT_EQ(u.speedFactor, c.speedFactor);
        EXPECT_EQ(u.moveMinutes, c.minutes);
    }
    // Speed 0: no rate, and the minutes keep their value.
    MilitaryWorld f({"...."});
    CUnitList& u = f.addUnit(0x01000001, 1, kAirbase);
    u.moveMinutes = 77;
    u.moveRate = 3.0f;
    updateMovementValues(*f.world, u, true);
    EXPECT_EQ(u.moveRate, 0.0f);
    EXPECT_EQ(u.moveMinutes, 77);
}
