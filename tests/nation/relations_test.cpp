// Relations and ratings: the ratings adjustment with its groups and clamps, attitudes, the
// relation factor, the reaction to a foreign action and the scenario's initial relations.
#include <gtest/gtest.h>

#include "world/commands.h"
#include "world/commands.h"
#include "world/scenario.h"
#include "nation/relations.h"
#include "nation/treaty_kinds.h"
#include "world/peer_session.h"
#include "tests/sim_fixture.h"

namespace {

// Checks how ratings and attitudes change among three regions, each test in a fresh world. A test
// sets fields straight on the regions, calls a relations function and compares the result with
// figures worked out from the constructor's starting values, so changing those changes the
// expected numbers too. Attitudes belong to the region that feels them and are indexed by the
// other: trust[1] in region 2 is its trust in region 1.
struct RelationsWorld : SimWorld {
    RelationsWorld() {
        world->obtainRegion(3);
        world->rebuildRegionIndex();
        region(3).status = kRegionComputer;
        GameSetupHead& setup = world->setup.head;
        setup.approvaleff = 1;
        setup.difficulty[2] = 2;   // k = 1, f = 1
        for (int r = 1; r <= 3; ++r) {
            Region& g = region(r);
            g.worldintegrity = g.diplomaticRating = g.domsubsidyrating = 0.5f;
            g.creditrating = 1.0f;
            g.civapproval = g.milapproval = 0.5f;
        }
    }
    ~RelationsWorld() { releaseTreatyKinds(); }
    // Counts the commands still waiting. These tests run none, so an unchanged count means that no
    // new command was queued.
    int queued(uint32_t type) {
        int n = 0;
        for (CLListItem* i = world->commandQueue.first; i; i = i->next)
            n += static_cast<CCmdQueList*>(i)->command.type == type;
        return n;
    }
};

} // namespace

