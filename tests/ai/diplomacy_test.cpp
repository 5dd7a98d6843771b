// The diplomacy pass: offers accepted, countered or refused, forged offers and kept mail.
#include <gtest/gtest.h>

#include <string>

#include "ai/ai_passes.h"
#include "nation/news.h"
#include "nation/offers.h"
#include "nation/world_events.h"
#include "tests/ai/ai_fixture.h"

namespace {

// Region 1 reads its mail; region 2 writes offers. Template 400 is an offer mail (category
// bytes 20 and 12); 401 the refusal, 405 the counter-offer.
struct MailWorld : AiWorld {
    MailWorld() {
        World& w = *world;
        w.state.turnCounter = 1;
        w.state.currentDay = 50;
        w.state.minuteCounter = 100000;
        for (int id : {400, 401, 405, 490, 491, 492, 493, 494, 495, 496, 497, 20}) {
            NewsTemplate* t = obtainNewsTemplate(id);
            t->kindFlags = kNewsKindEmail;
            t->senderKind = 3;
        }
        for (int id : {400, 405}) {
            newsTemplate(id)->bytes22[0] = 20;
            newsTemplate(id)->bytes22[1] = 12;
        }
        for (int r = 1; r <= 2; ++r) {
            region(r).treasury = 1e10f;
            region(r).gdp = 1e11f;
        }
    }
    ~MailWorld() {
        clearNewsLists(*world);
        clearNewsTemplates();
    }
    // An offer from region 2 to region 1, sent (registered) or only mailed.
    std::string offer(const GeneratedOffer& g, bool registered) {
        uint32_t expiry = 0;
        const std::string text = writeGeneratedOffer(*world, 2, 1, g, expiry);
        if (registered) registerSentOffer(*world, 2, 1, dipOfferTextHash(text.c_str()), expiry);
        const uint32_t none[4] = {};
        createNewsItem(*world, 1, false, 400, 2, text.c_str(), none, 0, 0);
        return text;
    }
    int mail(int region, int templateId) const {
        int n = 0;
        for (CLListItem* it = world->newsLists[region].first; it; it = it->next)
            n += static_cast<const CNewsList*>(it)->templateId == templateId;
        return n;
    }
    const CCmdQueList* firstQueued(uint32_t type) const {
        for (CLListItem* it = world->commandQueue.first; it; it = it->next)
            if (static_cast<const CCmdQueList*>(it)->command.type == type) return static_cast<const CCmdQueList*>(it);
        return nullptr;
    }
};

GeneratedOffer gift() {
    GeneratedOffer g;
    g.moneyGranted = 1e9f;
    return g;
}

TEST(AiDiplomacy, AGenuineOfferIsAcceptedWithItsTextAndTheSenderWaitsTillTomorrow) {
    MailWorld m;
    const std::string text = m.offer(gift(), true);
    m.offer(gift(), true);   // a second offer of the same sender
    planAiDiplomacy(*m.world, m.region(1));
    const CCmdQueList* accept = m.firstQueued(0xB4);
    ASSERT_NE(accept, nullptr);
    EXPECT_EQ(accept->command.region, 1);
    EXPECT_EQ(accept->command.a0, 2u);
    ASSERT_EQ(accept->data.size(), text.size() + 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(accept->data.data())), text);
    EXPECT_EQ(m.queued(0xB4).size(), 1u);
    // The second stays in the inbox, unanswered, and the walk ends.
    EXPECT_EQ(m.mail(1, 400), 1);
    planAiDiplomacy(*m.world, m.region(1));
    EXPECT_EQ(m.mail(1, 400), 1);
    EXPECT_EQ(m.queued(0xB4).size(), 1u);
    // A new day clears the accepted senders: then it is answered.
    clearAiDayFlags();
    planAiDiplomacy(*m.world, m.region(1));
    EXPECT_EQ(m.mail(1, 400), 0);
}

TEST(AiDiplomacy, AForgedOfferIsNotAcceptedOnceItCouldHaveBeenRegistered) {
    MailWorld m;
    m.offer(gift(), false);
    // Fresh, its register entry may still be on its way: kept for now.
    planAiDiplomacy(*m.world, m.region(1));
    EXPECT_EQ(m.mail(1, 400), 1);
    m.world->state.minuteCounter += 100;
    planAiDiplomacy(*m.world, m.region(1));
    EXPECT_TRUE(m.queued(0xB4).empty());
    EXPECT_EQ(m.mail(1, 400), 0);
    EXPECT_EQ(m.mail(2, 401) + m.mail(2, 405), 0);   // not answered at all
}

TEST(AiDiplomacy, AnOfferWorthNothingIsCounteredOrRefusedByItsReason) {
    // Asking for far more money than the region has: a reason to refuse.
    MailWorld m;
    GeneratedOffer ask;
    ask.moneyAsked = 1e12f;
    m.offer(ask, true);
    planAiDiplomacy(*m.world, m.region(1));
    EXPECT_TRUE(m.queued(0xB4).empty());
    const int refused = m.mail(2, 401);
    const int countered = m.mail(2, 405);
    EXPECT_EQ(refused + countered, 1);
    // A refusal comes from the region that refuses.
    for (CLListItem* it = m.world->newsLists[2].first; it; it = it->next) {
        if (static_cast<const CNewsList*>(it)->templateId == 401) {
            EXPECT_EQ(static_cast<const CNewsList*>(it)->sender, 1);
        }
    }
    if (countered) {
        // A counter-offer is registered through the command every peer runs.
        const auto sent = m.queued(0xB2);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].a0, 2u);
    }
    EXPECT_EQ(m.mail(1, 400), 0);
}

TEST(AiDiplomacy, TreatyMailIsAnsweredWithTheTreatyCommandsAndOtherMailDropped) {
    MailWorld m;
    NewsTemplate* proposal = obtainNewsTemplate(601);
    proposal->kindFlags = kNewsKindEmail;
    proposal->senderKind = 3;
    proposal->bytes22[2] = 35;
    NewsTemplate* loans = obtainNewsTemplate(602);
    loans->kindFlags = kNewsKindEmail;
    loans->senderKind = 3;
    loans->bytes22[1] = 36;
    loans->value13 = 77;
    const uint32_t args[4] = {2, 4, 0, 0};
    createNewsItem(*m.world, 1, false, 601, 2, nullptr, args, 0, 0);
    createNewsItem(*m.world, 1, false, 602, 2, nullptr, args, 0, 0);
    createNewsItem(*m.world, 1, false, 20, 2, nullptr, args, 0, 0);
    planAiDiplomacy(*m.world, m.region(1));
    const auto treaty = m.queued(0xB6);
    ASSERT_EQ(treaty.size(), 1u);
    EXPECT_EQ(treaty[0].a0, 2u);
    EXPECT_EQ(treaty[0].a1, 4u);
    EXPECT_EQ(treaty[0].a2, 1u);
    const auto b7 = m.queued(0xB7);
    ASSERT_EQ(b7.size(), 1u);
    EXPECT_EQ(b7[0].a2, 77u);
    EXPECT_EQ(m.queued(0xBB).size(), 1u);
    EXPECT_EQ(m.world->newsLists[1].count, 0u);
}

} // namespace
