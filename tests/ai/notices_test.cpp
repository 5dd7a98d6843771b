// The computer player's notices: intake into the held list, the response with unit
// orders, and the daily review of the held notices.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "tests/ai/ai_fixture.h"

namespace {

TEST(AiNotices, TakenNoticesAreHeldByValueNewestFirstAndKind15PairsMerge) {
    AiWorld w;
    pushRegionNotice(1, AiWorld::notice(7, 1000, 24, 3, 3));
    pushRegionNotice(1, AiWorld::notice(2, 5000, 12, 3, 3));
    pushRegionNotice(1, AiWorld::notice(8, 1000, 24, 3, 3));
    // Two kind-15 notices of one minute two hexes apart, and a third far away.
    pushRegionNotice(1, AiWorld::notice(15, 2800, 24, 1, 1));
    pushRegionNotice(1, AiWorld::notice(15, 2800, 24, 1, 3));
    pushRegionNotice(1, AiWorld::notice(15, 2800, 24, 5, 7, 999));
    const AiUnitIndex units(*w.world);
    takeAiNotices(*w.world, w.region(1), units);
    EXPECT_EQ(takeRegionNotices(1), nullptr);

    const auto held = w.held(1);
    ASSERT_EQ(held.size(), 6u);
    const std::array<int, 6> kinds = {2, 15, 15, 15, 7, 8};
    for (size_t i = 0; i < held.size(); ++i) EXPECT_EQ(held[i].kind, kinds[i]) << i;
    // Pushed newest first and taken in list order (newest first): among equal values the
    // later taken goes in front. The kind-15 notices arrive far one first, then (1, 3), then
    // (1, 1), which lands in front of (1, 3) and so wants nobody.
    EXPECT_EQ(held[1].packedHex, packHex(1, 1));
    EXPECT_EQ(held[1].wanted, 0);
    EXPECT_EQ(held[2].wanted, 24);
    EXPECT_EQ(held[3].wanted, 24);
}

TEST(AiNotices, ResponseOrdersTheNearestReadyUnitsToTheNotice) {
    AiWorld w;
    AiWorld::responseRow(2, {{0, 0, 5}, {0, 0, 5}});
    w.addUnit(0x01000010, 1, 0, 7);   // far
    w.addUnit(0x01000011, 1, 4, 4);   // near
    w.addUnit(0x01000012, 1, 2, 3);   // next to the spot: not sent (distance 1)
    w.addUnit(0x01000013, 1, 5, 0).condition = 0.3f;   // not ready
    w.addUnit(0x02000014, 2, 8, 3);   // another region's
    initAiRegionState(*w.world, w.region(1));
    EXPECT_EQ(aiRegionState(1).classCounts[0], 4);

    pushRegionNotice(1, AiWorld::notice(2, 2000, 24, 2, 2));
    takeAiNotices(*w.world, w.region(1), AiUnitIndex(*w.world));

    const auto orders = w.queued(kCmdIssueUnitOrder);
    ASSERT_EQ(orders.size(), 2u);
    // Slot 0 holds the best (nearest) unit and is dispatched first.
    EXPECT_EQ(orders[0].a0, 0x01000011u);
    EXPECT_EQ(orders[1].a0, 0x01000010u);
    for (const GameCommand& cmd : orders) {
        EXPECT_EQ(cmd.region, 1);
        EXPECT_EQ(cmd.position, packHex(2, 2));
        EXPECT_EQ(cmd.a1, 1u);        // a plain move
        EXPECT_EQ(cmd.more[0], 1);    // 2000 / 2000
        EXPECT_EQ(cmd.time, w.world->state.minuteCounter + w.world->state.commandLead);
    }
    EXPECT_EQ(w.held(1)[0].assigned, 2);
    EXPECT_EQ(aiRegionState(1).classCounts[0], 2);
    // A unit sent out carries the mark, and the next walk drops it from the list.
    EXPECT_EQ(aiRegionState(1).sentOut, (std::vector<uint32_t>{0x01000010, 0x01000011}));
    EXPECT_EQ(w.world->findUnitById(0x01000011)->stateFlags2, 0u);   // the world is not touched
    pushRegionNotice(1, AiWorld::notice(2, 2000, 24, 3, 2));
    clearCommandQueue(*w.world);
    takeAiNotices(*w.world, w.region(1), AiUnitIndex(*w.world));
    EXPECT_TRUE(w.queued(kCmdIssueUnitOrder).empty());
    EXPECT_TRUE(aiRegionState(1).sentOut.empty());
}

TEST(AiNotices, ResponseGates) {
    struct Case {
        const char* name;
        int value;
        int wanted;
        int responseLevel;
        int rowClass;     // the class the response row names
        size_t orders;
    };
    const Case cases[] = {
        {"answered", 2000, 24, 100, 0, 1},
        {"wants nobody (merged duplicate)", 2000, 0, 100, 0, 0},
        {"value not above the response threshold", 2000, 24, 80, 0, 0},
        {"value above the threshold", 2100, 24, 80, 0, 1},
        {"no slot names the unit's class", 2000, 24, 100, 1, 0},
    };
    for (const Case& c : cases) {
        AiWorld w;
        AiWorld::responseRow(2, {{0, c.rowClass, 5}});
        for (int i = 0; i < 3; ++i) w.region(1).immediate.responseLevels[i] = uint8_t(c.responseLevel);
        w.addUnit(0x01000010, 1, 0, 0);
        initAiRegionState(*w.world, w.region(1));
        pushRegionNotice(1, AiWorld::notice(2, c.value, c.wanted, 3, 3));
        takeAiNotices(*w.world, w.region(1), AiUnitIndex(*w.world));
        EXPECT_EQ(w.queued(kCmdIssueUnitOrder).size(), c.orders) << c.name;
    }
}

// Where a person-led region's units may answer: on unowned land only with the region's rule
// bit for it, in a foreign region's hexes only with the foreign rule bit, a passage there for
// the unit's kind and no bar on that owner; all read from the region's live rules word and
// sets. A computer-led region's units answer wherever the notice is.
TEST(AiNotices, APersonLedRegionsUnitsAnswerWhereItsRulesAllow) {
    struct Case {
        const char* name;
        uint32_t status;
        int x, y;          // the notice's hex: (3, 3) is unowned, (8, 3) region 2's
        uint32_t rules;
        bool passage, barred;
        size_t orders;
    };
    const Case cases[] = {
        {"unowned land without the rule", kRegionHuman, 3, 3, 0, false, false, 0},
        {"unowned land with the rule", kRegionHuman, 3, 3, 0x100, false, false, 1},
        {"unowned land, only the water rule", kRegionHuman, 3, 3, 0x400, false, false, 0},
        {"foreign land without the rule", kRegionHuman, 8, 3, 0, true, false, 0},
        {"foreign land, rule and passage", kRegionHuman, 8, 3, 0x20, true, false, 1},
        {"foreign land, rule without passage", kRegionHuman, 8, 3, 0x20, false, false, 0},
        {"foreign land, its owner barred", kRegionHuman, 8, 3, 0x20, true, true, 0},
        {"a computer-led region's unit, foreign land", kRegionComputer, 8, 3, 0, false, false, 1},
        {"a computer-led region's unit, unowned land", kRegionComputer, 3, 3, 0, false, false, 1},
    };
    for (const Case& c : cases) {
        AiWorld w;
        AiWorld::responseRow(2, {{0, 0, 5}});
        w.world->hexAt(3, 3)->owner = 0;
        Region& r = w.region(1);
        r.status = c.status;
        r.immediate.regionFlags = c.rules;
        if (c.passage)
            r.work.passage[0].add(2);
        if (c.barred)
            r.accessBlocked.add(2);
        // A unit on a standing order: its own land and stores give it no leave of their own.
        w.addUnit(0x01000010, 1, 0, 0).simOrder.optionFlags |= 0x4000;
        initAiRegionState(*w.world, r);
        // Worth enough that a foreign hex, which halves what a unit is sent for, still draws one.
        pushRegionNotice(1, AiWorld::notice(2, 4000, 24, c.x, c.y));
        takeAiNotices(*w.world, r, AiUnitIndex(*w.world));
        EXPECT_EQ(w.queued(kCmdIssueUnitOrder).size(), c.orders) << c.name;
    }
}

// The player's response-level command is what the computer player's answer reads: a level
// set by command leaves the per-category byte table alone and opens the class's threshold.
TEST(AiNotices, ResponseLevelCommandReachesTheAnswer) {
    AiWorld w;
    AiWorld::responseRow(2, {{0, 0, 5}});
    RegionBlock& block = w.region(1).immediate;
    std::fill(std::begin(block.responseLevels), std::end(block.responseLevels), uint8_t(0));
    w.addUnit(0x01000010, 1, 0, 0);
    const auto answer = [&w] {
        releaseAiState();
        clearCommandQueue(*w.world);
        initAiRegionState(*w.world, w.region(1));
        pushRegionNotice(1, AiWorld::notice(2, 2100, 24, 3, 3));
        takeAiNotices(*w.world, w.region(1), AiUnitIndex(*w.world));
        return w.queued(kCmdIssueUnitOrder).size();
    };
    const auto setLevel = [&w](uint32_t unitClass, uint32_t level) {
        GameCommand cmd{};
        cmd.kind = kGameCommandKind;
        cmd.length = kGameCommandSize;
        cmd.type = kCmdBlockByteArray;
        cmd.region = 1;
        cmd.a0 = unitClass;
        cmd.a1 = level;
        CommandData data{};
        runCommand(*w.world, cmd, data, 0);
    };
    EXPECT_EQ(answer(), 0u);   // level 0: nothing is worth answering
    const std::array<uint8_t, sizeof block.categoryBytes> categories = std::to_array(block.categoryBytes);
    setLevel(1, 100);          // another class's level opens the gate but not class 0
    EXPECT_EQ(answer(), 0u);
    setLevel(0, 79);           // threshold 2100: not above it
    EXPECT_EQ(answer(), 0u);
    setLevel(0, 80);           // threshold 2000
    EXPECT_EQ(aiResponseLevel(w.region(1), 0), 80);
    EXPECT_EQ(answer(), 1u);
    EXPECT_EQ(std::to_array(block.categoryBytes), categories);
}

TEST(AiNotices, NoticeAboutAUnitTargetsItsPositionOnlyWhileItIsSeen) {
    AiWorld w;
    AiWorld::responseRow(8, {{0, 0, 5}});
    w.addUnit(0x01000010, 1, 0, 0);
    CUnitList& enemy = w.addUnit(0x02000020, 2, 4, 6);
    initAiRegionState(*w.world, w.region(1));
    RegionNoticeData n = AiWorld::notice(8, 1500, 24, 3, 3);
    n.unit = enemy.id;
    pushRegionNotice(1, n);
    takeAiNotices(*w.world, w.region(1), AiUnitIndex(*w.world));
    EXPECT_TRUE(w.queued(kCmdIssueUnitOrder).empty());   // region 1 has not seen it

    enemy.scheduleWords[0] |= 1u << 1;
    releaseAiState();
    initAiRegionState(*w.world, w.region(1));
    pushRegionNotice(1, n);
    takeAiNotices(*w.world, w.region(1), AiUnitIndex(*w.world));
    const auto orders = w.queued(kCmdIssueUnitOrder);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].position, packHex(4, 6));
    EXPECT_EQ(orders[0].a2, enemy.id);
}

