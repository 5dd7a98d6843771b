// The world events pass: nothing before the first turn, standing on the world market, the
// world's favour, and the random events with their chance from the set-up.
#include <gtest/gtest.h>

#include <functional>

#include "core/record_text.h"
#include "world/loans.h"
#include "world/run_tally.h"
#include "world/unit_types.h"
#include "nation/world_events.h"
#include "tests/sim_fixture.h"

namespace {

// Region 1 with an empty treasury, so that its chance number is the random identifier + 1
// at minute 0.
struct EventWorld : SimWorld {
    EventWorld() {
        world->state.turnCounter = 1;
        world->state.highestRegionIndex = 2;
        for (int r = 1; r <= 2; ++r) {
            region(r).worldintegrity = 0.5f;
            region(r).diplomaticRating = 0.5f;
            region(r).domsubsidyrating = 0.5f;
            region(r).creditrating = 1.0f;
            region(r).civapproval = 0.5f;
        }
    }
    ~EventWorld() { clearList(world->loans); }
    void chance(uint32_t n) { world->setup.head.randomId = n - 1; }
    void run() { worldEventsPass(*world, region(0)); }
};

} // namespace

TEST(WorldEvents, RandomEventsFollowTheSetUpAndWaitForTheFirstTurn)
{
    struct Case {
        const char* what;
        int turn;
        uint8_t randomevents;
        float stockAfter;
    } cases[] = {
        {"before the first turn", 0, 255, 1000000.0f},
        {"random events off", 1, 0, 1000000.0f},
        {"random events on", 1, 255, 750000.0f},
    };
    for (const Case& c : cases) {
        EventWorld f;
        f.world->state.turnCounter = c.turn;
        f.world->setup.head.randomevents = c.randomevents;
        f.chance(5);
        f.region(1).products[0].stock = 1000000.0f;
        f.run();
        EXPECT_FLOAT_EQ(f.region(1).products[0].stock, c.stockAfter) << c.what;
    }
}

TEST(WorldEvents, AMemberWithNoIntegrityLeft)
{
    EventWorld f;
    for (int id : {439, 249, 476, 162, 225, 226, 227, 228})
        f.addNewsTemplate(id);
    Region& r = f.region(1);
    r.worldintegrity = 0.01f;
    r.simulated.flags |= kBlockWorldMarketMember;
    r.immediate.flags |= kBlockWorldMarketMember;
    auto* owed = new CLoans();
    owed->state = kLoanOpen;
    owed->borrower = 0;
    owed->counterparty = 1;
    CLListItem::addtail(f.world->loans, owed);
    f.run();
    EXPECT_FALSE(r.simulated.flags & kBlockWorldMarketMember);
    EXPECT_FALSE(r.immediate.flags & kBlockWorldMarketMember);
    EXPECT_EQ(owed->state, kLoanClosed) << "the world's debts to it are cancelled";
    ASSERT_FALSE(f.news(1).empty());
    EXPECT_EQ(f.news(1).front()->templateId, 439);
}

TEST(WorldEvents, StandingNewsByIntegrityAndMembership)
{
    struct Case {
        const char* what;
        float integrity;
        bool isMember;
        float approval;
        int news;   // 0: none
    } cases[] = {
        {"a non-member in good order hears nothing", 0.01f, false, 0.5f, 0},
        {"a non-member is only warned", 0.01f, false, 0.1f, 226},
        {"a member below 0.1 is censured", 0.05f, true, 0.5f, 476},
        {"a member below 0.2 is warned", 0.15f, true, 0.5f, 225},
        {"integrity of 0.2 gets no standing news", 0.2f, true, 0.1f, 0},
    };
    for (const Case& c : cases) {
        EventWorld f;
        for (int id : {439, 476, 225, 226})
            f.addNewsTemplate(id);
        Region& r = f.region(1);
        r.worldintegrity = c.integrity;
        r.civapproval = c.approval;
        if (c.isMember)
            r.simulated.flags |= kBlockWorldMarketMember;
        f.run();
        const auto items = f.news(1);
        if (c.news == 0) {
            EXPECT_TRUE(items.empty()) << c.what;
        } else {
            ASSERT_EQ(items.size(), 1u) << c.what;
            EXPECT_EQ(items[0]->templateId, c.news) << c.what;
        }
        EXPECT_EQ(bool(r.simulated.flags & kBlockWorldMarketMember), c.isMember) << c.what;
    }
}