// The design's own example: m 1 on world standing alone, without world-market involvement,
// gives x = 0.5.
TEST(Ratings, WorldStandingExample) {
    RelationsWorld f;
    Region& r = f.region(1);
    r.adjustRatings(*f.world, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(r.worldintegrity, 0.8f);                                  // 1.5 x 0.5 + 0.05
    EXPECT_FLOAT_EQ(r.domsubsidyrating, (1.0f + 0.5f * 0.33333334f) * 0.5f + 0.025f);
    // Takes only the addition of 0.05 x 0.5 = 0.025; scaled like the two above, it would have
    // ended above 1.1.
    EXPECT_FLOAT_EQ(r.creditrating, 1.025f);
    EXPECT_FLOAT_EQ(r.dailyIntegrityChange, 50.0f);
    EXPECT_FLOAT_EQ(r.dailyRatingTally, 25.0f);
    EXPECT_FLOAT_EQ(r.diplomaticRating, 0.5f) << "a zero weight leaves its group alone";
    EXPECT_FLOAT_EQ(r.civapproval, 0.5f);
}

TEST(Ratings, WeightsAndSizeAreClampedAndApprovalHasAFloor) {
    RelationsWorld f;
    Region& a = f.region(1);
    Region& b = f.region(2);
    a.adjustRatings(*f.world, -3.0f, 0.0f, 0.0f, 5.0f, 5.0f, 0.0f);
    b.adjustRatings(*f.world, -1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(a.civapproval, b.civapproval) << "m -3 acts as -1 and weight 5 as 1";
    EXPECT_FLOAT_EQ(a.civapproval, 0.01f) << "(1 - 1) x 0.5, raised to the floor";
    EXPECT_FLOAT_EQ(a.milapproval, 0.01f);

    // Set after the first two calls, which run without the limit. Region 3 still starts from 0.5:
    // -1 becomes -0.3, and (1 - 0.3) x 0.5 = 0.35.
    f.world->setup.head.ruleFlags |= kRuleLimitDarEffect;
    Region& c = f.region(3);
    c.adjustRatings(*f.world, -1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(c.civapproval, 0.7f * 0.5f) << "a limited effect is 0.3 of it";
    EXPECT_FLOAT_EQ(c.dailyCivApprovalChange, -0.3f);
}

// Diplomatic standing and resentment move every other live region's attitude toward the
// region; the eliminated and the region itself are left alone.
TEST(Ratings, DiplomaticStandingMovesOtherRegionsAttitudes) {
    RelationsWorld f;
    f.region(3).status = kRegionEliminated;
    f.region(2).grievance[1] = 0.5f;
    // Region 2's trust rises by 0.5, its regard by half of that plus 0.25 x 0.5 x 0.4 = 0.05,
    // which comes from the civil approval weight, so 0.3 in all. The last weight takes the further
    // 0.5 off the grievance.
    f.region(1).adjustRatings(*f.world, 0.5f, 0.0f, 1.0f, 0.4f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(f.region(2).trust[1], 0.5f);
    EXPECT_FLOAT_EQ(f.region(2).regard[1], 0.25f + 0.25f * 0.5f * 0.4f);
    EXPECT_FLOAT_EQ(f.region(2).grievance[1], 0.0f) << "0.5 - 0.01, then - 0.5, not below 0";
    EXPECT_FLOAT_EQ(f.region(3).trust[1], 0.0f);
    EXPECT_FLOAT_EQ(f.region(1).trust[1], 0.0f);
    EXPECT_FLOAT_EQ(f.region(1).diplomaticRating, 0.8f);
}

TEST(Relations, OpinionCapsAnOldGrievanceForSmallChanges) {
    RelationsWorld f;
    Region& r = f.region(1);
    // A change of 0.4 first cuts the old 3.0 to 1.5 and gives 1.9; 0.6 is big enough to add to the
    // full 3.0. With -1.0, 0.2 would fall to -0.8 and stops at 0.
    const struct { float start, delta, grievance; } cases[] = {
        {3.0f, 0.4f, 1.9f}, {3.0f, 0.6f, 3.6f}, {0.2f, -1.0f, 0.0f}};
    for (const auto& c : cases) {
        r.grievance[2] = c.start;
        r.regard[2] = r.trust[2] = 0.0f;
        adjustOpinion(r, 2, c.delta);
        EXPECT_FLOAT_EQ(r.grievance[2], c.grievance) << c.start << " + " << c.delta;
        // Regard and trust move against the change by a third and a half of it, even where the
        // grievance itself is capped or stopped at 0.
        EXPECT_FLOAT_EQ(r.regard[2], -c.delta * 0.33333334f);
        EXPECT_FLOAT_EQ(r.trust[2], -c.delta * 0.5f);
    }
}

TEST(Relations, RelationFactor) {
    RelationsWorld f;
    Region& r = f.region(1);
    // The basic factor is a quarter of the grievance: 0.25 x 0.6 = 0.15. Trust of 0.31 against a
    // third of 0.9 makes it 0, and in the last row another government adds nothing because there
    // is no grievance.
    const struct { float grievance, trust; uint8_t otherGov; float factor; } cases[] = {
        {2.0f, 0.0f, 0, 0.25f},                       // grievance counts at most 1
        {0.9f, 0.31f, 0, 0.0f},                       // trust above a third of it
        {0.6f, 0.0f, 0, 0.15f},
        {0.6f, 0.0f, 2, (0.15f + 0.03f) * 1.05f},     // another form of government
        {0.0f, 0.1f, 2, 0.0f},
    };
    for (const auto& c : cases) {
        r.grievance[2] = c.grievance;
        r.trust[2] = c.trust;
        f.region(2).govtype = c.otherGov;
        EXPECT_FLOAT_EQ(relationFactor(*f.world, r, 2), c.factor) << c.grievance << " " << c.trust;
    }
}

// Foreign troops: the region resents the intruder, and declares war when it has chosen to
// answer incursions so; the neutral world entity never reacts.
TEST(Relations, NoticeForeignAction) {
    RelationsWorld f;
    Region& target = f.region(2);
    target.simulated.relations[3].flags |= kRelationWarOnIncursion;
    // Action 2 is recorded in provocation[1] and action 3, further down, in provocation[2]: the
    // index is one less than the action.
    EXPECT_EQ(noticeForeignAction(*f.world, target, 3, 2), 0);
    EXPECT_FLOAT_EQ(target.grievance[3], 0.4f + 0.002f + 0.01f) << "0.4, then the intruder's lost standing";
    EXPECT_TRUE(target.provocation[1].has(3));
    EXPECT_LT(f.region(3).worldintegrity, 0.5f) << "the intruder's standing falls";
    EXPECT_EQ(f.queued(kCmdDeclareWar), 1);

    // Already at war (immediate copy): no second declaration; an ally: none either.
    target.immediate.atWar.add(3);
    noticeForeignAction(*f.world, target, 3, 3);
    EXPECT_TRUE(target.provocation[2].has(3));
    // The war is taken back first, or it would still hold back a declaration and hide the effect
    // of the alliance.
    target.immediate.atWar.remove(3);
    target.simulated.allied.add(3);
    noticeForeignAction(*f.world, target, 3, 0);
    EXPECT_EQ(f.queued(kCmdDeclareWar), 1);

    Region& neutral = f.region(0);
    // Region 2 declared war with this same flag, so the missing reaction here comes from being
    // region 0.
    neutral.simulated.relations[3].flags |= kRelationWarOnIncursion;
    neutral.worldintegrity = 0.5f;
    noticeForeignAction(*f.world, neutral, 3, 2);
    EXPECT_FLOAT_EQ(neutral.grievance[3], 0.0f);
    EXPECT_FALSE(neutral.provocation[1].has(3));
    EXPECT_EQ(f.queued(kCmdDeclareWar), 1);
}

// A network client does not decide for a computer player's region: the host declares.
TEST(Relations, OnlyTheDecidingMachineDeclaresWar) {
    RelationsWorld f;
    f.world->networkSession = true;
    peerSession().isHost = false;
    Region& target = f.region(2);
    target.simulated.relations[3].flags |= kRelationWarOnIncursion;
    // The same call queued one declaration in the test above, so the 0 here comes from the session
    // settings alone.
    noticeForeignAction(*f.world, target, 3, 2);
    EXPECT_EQ(f.queued(kCmdDeclareWar), 0);
    f.world->networkSession = false;
}

TEST(Relations, InitialRelations) {
    RelationsWorld f;
    gRegionalTreatyKinds[4].present = 1;
    Region& owner = f.region(1);
    const int id2 = f.region(2).id, id3 = f.region(3).id;
    // The third value is -1 for war or the number of a treaty kind; the last three go to trust,
    // regard and grievance. The two records with 1.0 must leave no mark: taken for region 2,
    // either would turn its trust from 0.1 to 1.0.
    applyInitialRelation(*f.world, owner, CvpRelRecord{owner.id, id2, -1, 0.1f, 0.2f, 0.3f});
    applyInitialRelation(*f.world, owner, CvpRelRecord{owner.id, id3, 4, 0.0f, 0.0f, 0.0f});
    applyInitialRelation(*f.world, owner, CvpRelRecord{owner.id, 12900, -1, 1.0f, 1.0f, 1.0f});
    applyInitialRelation(*f.world, owner, CvpRelRecord{owner.id, 4321, -1, 1.0f, 1.0f, 1.0f});
    EXPECT_FLOAT_EQ(owner.trust[2], 0.1f);
    EXPECT_FLOAT_EQ(owner.regard[2], 0.2f);
    EXPECT_FLOAT_EQ(owner.grievance[2], 0.3f);
    // War and treaty are mutual, so they are written for both sides, and in both copies at once,
    // since no simulated run follows.
    for (const bool copy : {false, true}) {
        EXPECT_TRUE(owner.block(copy).atWar.has(2));
        EXPECT_TRUE(f.region(2).block(copy).atWar.has(1));
        EXPECT_TRUE(owner.block(copy).treaties[4].has(3));
        EXPECT_TRUE(f.region(3).block(copy).treaties[4].has(1));
    }
    EXPECT_FLOAT_EQ(owner.worldintegrity, 0.5f) << "quietly, without ratings";
    EXPECT_TRUE(f.news(1).empty());
}