TEST(AiNotices, HeldReviewFreesAnsweredExpiredAndOrphanedNotices) {
    AiWorld w;
    w.world->state.minuteCounter = 2000;
    CUnitList& gone = w.addUnit(0x02000020, 2, 4, 6);
    gone.scheduleWords[0] |= 1u << 1;
    RegionNoticeData answered = AiWorld::notice(2, 3000, 2, 3, 3, 1990);
    answered.assigned = 2;
    RegionNoticeData expired = AiWorld::notice(2, 100, 24, 3, 3, 1899);    // 1899 + 100 < 2000
    RegionNoticeData lasting = AiWorld::notice(2, 100, 24, 3, 3, 1900);    // 1900 + 100 = 2000
    RegionNoticeData orphaned = AiWorld::notice(7, 1000, 24, 3, 3, 1990);
    orphaned.unit = gone.id;
    RegionNoticeData watched = AiWorld::notice(7, 1200, 24, 3, 3, 1990);
    watched.unit = gone.id;
    for (const auto& n : {answered, expired, lasting, orphaned, watched}) pushRegionNotice(1, n);
    takeAiNotices(*w.world, w.region(1), AiUnitIndex(*w.world));
    ASSERT_EQ(w.held(1).size(), 5u);

    gone.simOrder.statusBits |= kOrderStatusReserve;   // the enemy unit went into reserve
    planAiMilitary(*w.world, w.region(1), AiUnitIndex(*w.world));
    const auto held = w.held(1);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].minute, 1900u);
}

