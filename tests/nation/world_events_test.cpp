// The world events pass: nothing before the first turn, standing on the world market, the
// world's favour, and the random events with their chance from the set-up.
#include <gtest/gtest.h>

#include "world/loans.h"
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
