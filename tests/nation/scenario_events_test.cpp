// Scheduled scenario events: the due-minute rules of the two call flags, list order, the
// start minute, effects and the news they post.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "nation/offers.h"
#include "world/loans.h"
#include "nation/scenario_events.h"
#include "tests/sim_fixture.h"

namespace {
ScenarioEvent treasuryEvent(uint32_t due, float amount) {
    ScenarioEvent e{};
    e.dueMinute = due;
    e.kind = 15;
    e.subject = 1;
    e.q[0] = amount;
    return e;
}
}

TEST(ScenarioEvents, DueMinuteRules) {
    struct Case { uint32_t flag; uint32_t due; bool runs; };
    const Case cases[] = {
        {0, 10, true},     // due now: the minute loop runs it
        {0, 9, false},     // passed: dropped
        {1, 9, true},      // a game start runs passed events
        {1, 10, true},     // ... and those due at the start minute itself
    };
    for (const Case& c : cases) {
        SimWorld f;
        f.world->state.minuteCounter = 10;
        addScenarioEvent(*f.world, treasuryEvent(c.due, 5.0f));
        addScenarioEvent(*f.world, treasuryEvent(11, 100.0f));
        runDueScenarioEvents(*f.world, c.flag);
        EXPECT_FLOAT_EQ(f.region(1).treasury, c.runs ? 5.0f : 0.0f) << c.flag << " " << c.due;
        EXPECT_EQ(f.world->scenarioEvents.count, 1) << "the later event waits";
    }
}

TEST(ScenarioEvents, SameMinuteInListOrder) {
    SimWorld f;
    ScenarioEvent a = treasuryEvent(5, 0);
    a.kind = 13;
    a.mainParameter = 4;
    ScenarioEvent b = a;
    b.mainParameter = 1;
    addScenarioEvent(*f.world, treasuryEvent(6, 1.0f));
    addScenarioEvent(*f.world, a);
    addScenarioEvent(*f.world, b);
    f.world->state.minuteCounter = 5;
    runDueScenarioEvents(*f.world, 0);
    EXPECT_EQ(f.region(1).simulated.defcon, 1) << "the second of the minute ran last";
    EXPECT_EQ(f.world->scenarioEvents.count, 1);
}

TEST(ScenarioEvents, ReadinessAndConditions) {
    struct Case { int32_t main; bool atWar; int32_t defcon; };
    for (const Case& c : {Case{5, false, 3}, Case{5, true, 5}, Case{1, true, 2}, Case{1, false, 1}}) {
        SimWorld f;
        if (c.atWar) f.region(1).simulated.atWar.add(2);
        ScenarioEvent e{};
        e.kind = 13;
        e.subject = -1;
        e.mainParameter = c.main;
        runScenarioEvent(*f.world, e);
        EXPECT_EQ(f.region(1).simulated.defcon, c.defcon);
        EXPECT_EQ(f.region(1).immediate.defcon, c.defcon);
    }
    SimWorld f;
    ScenarioEvent e = treasuryEvent(0, 7.0f);
    e.conditions = kEventConditionSubjectNotPerson;   // region 1 is led by a person
    runScenarioEvent(*f.world, e);
    EXPECT_EQ(f.region(1).treasury, 0.0f);
    e.subject = 2;
    e.object = 1;
    e.conditions = kEventConditionNotAllied;
    f.region(2).simulated.allied.add(1);
    runScenarioEvent(*f.world, e);
    EXPECT_EQ(f.region(2).treasury, 0.0f);
    f.region(2).simulated.allied.remove(1);
    runScenarioEvent(*f.world, e);
    EXPECT_FLOAT_EQ(f.region(2).treasury, 7.0f);
}

