// The politics and economy pass, and the base review with its military goals.
#include <gtest/gtest.h>

#include "ai/ai_passes.h"
#include "ai/politics_pass.h"
#include "tests/ai/ai_fixture.h"
#include "world/game_options.h"

namespace {

// Regions 1 (acting), 2 and 3, all led by the computer, of one government and continent.
struct PoliticsWorld : AiWorld {
    PoliticsWorld() {
        World& w = *world;
        w.obtainRegion(3);
        w.rebuildRegionIndex();
        region(3).status = kRegionComputer;
        for (int r = 1; r <= 3; ++r) {
            region(r).treasury = 0.0f;
            region(r).immediate.programmeRequests = 0x1F;
        }
        w.state.turnCounter = 100;
        w.state.currentDay = 10;
    }
    // The pass number the acting region's pass will start from, with its generator left as
    // it was.
    uint32_t passNumber() {
        AiRegionState& s = aiRegionState(1);
        const uint32_t before = s.chance;
        const bool seeded = s.chanceSeeded;
        const uint32_t draw = aiChance(*world, 1);
        s.chance = before;
        s.chanceSeeded = seeded;
        return uint32_t(int32_t(region(1).treasury)) + (draw >> 2) + world->state.currentDay;
    }
    // A treasury for region r that makes the pass number come to `want` mod m after r.
    void steer(int r, uint32_t& N, uint32_t want, uint32_t m) {
        const uint32_t base = N + uint32_t(r);
        const uint32_t add = (want + m - base % m) % m;
        region(r).treasury = float(add);
        N = base + add;
    }
    void hostile(int r) {
        region(1).trust[r] = -1.0f;
        region(1).grievance[r] = 1.0f;
    }
};

TEST(AiPolitics, WarComesWithTheSecondSightingOfAQualifyingRegion) {
    PoliticsWorld p;
    // Region 1 has three units, 2 and 3 one each, seen by region 1.
    for (uint32_t id = 1; id <= 3; ++id) p.addUnit(id, 1, 1, 1);
    for (int r = 2; r <= 3; ++r) p.addUnit(100 + r, uint8_t(r), 8, 1).scheduleWords[0] = 0x2;
    p.hostile(2);
    p.hostile(3);
    uint32_t N = p.passNumber();
    p.steer(2, N, 3, 10);
    p.steer(3, N, 3, 10);
    planAiPolitics(*p.world, p.region(1));
    const auto wars = p.queued(kCmdDeclareWar);
    ASSERT_EQ(wars.size(), 1u);
    EXPECT_EQ(wars[0].a0, 3u);
    EXPECT_EQ(aiRegionState(2).commonEnemy.load(), 3);   // every region marks the enemy
}

TEST(AiPolitics, GivingUpEndsThePassBeforeReadiness) {
    PoliticsWorld p;
    aiRegionState(1).distress = 201;
    p.region(1).immediate.defcon = 3;
    planAiPolitics(*p.world, p.region(1));
    EXPECT_EQ(p.queued(0xB5).size(), 1u);
    EXPECT_TRUE(p.queued(kCmdDefcon).empty());
    EXPECT_TRUE(p.queued(0x9E).empty());
}

TEST(AiPolitics, ReadinessFallsInPeaceAndNoSwitchIsTurnedOnWithoutMoney) {
    PoliticsWorld calm;
    calm.region(1).immediate.defcon = 3;
    calm.region(1).immediate.programmeRequests = 0;
    planAiPolitics(*calm.world, calm.region(1));
    const auto lower = calm.queued(kCmdDefcon);
    ASSERT_EQ(lower.size(), 1u);
    EXPECT_EQ(lower[0].a0, 2u);
    const auto policy = calm.queued(0xA0);
    ASSERT_EQ(policy.size(), 1u);
    EXPECT_EQ(policy[0].a0, 0x1Fu);

    PoliticsWorld tense;
    tense.region(1).immediate.cabinet[5].priorities = 0x8;   // tension
    planAiPolitics(*tense.world, tense.region(1));
    EXPECT_TRUE(tense.queued(0x9E).empty());
    tense.region(1).treasury = 1e6f;
    planAiPolitics(*tense.world, tense.region(1));
    EXPECT_FALSE(tense.queued(0x9E).empty());
}

// The yearly mobilisation order follows the day's count of group-2 units in reserve, and is
// withdrawn after 36 more passes.
TEST(AiPolitics, ReservesOfGroupTwoBringTheMobilisationOrder) {
    const uint32_t savedFlags = gGameOptions.flags2;
    gGameOptions.flags2 |= 0x8000000u;   // the rare yearly checks come every pass
    // Tension (the defence post's priority 0x8) brings the readiness decisions.
    PoliticsWorld none;
    none.region(1).immediate.cabinet[5].priorities = 0x8;
    none.region(1).work.dayUnitCounts[4 + 2] = 5;   // in service only
    planAiPolitics(*none.world, none.region(1));
    EXPECT_TRUE(none.queued(0x96).empty());

    PoliticsWorld held;
    held.region(1).immediate.cabinet[5].priorities = 0x8;
    held.region(1).work.dayUnitCounts[2] = 1;
    planAiPolitics(*held.world, held.region(1));
    auto orders = held.queued(0x96);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].a0, 14u);
    EXPECT_EQ(orders[0].a1, 1u);
    for (int pass = 0; pass < 36; ++pass) planAiPolitics(*held.world, held.region(1));
    EXPECT_EQ(held.queued(0x96).size(), 1u);
    planAiPolitics(*held.world, held.region(1));
    orders = held.queued(0x96);
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_EQ(orders[1].a1, 0u);
    gGameOptions.flags2 = savedFlags;
}

