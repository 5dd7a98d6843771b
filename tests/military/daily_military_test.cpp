// The daily military pass: construction of stock lots, entrenchment, base absorption, upkeep,
// crowding, and the news frequency rules its reports go through.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "military/facilities.h"
#include "military/unit_step.h"
#include "nation/government.h"
#include "nation/news.h"
#include "tests/military/military_fixture.h"

namespace {
constexpr int16_t kLot = 7;          // a stock type built in lots
constexpr int16_t kSpecialBase = 8;  // a special base facility that absorbs split-off units
constexpr int16_t kFortress = 9;     // a facility that raises the hex's entrenchment limit

struct DailyWorld : MilitaryWorld {
    DailyWorld() : MilitaryWorld({"......", "......", "......"})
    {
        World& w = *world;
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < kEffectMultipliers; ++k)
                w.effects[r][k] = 1.0f;
        for (int r = 1; r <= 3; ++r)
            region(r).treasury = 1000.0f;
        UnitType& lot = w.unitTypes[kLot];
        lot.name = newRecordText("Lot");
        lot.flags = kTypeMissile | 0x1000;   // a stock type of standard size 1
        lot.col23 = 1.0f;                    // work per item
        finishUnitTypeRecord(lot);
        UnitType& special = w.unitTypes[kSpecialBase];
        special.name = newRecordText("Special base");
        special.flags = kTypeFacility;
        special.flags2 = kType2Special;
        finishUnitTypeRecord(special);
        UnitType& fortress = w.unitTypes[kFortress];
        fortress.name = newRecordText("Fortress");
        fortress.flags = kTypeFacility;
        fortress.col93to102[4] = 5;          // entrenchment limit
        finishUnitTypeRecord(fortress);
        UnitType& split = w.unitTypes[kPendingSplitType];
        split.name = newRecordText("Split");
        split.flags = 0x1000;
        finishUnitTypeRecord(split);
        w.unitTypes[kRifles].flags |= 0x1000;   // standard size 1
    }

    // A lot of the stock type under construction with `work` left.
    CUnitList& lot(uint32_t id, float work)
    {
        CUnitList& u = addUnit(id, 1, kLot);
        u.stateFlags |= kUnitTypeFlag800;
        u.itemCount = u.fullCount = 1.0f;
        u.simOrder.statusBits = kOrderStatusReserve | kOrderStatusArriving;
        u.viewOrder = u.simOrder;
        u.cost = work;
        fileUnit(*world, ScheduleTableKind::Arriving, u);
        return u;
    }

    CUnitList& soldier(uint32_t id, int x, int y, float items = 1.0f)
    {
        CUnitList& u = placeUnit(id, 1, kRifles, x, y, items);
        u.condition = u.condition2 = 0.5f;
        hex(x, y).unitBits |= 1;
        fileUnit(*world, ScheduleTableKind::Active, u);
        return u;
    }

    void day() { dailyMilitaryPass(*world); }
};
} // namespace

TEST(DailyMilitary, LotFinishesOnlyWhenWorkFallsBelowOne)
{
    DailyWorld f;
    f.region(1).military.specialRequestLimit = 2;
    CUnitList& u = f.lot(0x01000001, 2.0f);
    f.day();   // a day's work is 1: exactly 1 left, not finished
    EXPECT_FLOAT_EQ(u.cost, 1.0f);
    EXPECT_TRUE(u.simOrder.statusBits & kOrderStatusArriving);
    EXPECT_EQ(f.region(1).armyCounters[1], 1);   // holds a production slot
    f.day();
    EXPECT_FALSE(u.simOrder.statusBits & kOrderStatusArriving);
    EXPECT_EQ(u.scheduleEntry, f.world->reserveSchedules.arrays[1][5].entry(1));
    EXPECT_EQ(f.region(1).armyCounters[1], 0);
    EXPECT_LT(f.region(1).treasury, 1000.0f);   // the work was paid for

    // A lot whose type is already held in stock joins that stock and leaves a removed record.
    f.region(1).military.specialRequestLimit = 2;
    CUnitList& next = f.lot(0x01000002, 0.5f);
    f.day();
    EXPECT_TRUE(next.stateFlags & kUnitRemoved);
    EXPECT_EQ(next.itemCount, 0.0f);
    EXPECT_EQ(next.scheduleEntry, nullptr);
    EXPECT_EQ(u.itemCount, 2.0f);
}

