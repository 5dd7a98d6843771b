// The computer-player thread, its rounds and the day plan of its pass.
#include <gtest/gtest.h>

#include "ai/ai_thread.h"
#include "platform/threads.h"
#include "tests/ai/ai_fixture.h"
#include "world/session_state.h"

namespace {

struct ThreadWorld : AiWorld {
    SessionState app;
    plat::Thread thread;

    ThreadWorld() {
        app.aiStop = std::make_unique<plat::Event>(true, false);
        app.aiRun = std::make_unique<plat::Event>(true, false);
    }
    ~ThreadWorld() {
        app.aiStop->set();
        if (thread.running()) thread.join();
    }
    void start(int region) {
        enlistAiThread(region);
        ASSERT_TRUE(thread.start([this, region] { return aiThreadProc(*world, app, region); }));
    }
};

TEST(AiThread, RoundsRunOnePassEachAndStopGivesTheExitCode) {
    ThreadWorld w;
    ASSERT_EQ(aiRoundParticipants(), 0);
    w.world->state.speed = 10;
    w.app.aiRun->set();
    w.start(1);
    EXPECT_EQ(aiRoundParticipants(), 1);
    // A round returns only once the pass has run: the notice pushed before it is held.
    pushRegionNotice(1, AiWorld::notice(2, 1000, 24, 3, 3));
    runAiRound(*w.world);
    EXPECT_EQ(w.held(1).size(), 1u);
    EXPECT_TRUE(w.app.aiRun->isSet());

    // A pass in a paused game parks the thread: it resets the run event.
    w.world->state.speed = 0;
    runAiRound(*w.world);
    EXPECT_FALSE(w.app.aiRun->isSet());
    // Parked, it still serves a round the simulation opens, and passes happen only in rounds.
    pushRegionNotice(1, AiWorld::notice(2, 900, 24, 3, 3));
    EXPECT_FALSE(w.thread.waitFor(60));
    EXPECT_EQ(w.held(1).size(), 1u);
    runAiRound(*w.world);
    EXPECT_EQ(w.held(1).size(), 2u);

    w.app.aiStop->set();
    ASSERT_TRUE(w.thread.waitFor(2000));
    w.thread.join();
    EXPECT_EQ(w.thread.exitCode(), 101u);
    EXPECT_EQ(aiRoundParticipants(), 0);
    runAiRound(*w.world);   // nobody left: returns at once
}

TEST(AiThread, EndsWhenItsRegionIsEliminated) {
    ThreadWorld w;
    w.app.aiRun->set();
    w.world->state.speed = 10;
    {
        plat::Lock lock(w.world->worldLock);
        w.region(2).status = kRegionEliminated;
    }
    w.start(2);
    ASSERT_TRUE(w.thread.waitFor(2000));
    w.thread.join();
    EXPECT_EQ(w.thread.exitCode(), 102u);
    EXPECT_EQ(aiRoundParticipants(), 0);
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
