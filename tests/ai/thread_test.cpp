// The computer players' rounds and the day plan of their pass.
#include <gtest/gtest.h>

#include "ai/ai_thread.h"
#include "tests/ai/ai_fixture.h"

namespace {

// A round runs one pass of every enlisted region on the calling thread; enlisting twice or
// out of range does nothing; a region that is gone leaves the rounds and its notices wait.
TEST(AiRounds, OnePassPerEnlistedRegionAndAGoneRegionLeaves) {
    AiWorld w;
    withdrawComputerPlayers();
    w.world->state.speed = 10;
    EXPECT_TRUE(enlistComputerPlayer(2));
    EXPECT_TRUE(enlistComputerPlayer(1));
    for (int region : {1, -1, kComputerPlayerSlots}) EXPECT_FALSE(enlistComputerPlayer(region)) << region;
    EXPECT_EQ(aiRoundParticipants(), 2);
    pushRegionNotice(1, AiWorld::notice(2, 1000, 24, 3, 3));
    pushRegionNotice(2, AiWorld::notice(2, 1000, 24, 9, 3));
    runAiRound(*w.world);
    EXPECT_EQ(w.held(1).size(), 1u);
    EXPECT_EQ(w.held(2).size(), 1u);

    {
        plat::Lock lock(w.world->worldLock);
        w.region(2).status = kRegionEliminated;
    }
    pushRegionNotice(1, AiWorld::notice(2, 900, 24, 3, 3));
    pushRegionNotice(2, AiWorld::notice(2, 900, 24, 9, 3));
    runAiRound(*w.world);
    EXPECT_EQ(w.held(1).size(), 2u);
    EXPECT_EQ(w.held(2).size(), 1u);
    EXPECT_FALSE(computerPlayerEnlisted(2));
    EXPECT_TRUE(computerPlayerEnlisted(1));

    withdrawComputerPlayers();
    EXPECT_EQ(aiRoundParticipants(), 0);
    runAiRound(*w.world);   // nobody left: returns at once
    EXPECT_EQ(w.held(1).size(), 2u);
    for (RegionNotice* n = takeRegionNotices(2); n;) {
        RegionNotice* next = n->next;
        delete n;
        n = next;
    }
}

TEST(AiThread, DayPlanRunsOneStepPerPassOnceItsPeriodHasCome) {
    AiWorld w;
    World& world = *w.world;
    for (int id = 3; id <= 11; ++id) world.obtainRegion(id);
    world.rebuildRegionIndex();
    for (int i = 3; i <= 11; ++i) world.region(i)->status = kRegionComputer;
    struct Case {
        int region;
        int period;
        bool runs;
    };
    const Case cases[] = {{10, 0, false}, {10, 1, true}, {1, 1, false}, {1, 2, true},
                          {9, 9, false},  {9, 10, true}, {11, 2, true}, {0, 11, false}};
    for (const Case& c : cases) {
        clearAiDayFlags();
        world.state.period = uint8_t(c.period);
        runAiPass(world, c.region);
        EXPECT_EQ(aiRegionState(c.region).dayFlags.load(), c.runs ? kAiStepPolitics : 0u)
            << "region " << c.region << " period " << c.period;
    }
    // Four passes run the four steps; then nothing more that day.
    clearAiDayFlags();
    world.state.period = 11;
    const uint32_t steps[] = {kAiStepPolitics, kAiStepBuilds, kAiStepMilitary, kAiStepResearch};
    uint32_t expected = 0;
    for (uint32_t step : steps) {
        runAiPass(world, 1);
        expected |= step;
        EXPECT_EQ(aiRegionState(1).dayFlags.load(), expected);
    }
    runAiPass(world, 1);
    EXPECT_EQ(aiRegionState(1).dayFlags.load(), expected);
    // In period 0 no plan starts, but notices are still taken.
    clearAiDayFlags();
    world.state.period = 0;
    pushRegionNotice(1, AiWorld::notice(2, 1000, 24, 3, 3));
    runAiPass(world, 1);
    EXPECT_EQ(aiRegionState(1).dayFlags.load(), 0u);
    EXPECT_EQ(w.held(1).size(), 1u);
}

} // namespace
