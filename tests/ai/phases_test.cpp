// The periodic region phases, the posts' running averages and the cabinet reviews.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "ai/cabinet_reviews.h"
#include "ai/region_phases.h"
#include "nation/news.h"
#include "tests/ai/ai_fixture.h"
#include "world/loans.h"
#include "world/people.h"
#include "world/session_state.h"
#include "world/world_market.h"

namespace {

// Region 1 with every post filled by person 0 (factors A = 0 and B = 0 unless set).
struct CabinetWorld : AiWorld {
    // Each post is written to the simulated block and then copied whole into the immediate block,
    // so the two agree when a test starts. A state[2] of 0 would make the post vacant and its
    // review would do nothing.
    CabinetWorld() {
        for (int p = 0; p < 6; ++p) {
            CabinetPost& post = region(1).simulated.cabinet[p];
            post.state[0] = 1;
            post.state[2] = 16;
            post.minister = 0;
            region(1).immediate.cabinet[p] = post;
        }
        world->personCount = 1;
        // Both holder factors start at 0, which is what the worked constants in the cases below
        // rest on; the share s, for one, is then 0.1.
        person().values[3] = 0.0f;
        person().competence = 0.0f;
    }
    // One record serves all six posts, so a factor changed through this reference changes the
    // holder of every post at once.
    PersonRecord& person() { return *reinterpret_cast<PersonRecord*>(world->person(0)); }
    // This reaches only the simulated post. What a test sets through it after construction is not
    // carried into the immediate copy by the fixture.
    CabinetPost& post(int p) { return region(1).simulated.cabinet[p]; }
};

// Each average is a running mean over about 50 parts: the old value keeps the weight 45 to 49,
// fresh readings fill the rest, and the sum is scaled by 0.02. For phase 8, post 0, average A goes
// from 0.5 to (24.5 + 0.8) x 0.02 = 0.506. Phase numbers do not follow post numbers: phase 8
// serves post 0, phase 4 post 2, phase 9 post 3.
TEST(RegionPhases, EachPhaseMovesItsPostsAverages) {
    struct Case {
        int phase;
        int post;
        float expectA;
        float expectB;
    };
    // Old values 0.5; civapproval 0.8, milapproval 0.6, alertlevel 0.4, creditrating 0.7,
    // treasury above 0, research index 0.9, integrities 0.3, 0.2, 0.1, salary 1.0, upkeep 0.6,
    // allies and no war (t = 2).
    const Case cases[] = {
        {8, 0, (0.5f * 49.0f + 0.8f) * 0.02f, (1.6f + 0.5f * 49.0f) * 0.02f},
        {7, 1, ((0.5f * 48.0f + 0.9f) + 0.8f) * 0.02f, (((0.8f + 0.8f) + 0.5f * 48.0f) + 0.9f) * 0.02f},
        {4, 2, (((0.5f * 47.0f + 0.7f) + 1.0f) + 0.8f) * 0.02f, (0.5f * 49.0f + 1.6f) * 0.02f},
        {9, 3, ((((2.0f + 0.5f * 45.0f) + 0.2f) + 0.3f) + 0.1f) * 0.02f, (((0.5f * 47.0f + 0.2f) + 0.3f) + 0.1f) * 0.02f},
        {6, 4, ((0.5f * 48.0f + 0.4f) + 0.6f) * 0.02f, (0.5f * 49.0f + 0.6f) * 0.02f},
        {5, 5, (((((0.6f + 0.6f) + 0.4f) + 0.5f * 45.0f) + 0.5f) + 0.3f) * 0.02f,
         (((0.5f * 48.0f + 0.6f) + 0.5f) + 0.3f) * 0.02f},
    };
    // A new world for each case keeps one phase's averages and policy changes out of the next.
    for (const Case& c : cases) {
        CabinetWorld w;
        Region& r = w.region(1);
        // Every post starts from the same value, so a phase that also touched another post's
        // average A would show up in the exact comparison at the end of the loop.
        for (int p = 0; p < 6; ++p) postAverageA(r, p) = postAverageB(r, p) = 0.5f;
        r.civapproval = 0.8f;
        r.milapproval = 0.6f;
        r.alertlevel = 0.4f;
        r.creditrating = 0.7f;
        r.treasury = 5.0f;
        r.researchEfficiency = 0.9f;
        r.worldintegrity = 0.3f;
        r.treatyintegrity = 0.2f;
        r.integrityrating = 0.1f;
        r.simulated.milspendsalary = 1.0f;
        r.simulated.milspendmaint = 0.6f;
        // An ally without a war gives the standing term t its value of 2. It enters only average A
        // of post 3, where it takes two of the 50 parts: 2 + 45 + 3 ratings.
        r.simulated.allied.add(2);
        r.popminreserve = r.poptotalarmy = 50000.0f;   // a reserve the defence review keeps
        // No post priorities: the reviews change nothing but the averages here.
        runRegionPhase(*w.world, c.phase, 1);
        EXPECT_FLOAT_EQ(postAverageA(r, c.post), c.expectA) << "phase " << c.phase;
        EXPECT_FLOAT_EQ(postAverageB(r, c.post), c.expectB) << "phase " << c.phase;
        // The other posts are compared exactly, not within a float tolerance, because their
        // averages must not be written at all.
        for (int p = 0; p < 6; ++p)
            if (p != c.post) {
                EXPECT_EQ(postAverageA(r, p), 0.5f) << "phase " << c.phase << " post " << p;
            }
    }
}

// Averages that start at 1.0 and get readings of 5.0 must pass 1.0 unless they are capped.
// Uncapped, post 0 would reach (49 + 5) x 0.02 = 1.08. Post 4 has no cap, so its average A may
// reach (48 + 5 + 5) x 0.02 = 1.16.
TEST(RegionPhases, CapsAndTheStandingTerm) {
    CabinetWorld w;
    Region& r = w.region(1);
    for (int p = 0; p < 6; ++p) postAverageA(r, p) = postAverageB(r, p) = 1.0f;
    r.civapproval = r.milapproval = r.alertlevel = 5.0f;
    // Phases 4 to 9 together visit each of the six posts once.
    for (int phase = 4; phase <= 9; ++phase) runRegionPhase(*w.world, phase, 1);
    for (int p = 0; p < 6; ++p) {
        if (p == 4) continue;
        EXPECT_LE(postAverageA(r, p), 1.0f) << p;
        EXPECT_LE(postAverageB(r, p), 1.0f) << p;
    }
    EXPECT_GT(postAverageA(r, 4), 1.0f);   // the alert averages are not capped
    EXPECT_GT(postAverageB(r, 4), 1.0f);

    // No allies and at war: t = 0.
    postAverageA(r, 3) = 0.0f;
    // With the old average and all three ratings at 0, the standing term is the only thing that
    // could move the result: a t of 2 would leave 2 x 0.02 = 0.04 instead of 0.
    r.simulated.atWar.add(2);
    r.treatyintegrity = r.worldintegrity = r.integrityrating = 0.0f;
    runRegionPhase(*w.world, 9, 1);
    EXPECT_EQ(postAverageA(r, 3), 0.0f);
}

// A phase visits the region at its start index and then every 24th one after it, so a full round
// of starts spreads the regions over 24 calls. Thirty regions are the least that let start 6 reach
// a second one, 6 + 24 = 30.
TEST(RegionPhases, EveryTwentyFourthLiveRegionFromTheStart) {
    AiWorld w;
    World& world = *w.world;
    for (int id = 3; id <= 30; ++id) world.obtainRegion(id);
    // The index has to be rebuilt after regions are added, since the phase walks by index; the
    // assertion makes sure that index 30 is the last before any result is read.
    world.rebuildRegionIndex();
    ASSERT_EQ(world.state.highestRegionIndex, 30u);
    for (int i = 1; i <= 30; ++i) world.region(i)->status = kRegionComputer;
    // Finds the visited regions by their traces. Average B of post 4 is cleared and military
    // approval set to 1, so a visit by phase 6 leaves (0 x 49 + 1) x 0.02 = 0.02, while a region
    // passed over stays at exactly 0. Clearing on each call keeps earlier visits out of the
    // answer.
    auto visited = [&](int start) {
        for (int i = 0; i <= 30; ++i)
            if (Region* r = world.region(i)) postAverageB(*r, 4) = 0.0f, r->milapproval = 1.0f;
        runRegionPhase(world, 6, start);
        std::vector<int> seen;
        for (int i = 0; i <= 30; ++i)
            if (Region* r = world.region(i); r && postAverageB(*r, 4) != 0.0f) seen.push_back(i);
        return seen;
    };
    // 6 + 24 = 30 is still within the index range, while 7 + 24 = 31 and 23 + 24 = 47 lie beyond
    // it, so those two starts visit one region each.
    EXPECT_EQ(visited(6), (std::vector<int>{6, 30}));
    EXPECT_EQ(visited(7), (std::vector<int>{7}));
    EXPECT_EQ(visited(23), (std::vector<int>{23}));
    // The neutral world entity, an eliminated and an empty region are skipped, and only a
    // visited local region asks for a refresh.
    world.region(0)->milapproval = 1.0f;
    // Start 0 leads to indices 0 and 24 only. With region 0 the neutral entity and region 24
    // eliminated, nothing may be visited.
    world.region(24)->status = kRegionEliminated;
    world.region(1)->status = kRegionEmpty;
    EXPECT_EQ(visited(0), (std::vector<int>{}));
    // The local region is first the eliminated one on the walk from 0, which must not raise the
    // refresh mark. Then it is 25, reached from start 1 by way of the empty region 1, which shows
    // that a skipped region does not end the walk.
    world.state.localRegion = 24;
    sessionState().fullRefresh = false;
    runRegionPhase(world, 2, 0);
    EXPECT_FALSE(sessionState().fullRefresh.load());
    world.state.localRegion = 25;
    runRegionPhase(world, 2, 1);
    EXPECT_TRUE(sessionState().fullRefresh.load());
}

// A holder code of 0 must stop a review before it does anything, its averages included. The inputs
// are chosen to tempt it: approval of 1.0 would move the averages off 0.5, and priority 0x20 with
// a salary of 5.0 would cut the pay.
TEST(CabinetReviews, VacantPostIsNotReviewed) {
    CabinetWorld w;
    Region& r = w.region(1);
    r.civapproval = 1.0f;
    for (int p : {0, 1, 2, 5}) {
        w.post(p).state[2] = 0;   // holder code 0
        postAverageA(r, p) = 0.5f;
    }
    w.post(5).priorities = 0x20;
    r.simulated.milspendsalary = 5.0f;
    reviewCabinetPost0(*w.world, r);
    reviewCabinetPost1(*w.world, r);
    reviewCabinetPost2(*w.world, r);
    reviewCabinetPost5(*w.world, r);
    for (int p : {0, 1, 2, 5}) EXPECT_EQ(postAverageA(r, p), 0.5f) << p;
    EXPECT_EQ(r.simulated.milspendsalary, 5.0f);
}

// Pay moves by factors, 0.996 down and 1.004 up, and a raise is made twice where the unit costs
// allow the second step. The cut comes first: 1.02 x 0.996 = 1.0159 is still below V = 1.025, so
// two raises follow and give about 1.0241. The hold bits are separate: 0x02 holds the pay and 0x01
// only the conscription, which is why the pay still rises in the case with conscription held.
TEST(CabinetReviews, DefenceReview) {
    struct Case {
        const char* name;
        uint32_t priorities;
        uint32_t holdFlags;
        float reserve;
        bool conscriptBefore;
        float salary;
        float expectSalary;
        bool expectConscript;
    };
    // a = 0, b = 0.1, D = 0: U = 0.51, V = 1.025; the small-reserve line is 44000.
    const Case cases[] = {
        {"cut pay above U", 0x20, 0, 50000.0f, false, 1.0f, 1.0f * 0.996f, false},
        {"pay held", 0x20, 0x02, 50000.0f, false, 1.0f, 1.0f, false},
        {"raise pay below V", 0x400, 0, 50000.0f, false, 0.5f, 0.5f * 1.004f * 1.004f, false},
        {"cut then raise", 0x420, 0, 50000.0f, false, 1.02f, 1.02f * 0.996f * 1.004f * 1.004f, false},
        {"small reserve asks for conscripts", 0, 0, 1000.0f, false, 1.0f, 1.0f * 1.004f, true},
        {"conscription held", 0, 0x01, 1000.0f, false, 1.0f, 1.0f * 1.004f, false},
        {"large reserve ends conscription", 0, 0, 1e6f, true, 1.0f, 1.0f, false},
        {"priority 0x40 ends it too", 0x40, 0, 50000.0f, true, 1.0f, 1.0f, false},
    };
    for (const Case& c : cases) {
        CabinetWorld w;
        Region& r = w.region(1);
        w.post(5).priorities = c.priorities;
        w.post(5).holdFlags = c.holdFlags;
        r.popminreserve = c.reserve;
        r.poptotalarmy = 1000.0f;
        r.unitCosts[0] = 1.0f;
        r.unitCosts[1] = 10.0f;   // factor x milcost1 (x 2) below milcost2: the second step applies
        // Both blocks start with the same values, so the comparisons below show that the review
        // writes its result to each of them.
        for (RegionBlock* b : {&r.simulated, &r.immediate}) {
            b->milspendsalary = c.salary;
            b->milspendmaint = 0.0f;
            b->flags = c.conscriptBefore ? kBlockConscription : 0;
        }
        // The bit is set in the immediate block alone. A review that copied the whole simulated
        // flag word, instead of changing just the conscription bit, would erase it.
        r.immediate.flags |= 0x4;   // other bits of the immediate flag word stay
        reviewCabinetPost5(*w.world, r);
        EXPECT_FLOAT_EQ(r.simulated.milspendsalary, c.expectSalary) << c.name;
        EXPECT_EQ(r.immediate.milspendsalary, r.simulated.milspendsalary) << c.name;
        EXPECT_EQ((r.simulated.flags & kBlockConscription) != 0, c.expectConscript) << c.name;
        EXPECT_EQ((r.immediate.flags & kBlockConscription) != 0, c.expectConscript) << c.name;
        EXPECT_TRUE(r.immediate.flags & 0x4) << c.name;
        EXPECT_EQ(w.post(5).concerns, 0u) << c.name;
    }
}

// The defence review reports, for the local player, class groups whose units in reserve
// outnumber those in service by more than one, unless the group is mobilised.
TEST(CabinetReviews, DefenceReviewReportsReservesFromTheDaysCounts) {
    struct Case {
        const char* name;
        int group;
        int32_t reserve, active;
        uint32_t flags;
        int expectTemplate;      // 0: no report
        uint32_t expectArgs[2];
    };
    // The test is on the difference, and it must be greater than 1: 5 against 4 is silent, 6
    // against 4 reports. Template 118 carries the difference and the group, so {2, 1} means two
    // more in group 1. Group 3 uses template 68 without numbers. The silencing bits in these cases
    // are 0x200 for group 1 and 0x800 for group 3, and 0x200 does not silence group 0.
    const Case cases[] = {
        {"one more is no report", 1, 5, 4, 0, 0, {}},
        {"two more reports the difference", 1, 6, 4, 0, 118, {2, 1}},
        {"a mobilised group is not reported", 1, 6, 4, 0x200, 0, {}},
        {"group 0 with switch 1 on still reports", 0, 9, 0, 0x200, 118, {9, 0}},
        {"group 3 has its own report", 3, 3, 0, 0, 68, {0, 0}},
        {"group 3 is silenced by 0x800", 3, 3, 0, 0x800, 0, {}},
    };
    for (const Case& c : cases) {
        CabinetWorld w;
        // The templates must exist as news before the review runs, as the reports are looked for
        // by template number in the region's news list.
        for (int id : {68, 118}) {
            NewsTemplate* t = obtainNewsTemplate(id);
            t->kindFlags = kNewsKindNews;
            t->senderKind = 3;
        }
        w.world->state.localRegion = 1;
        w.world->state.turnCounter = 1;
        w.world->state.currentDay = 100;
        Region& r = w.region(1);
        r.popminreserve = 50000.0f;
        r.poptotalarmy = 1000.0f;
        r.simulated.flags = c.flags;
        // The day's counts lie in one array, the reserves of the four groups first and the active
        // units of the same groups four places later. The tally accessors checked next must read
        // the same places.
        r.work.dayUnitCounts[c.group] = c.reserve;
        r.work.dayUnitCounts[4 + c.group] = c.active;
        EXPECT_EQ(dailyTallyA(r, c.group), uint16_t(c.reserve)) << c.name;
        EXPECT_EQ(dailyTallyB(r, c.group), uint16_t(c.active)) << c.name;
        reviewCabinetPost5(*w.world, r);
        int reports = 0;
        for (CLListItem* it = w.world->newsLists[1].first; it; it = it->next) {
            const auto& item = *static_cast<const CNewsList*>(it);
            // Other news may be in the list too; only the two report templates count here.
            if (item.templateId != 68 && item.templateId != 118) continue;
            ++reports;
            EXPECT_EQ(item.templateId, c.expectTemplate) << c.name;
            EXPECT_EQ(item.args[0], c.expectArgs[0]) << c.name;
            EXPECT_EQ(item.args[1], c.expectArgs[1]) << c.name;
        }
        EXPECT_EQ(reports, c.expectTemplate ? 1 : 0) << c.name;
        // The templates are not part of the world that ends with this pass of the loop, so they
        // are cleared by hand before the next case.
        clearNewsTemplates();
    }
}

// A cut multiplies a rate by 0.996, so 0.5 becomes 0.498; a raise multiplies by 1.004 and adds
// 0.001, so 0.2 becomes 0.2018. At a low index the first two rates give 0.005 each to the third,
// which first gets its own raise: 0.3 becomes 0.3022 and then 0.3122. The shift itself leaves the
// sum of the rates unchanged.
TEST(CabinetReviews, ResearchReview) {
    struct Case {
        const char* name;
        uint32_t priorities;
        uint32_t holdFlags;
        float index;
        float rates[3];   // milspendresearch, rate 2, rate 3
        float expect[3];
    };
    // s = 0.1, D = 0, no projects: cut lines c + g = 0.11 (c = 0.1), raise targets 0.26, 0.51, 0.26.
    const Case cases[] = {
        {"cut above the lines", 0x02, 0, 0.6f, {0.5f, 0.5f, 0.5f}, {0.5f * 0.996f, 0.5f * 0.996f, 0.5f * 0.996f}},
        {"raise toward the targets", 0, 0, 0.6f, {0.2f, 0.2f, 0.2f},
         {0.2f * 1.004f + 0.001f, 0.2f * 1.004f + 0.001f, 0.2f * 1.004f + 0.001f}},
        {"held: nothing moves", 0x02, 0x100000, 0.6f, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}},
        {"low index moves rate 2 and 1 into rate 3", 0, 0, 0.1f, {0.45f, 0.45f, 0.3f},
         {0.45f - 0.005f, 0.45f - 0.005f, ((0.3f * 1.004f + 0.001f) + 0.005f) + 0.005f}},
    };
    for (const Case& c : cases) {
        CabinetWorld w;
        Region& r = w.region(1);
        w.post(1).priorities = c.priorities;
        w.post(1).holdFlags = c.holdFlags;
        r.researchEfficiency = c.index;
        for (RegionBlock* b : {&r.simulated, &r.immediate})
            for (int i = 0; i < 3; ++i) b->researchSpending[i] = c.rates[i];
        // Starting from 0 makes any movement visible. A hold on the rates must not stop the
        // averages, unlike a vacant post, which stops both.
        postAverageA(r, 1) = 0.0f;
        reviewCabinetPost1(*w.world, r);
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(r.simulated.researchSpending[i], c.expect[i]) << c.name << " rate " << i;
            EXPECT_EQ(r.immediate.researchSpending[i], r.simulated.researchSpending[i]) << c.name;
        }
        EXPECT_NE(postAverageA(r, 1), 0.0f) << c.name;   // the averages move even when held
    }
}