TEST(WorldEvents, TheWorldBacksAMemberAtWarOnceAndWithdrawsWhenItsStandingFalls)
{
    EventWorld f;
    Region& r = f.region(1);
    r.simulated.flags |= kBlockWorldMarketMember;
    r.simulated.atWar.add(2);
    r.domsubsidyrating = 1.0f;
    r.status = kRegionComputer;                  // k = difficulty - 2 = -2: needs N mod 35 = 0
    f.chance(35 * 1000);                         // N mod 1000 = 0, N mod 35 = 0
    f.run();
    EXPECT_TRUE(r.worldFlags & kWorldFavour);
    f.run();
    EXPECT_TRUE(r.worldFlags & kWorldFavour);

    r.worldintegrity = r.diplomaticRating = r.domsubsidyrating = 0.1f;
    r.simulated.flags &= ~kBlockWorldMarketMember;
    f.run();
    EXPECT_FALSE(r.worldFlags & kWorldFavour);
}

TEST(WorldEvents, AGeneratedOfferCanBeAcceptedOnce)
{
    EventWorld f;
    f.addNewsTemplate(219);
    GeneratedOffer gift;
    gift.moneyGranted = 900.0f;
    gift.payments = 3;
    sendGeneratedOffer(*f.world, 0, 1, 1, 219, gift);
    int registered = 0;
    for (const SentOffer& s : f.world->sentOffers)
        registered += s.proposer == 0 && s.recipient == 1 && s.textHash != 0 && !s.answered;
    EXPECT_EQ(registered, 1);
    const auto items = f.news(1);
    ASSERT_EQ(items.size(), 1u);
    ASSERT_TRUE(items[0]->extra.has_value());
    EXPECT_NE(items[0]->extra->find("0, 0, 1, 3, 0, 300\n"), std::string::npos)
        << "three daily payments of a third each";
}

// Unit designs the world offers a member in good standing: only an offerable design within
// the region's levels, meant for regions like it, drawn by its rarity, that needs a base the
// region has and that the region does not hold yet.
TEST(WorldEvents, TheWorldOffersADesignOnlyWhenEveryTestHolds)
{
    struct Case {
        const char* what;
        std::function<void(UnitType&, Region&)> change;
        size_t offers;
    };
    const Case cases[] = {
        {"offered", [](UnitType&, Region&) {}, 1},
        {"not offerable", [](UnitType& t, Region&) { t.col93to102[7] = 0; }, 0},
        {"above the region's level", [](UnitType& t, Region&) { t.col6 = 16; }, 0},
        {"outdated", [](UnitType& t, Region&) { t.col93to102[5] = 5; }, 0},   // not above 15 - 10
        {"rarity 0", [](UnitType& t, Region&) { t.col93to102[6] = 0; }, 0},
        {"no airfield", [](UnitType&, Region& r) { r.work.baseFacilityCounts[1] = 0; }, 0},
        {"too few air build points", [](UnitType&, Region& r) { r.work.baseBuildPoints[1] = 3; }, 0},
        {"meant for other regions", [](UnitType&, Region& r) { r.worldavail = 0x4; }, 0},
        {"disabled", [](UnitType& t, Region&) { t.flags2 = 0x1000000; }, 0},
        {"already held", [](UnitType& t, Region&) { t.knownBy[0] = 0x2; }, 0},
    };
    for (const Case& c : cases) {
        EventWorld f;
        f.addNewsTemplate(219);
        f.world->unitTypes.assign(200, UnitType{});
        Region& r = f.region(1);
        r.simulated.flags |= kBlockWorldMarketMember;
        r.worldintegrity = 0.25f;   // designs 100 / 5 .. 100 / 1 are drawn; only 100 exists
        r.techlevel = 15.0f;
        r.treasury = 1000100.0f;    // a ten-thousandth is 100; below 0.5 x 1e9: a gift
        r.worldavail = 0x2;
        r.work.baseFacilityCounts[1] = 1;
        r.work.baseBuildPoints[1] = 4;   // above 1 + 5 x 0.5
        UnitType& t = f.world->unitTypes[100];
        t.name = 1;
        t.extra9 = 1;               // an air design
        t.col6 = 5;
        TextHandle letters = newRecordText("A");
        t.allowedRegions = letters;
        t.col93to102[6] = 1;        // rarity 1: drawn when (N / 10) mod 100 is 0
        t.col93to102[7] = 1;
        c.change(t, r);
        // N = 1000100 + 1 (less the treasury's millionth part, -1) + random identifier + 1
        // = 2000000: N mod 1000 = 0, (N / 10) mod 100 = 0, N mod 10 = 0 (no technology),
        // and no goods or money qualify.
        f.world->setup.head.randomId = 2000000u - 1000102u;
        f.run();
        size_t offers = 0;
        for (const CNewsList* item : f.news(1))
            offers += item->templateId == 219;
        EXPECT_EQ(offers, c.offers) << c.what;
        freeRecordText(letters);
    }
}