TEST(AiNotices, HeldReviewAnswersWithinItsBudget) {
    // Fewer than 15 class-0 candidates: only notices of value 5000 or more are answered.
    AiWorld w;
    AiWorld::responseRow(2, {{0, 0, 5}});
    AiWorld::responseRow(11, {{0, 0, 5}});
    w.world->state.minuteCounter = 1001;
    pushRegionNotice(1, AiWorld::notice(2, 4000, 24, 3, 3));
    pushRegionNotice(1, AiWorld::notice(11, 5000, 1, 3, 3));
    takeAiNotices(*w.world, w.region(1), AiUnitIndex(*w.world));   // nobody to send yet
    EXPECT_TRUE(w.queued(kCmdIssueUnitOrder).empty());

    w.addUnit(0x01000010, 1, 0, 0);
    w.addUnit(0x01000011, 1, 0, 1);
    initAiRegionState(*w.world, w.region(1));
    planAiMilitary(*w.world, w.region(1), AiUnitIndex(*w.world));
    EXPECT_EQ(w.queued(kCmdIssueUnitOrder).size(), 1u);
    const auto held = w.held(1);   // the answered one is freed by the next review
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[0].assigned, 1);
    EXPECT_EQ(held[1].assigned, 0);
    planAiMilitary(*w.world, w.region(1), AiUnitIndex(*w.world));
    ASSERT_EQ(w.held(1).size(), 1u);
    EXPECT_EQ(w.held(1)[0].value, 4000);
}

} // namespace