// The yearly expenses of 365 come to 1 a day, so a treasury of -10 means reserves of minus ten
// days, which sets off the measures for a shortage.
TEST(CabinetReviews, FinanceReviewTaxesAndSpreadConcerns) {
    CabinetWorld w;
    Region& r = w.region(1);
    // Short of reserves: concerns 0x10C (raise taxes, borrow) and post 0 marked.
    r.civapproval = 0.9f;
    r.treasury = -10.0f;
    r.gdp = 1000.0f;
    for (RegionBlock* b : {&r.simulated, &r.immediate}) {
        b->expenseTotal = 365.0f;
        b->budgetBalance = 0.0f;
        for (int i = 0; i < 8; ++i) b->taxRates[i] = 0.1f;
        b->taxRates[8] = 0.04f;
        for (float& s : b->socialSpending) s = 1.0f;
    }
    for (float& s : r.work.socialQuality) s = 1.0f;
    // The hold flags of this post have one bit per tax rate, so bit 6 freezes rate 6 and leaves
    // the others free to rise.
    w.post(2).holdFlags = 1u << 6;   // tax rate 6 held
    reviewCabinetPost2(*w.world, r);
    // Each of these checks passes if at least one bit of its mask is set. They show that the
    // finance review marks concerns on post 0, while its own post ends with none.
    EXPECT_TRUE(w.post(0).concerns & 0x1C0);
    EXPECT_TRUE(w.post(0).concerns & 0x110);
    EXPECT_TRUE(w.post(0).concerns & 0xE0);
    EXPECT_EQ(w.post(2).concerns, 0u);
    EXPECT_EQ(r.simulated.taxRates[6], 0.1f);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(r.immediate.taxRates[i], r.simulated.taxRates[i]) << i;
        if (i == 6) continue;
        // A rate may rise from 0.1 but must end at or below its cap. Where the cap is itself under
        // 0.1 the rate is brought down to it, hence the lower bound of the smaller of the two,
        // with 1e-6 for rounding.
        EXPECT_LE(r.simulated.taxRates[i], kTaxRateCaps[i]) << i;
        EXPECT_GT(r.simulated.taxRates[i], std::min(0.1f, kTaxRateCaps[i]) - 1e-6f) << i;
    }
    // Rate 8 stands outside the loop because it starts at 0.04 and is held to its own limit of
    // 0.05.
    EXPECT_LE(r.simulated.taxRates[8], 0.05f);

    // A burden of 0 is not divided by.
    CabinetWorld z;
    Region& q = z.region(1);
    q.civapproval = 0.9f;
    z.post(2).priorities = 0x100;
    reviewCabinetPost2(*z.world, q);
    // A division of 0 by 0 would give a NaN, which would then stay in the rate through every later
    // multiplication; hence the check on all nine rates.
    for (int i = 0; i < 9; ++i) EXPECT_FALSE(std::isnan(q.simulated.taxRates[i])) << i;
}

