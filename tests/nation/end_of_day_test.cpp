// The end-of-day world pass: unit leaders, the migration balance, victory by date, score,
// support and alliance, each ending the game once.
#include <gtest/gtest.h>

#include <vector>

#include "nation/end_of_day.h"
#include "tests/sim_fixture.h"

namespace {

// Test world where regions 1 and 2 start out equal, so whatever sets them apart comes from the
// test itself. The constructor empties the message queue, which outlives a single world: endings
// left over from an earlier test would otherwise be counted here. For the same reason, read
// endings() before building a second DayWorld.
struct DayWorld : SimWorld {
    DayWorld() {
        plat::clearMessages();
        // The victory dates in these tests are relative to this day: 4999 has already passed, 5000
        // is today.
        world->state.currentDay = 5000;
        for (int r = 1; r <= 2; ++r) {
            region(r).worldintegrity = 0.5f;
            region(r).domsubsidyrating = 0.5f;
        }
    }
    // The game-end codes posted to the interface since the last call.
    std::vector<uintptr_t> endings() {
        std::vector<uintptr_t> codes;
        plat::Message m;
        // Peeking with true takes each message off the queue. That ends the loop, and it also
        // discards messages of other kinds.
        while (plat::peekMessage(m, true))
            if (m.message == plat::WM_APP + 2 && (m.wParam == kEventWon || m.wParam == kEventLost))
                codes.push_back(m.wParam);
        return codes;
    }
};

} // namespace

TEST(EndOfDay, UnitLeadersLoseStandingOthersResentThem)
{
    DayWorld f;
    f.world->setup.head.difficulty[2] = 1;
    f.world->setup.head.approvaleff = 1;
    f.region(1).civapproval = 0.4f;   // person: t = 0.4, no approval drift
    endOfDayWorldPass(*f.world);
    // Regions count from 1, so 0 means that no region leads the class.
    EXPECT_EQ(f.world->state.largestClass0Region, 0);
    EXPECT_EQ(f.world->state.largestClass4Region, 0);
    EXPECT_NEAR(f.region(1).worldintegrity, 0.5f - 0.0002f, 1e-6f) << "no leader: no membership gain either";

    DayWorld g;
    g.world->setup.head.difficulty[2] = 1;
    g.world->setup.head.approvaleff = 1;
    g.region(2).work.unitClassCounts[0] = 5;
    g.region(2).work.unitClassCounts[4] = 3;
    g.region(2).civapproval = 0.1f;   // approval drift: none (0.2 - 0.1 = 0.1)
    g.region(1).civapproval = 0.4f;   // person: t = 0.4, no drift
    endOfDayWorldPass(*g.world);
    EXPECT_EQ(g.world->state.largestClass0Region, 2);
    EXPECT_EQ(g.world->state.largestClass4Region, 2);
    // Region 2 leads both classes and takes the 0.999 factor once for each: 0.4998 becomes about
    // 0.4988. A single factor would leave about 0.4993, far outside the tolerance.
    EXPECT_NEAR(g.region(2).worldintegrity, (0.5f - 0.0002f) * 0.999f * 0.999f, 1e-6f);
    // The grievance is stored with the region that resents, indexed by the leader it resents.
    EXPECT_NEAR(g.region(1).grievance[2], 0.004f, 1e-6f);
}

TEST(EndOfDay, MigrationBalancesInflowAndOutflow)
{
    DayWorld f;
    f.region(1).migrantInflow = 100.0f;
    f.region(2).migrantOutflow = 50.0f;
    endOfDayWorldPass(*f.world);
    // Arrivals are cut to the 50 people who actually leave; the outflow stays as it was.
    EXPECT_FLOAT_EQ(f.region(1).migrantInflow, 50.0f);
    EXPECT_FLOAT_EQ(f.region(2).migrantOutflow, 50.0f);

    DayWorld g;
    g.region(1).migrantInflow = 100.0f;   // nobody leaves anywhere: nothing to balance
    endOfDayWorldPass(*g.world);
    EXPECT_FLOAT_EQ(g.region(1).migrantInflow, 100.0f);
}