// Each branch's design asks for its own kind of base: land designs only for ground build
// points, air designs for an airfield, naval designs (surface and submarine alike) for a port,
// missile designs for a research facility, each with enough build points of its kind; the
// run's count of offers goes to the design's branch.
TEST(WorldEvents, EachBranchsDesignAsksForItsOwnKindOfBase)
{
    const struct {
        const char* what;
        uint8_t classGroup, category;
        int slot;
        bool needsFacility;
    } branches[] = {
        {"land", 0, 1, 0, false},
        {"air", 1, 4, 1, true},
        {"surface", 2, 6, 2, true},
        {"submarine", 3, 7, 2, true},
        {"missile", 1, 8, 3, true},
    };
    for (const auto& b : branches) {
        for (const bool hasBase : {true, false}) {
            EventWorld f;
            f.addNewsTemplate(219);
            f.world->unitTypes.assign(200, UnitType{});
            Region& r = f.region(1);
            r.simulated.flags |= kBlockWorldMarketMember;
            r.worldintegrity = 0.25f;
            r.techlevel = 15.0f;
            r.treasury = 1000100.0f;
            r.worldavail = 0x2;
            for (int k = 0; k < 4; ++k) {
                r.work.baseFacilityCounts[k] = 1;
                r.work.baseBuildPoints[k] = 4;
            }
            if (!hasBase) {
                r.work.baseFacilityCounts[b.slot] = 0;
                r.work.baseBuildPoints[b.slot] = b.needsFacility ? 4 : 3;
            }
            UnitType& t = f.world->unitTypes[100];
            t.name = 1;
            t.extra9 = b.classGroup;
            t.unitCategory = b.category;
            t.col6 = 5;
            TextHandle letters = newRecordText("A");
            t.allowedRegions = letters;
            t.col93to102[6] = 1;
            t.col93to102[7] = 1;
            f.world->setup.head.randomId = 2000000u - 1000102u;
            runTally().reset();
            f.run();
            size_t offers = 0;
            for (const CNewsList* item : f.news(1))
                offers += item->templateId == 219;
            EXPECT_EQ(offers, hasBase ? 1u : 0u) << b.what << (hasBase ? "" : " without its base");
            EXPECT_EQ(runTally().designsOffered[b.slot].load(), hasBase ? 1u : 0u) << b.what;
            freeRecordText(letters);
        }
    }
    runTally().reset();
}