// An open market loan of region 1.
CLoans* addOpenLoan(World& world, uint32_t id, float principal, float rate) {
    auto* loan = new CLoans();
    // The loan number and the start day keep their defaults, so a loan made here counts as one the
    // region did not take itself. A test that needs a recent loan sets both afterwards.
    loan->state = kLoanOpen;
    loan->borrower = 1;
    loan->loanId = id;
    loan->principal = principal;
    loan->rate = rate;
    // From here on the loan hangs in the world's list. The tests keep the returned pointer only to
    // read or adjust the loan, and read its state before they clear the list.
    CLListItem::addtail(world.loans, loan);
    return loan;
}

// Reserves that let the finance review repay a loan: a treasury of 1000, 1000 days of them.
void readyToRepay(Region& r) {
    // The loan debt is left to the caller, who must set it to match the loans that were added,
    // because a repayment lowers it along with the treasury.
    r.treasury = 1000.0f;
    r.civapproval = 0.9f;
    r.gdp = 1000.0f;
    for (RegionBlock* b : {&r.simulated, &r.immediate}) b->expenseTotal = 365.0f;   // R = 1000 days
    for (float& s : r.work.socialQuality) s = 1.0f;
}

TEST(CabinetReviews, FinanceRepaysTheDearestLoan) {
    CabinetWorld w;
    Region& r = w.region(1);
    // A negative rate counts as a margin on top of the prime rate, so -0.01 costs 0.07 + 0.01 =
    // 0.08 and is dearer than the plain 0.05. The third loan's 0.5 would be the highest of all,
    // but its principal of 0.5 keeps it out of the choice.
    if (WorldMarket* market = worldMarketOf(*w.world)) market->primerate = 0.07f;
    CLoans* cheap = addOpenLoan(*w.world, 11, 100.0f, 0.05f);
    CLoans* dear = addOpenLoan(*w.world, 12, 100.0f, -0.01f);   // prime - rate = 0.08
    CLoans* tiny = addOpenLoan(*w.world, 13, 0.5f, 0.5f);       // below 1.0: never chosen
    readyToRepay(r);
    r.loanDebt = 200.5f;
    reviewCabinetPost2(*w.world, r);
    EXPECT_EQ(dear->state, kLoanClosed);
    EXPECT_EQ(cheap->state, kLoanOpen);
    EXPECT_EQ(tiny->state, kLoanOpen);
    // One review repays one loan: 1000 - 100 = 900, although the treasury would have covered the
    // second loan as well.
    EXPECT_FLOAT_EQ(r.treasury, 900.0f);
    // The repayment ran its two halves at once: no edit is left in flight, so the region's
    // daily block copy goes on, and the request mark is gone from the shown block.
    EXPECT_EQ(r.editsInFlight, 0);
    EXPECT_EQ(r.immediate.flags & kBlockRepaymentRequested, 0u);
    clearList(w.world->loans);
}

