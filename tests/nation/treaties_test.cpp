// Treaty changes: the no-op rule, the side effects of the special kinds, linked kinds, the
// readiness after the last war, peace and alliance, and the two treaty commands.
#include <gtest/gtest.h>

#include "nation/treaties.h"
#include "nation/treaty_kinds.h"
#include "tests/sim_fixture.h"

namespace {

// Adds a third region and fills the global table of treaty kinds with the kinds these tests
// change. Integrity and approval start at 0.5 so that both gains and losses show.
struct TreatyWorld : SimWorld {
    TreatyWorld() {
        world->obtainRegion(3);
        // The index is rebuilt after region 3 is made and before region(3) looks it up.
        world->rebuildRegionIndex();
        region(3).status = kRegionComputer;
        world->state.turnCounter = 1;   // news is posted from the first turn on
        for (int k : {1, 3, 4, 5, 7, 8, 13, 18})
            gRegionalTreatyKinds[k].present = 1;
        gRegionalTreatyKinds[1].weight = 1.0f;
        for (int id : {218, 275, 276, 149, 246, 248, 300, 301, 77}) addNewsTemplate(id);
        for (int r = 1; r <= 3; ++r) region(r).worldintegrity = region(r).civapproval = 0.5f;
    }
    // gRegionalTreatyKinds is global: rows and links set by one test would otherwise carry over
    // into the next.
    ~TreatyWorld() { releaseTreatyKinds(); }
};

} // namespace

TEST(Treaties, UnchangedBitChangesNothing) {
    TreatyWorld f;
    Region& r = f.region(1);
    // The bit is set by hand in the simulated block alone. The change then finds it already set
    // and stops before the copy to the immediate block and before any news.
    r.simulated.treaties[18].add(2);
    changeTreaty(*f.world, r, 1, 18, 1, 2, 1, 1, 0);
    EXPECT_TRUE(f.news(1).empty());
    EXPECT_FALSE(r.immediate.treaties[18].has(2)) << "nothing copied either";
    f.region(2).status = kRegionEliminated;
    changeTreaty(*f.world, r, 1, 5, 1, 2, 1, 1, 0);
    EXPECT_FALSE(r.simulated.treaties[5].has(2)) << "no treaty with a region that is out";
    changeTreaty(*f.world, r, 1, 18, 0, 2, 1, 1, 0);
    EXPECT_FALSE(r.simulated.treaties[18].has(2)) << "but one may still end";
}

TEST(Treaties, AllianceSetsRelationsOpinionAndRatingsOnTheSimulatedRun) {
    TreatyWorld f;
    Region& r = f.region(1);
    // A war is in place first, so that the alliance has something to end on the simulated run.
    r.simulated.atWar.add(2);
    changeTreaty(*f.world, r, 0, 1, 1, 2, 1, 1, 0);
    EXPECT_TRUE(r.immediate.allied.has(2));
    EXPECT_FALSE(r.simulated.allied.has(2)) << "the immediate run writes its own copy";
    EXPECT_FLOAT_EQ(r.grievance[2], 0.0f) << "no opinion change on the immediate run";

    // The argument after the region picks the run: 1 is the simulated one, which also copies its
    // result into the immediate block. The earlier call with 0 does not make this one a no-op,
    // since each run compares its own block.
    changeTreaty(*f.world, r, 1, 1, 1, 2, 1, 1, 0);
    EXPECT_TRUE(r.simulated.allied.has(2));
    EXPECT_FALSE(r.simulated.atWar.has(2));
    EXPECT_TRUE(r.immediate.treaties[1].has(2));
    // 1.2 x 1/3 = 0.4. Ending the alliance below puts the same amount into grievance.
    EXPECT_FLOAT_EQ(r.regard[2], 1.2f * 0.33333334f);
    EXPECT_GT(r.worldintegrity, 0.5f);

    changeTreaty(*f.world, r, 1, 1, 0, 2, 1, 1, 0);
    EXPECT_FALSE(r.immediate.allied.has(2));
    EXPECT_FLOAT_EQ(r.grievance[2], 0.4f);
}

// Ending a peace treaty with a region that is no ally is war again; with an ally it is not.
TEST(Treaties, PeaceEndedMeansWarUnlessAllied) {
    TreatyWorld f;
    Region& r = f.region(1);
    r.simulated.atWar.add(2);
    r.simulated.defcon = 5;
    changeTreaty(*f.world, r, 1, 3, 1, 2, 1, 0, 0);
    EXPECT_TRUE(r.simulated.peace.has(2));
    EXPECT_TRUE(r.immediate.peace.has(2));
    EXPECT_FALSE(r.simulated.atWar.has(2));
    EXPECT_EQ(r.simulated.defcon, 3) << "the last war ended";
    EXPECT_TRUE(f.news(1).empty()) << "2 did not hold 1 at war: no peace news";

    changeTreaty(*f.world, r, 1, 3, 0, 2, 1, 0, 0);
    EXPECT_TRUE(r.simulated.atWar.has(2));
    EXPECT_FALSE(r.simulated.peace.has(2));

    r.simulated.atWar.remove(2);
    // Region 3 is made an ally that already holds the peace treaty. Without the treaty bit the
    // ending would change nothing, and the check would pass without reaching the rule about
    // allies.
    r.simulated.allied.add(3);
    r.simulated.treaties[3].add(3);
    changeTreaty(*f.world, r, 1, 3, 0, 3, 1, 0, 0);
    EXPECT_FALSE(r.simulated.atWar.has(3));
}

