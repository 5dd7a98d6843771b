// The status-change news of the day's opening: readiness, heavy losses and casualties.
#include <gtest/gtest.h>

#include "nation/daily_accumulators.h"
#include "sim/daily_update.h"
#include "tests/sim_fixture.h"

namespace {
struct StatusNewsWorld : SimWorld {
    StatusNewsWorld() {
        addNewsTemplate(kNewsReadinessChange);
        addNewsTemplate(kNewsHeavyLosses);
        addNewsTemplate(kNewsHeavyCasualties);
    }
};
}

// A readiness change made during a day shows the next day, to every region by relation,
// with the alert level 5 - defcon beside the defcon itself; not before the first turn.
TEST(DailyAccumulators, ReadinessChangeNewsTheNextDay) {
    StatusNewsWorld f;
    // A region at war keeps a readiness above 3 through the treasury pass.
    f.region(2).simulated.atWar.add(1);
    f.region(1).simulated.defcon = 4;
    f.region(2).simulated.defcon = 3;
    runDailyUpdate(*f.world);                   // the day's snapshot keeps 4 and 3
    f.region(1).simulated.defcon = 2;
    runDailyUpdate(*f.world);
    EXPECT_TRUE(f.news(1).empty()) << "nothing on the pre-start turn";

    f.world->state.turnCounter = 1;
    f.region(1).simulated.defcon = 1;           // snapshot 2
    f.region(2).simulated.defcon = 5;           // snapshot 3
    runDailyUpdate(*f.world);
    const auto items = f.news(1);
    ASSERT_EQ(items.size(), 2u);
    const uint32_t own[4] = {1, 4, 1, 3}, other[4] = {2, 0, 5, 2};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(items[0]->args[k], own[k]) << k;
        EXPECT_EQ(items[1]->args[k], other[k]) << k;
    }
    EXPECT_EQ(items[0]->templateId, kNewsReadinessChange);
    EXPECT_EQ(items[0]->importance, 10) << "news about the recipient itself";
    EXPECT_EQ(items[1]->importance, 0);

    runDailyUpdate(*f.world);
    EXPECT_EQ(f.news(1).size(), 2u) << "an unchanged readiness posts nothing";
}

TEST(DailyAccumulators, LossesAndCasualtiesAboveAThousand) {
    const struct Case {
        float losses, casualties;
        int templateId;            // 0: no news
        uint32_t number;
    } cases[] = {
        {1000.0f, 0.0f, 0, 0},
        {1000.5f, 0.0f, kNewsHeavyLosses, 1000},
        {0.0f, 1000.0f, 0, 0},
        {0.0f, 25000.9f, kNewsHeavyCasualties, 25000},
    };
    for (const Case& c : cases) {
        StatusNewsWorld f;
        f.world->state.turnCounter = 1;
        f.region(1).work.dayMilitaryLosses = c.losses;
        f.region(1).work.dayCasualties = c.casualties;
        f.region(1).statusChangeNews(*f.world);
        const auto items = f.news(1);
        ASSERT_EQ(items.size(), c.templateId ? 1u : 0u) << c.losses << " " << c.casualties;
        if (!c.templateId) continue;
        EXPECT_EQ(items[0]->templateId, c.templateId);
        EXPECT_EQ(items[0]->args[0], 1u);
        EXPECT_EQ(items[0]->args[1], c.number);
    }
}

// The day's accounting publishes what the forces cost a year at the full rates: the pay of
// the people in active units and the upkeep of the units summed today. The budget's expense and the
// end of the turn's preparedness cost then scale them by the rates and the readiness.
TEST(DailyAccumulators, TheForcesPayAndUpkeepReachTheBudget) {
    SimWorld f;
    Region& r = f.region(1);
    r.govtype = 3;                              // pay factor 0.5, preparedness factor 0.5
    r.simulated.milspendsalary = 1.5f;
    r.simulated.milspendmaint = 0.5f;
    r.simulated.defcon = 2;
    r.computeIncome(*f.world, 1);
    const float before = r.simulated.expenseTotal;

    r.gdpc = 1000.0f;
    r.armyInUnits = 50.0f;                      // people in active units
    r.military.upkeepTally = 730.0f;            // the units' upkeep summed today
    r.economyAccounting(*f.world);
    EXPECT_FLOAT_EQ(r.unitCosts[0], 100000.0f) << "twice the GDP per head for every soldier";
    EXPECT_FLOAT_EQ(r.unitCosts[1], 730.0f);
    EXPECT_EQ(r.unitCosts[2], 0.0f);

    r.computeIncome(*f.world, 1);
    EXPECT_FLOAT_EQ(r.simulated.expenseTotal - before, 0.5f * 100000.0f * 1.5f + 730.0f * 0.5f);

    endOfTurn(*f.world, f.log);
    EXPECT_FLOAT_EQ(r.simulated.preparednessCost, (730.0f + 100000.0f) * 0.5f * 4.0f * 0.1f);

    // A day without forces costs nothing the next day.
    r.armyInUnits = 0.0f;
    r.military.upkeepTally = 0.0f;
    r.economyAccounting(*f.world);
    EXPECT_EQ(r.unitCosts[0] + r.unitCosts[1], 0.0f);
}