// The review pays a loan back only from a treasury above twice the loan, so up to half of
// the treasury leaves in one day: the debt falls by as much, and the local player is told the
// sum (a region led elsewhere is not).
TEST(CabinetReviews, FinanceRepaysFromATreasuryAboveTwiceTheLoanAndSaysSo) {
    struct Case {
        const char* name;
        float treasury;
        uint32_t localRegion;
        bool repaid;
    };
    // The bound is strict: 200 is not above 2 x 100 and nothing is paid, while 201 is, and 101
    // remains. The last case repays just the same but leaves no news, as region 1 is not the local
    // one there.
    const Case cases[] = {
        {"twice the loan is not enough", 200.0f, 1, false},
        {"just above twice pays half of it", 201.0f, 1, true},
        {"another machine's region pays unannounced", 201.0f, 2, true},
    };
    for (const Case& c : cases) {
        CabinetWorld w;
        NewsTemplate* t = obtainNewsTemplate(kNewsMarketLoanPaid);
        t->kindFlags = kNewsKindNews;
        t->senderKind = 3;
        Region& r = w.region(1);
        // The local region decides only whether news is written; the repayment must not depend on
        // it, or the machines in a game would come to differ.
        w.world->state.localRegion = c.localRegion;
        w.world->state.turnCounter = 1;   // no news on the first turn
        CLoans* loan = addOpenLoan(*w.world, 11, 100.0f, 0.05f);
        readyToRepay(r);
        r.treasury = c.treasury;
        r.loanDebt = 100.0f;
        reviewCabinetPost2(*w.world, r);
        EXPECT_EQ(loan->state, c.repaid ? kLoanClosed : kLoanOpen) << c.name;
        EXPECT_FLOAT_EQ(r.treasury, c.repaid ? c.treasury - 100.0f : c.treasury) << c.name;
        EXPECT_FLOAT_EQ(r.loanDebt, c.repaid ? 0.0f : 100.0f) << c.name;
        int told = 0;
        for (CLListItem* it = w.world->newsLists[1].first; it; it = it->next) {
            const auto& item = *static_cast<const CNewsList*>(it);
            if (item.templateId != kNewsMarketLoanPaid) continue;
            ++told;
            EXPECT_EQ(item.args[0], 1u) << c.name;
            // News arguments are whole 32-bit words, so the sum is stored as the bit pattern of
            // the float and has to be compared in that form, not as the number 100.
            EXPECT_EQ(item.args[1], floatWord(100.0f)) << c.name;
        }
        EXPECT_EQ(told, c.repaid && c.localRegion == 1 ? 1 : 0) << c.name;
        clearList(w.world->loans);
        clearNewsTemplates();
    }
}

