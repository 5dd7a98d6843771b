// The politics and economy pass, and the base review with its military goals.
#include <gtest/gtest.h>

#include <cstring>

#include "ai/ai_passes.h"
#include "ai/politics_pass.h"
#include "military/unit_types.h"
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
            region(r).immediate.platformPermission = 0x1F;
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
    calm.region(1).immediate.platformPermission = 0;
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

// The census of every unit (units per owner active and in reserve, and the regions that have
// seen each owner's units) against a count made by walking the unit list, over random
// units: removed, pending and untyped ones, placed ones (seen, not counted), owners changed
// behind the owner index's back and units added after a census.
TEST(AiPolitics, CensusMatchesAWalkOfTheUnitList) {
    AiWorld fixture;
    World& w = *fixture.world;
    const auto recount = [&w](AiCensus& want) {
        want = AiCensus(w);
        std::memset(want.active, 0, sizeof want.active);
        std::memset(want.reserve, 0, sizeof want.reserve);
        for (RegionSet& s : want.seen) s.clear();
        for (CLListItem* item = w.units.first; item; item = item->next) {
            const auto& u = *static_cast<const CUnitList*>(item);
            if ((u.stateFlags & (kUnitRemoved | kUnitPending)) || !unitTypeById(w, u.unitType)) continue;
            for (unsigned r = 0; r < 256; ++r)
                if ((u.scheduleWords[r / 32] >> (r % 32)) & 1u) want.seen[r].add(u.owner);
            if (u.stateFlags & kUnitPlaced) continue;
            ((u.simOrder.statusBits & kOrderStatusReserve) ? want.reserve : want.active)[u.owner] += 1;
        }
        for (unsigned r = 0; r < 256; ++r) want.seen[r].remove(r);
    };
    const auto same = [](const AiCensus& got, const AiCensus& want) {
        for (int r = 0; r < 256; ++r) {
            ASSERT_EQ(got.active[r], want.active[r]) << "owner " << r;
            ASSERT_EQ(got.reserve[r], want.reserve[r]) << "owner " << r;
            ASSERT_EQ(std::memcmp(got.seen[r].words, want.seen[r].words, sizeof want.seen[r].words), 0) << "region " << r;
        }
    };
    uint32_t draw = 12345;
    const auto next = [&draw] { return draw = draw * 1103515245u + 12345u, draw >> 8; };
    const uint8_t owners[] = {0, 1, 2, 3, 31, 32, 200, 255};
    uint32_t id = 1;
    const auto addRandomUnits = [&](int count) {
        for (int i = 0; i < count; ++i) {
            CUnitList& u = fixture.addUnit(id++, owners[next() % 8], 1, 1, int(next() % 5));   // type 0: untyped
            const uint32_t f = next();
            u.stateFlags = (f & 1 ? kUnitRemoved : 0) | (f & 2 ? kUnitPending : 0) | (f & 12 ? 0 : kUnitPlaced);
            u.simOrder.statusBits = (next() & 1) ? kOrderStatusReserve : 0;
            for (uint32_t& word : u.scheduleWords) word = (next() % 3 == 0) ? next() * 2654435761u : 0;
        }
    };
    addRandomUnits(300);
    AiCensus want(w);
    recount(want);
    same(AiCensus(w), want);
    // Owners changed directly (the index still lists the units under their old owners).
    for (CLListItem* item = w.units.first; item; item = item->next)
        if (next() % 4 == 0) static_cast<CUnitList*>(item)->owner = owners[next() % 8];
    recount(want);
    same(AiCensus(w), want);
    addRandomUnits(50);
    recount(want);
    same(AiCensus(w), want);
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

// A held base weighs its garrison by its count: a count past anything an int holds (a
// peer's placement) asks for the most a notice asks for instead of overflowing.
TEST(AiConstruction, AHeldBaseWeighsItsGarrisonByItsCount) {
    struct Case {
        float count;
        int wanted;
    };
    for (const Case& c : {Case{3.0f, 2 * 3 + 5}, Case{1.0e10f, 32767}}) {
        BaseWorld b;
        b.world->unitTypes[7].flags2 |= 0x20;   // weighed as an industry base on valued ground
        b.base->simOrder.statusBits |= 0x2;
        b.base->simOrder.stateFlags |= 0x80000000u;
        b.base->itemCount = c.count;
        planAiConstruction(*b.world, b.region(1));
        const auto notices = b.held(1);
        ASSERT_EQ(notices.size(), 1u) << c.count;
        EXPECT_EQ(notices[0].wanted, c.wanted) << c.count;
        EXPECT_EQ(notices[0].value, 10000) << c.count;
    }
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