TEST(Treaties, ReadinessFallsOnlyWhenNoWarRemains) {
    TreatyWorld f;
    const struct { int32_t before; bool otherWar; int32_t after; } cases[] = {
        {5, false, 3}, {4, false, 3}, {2, false, 2}, {1, false, 1}, {5, true, 5}};
    for (const auto& c : cases) {
        Region& r = f.region(1);
        // The cases share one world, so both blocks are cleared to keep the wars and readiness of
        // one case out of the next.
        r.simulated = r.immediate = RegionBlock{};
        r.simulated.atWar.add(2);
        if (c.otherWar) r.simulated.atWar.add(3);
        r.simulated.defcon = r.immediate.defcon = c.before;
        // With true as the last argument it is the war set that is left; joinRelationSet with
        // false joins the alliance set. Readiness above 3 drops to 3 once no war remains, lower
        // values stay, and a war with 3 keeps it at 5.
        r.leaveRelationSet(*f.world, true, 2, true);
        EXPECT_EQ(r.simulated.defcon, c.after) << c.before << " " << c.otherWar;
        EXPECT_EQ(r.immediate.defcon, c.after);
    }
}

TEST(Treaties, MirroredKindsAndNewsKinds) {
    TreatyWorld f;
    Region& r = f.region(1);
    changeTreaty(*f.world, r, 0, 13, 1, 2, 1, 1, 0);
    EXPECT_FALSE(f.region(2).mirroredTreatySet(13)->has(1)) << "mirrored on the simulated run only";
    changeTreaty(*f.world, r, 1, 13, 1, 2, 1, 1, 0);
    EXPECT_TRUE(f.region(2).mirroredTreatySet(13)->has(1));
    // The last argument set to 1 suppresses the news. Ending the same treaty with 0 posts 218.
    changeTreaty(*f.world, r, 1, 18, 1, 2, 1, 1, 1);
    EXPECT_TRUE(f.news(1).empty()) << "quiet";
    changeTreaty(*f.world, r, 1, 18, 0, 2, 1, 1, 0);
    EXPECT_EQ(f.templates(1), std::vector<int>{218});
}

// Kind 7 follows kind 5 and kind 8 follows kind 7; kind 0 links nothing.
TEST(Treaties, LinkedKindsChangeInTurn) {
    TreatyWorld f;
    // linkedKind names the kind a row follows, so a change to 5 reaches 7 and, through 7, also 8.
    gRegionalTreatyKinds[7].linkedKind = 5;
    gRegionalTreatyKinds[8].linkedKind = 7;
    Region& r = f.region(1);
    changeTreaty(*f.world, r, 1, 5, 1, 2, 1, 0, 0);
    for (int k : {5, 7, 8}) EXPECT_TRUE(r.simulated.treaties[k].has(2)) << k;
    EXPECT_FALSE(r.simulated.treaties[4].has(2)) << "a row without a link is not linked to 0";
    changeTreaty(*f.world, r, 1, 5, 0, 2, 0, 0, 0);
    EXPECT_TRUE(r.simulated.treaties[7].has(2)) << "without withLinked only the kind itself";
    // Rows without a link hold 0 in linkedKind. Matching them against a change of kind 0 would
    // drag along unrelated kinds such as 3.
    changeTreaty(*f.world, r, 1, 0, 1, 2, 1, 0, 0);
    EXPECT_FALSE(r.simulated.treaties[3].has(2));
}

TEST(Treaties, AllianceCommandsAndNews) {
    TreatyWorld f;
    Region& r = f.region(1);
    // Region 1 is the local player's, so joining the alliance files news 301 there and asks for a
    // screen refresh.
    r.joinRelationSet(*f.world, true, 2, false);
    EXPECT_TRUE(r.simulated.allied.has(2));
    EXPECT_EQ(f.templates(1), std::vector<int>{301});
    EXPECT_TRUE(f.world->refreshRequested);
}

// 0xB6 ends one kind (a peer's kind or region out of range does nothing); 0xB7 ends all.
TEST(Treaties, EndingCommands) {
    TreatyWorld f;
    Region& r = f.region(2);
    for (int k : {1, 5}) r.simulated.treaties[k].add(1), r.immediate.treaties[k].add(1);
    r.simulated.allied.add(1);
    // The fourth argument is the kind and the fifth the other region. These calls try region 200,
    // kind 300 and region 4, which this world does not have, and none may post news.
    treatyCommandB6(*f.world, r, 1, 1, 200, 0);
    treatyCommandB6(*f.world, r, 1, 300, 1, 0);
    treatyCommandB6(*f.world, r, 1, 1, 4, 0);
    EXPECT_TRUE(f.news(1).empty());

    // Ending kind 1 also takes the region out of the alliance set.
    treatyCommandB6(*f.world, r, 1, 1, 1, 0);
    EXPECT_FALSE(r.simulated.treaties[1].has(1));
    EXPECT_FALSE(r.simulated.allied.has(1));
    EXPECT_EQ(f.templates(1), (std::vector<int>{275, 149}));
    EXPECT_LT(r.worldintegrity, 0.5f) << "the breaker loses standing";
    EXPECT_GT(f.region(1).worldintegrity, 0.5f) << "the other gains";

    // Kind 5 is the one treaty left to end. The last argument is a news template, posted ahead of
    // 248; the list still holds the two items from before.
    treatyCommandB7(*f.world, r, 1, 1, 1, 77);
    EXPECT_FALSE(r.simulated.treaties[5].has(1));
    EXPECT_EQ(f.templates(1), (std::vector<int>{275, 149, 77, 248}));
    // With no treaty left, not even the template passed in is posted, so the count stays at four.
    treatyCommandB7(*f.world, r, 1, 1, 1, 77);
    EXPECT_EQ(f.news(1).size(), 4u) << "nothing left to end";
}