// A loan the region took itself (it carries the region's loan number) stays taken for 30
// days: the review repays the dearest of the others instead, a debt the region started with
// among them; from the thirtieth day on the loan is repaid like any other.
TEST(CabinetReviews, FinanceKeepsALoanTakenWithinThirtyDays) {
    struct Case {
        uint32_t age;     // days since the new loan was taken
        bool kept;
    };
    // The days on either side of the limit are both tried: at age 29 the loan is still kept, at
    // age 30 it may be repaid.
    for (const Case c : {Case{0, true}, Case{29, true}, Case{30, false}, Case{400, false}}) {
        CabinetWorld w;
        Region& r = w.region(1);
        w.world->state.currentDay = 1000;
        // Dated today but without a loan number, this one shows that a recent date alone does not
        // protect a loan. It is the one repaid while the dearer loan is kept.
        CLoans* start = addOpenLoan(*w.world, 11, 100.0f, 0.05f);   // a starting debt, dated today
        start->startDay = 1000;
        CLoans* taken = addOpenLoan(*w.world, 12, 100.0f, 0.09f);   // the dearest
        taken->loanNumber = 14;
        taken->startDay = 1000 - c.age;
        readyToRepay(r);
        r.loanDebt = 200.0f;
        reviewCabinetPost2(*w.world, r);
        EXPECT_EQ(taken->state, c.kept ? kLoanOpen : kLoanClosed) << "age " << c.age;
        EXPECT_EQ(start->state, c.kept ? kLoanClosed : kLoanOpen) << "age " << c.age;
        // One loan of 100 is repaid in every case, so the treasury ends at 900 either way; a
        // protected loan changes which one is chosen, not whether one is paid.
        EXPECT_FLOAT_EQ(r.treasury, 900.0f) << "age " << c.age;
        clearList(w.world->loans);
    }
}