// Region 1's base (type 7) at its capital (2, 3) on an urban hex.
struct BaseWorld : AiWorld {
    CUnitList* base = nullptr;
    BaseWorld() {
        UnitType& t = world->unitTypes[7];
        t.name = 1;
        t.flags = 0x1;
        t.flags2 = 0x1000;
        base = &addUnit(500, 1, 2, 3, 7);
        base->stateFlags = 0x2000;
        world->hexAt(2, 3)->flags |= kHexUrban;
        region(1).immediate.capitalx = 2;
        region(1).immediate.capitaly = 3;
        world->state.currentDay = 3;   // reviewed on rows 3, 10, ...
    }
};

TEST(AiConstruction, ABaseAtTheCapitalAsksForAGarrisonAndALevel) {
    BaseWorld b;
    planAiConstruction(*b.world, b.region(1));
    const auto notices = b.held(1);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, 0);
    EXPECT_EQ(notices[0].value, 7500);
    EXPECT_EQ(notices[0].wanted, 5);
    EXPECT_EQ(notices[0].packedHex, packHex(2, 3));
    EXPECT_EQ(b.queued(0x12E).size(), 1u);
}

TEST(AiConstruction, NoCapitalOrAnotherWeekdayOrAFullLevelAsksLess) {
    struct Case {
        bool capital;
        uint32_t day;
        uint8_t level;
        size_t notices;
        size_t levels;
    };
    const Case cases[] = {
        {false, 3, 0, 0, 0},
        {true, 4, 0, 0, 0},
        {true, 3, 7, 1, 0},   // a base level never passes 7
    };
    for (const Case& c : cases) {
        BaseWorld b;
        if (!c.capital) b.region(1).immediate.capitalx = b.region(1).immediate.capitaly = 0;
        b.world->state.currentDay = c.day;
        b.base->viewOrder.level = c.level;
        planAiConstruction(*b.world, b.region(1));
        EXPECT_EQ(b.held(1).size(), c.notices) << c.capital << " " << c.day;
        EXPECT_EQ(b.queued(0x12E).size(), c.levels) << c.capital << " " << c.day;
    }
}

TEST(AiConstruction, ADifficultyAboveFourReviewsAForeignBaseWithoutFault) {
    for (uint8_t difficulty : {uint8_t(4), uint8_t(5), uint8_t(9)}) {
        BaseWorld b;
        b.world->setup.head.difficulty[0] = difficulty;
        b.world->hexAt(2, 3)->secondRegion = 2;   // ground region 2 holds
        for (uint32_t day = 3; day < 3 + 7 * 40; day += 7) {
            b.world->state.currentDay = day;
            planAiConstruction(*b.world, b.region(1));
        }
        EXPECT_FALSE(b.held(1).empty());
    }
}

TEST(AiConstruction, TheFrontTargetBecomesNoticesOnceAtTheTargetsKeyHexOfToday) {
    // Region 2 holds no key structure, so its key hex is its capital. A front hex remembered
    // from earlier that region 1 has since taken must not stop the front.
    struct Case {
        bool taken;       // region 1 owns the remembered hex (8, 4)
        bool capital;     // region 2 keeps its capital at (9, 5)
        size_t notices;
    };
    const Case cases[] = {{false, true, 2}, {true, true, 2}, {true, false, 0}};
    for (const Case& c : cases) {
        BaseWorld b;
        b.region(2).keyHexes[0] = packHex(8, 4);
        if (c.taken)
            b.world->hexAt(8, 4)->owner = 1;
        if (c.capital) {
            b.region(2).simulated.capitalx = 9;
            b.region(2).simulated.capitaly = 5;
        }
        aiRegionState(1).frontTarget = 2;
        b.world->state.currentDay = 4;   // no base review today
        planAiConstruction(*b.world, b.region(1));
        const auto notices = b.held(1);
        ASSERT_EQ(notices.size(), c.notices) << c.taken << " " << c.capital;
        EXPECT_EQ(aiRegionState(1).frontTarget.load(), 0);
        if (c.notices == 0)
            continue;
        EXPECT_EQ(notices[0].packedHex, packHex(9, 5));
        planAiConstruction(*b.world, b.region(1));
        EXPECT_EQ(b.held(1).size(), c.notices);
    }
}

} // namespace