TEST(DailyMilitary, WorkRateGrowsWithReadinessAboveTwo)
{
    for (int defcon : {2, 5}) {
        DailyWorld f;
        f.region(1).military.specialRequestLimit = 1;
        f.region(1).simulated.defcon = defcon;
        CUnitList& u = f.lot(0x01000001, 100.0f);
        f.day();
        const float bonus = defcon > 2 ? 3.0f * govTypeFactor(f.region(1).govtype, 5) * 0.125f : 0.0f;
        EXPECT_FLOAT_EQ(100.0f - u.cost, 1.0f + bonus) << defcon;
    }
    // Without a free slot nothing is built.
    DailyWorld g;
    CUnitList& u = g.lot(0x01000001, 100.0f);
    g.day();
    EXPECT_EQ(u.cost, 100.0f);
}

// A unit ordered at a base is built in the base's slots (its build byte, column 93) when the
// base serves the unit's kind (its category word, column 105); at a base that builds only
// ships it is handed back the next day, and its owner is told so on a status line.
TEST(DailyMilitary, BaseBuildsUnitsInItsSlotsForTheKindsItServes)
{
    for (const uint32_t serves : {0x7Fu, 0x1F8000u}) {
        DailyWorld f;
        NewsTemplate& givenUp = *obtainNewsTemplate(463);
        givenUp.kindFlags = kNewsKindStatus;
        givenUp.senderKind = 3;
        givenUp.argKinds[0] = 14;   // a unit type
        givenUp.argKinds[1] = 31;   // a hex
        givenUp.statusText = newRecordText("Production of %s given up: no base of ours at %s builds it");
        UnitType& base = f.world->unitTypes[kAirbase];
        base.col93to102[0] = 1;   // one unit at a time
        base.col105 = serves;
        f.world->unitTypes[kRifles].col23 = 2.0f;   // two days' work at a one-item base
        for (int p : {6, 9, 10})
            f.region(1).products[p].stock = 100.0f;
        CUnitList& site = f.placeUnit(0x01000010, 1, kAirbase, 1, 1, 1.0f);
        fileUnit(*f.world, ScheduleTableKind::Active, site);
        auto order = [&](uint32_t id) -> CUnitList& {
            CUnitList& u = f.addUnit(id, 1, kRifles);
            u.position = packHex(1, 1);
            u.itemCount = u.fullCount = 1.0f;
            u.cost = 2.0f;
            u.simOrder.statusBits = kOrderStatusReserve | kOrderStatusArriving;
            u.viewOrder = u.simOrder;
            fileUnit(*f.world, ScheduleTableKind::Arriving, u);
            return u;
        };
        CUnitList& first = order(0x01000001);
        CUnitList& second = order(0x01000002);
        f.day();
        std::vector<std::string> lines;
        for (const CLListItem* i = statusLines().first; i != nullptr; i = i->next)
            lines.push_back(static_cast<const CStatusLines*>(i)->text);
        clearStatusLineList();
        clearNewsTemplates();
        if (serves != 0x7Fu) {
            EXPECT_TRUE(first.stateFlags & kUnitRemoved);   // no base here builds land units
            EXPECT_TRUE(second.stateFlags & kUnitRemoved);
            EXPECT_EQ(lines, std::vector<std::string>(2, "Production of Rifles given up: no base of ours at X:001 Y:001 builds it"));
            continue;
        }
        EXPECT_TRUE(lines.empty());
        EXPECT_FLOAT_EQ(first.cost, 1.0f);    // holds the one slot
        EXPECT_FLOAT_EQ(second.cost, 2.0f);   // waits for it
        EXPECT_EQ(unitSkills(site)[0], 1);
        f.day();
        EXPECT_FALSE(first.simOrder.statusBits & kOrderStatusArriving);   // built, filed in reserve
        EXPECT_EQ(first.scheduleEntry, f.world->reserveSchedules.arrays[1][0].entry(1));
        EXPECT_FLOAT_EQ(second.cost, 1.0f);   // the freed slot is taken the same day
        EXPECT_EQ(unitSkills(site)[0], 1);
        f.day();
        EXPECT_FALSE(second.simOrder.statusBits & kOrderStatusArriving);
        EXPECT_EQ(unitSkills(site)[0], 0);
        EXPECT_LT(f.region(1).treasury, 1000.0f);   // the work was paid for
    }
}