// One product of region 1 in a world whose market holds the product's figures; holder
// factors A = 0 and B = 0 (a = 0, s = 0.1) unless a case sets them.
struct ProductCase {
    const char* name;
    int product;
    // Runs after the default figures are in place and just before the review, so a case needs to
    // name only what differs from them.
    std::function<void(CabinetWorld&, Region&, ProductRecord&, ProductPolicy&, WorldMarketProduct&)> setup;
    std::function<void(const ProductPolicy&)> check;
};

void runProductCase(const ProductCase& c) {
    CabinetWorld w;
    Region& r = w.region(1);
    WorldMarket* market = worldMarketOf(*w.world);
    ASSERT_NE(market, nullptr);
    WorldMarketProduct& wm = market->products[c.product];
    // With these defaults r60 is the demand divided by 60 times s, 600 / 60 x 0.1 = 1. The sale
    // amounts expected in the cases are built on that value.
    wm.wmfullcost = 5.0f;
    wm.wmprodperpersonmax = 1.0f;
    wm.wmmargin = 0.1f;
    wm.worldPrice = 4.0f;
    r.wealthIndex = 1.0f;
    ProductRecord& rec = r.products[c.product];
    rec.domesticPrice = 2.0f;
    rec.production = 2000.0f;
    rec.totalDemand = 600.0f;   // r60 = 1
    rec.outputPotential = 3000.0f;
    rec.stock = 100.0f;
    ProductPolicy& pol = r.simulated.products[c.product];
    pol.priceSetting = 1.0f;
    pol.exportShare = 1.0f;
    pol.salesSetting = 3.0f;
    pol.importPriceLimit = 1.0f;
    c.setup(w, r, rec, pol, wm);
    // The immediate policy is emptied after the setup, so it can match the simulated one
    // afterwards only if the review has written it.
    r.immediate.products[c.product] = ProductPolicy{};
    reviewCabinetPost0(*w.world, r);
    SCOPED_TRACE(c.name);
    c.check(pol);
    const ProductPolicy& im = r.immediate.products[c.product];
    // The bytes in front of the purchase order quantity are compared as one piece, and from there
    // on only the fields named below. A field moved across that point in the struct changes what
    // this check covers.
    EXPECT_EQ(std::memcmp(&im, &pol, offsetof(ProductPolicy, purchaseOrderQuantity)), 0) << "both blocks";
    EXPECT_EQ(im.importPriceLimit, pol.importPriceLimit);
    EXPECT_EQ(im.policySwitch, pol.policySwitch);
    EXPECT_EQ(im.policyShareBase, pol.policyShareBase);
}

