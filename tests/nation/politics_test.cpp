// The politics pass: warnings and land notices, the election countdown, the election day,
// and the outcome of an election in single-player and network games.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/calendar.h"
#include "world/game_outcome.h"
#include "nation/politics.h"
#include "sim/daily_update.h"
#include "tests/sim_fixture.h"
#include "tests/test_dates.h"

namespace {

struct PoliticsWorld : SimWorld {
    PoliticsWorld() {
        world->state.turnCounter = 1;
        world->state.currentDay = dayOf(2004, 3, 1);
        world->header.mapScale = 10;
        for (int id : {9, 10, 55, 105, 270, 279, 330, 331, 332, 338, 339, 484, 485}) addNewsTemplate(id);
        Region& r = region(1);
        r.govtype = 1;
        r.rulingParty = 2;
        r.partySupport[2] = 0.6f;
        r.civapproval = r.milapproval = r.worldintegrity = 0.5f;
        plat::clearMessages();
    }
};

} // namespace

TEST(Politics, WarningsAndLandNotices) {
    PoliticsWorld f;
    Region& r = f.region(1);
    r.govtype = 0;
    r.indicatorB = 1.5f;
    r.products[10].industrialDemandCopy = 5.0f;     // more than use + stock
    r.snapshotLand = 10;
    r.landHexCount = 14;                            // 4 more: nothing
    regionPoliticsPass(*f.world, r);
    EXPECT_EQ(f.templates(1), (std::vector<int>{9, 10}));

    r.indicatorB = 0.0f;
    r.products[10].industrialDemandCopy = 0.0f;
    r.landHexCount = 15;
    regionPoliticsPass(*f.world, r);
    ASSERT_EQ(f.templates(1).size(), 3u);
    EXPECT_EQ(f.news(1)[2]->templateId, 55);
    EXPECT_EQ(f.news(1)[2]->args[0], 500u) << "5 hexes of 10 x 10";
    r.landHexCount = 4;
    regionPoliticsPass(*f.world, r);
    EXPECT_EQ(f.news(1).back()->templateId, 105);
}

// The economists' warnings come with the day: an indicator the politics pass finds above 1
// posts its warning (news 9 for the second, 296 for the first); one at exactly 1 posts none.
TEST(Politics, TheEconomistsWarnWhenTheirIndicatorPassesOne) {
    PoliticsWorld f;
    f.addNewsTemplate(296);
    Region& r = f.region(1);
    const auto posted = [&](int id) {
        const std::vector<int> ids = f.templates(1);
        return std::count(ids.begin(), ids.end(), id);
    };
    r.indicatorA = r.indicatorB = 1.0f;
    runDailyUpdate(*f.world);
    EXPECT_EQ(posted(9), 0);
    EXPECT_EQ(posted(296), 0);
    r.indicatorB = 1.01f;
    runDailyUpdate(*f.world);
    EXPECT_EQ(posted(9), 1);
    EXPECT_EQ(posted(296), 0);
    r.indicatorA = 1.5f;
    runDailyUpdate(*f.world);
    EXPECT_EQ(posted(9), 2);
    EXPECT_EQ(posted(296), 1);
}

// The countdown: daily news in the last 99 days, a broadcast every 14 days; the election
// day's own news; nothing 100 days or more before; nothing without elections.
TEST(Politics, ElectionCountdown) {
    const struct { int daysLeft; uint8_t govtype; std::vector<int> posted; } cases[] = {
        {100, 1, {}}, {99, 1, {270}}, {98, 1, {270, 279}}, {15, 1, {270}}, {14, 1, {270, 279}},
        {1, 1, {270}}, {0, 1, {339}}, {14, 3, {}},
    };
    for (const auto& c : cases) {
        PoliticsWorld f;
        Region& r = f.region(1);
        r.govtype = c.govtype;
        r.nextElectionDay = f.world->state.currentDay + uint32_t(c.daysLeft);
        regionPoliticsPass(*f.world, r);
        EXPECT_EQ(f.templates(1), c.posted) << c.daysLeft;
        if (!f.news(1).empty() && c.posted[0] == 270) {
            EXPECT_EQ(f.news(1)[0]->args[0], uint32_t(c.daysLeft));
        }
    }
}

// Held the day after: the next one four calendar years after the scheduled day; the
// ruling party's win is news of its share.
TEST(Politics, ElectionWonSetsTheNextOneFourYearsOn) {
    PoliticsWorld f;
    Region& r = f.region(1);
    r.nextElectionDay = dayOf(2004, 2, 29);
    regionPoliticsPass(*f.world, r);
    EXPECT_EQ(r.nextElectionDay, dayOf(2008, 2, 29));
    EXPECT_EQ(f.templates(1), std::vector<int>{331}) << "share above 0.4; 338 goes to the others only";
    EXPECT_TRUE(f.notices().empty());
}

TEST(Politics, ElectionLost) {
    const struct { bool network; uint32_t status; std::vector<int> posted; uintptr_t notice; uint8_t govtype; } cases[] = {
        {false, kRegionHuman, {332}, kEventElection, 1},
        {true, kRegionHuman, {332, 484, 485}, 0, 4},
        {false, kRegionComputer, {332}, 0, 1},
    };
    for (const auto& c : cases) {
        PoliticsWorld f;
        Region& r = f.region(1);
        r.status = c.status;
        f.world->networkSession = c.network;
        r.civapproval = 0.2f;                       // the people turn to another party
        r.nextElectionDay = f.world->state.currentDay - 1;
        regionPoliticsPass(*f.world, r);
        EXPECT_EQ(f.templates(1), c.posted) << c.network << " " << c.status;
        const auto codes = f.notices();
        EXPECT_EQ(codes.size(), c.notice ? 1u : 0u);
        if (c.notice && !codes.empty()) {
            EXPECT_EQ(codes[0], c.notice);
        }
        EXPECT_EQ(r.govtype, c.govtype);
        EXPECT_EQ(r.rulingParty, 2) << "the pass records no new ruling party";
        if (c.status == kRegionHuman)
            EXPECT_LT(r.worldintegrity, 0.5f) << "a lost election costs standing";
        else
            EXPECT_FLOAT_EQ(r.worldintegrity, 0.5f);
        f.world->networkSession = false;
    }
}