TEST(EndOfDay, ScoreVictoryEndsTheGameOnceAfterTheDate)
{
    DayWorld f;
    f.world->setup.head.svictorycond = 5;   // world integrity
    f.region(1).victoryScores[1] = 10.0f;
    f.region(2).victoryScores[1] = 20.0f;
    f.world->state.victoryDay = 5000;
    endOfDayWorldPass(*f.world);
    EXPECT_EQ(f.world->state.gameOutcome, 0u) << "nothing ends on the victory day itself";
    // The date must be strictly past: day 5001 against a victory day of 5000 ends the game.
    f.world->state.currentDay += 1;
    endOfDayWorldPass(*f.world);
    EXPECT_EQ(f.world->state.gameOutcome, kOutcomeScoreVictory);
    EXPECT_EQ(f.world->state.winningRegion, 2);
    // The winning set is a bit mask by region index, so region 2 alone gives 4.
    EXPECT_EQ(f.world->state.winningSet[0], 1u << 2);
    // A further day with the outcome already set. The queue is read only after all three passes,
    // so a repeated announcement would show up as a second code.
    f.world->state.currentDay += 1;
    endOfDayWorldPass(*f.world);
    EXPECT_EQ(f.endings(), std::vector<uintptr_t>{kEventLost}) << "told once";
}

TEST(EndOfDay, EqualScoresGoToTheLowerIndex)
{
    DayWorld f;
    f.world->setup.head.svictorycond = 9;   // military approval: 0 for both
    f.world->state.victoryDay = 4999;
    endOfDayWorldPass(*f.world);
    // A later region needs a strictly higher score to displace an earlier one, so 0 against 0
    // stays with region 1.
    EXPECT_EQ(f.world->state.winningRegion, 1);
    EXPECT_EQ(f.endings(), std::vector<uintptr_t>{kEventWon});
}

TEST(EndOfDay, ADateWithoutACondition)
{
    DayWorld f;
    f.world->state.victoryDay = 4999;
    endOfDayWorldPass(*f.world);
    EXPECT_EQ(f.world->state.gameOutcome, kOutcomeNoWinner);

    DayWorld n;
    n.world->state.victoryDay = 4999;
    n.world->networkSession = true;
    endOfDayWorldPass(*n.world);
    EXPECT_EQ(n.world->state.gameOutcome, 0u) << "in a network game the date only counts down";
}

TEST(EndOfDay, SupportVictoryMakesTheSameRegionsSurrenderEverywhere)
{
    DayWorld f;
    f.world->setup.head.svictorycond = 3;
    f.world->state.victoryDay = 4999;
    f.region(2).refpopulation = 1000.0f;   // region 2's people back region 2
    f.world->state.dayFlags |= kDayFlagDailyUpdate;   // as the day sequencer runs it
    endOfDayWorldPass(*f.world);
    EXPECT_EQ(f.world->state.winningRegion, 2);
    EXPECT_EQ(f.world->state.gameOutcome, kOutcomeUnion);
    EXPECT_EQ(f.region(1).status, kRegionEliminated) << "the local player's region surrenders like any other";
    EXPECT_EQ(f.region(2).status, kRegionComputer);
    // The surrender has changed the regions' statuses by now; another day must not announce a
    // second ending.
    f.world->state.currentDay += 1;
    endOfDayWorldPass(*f.world);
    EXPECT_EQ(f.endings(), std::vector<uintptr_t>{kEventLost});
}

TEST(EndOfDay, AlliedVictory)
{
    DayWorld f;
    f.world->setup.head.ruleFlags |= kRuleAlliedVictory;
    endOfDayWorldPass(*f.world);
    EXPECT_EQ(f.world->state.gameOutcome, 0u);
    // The alliance is entered on region 1's side only, and that is enough for both regions to
    // share the victory.
    f.region(1).simulated.allied.add(2);
    endOfDayWorldPass(*f.world);
    EXPECT_EQ(f.world->state.gameOutcome, kOutcomeAlliedVictory);
    EXPECT_EQ(f.world->state.winningSet[0], (1u << 1) | (1u << 2));
    EXPECT_EQ(f.endings(), std::vector<uintptr_t>{kEventWon});

    DayWorld g;
    g.world->setup.head.ruleFlags |= kRuleAlliedVictory | kRuleLimitInScenario;
    // Region 2 is neither allied nor flagged, so region 1 is the only one the rule has to
    // consider.
    g.region(1).scenarioFlags |= kRegionInScenario;
    endOfDayWorldPass(*g.world);
    EXPECT_EQ(g.world->state.gameOutcome, kOutcomeAlliedVictory) << "a region outside the scenario does not block it";
}