TEST(CabinetReviews, ProductsReviewPolicies) {
    using W = WorldMarketProduct;
    // The import ceiling takes the lower of two bounds and only ever rises to it. For product 5
    // they are c1 = 1.0 x 2 x 0.9975 x 2 = 3.99 and c2 = 5 x 2 = 10, so a ceiling of 1 becomes
    // 3.99 and one of 100 stays. Product 3 adds 1 to the factor and gets 7.99.
    const ProductCase cases[] = {
        {"a shortage raises the production share", 2,
         [](CabinetWorld&, Region&, ProductRecord& rec, ProductPolicy& pol, W&) {
             // Demand of 1000 against a potential of 500 and an empty stock is a clear shortage.
             // The share goes straight to demand over production plus 0.05, from 0.3 to 0.55, not
             // up by small steps.
             rec.totalDemand = 1000.0f;
             rec.outputPotential = 500.0f;
             rec.stock = 0.0f;
             pol.exportShare = 0.3f;
         },
         [](const ProductPolicy& pol) { EXPECT_FLOAT_EQ(pol.exportShare, 1000.0f / 2000.0f + 0.05f); }},
        {"a cheap world price marks the product for import", 2,
         [](CabinetWorld&, Region&, ProductRecord& rec, ProductPolicy& pol, W& wm) {
             // The world price is half the domestic one. The selling price first comes to 0.905 x
             // 5 = 4.525, but the floor of 0.6 times the domestic price lifts it to 6.
             rec.domesticPrice = 10.0f;
             wm.worldPrice = 5.0f;
             rec.totalDemand = 1200.0f;
             rec.production = 2400.0f;
             rec.stock = 400.0f;
             pol.policySwitch = 1.0f;
             pol.policyShareBase = 0.4f;
         },
         [](const ProductPolicy& pol) {
             EXPECT_EQ(pol.policyFlags & kProductPolicyImport, kProductPolicyImport);
             EXPECT_EQ(pol.policyShareBase, 1.0f);
             EXPECT_EQ(pol.policySwitch, 0.0f);
             EXPECT_FLOAT_EQ(pol.exportShare, 0.5f);   // the import share: demand / production x 1.0
             EXPECT_FLOAT_EQ(pol.salesSetting, 6.0f);  // nothing to sell: 0.905 x 5, raised to 0.6 x 10
         }},
        {"an import-marked product without demand produces nothing", 2,
         [](CabinetWorld&, Region&, ProductRecord& rec, ProductPolicy& pol, W&) {
             // The share of an import-marked product follows demand over production, so no demand
             // gives exactly 0.
             rec.totalDemand = 0.0f;
             pol.policyFlags = kProductPolicyImport;
         },
         [](const ProductPolicy& pol) { EXPECT_EQ(pol.exportShare, 0.0f); }},
        {"a surplus above the target is put up for sale", 2,
         [](CabinetWorld& w, Region&, ProductRecord& rec, ProductPolicy&, W&) {
             // The amount offered is the stock above r60 times s, (1000 - 1) x 0.1 = 99.9, which
             // is also above the 50 under which a sale is dropped.
             w.post(0).priorities = 0x80;
             rec.stock = 1000.0f;
         },
         [](const ProductPolicy& pol) { EXPECT_FLOAT_EQ(pol.saleAmount, (1000.0f - 1.0f) * 0.1f); }},
        {"a sale below 50 is dropped", 2,
         [](CabinetWorld&, Region&, ProductRecord&, ProductPolicy& pol, W&) { pol.saleAmount = 30.0f; },
         [](const ProductPolicy& pol) { EXPECT_EQ(pol.saleAmount, 0.0f); }},
        {"a sale that would empty the stock is drawn down", 2,
         [](CabinetWorld&, Region&, ProductRecord& rec, ProductPolicy& pol, W&) {
             // The sale is lowered by r60, which is 1 here, and not cancelled: 100 becomes 99.
             rec.exportOffer = 20.0f;
             rec.stock = 110.0f;
             pol.saleAmount = 100.0f;
         },
         [](const ProductPolicy& pol) { EXPECT_FLOAT_EQ(pol.saleAmount, 99.0f); }},
        {"the output factor follows a dear world price", 2,
         [](CabinetWorld& w, Region&, ProductRecord&, ProductPolicy&, W& wm) {
             w.post(0).priorities = 0x1000;
             wm.worldPrice = 10.0f;
         },
         [](const ProductPolicy& pol) {
             // The expected value is worked out in the same steps: t = 1.31, q = 2 / 13.1, about
             // 0.153, then r = (0.391 + 4) x 0.2, about 0.878, and the factor is the root of 1 /
             // r, about 1.067. The mean with weight 4 on the old level damps the jump.
             float t = 0.1f * 0.1f + 0.0f + 1.2f;
             t += 0.1f;
             const float q = (2.0f * 1.0f) / (t * 10.0f);
             const float r = (std::sqrt(q) + 4.0f) * 0.2f;
             EXPECT_FLOAT_EQ(pol.priceSetting, std::sqrt(1.0f / r));
             EXPECT_EQ(pol.policySwitch, 1.0f);
         }},
        {"the import ceiling rises to the lower bound", 5,
         [](CabinetWorld&, Region&, ProductRecord&, ProductPolicy&, W&) {},
         // m = 0.95 x 1.05; c1 = 1.0 x 2 x m x 2; c2 = 5 x 2
         [](const ProductPolicy& pol) { EXPECT_FLOAT_EQ(pol.importPriceLimit, 4.0f * (0.95f * 1.05f)); }},
        {"product 3 counts as having no per-person use", 3,
         [](CabinetWorld&, Region&, ProductRecord&, ProductPolicy&, W&) {},
         [](const ProductPolicy& pol) { EXPECT_FLOAT_EQ(pol.importPriceLimit, 4.0f * (0.95f * 1.05f + 1.0f)); }},
        {"the import ceiling is never lowered", 5,
         [](CabinetWorld&, Region&, ProductRecord&, ProductPolicy& pol, W&) { pol.importPriceLimit = 100.0f; },
         [](const ProductPolicy& pol) { EXPECT_EQ(pol.importPriceLimit, 100.0f); }},
        {"a zero world price divides nothing", 5,
         [](CabinetWorld& w, Region&, ProductRecord& rec, ProductPolicy&, W& wm) {
             // These priorities and the two zero prices lead into the price ratios with nothing to
             // divide by. The check refuses both infinities and NaN.
             w.post(0).priorities = 0x1200;
             wm.worldPrice = 0.0f;
             rec.domesticPrice = 0.0f;
         },
         [](const ProductPolicy& pol) {
             for (float v : {pol.priceSetting, pol.exportShare, pol.salesSetting, pol.importPriceLimit})
                 EXPECT_TRUE(std::isfinite(v));
         }},
    };
    for (const ProductCase& c : cases) runProductCase(c);
}