TEST(DailyMilitary, EntrenchmentGrowsToTheHexLimit)
{
    DailyWorld f;
    CUnitList& open = f.soldier(0x01000001, 1, 1);
    CUnitList& dug = f.soldier(0x01000002, 3, 1);
    CUnitList& fortress = f.placeUnit(0x01000003, 1, kFortress, 3, 1);
    fileUnit(*f.world, ScheduleTableKind::Active, fortress);
    CUnitList& moved = f.soldier(0x01000004, 4, 1);
    moved.defenceBonus = 9;   // more than its new hex allows
    for (int d = 0; d < 8; ++d)
        f.day();
    EXPECT_EQ(open.defenceBonus, 1);    // limit 0: T + 1
    EXPECT_EQ(dug.defenceBonus, 6);     // the fortress's limit 5, + 1
    EXPECT_EQ(moved.defenceBonus, 1);
}

TEST(DailyMilitary, SpecialBaseAbsorbsBelowSevenPointTwo)
{
    for (float items : {0.6f, 0.8f}) {
        DailyWorld f;
        CUnitList& base = f.placeUnit(0x01000001, 1, kSpecialBase, 2, 1);
        base.kind = kBaseSlot;
        base.pendingCount = 6.5f;
        fileUnit(*f.world, ScheduleTableKind::Active, base);
        CUnitList& split = f.placeUnit(0x01000002, 1, kPendingSplitType, 2, 1, items);
        fileUnit(*f.world, ScheduleTableKind::Active, split);
        f.day();
        const bool absorbed = items < 0.7f;
        EXPECT_EQ((split.stateFlags & kUnitRemoved) != 0, absorbed) << items;
        EXPECT_FLOAT_EQ(base.pendingCount, absorbed ? 7.1f : 6.5f) << items;
        EXPECT_EQ(base.simOrder.level, absorbed ? 1 : 0) << items;
    }
}

TEST(DailyMilitary, UpkeepOnDutyAndInReserve)
{
    // V = (value x S) x 0.5 + 0.45 with S = 1, no material columns.
    const float value = 2.0f, V = value * 0.5f + 0.45f;
    for (bool reserve : {false, true}) {
        DailyWorld f;
        f.world->unitTypes[kRifles].col29 = value;
        CUnitList& u = f.placeUnit(0x01000001, 1, kRifles, 1, 1, 1.0f);
        u.alertness = 0.0f;
        if (reserve) {
            u.simOrder.statusBits |= kOrderStatusReserve;
            fileUnit(*f.world, ScheduleTableKind::Reserve, u);
        } else {
            fileUnit(*f.world, ScheduleTableKind::Active, u);
        }
        f.day();
        EXPECT_FLOAT_EQ(f.region(1).military.upkeepTally, (reserve ? 0.22f : 1.1f) * V) << reserve;
    }
}

TEST(DailyMilitary, CrowdedHexWearsQualityDown)
{
    auto qualityWith = [](int units) {
        DailyWorld f;
        for (int i = 0; i < units; ++i)
            f.soldier(0x01000001 + uint32_t(i), 2, 1);
        f.day();
        return f.world->findUnitById(0x01000001)->condition;
    };
    const float seven = qualityWith(7), eight = qualityWith(8);
    EXPECT_FLOAT_EQ(eight, (std::sqrt(std::sqrt(7.0f / 8.0f)) + 9.0f) * seven * 0.1f);
}

TEST(DailyMilitary, ReportFrequencyRules)
{
    // Day 100 (weekday (100 + 2) mod 7 + 1 = 5); the last posting on day 97.
    struct Case {
        uint8_t rule, param;
        bool posts;
    } cases[] = {
        {0, 0, true}, {2, 2, true}, {2, 3, false}, {10, 0, true}, {11, 0, false},
        {12, 0, true}, {20, 5, true}, {20, 4, false}, {99, 0, false},
    };
    for (const Case& c : cases) {
        NewsTemplate t{};
        t.frequencyRule = c.rule;
        t.frequencyParam = c.param;
        t.lastDayFired = 97;
        EXPECT_EQ(newsFrequencyRuleFires(t, 100), c.posts) << int(c.rule) << "/" << int(c.param);
    }
    // Rule 50 as written ("skipped > n"): with n = 3 it posts on every fifth occasion, not
    // every fourth.
    NewsTemplate t{};
    t.frequencyRule = 50;
    t.frequencyParam = 3;
    std::vector<int> posted;
    for (int occasion = 1; occasion <= 10; ++occasion)
        if (newsFrequencyRuleFires(t, uint32_t(occasion)))
            posted.push_back(occasion);
    EXPECT_EQ(posted, (std::vector<int>{5, 10}));
}
