// Scheduled scenario events: the due-minute rules of the two call flags, list order, the
// start minute, effects and the news they post.
#include <gtest/gtest.h>

#include <vector>

#include "nation/scenario_events.h"
#include "sim_fixture.h"

namespace {
std::vector<EventNews> gNews;
void observe(const EventNews& n) { gNews.push_back(n); }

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
    gNews.clear();
    setEventNewsObserver(observe);
    ScenarioEvent e{};
    e.kind = 1;
    e.mainParameter = 77;
    e.subject = 1;
    e.q[0] = 2.7f;
    e.p[1] = 9;
    runScenarioEvent(*f.world, e);
    e.kind = 14;                    // opinions: needs an object, posts news
    e.object = 2;
    e.p[0] = 1;                     // trust replaced, regard added to
    e.p[1] = 0;
    e.q[0] = 0.5f;
    e.q[1] = 0.25f;
    f.region(1).regard[2] = 1.0f;
    runScenarioEvent(*f.world, e);
    e.kind = 16;                    // stock: no news
    e.mainParameter = 3;
    e.q[0] = 12.0f;
    runScenarioEvent(*f.world, e);
    e.kind = 14;                    // no object: nothing at all
    e.object = 99;
    runScenarioEvent(*f.world, e);
    setEventNewsObserver(nullptr);

    ASSERT_EQ(gNews.size(), 2u);
    EXPECT_EQ(gNews[0].templateId, 77);
    EXPECT_EQ(gNews[0].args[0], 2u) << "q truncated when p is 0";
    EXPECT_EQ(gNews[0].args[1], 9u);
    EXPECT_EQ(gNews[1].args[0], 0u) << "only kind 1 carries numbers";
    EXPECT_FLOAT_EQ(f.region(1).trust[2], 0.5f);
    EXPECT_FLOAT_EQ(f.region(1).regard[2], 1.25f);
    EXPECT_FLOAT_EQ(f.region(1).products[3].stock, 12.0f);

    ScenarioEvent n{};
    n.kind = 2;
    n.mainParameter = 1500;         // outside 1..1499: no news
    EXPECT_FALSE(eventNewsFor(n, 1, 2, true, 0).post);
    n.mainParameter = 40;
    const EventNews toObject = eventNewsFor(n, 1, 2, true, 2);
    EXPECT_EQ(toObject.recipient, 2);
    EXPECT_EQ(toObject.subject, 1);
    const EventNews toSubject = eventNewsFor(n, 1, -1, true, 0);
    EXPECT_EQ(toSubject.recipient, 1);
    EXPECT_EQ(toSubject.subject, 1);
    EXPECT_TRUE(eventNewsFor(n, 1, 2, false, 0).broadcast);
}