TEST(CabinetReviews, ProductsReviewSellingPrice) {
    // The limits come from the world price of 10. A price of 8 is lifted to 0.92 x 10 = 9.2, but
    // 9.0 is near enough to move by its own step, to 9.09 after a sale or not at all for product
    // 7. Unsold goods drop by one percent, and 9.9 x 0.99 = 9.801 is still over 0.96 x 10, so it
    // ends at 9.6.
    struct Case {
        int product;
        float offer, traded, price, expect;
    };
    // World price 10, domestic price 1 (floor 0.6).
    const Case cases[] = {
        {6, 1.0f, 5.0f, 9.0f, 9.0f * 1.01f},    // sold: raised
        {7, 1.0f, 5.0f, 9.0f, 9.0f},            // never raised for product 7
        {6, 1.0f, 5.0f, 8.0f, 9.2f},            // far below the world price: 0.92 of it
        {7, 1.0f, 5.0f, 8.0f, 9.2f},
        {6, 20.0f, 0.0f, 9.5f, 9.5f * 0.99f},   // offered, unsold: lowered
        {6, 20.0f, 0.0f, 9.9f, 9.6f},           // close to the world price: 0.96 of it
    };
    for (const Case& c : cases) {
        runProductCase({"selling price", c.product,
                        [&](CabinetWorld&, Region&, ProductRecord& rec, ProductPolicy& pol, WorldMarketProduct& wm) {
                            wm.worldPrice = 10.0f;
                            rec.domesticPrice = 1.0f;
                            rec.exportOffer = c.offer;
                            rec.tradedQuantity = c.traded;
                            rec.stock = 1000.0f;
                            pol.salesSetting = c.price;
                        },
                        [&](const ProductPolicy& pol) {
                            EXPECT_FLOAT_EQ(pol.salesSetting, c.expect) << c.product << " " << c.price;
                        }});
    }
}

TEST(CabinetReviews, ProductsReviewLeavesHeldProducts) {
    CabinetWorld w;
    Region& r = w.region(1);
    WorldMarket* market = worldMarketOf(*w.world);
    ASSERT_NE(market, nullptr);
    w.person().competence = 0.85f;   // s = 0.95: a held product's sale is still drawn down
    // For this post the hold bits go by product number, so bits 2 and 4 hold exactly the two
    // products set up below. The priorities ask for changes that the hold has to refuse.
    w.post(0).holdFlags = (1u << 2) | (1u << 4);
    w.post(0).priorities = 0x1000 | 0x80;
    for (int p : {2, 4}) {
        market->products[p].worldPrice = 1.0f;
        market->products[p].wmprodperpersonmax = 1.0f;
        ProductRecord& rec = r.products[p];
        rec.domesticPrice = 10.0f;
        rec.production = 100.0f;
        rec.stock = 50.0f;
        rec.exportOffer = 5.0f;
        ProductPolicy& pol = r.simulated.products[p];
        pol.priceSetting = 3.0f;
        pol.exportShare = 0.7f;
        pol.salesSetting = 2.0f;
        pol.importPriceLimit = 0.5f;
        pol.saleAmount = 100.0f;
    }
    // Without demand the import-marked product must fall to a share of 0 even though it is held.
    r.products[2].totalDemand = 0.0f;
    r.products[2].stock = 10000.0f;   // no drawdown for product 2
    r.simulated.products[2].policyFlags = kProductPolicyImport;
    // r60 is 600 / 60 x 0.95 = 9.5 here, so the held sale of 100 is drawn down to 90.5, far more
    // than the 1 per review of an untrained holder.
    r.products[4].totalDemand = 600.0f;   // r60 = 9.5
    const ProductPolicy before4 = r.simulated.products[4];
    reviewCabinetPost0(*w.world, r);
    const ProductPolicy& p2 = r.simulated.products[2];
    EXPECT_EQ(p2.exportShare, 0.0f);   // the import share still follows demand
    EXPECT_EQ(p2.saleAmount, 100.0f);
    const ProductPolicy& p4 = r.simulated.products[4];
    EXPECT_FLOAT_EQ(p4.saleAmount, 100.0f - 9.5f);
    for (const ProductPolicy* p : {&p2, &p4}) {
        EXPECT_EQ(p->priceSetting, 3.0f);
        EXPECT_EQ(p->salesSetting, 2.0f);
        EXPECT_EQ(p->importPriceLimit, 0.5f);
        // The switch was set for neither product, so the copy of product 4 taken before the review
        // serves as the old value for both.
        EXPECT_EQ(p->policySwitch, before4.policySwitch);
    }
    // Product 4 carried no import mark when the review began, so its share is kept; the demand
    // rule that changed product 2 does not reach it.
    EXPECT_EQ(p4.exportShare, 0.7f);
    // The drawdown of a held product must also arrive in the immediate block, or the two blocks
    // would show different sales.
    EXPECT_EQ(r.immediate.products[4].saleAmount, p4.saleAmount);
}

} // namespace
