// The daily research pass: project payment and progress, completions, the technology
// level, the special programmes, and research queued by command finishing on its day.
#include <gtest/gtest.h>

#include <cmath>

#include "nation/research.h"
#include "tests/nation/research_fixture.h"

namespace {

// Region 2, the local player's (news reaches only the local player here), with rates that
// cost nothing but the projects: no research or facility spending.
struct PassWorld : ResearchWorld {
    Region& r = region(2);
    PassWorld() {
        world->state.localRegion = 2;
        world->state.turnCounter = 1;
        r.simulated.researchSpending[0] = 0.0f;
        r.simulated.researchSpending[1] = 1.0f;
        r.simulated.researchSpending[2] = 0.0f;
        r.literacy = 0.325f;
        r.alertlevel = 0.1f;   // with the factor 0: efficiency stays at 0.325
        r.researchEfficiency = 0.325f;
        r.treasury = 1.0e6f;
        r.gdpc = 10.0f;
    }
    void day() {
        r.resetDailyTallies();
        regionResearchPass(*world, r);
    }
    int count(int r2, int templateId) {
        int n = 0;
        for (const CNewsList* item : news(r2))
            n += item->templateId == templateId;
        return n;
    }
};

TEST(ResearchPass, ProjectsProgressOnlyWhenTheTreasuryCoversThem)
{
    PassWorld f;
    CResearchList* p = f.addProject(2, 1, kResearchTechnology, 1, 0);   // K = 1000 / 2 = 500 a day
    CResearchList* held = f.addProject(2, 2, kResearchTechnology, 2, kProjectOnHold);
    CResearchList* blocked = f.addProject(2, 3, kResearchTechnology, 3, 0);   // 1 and 2 unknown
    f.r.treasury = 499.0f;
    f.day();
    EXPECT_FLOAT_EQ(p->remainingCost, 2.0f);
    EXPECT_EQ(p->flags[1], kProjectActive | kProjectWorkedToday);
    EXPECT_FLOAT_EQ(f.r.unpaidResearch, 500.0f);
    EXPECT_EQ(f.r.activeProjects, 1);
    EXPECT_FLOAT_EQ(f.r.researchCostBase[1], 500.0f * 365.0f);

    f.r.treasury = 500.0f;
    f.day();
    EXPECT_FLOAT_EQ(p->remainingCost, 2.0f - 0.325f * 0.4f);
    EXPECT_EQ(p->flags[1], kProjectActive | kProjectWorkedToday | kProjectProgressedToday);
    EXPECT_NEAR(f.r.treasury, 500.0f - 0.4f * 500.0f, 1e-3);
    EXPECT_EQ(held->flags[1], kProjectOnHold | kProjectActive);
    EXPECT_EQ(blocked->flags[1], kProjectActive);

    // A project rate of 0: nothing progresses and nothing is paid.
    f.r.simulated.researchSpending[1] = 0.0f;
    const float before = f.r.treasury;
    f.day();
    EXPECT_FLOAT_EQ(p->remainingCost, 2.0f - 0.325f * 0.4f);
    EXPECT_FLOAT_EQ(f.r.treasury, before);
}

TEST(ResearchPass, OnlyTheFirstSlotsAreWorkedAndCompletionsAreNews)
{
    PassWorld f;
    f.addNewsTemplate(56);
    f.addNewsTemplate(89);
    CResearchList* a = f.addProject(2, 1, kResearchTechnology, 1, 0);
    CResearchList* b = f.addProject(2, 2, kResearchTechnology, 2, 0);
    a->remainingCost = 0.1f;
    f.day();   // one slot: only the first project is worked
    EXPECT_EQ(a->flags[1], kProjectDone);
    EXPECT_TRUE(f.knows(1, 2));
    EXPECT_FLOAT_EQ(b->remainingCost, 2.0f);
    EXPECT_TRUE(b->flags[1] & kProjectWorkedToday);
    EXPECT_EQ(f.r.activeProjects, 1);
    EXPECT_EQ(f.count(2, 56), 1);
    EXPECT_EQ(f.count(2, 89), 0);   // the others hear of it, not the region itself
}

TEST(ResearchPass, TechLevelGrowsAndIsNewsOnlyOnAWholeRise)
{
    PassWorld f;
    f.addNewsTemplate(158);
    f.addNewsTemplate(142);
    f.r.simulated.researchSpending[0] = 1.0f;
    f.r.techlevel = 20.0f;
    f.r.treasury = 1.0e7f;
    f.day();
    // B = 10^(20 x 0.05) x 131.50685 a day: 48000 a year.
    EXPECT_NEAR(f.r.researchCostBase[0], 48000.0f * 10.0f, 1.0f);
    const float growth = std::sqrt(1.01f) * 0.325f * 0.325f / 365.0f;
    EXPECT_NEAR(f.r.techlevel, 20.0f + growth, 1e-5);
    EXPECT_EQ(f.count(2, 158), 0);

    f.r.techlevel = 20.9999f;
    f.day();
    EXPECT_EQ(f.count(2, 158), 1);
    for (const CNewsList* item : f.news(2)) {
        if (item->templateId == 158) {
            EXPECT_EQ(item->args[0], 21u);
        }
    }
    EXPECT_EQ(f.count(2, 142), 1);

    // A treasury below the research cost: no growth, the cost goes unpaid.
    const float level = f.r.techlevel;
    f.r.treasury = 100.0f;
    f.day();
    EXPECT_EQ(f.r.techlevel, level);
    EXPECT_GT(f.r.unpaidResearch, 0.0f);
}

TEST(ResearchPass, OneBuildRequestADayLowestFirst)
{
    PassWorld f;
    f.r.programmeEnabled = 1;
    f.r.programmeReady[1] = 1;
    f.r.programmeReady[2] = 1;
    // A build is asked for as command 0x114 asks: a bit of the block's request byte.
    f.r.simulated.categoryBytes[kProgrammeRequestEntry] = f.r.immediate.categoryBytes[kProgrammeRequestEntry] = 0x6;
    f.day();
    EXPECT_EQ(f.r.programmeBuilt[1], 1);
    EXPECT_EQ(f.r.programmeBuilt[2], 0);
    EXPECT_EQ(f.r.simulated.categoryBytes[kProgrammeRequestEntry], 0x4);
    EXPECT_EQ(f.r.immediate.categoryBytes[kProgrammeRequestEntry], 0x4);
    EXPECT_NEAR(f.r.treasury, 1.0e6f - 175000.0f, 1.0f);
    EXPECT_FLOAT_EQ(f.r.programmeLevel[1], 0.001f);   // 1 % of the way to 0.1
    f.day();
    EXPECT_EQ(f.r.programmeBuilt[2], 1);
    EXPECT_EQ(f.r.simulated.categoryBytes[kProgrammeRequestEntry], 0);
}

TEST(ResearchPass, ProgrammesTakeTheirDaysAndTotals)
{
    const struct {
        int programme, days;
        float total;   // x gdpc
    } cases[] = {{0, 90, 20000}, {1, 110, 25000}, {2, 130, 40000}};
    for (const auto& c : cases) {
        PassWorld f;
        // Ordered as command 0x115 orders: the programme's per-category byte.
        f.r.simulated.categoryBytes[c.programme] = 1;
        f.r.immediate.categoryBytes[c.programme] = 1;
        int days = 0;
        float spent = 0;
        while (f.r.programmeReady[c.programme] == 0 && days < 200) {
            f.day();
            spent += f.r.programmeSpending;
            ++days;
        }
        EXPECT_EQ(days, c.days) << c.programme;
        EXPECT_NEAR(spent, c.total * 10.0f, 1.0f) << c.programme;
        EXPECT_EQ(f.r.simulated.categoryBytes[c.programme], 0);
        EXPECT_EQ(f.r.programmeCountdown[c.programme], 0.0f);
    }
}

// Research queued by command: the technology is done on the day its cost and the day's
// progress give. The first day has no efficiency yet, so it makes no progress.
TEST(ResearchPass, ResearchQueuedByCommandFinishesOnItsDay)
{
    PassWorld f;
    f.r.researchEfficiency = 0.0f;   // a new game: the first day takes literacy
    f.world->technologies[1].cost = 1.25f;
    queueResearchWithPrerequisites(*f.world, 2, 3, kResearchTechnology);
    f.runQueued();
    // Each technology costs 2.0 except 1 (1.25); 0.13 a day after the first day.
    const int firstDone = 1 + int(std::ceil(1.25f / (0.325f * 0.4f)));
    int day = 0;
    int doneOn[4] = {};
    while (day < 60 && !f.knows(3, 2)) {
        ++day;
        f.day();
        for (int t = 1; t <= 3; ++t)
            if (f.knows(t, 2) && doneOn[t] == 0)
                doneOn[t] = day;
    }
    EXPECT_EQ(doneOn[1], firstDone);
    EXPECT_EQ(doneOn[2], doneOn[1] + 16);   // 2.0 / 0.13, the rest of 1's day lost
    EXPECT_EQ(doneOn[3], doneOn[2] + 16);
}

} // namespace