TEST(ScenarioEvents, KindsAndTheirNews) {
    SimWorld f;
    f.world->state.turnCounter = 1;
    f.addNewsTemplate(77);          // broadcast
    ScenarioEvent e{};
    e.kind = 1;
    e.mainParameter = 77;
    e.subject = 2;
    e.q[0] = 2.7f;
    e.p[1] = 9;
    e.q[2] = 0.5f;                  // truncates to 0
    e.p[3] = -4;
    runScenarioEvent(*f.world, e);
    e.kind = 14;                    // opinions: needs an object, posts news
    e.object = 1;
    e.p[0] = 1;                     // trust replaced, regard added to
    e.p[1] = 0;
    e.q[0] = 0.5f;
    e.q[1] = 0.25f;
    f.region(2).regard[1] = 1.0f;
    runScenarioEvent(*f.world, e);
    e.kind = 16;                    // stock: no news
    e.mainParameter = 3;
    e.q[0] = 12.0f;
    runScenarioEvent(*f.world, e);
    e.kind = 14;                    // no object: nothing at all
    e.mainParameter = 77;
    e.object = 99;
    runScenarioEvent(*f.world, e);
    e.kind = 2;                     // a template outside 1..1499: no news
    e.object = 1;
    e.mainParameter = 1500;
    runScenarioEvent(*f.world, e);

    const auto items = f.news(1);
    ASSERT_EQ(items.size(), 2u) << "the local player hears the broadcasts";
    EXPECT_EQ(items[0]->templateId, 77);
    const uint32_t numbers[4] = {2, 9, 0, uint32_t(-4)};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(items[0]->args[k], numbers[k]) << k << ": q truncated when p is 0";
    for (uint32_t a : items[1]->args) EXPECT_EQ(a, 0u) << "only kind 1 carries numbers";
    EXPECT_TRUE(f.news(2).empty()) << "a broadcast files items only for the local player";
    EXPECT_FLOAT_EQ(f.region(2).trust[1], 0.5f);
    EXPECT_FLOAT_EQ(f.region(2).regard[1], 1.25f);
    EXPECT_FLOAT_EQ(f.region(2).products[3].stock, 12.0f);
}

// A template addressed to one region goes to the object when its target byte says so and
// there is one, else to the subject (about the object, or itself); only the local
// player's region files it. News about the recipient itself is 10 more important.
TEST(ScenarioEvents, NewsToOneRegion) {
    constexpr uint32_t kToOneRegion = 0x1;
    const struct Case {
        uint8_t target;
        int32_t subject, object;
        bool filed;
        int importance;
    } cases[] = {
        {2, 2, 1, true, 0},          // to the object, about the subject
        {2, 1, 2, false, 0},         // to the object, which is not the local player
        {0, 1, 2, true, 0},          // to the subject, about the object
        {0, 2, 1, false, 0},         // to the subject, not the local player
        {2, 1, 99, true, 10},        // no object: to the subject, about itself
        {0, -1, -1, true, 10},       // -1 is the local player's region
    };
    for (const Case& c : cases) {
        SimWorld f;
        f.world->state.turnCounter = 1;
        f.addNewsTemplate(300, kToOneRegion, c.target);
        ScenarioEvent e{};
        e.kind = 1;
        e.mainParameter = 300;
        e.subject = c.subject;
        e.object = c.object;
        runScenarioEvent(*f.world, e);
        const auto items = f.news(1);
        ASSERT_EQ(items.size(), c.filed ? 1u : 0u) << c.subject << " " << c.object;
        if (c.filed) {
            EXPECT_EQ(items[0]->importance, c.importance) << c.subject << " " << c.object;
        }
        EXPECT_TRUE(f.news(2).empty());
    }
}

// Offer events take the size of any 32-bit amount, the most negative one too.
// The offers of kinds 6 and 7 take treaty numbers of any size: one past the treaty kinds is
// left out, and the offer still goes from the subject to the object, registered as sent.
TEST(ScenarioEvents, OfferAmountsOfAnySize) {
    for (uint32_t kind : {6u, 7u}) {
        SimWorld f;
        f.world->state.turnCounter = 1;
        f.addNewsTemplate(400);
        ScenarioEvent e{};
        e.kind = kind;
        e.subject = 1;
        e.object = 2;
        e.mainParameter = INT32_MIN;
        e.p[0] = INT32_MIN;
        e.p[1] = INT32_MAX;
        e.q[0] = 250.0f;   // money granted
        runScenarioEvent(*f.world, e);
        SCOPED_TRACE(kind);
        ASSERT_EQ(f.templates(2), std::vector<int>{400});
        const CNewsList& mail = *f.news(2)[0];
        ASSERT_TRUE(mail.extra.has_value());
        DipOffer offer;
        ASSERT_TRUE(DipOffer::parseText(mail.extra->c_str(), offer, false));
        EXPECT_EQ(offer.fromRegion, 1);
        EXPECT_EQ(offer.toRegion, 2);
        for (int t = 0; t < 128; ++t) {
            EXPECT_EQ(offer.offered.treaties[t], 0) << t;
            EXPECT_EQ(offer.requested.treaties[t], 0) << t;
        }
        ASSERT_EQ(offer.offered.loans.size(), 1u);
        EXPECT_FLOAT_EQ(offer.offered.loans[0]->transferAmount, 250.0f);
        const uint32_t hash = dipOfferTextHash(mail.extra->c_str());
        EXPECT_TRUE(std::any_of(std::begin(f.world->sentOffers), std::end(f.world->sentOffers), [&](const SentOffer& s) {
            return s.proposer == 1 && s.recipient == 2 && s.textHash == hash;
        }));
    }
}
