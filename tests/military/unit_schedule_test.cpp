// The schedule tables: growth with back references, holes, categories, the rebuild and the
// derived movement values, and the walk-numbered countdowns against counting down.
#include <gtest/gtest.h>

#include <random>
#include <vector>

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
    setUnitCountdown(*units[0], 30);
    fileUnit(w, ScheduleTableKind::Active, *units[0]);
    EXPECT_EQ(array.entries[1].unit, 0u);
    EXPECT_EQ(units[0]->scheduleEntry, &array.entries[65]);
    EXPECT_EQ(unitCountdown(*units[0]), 0);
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

namespace {

// The minute walk of one array as the step drives it: the entries taken, in order.
template <class OnTaken>
void walkOnce(UnitScheduleArray& array, OnTaken&& onTaken)
{
    beginScheduleWalk(array);
    for (uint32_t i = nextDueEntry(array); i != 0; i = nextDueEntry(array)) {
        onTaken(i);
        settleTakenEntry(array, i);
    }
    endScheduleWalk(array);
}

} // namespace

// While entry 3 is stepped in minute 0, one countdown is written: an entry ahead of the walk
// counts from this minute, one behind it (or the stepped entry itself) from the next.
TEST(UnitSchedule, CountdownWritesAheadOfAndBehindTheWalk)
{
    struct Case {
        uint32_t target;
        uint16_t countdown;
        bool restart;     // elapsed minutes back to 0, else kept
        int minute;       // when the target is stepped next
        int elapsed;      // and the elapsed minutes it is stepped with
    } cases[] = {
        {4, 0, false, 0, 0}, {4, 2, false, 2, 2}, {5, 3, true, 3, 3},       // ahead
        {1, 0, false, 1, 1}, {2, 2, false, 3, 3}, {2, 2, true, 3, 2},       // behind: counted once already
        {3, 0, true, 1, 0},  {3, 4, true, 5, 4},                             // the stepped entry
        {6, 0, true, 1, 0},                                                  // appended during the walk
    };
    for (const Case& c : cases) {
        MilitaryWorld f({"....", "...."});
        World& w = *f.world;
        std::vector<CUnitList*> units;
        for (uint32_t id = 1; id <= 6; ++id)
            units.push_back(&f.addUnit(0x01000000 | id, 1, kRifles));
        for (int i = 0; i < 5; ++i) {
            fileUnit(w, ScheduleTableKind::Active, *units[i]);
            restartUnitCountdown(*units[i], i == 2 ? 0 : 100);
        }
        UnitScheduleArray& array = w.activeSchedules.arrays[1][0];
        int steppedAt = -1, elapsed = -1;
        for (int minute = 0; minute < 10 && steppedAt < 0; ++minute)
            walkOnce(array, [&](uint32_t i) {
                if (minute == 0 && i == 3) {
                    if (c.target == 6)
                        fileUnit(w, ScheduleTableKind::Active, *units[5]);
                    else if (c.restart)
                        restartUnitCountdown(*units[c.target - 1], c.countdown);
                    else
                        setUnitCountdown(*units[c.target - 1], c.countdown);
                    if (c.target != 3)
                        restartUnitCountdown(*units[2], 100);
                    return;
                }
                if (i == c.target && steppedAt < 0) {
                    steppedAt = minute;
                    elapsed = scheduleElapsed(array, i);
                    EXPECT_EQ(scheduleCountdown(array, i), 0);
                }
                restartUnitCountdown(*w.unitFromHandle(array.entries[i].unit), 100);
            });
        SCOPED_TRACE(testing::Message() << "entry " << c.target << " countdown " << c.countdown);
        EXPECT_EQ(steppedAt, c.minute);
        EXPECT_EQ(elapsed, c.elapsed);
    }
}

// Against counting every entry down each minute: random countdown writes anywhere in the
// array during the walk, vacated entries, units filed again (the array grows mid-walk), long
// countdowns (elapsed minutes wrap at 256) and steps that write nothing.
TEST(UnitSchedule, WalkNumberedCountdownsMatchCountingDown)
{
    MilitaryWorld f({"....", "...."});
    World& w = *f.world;
    std::vector<CUnitList*> units;
    for (uint32_t id = 1; id <= 90; ++id)
        units.push_back(&f.addUnit(0x01000000 | id, 1, kRifles));
    struct Counted {
        CUnitList* unit;   // null: vacated
        uint16_t countdown;
        uint8_t elapsed;
    };
    std::vector<Counted> model(1, Counted{nullptr, 0, 0});
    std::mt19937 rng(7);
    const auto draw = [&](int n) { return int(rng() % uint32_t(n)); };
    const auto file = [&](CUnitList& u) {
        for (Counted& m : model)
            if (m.unit == &u)
                m.unit = nullptr;
        fileUnit(w, ScheduleTableKind::Active, u);
        model.push_back({&u, 0, 0});
    };
    for (int i = 0; i < 40; ++i)
        file(*units[i]);
    UnitScheduleArray& array = w.activeSchedules.arrays[1][0];
    const auto agree = [&] {
        ASSERT_EQ(array.count(), model.size());
        for (uint32_t j = 1; j < model.size(); ++j) {
            if (!model[j].unit) {
                ASSERT_EQ(array.entries[j].unit, 0u) << j;
                continue;
            }
            ASSERT_EQ(array.entries[j].unit, model[j].unit->handle) << j;
            ASSERT_EQ(scheduleCountdown(array, j), model[j].countdown) << j;
            ASSERT_EQ(scheduleElapsed(array, j), model[j].elapsed) << j;
        }
    };
    int stepped = 0;
    for (int minute = 0; minute < 400; ++minute) {
        const size_t end = model.size();
        size_t cursor = 0;
        // The model's walk to its next due entry, counting down those it passes.
        const auto modelNext = [&]() -> uint32_t {
            while (++cursor < end) {
                Counted& m = model[cursor];
                if (!m.unit)
                    continue;
                if (m.countdown == 0)
                    return uint32_t(cursor);
                --m.countdown;
                ++m.elapsed;
            }
            return 0;
        };
        beginScheduleWalk(array);
        for (uint32_t i = nextDueEntry(array);; i = nextDueEntry(array)) {
            ASSERT_EQ(i, modelNext()) << "minute " << minute;
            if (i == 0)
                break;
            ++stepped;
            for (int k = draw(3); k > 0; --k) {
                const int what = draw(10);
                const uint32_t j = 1 + uint32_t(draw(int(model.size()) - 1));
                if (what < 6 && model[j].unit) {
                    const uint16_t c = uint16_t(draw(4) == 0 ? 60 + draw(300) : draw(6));
                    if (what < 3) {
                        restartUnitCountdown(*model[j].unit, c);
                        model[j].elapsed = 0;
                    } else {
                        setUnitCountdown(*model[j].unit, c);
                    }
                    model[j].countdown = c;
                } else if (what < 8 && model[j].unit && j != i) {
                    unfileUnit(*model[j].unit);
                    model[j].unit = nullptr;
                } else if (what >= 8) {
                    file(*units[size_t(draw(int(units.size())))]);
                }
                agree();
            }
            if (model[i].unit && draw(5) != 0) {   // else the step writes nothing
                const uint16_t c = uint16_t(draw(8) == 0 ? 200 + draw(100) : draw(80));
                restartUnitCountdown(*model[i].unit, c);
                model[i] = {model[i].unit, c, 0};
            }
            settleTakenEntry(array, i);
        }
        endScheduleWalk(array);
        agree();
    }
    EXPECT_GT(stepped, 300);
    EXPECT_GT(array.capacity(), 64u);
}
