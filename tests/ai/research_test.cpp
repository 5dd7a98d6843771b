// The research pass: the technology value rule, the pick's commands and the advice news.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ai/ai_passes.h"
#include "ai/ai_tables.h"
#include "ai/research_pass.h"
#include "nation/news.h"
#include "nation/research_queue.h"
#include "tests/ai/ai_fixture.h"
#include "world/technology.h"

namespace {

// Technologies 1..4 of category 2 (stored as 1): 1 and 2 differ only in weight A; 3 needs 4,
// which region 1 does not know; all cost 1e7 for 100 points.
struct ResearchWorld : AiWorld {
    ResearchWorld() {
        World& w = *world;
        w.technologies.assign(6, Technology{});
        for (int t = 1; t <= 4; ++t) {
            Technology& tech = w.technologies[size_t(t)];
            tech.level = 1;
            tech.values[0] = 1e7f;
            tech.values[3] = 1.0f;
            tech.cost = 100.0f;
        }
        w.technologies[2].values[1] = 1.0f;   // weight A
        w.technologies[3].values[1] = 2.0f;
        w.technologies[3].prerequisites[0] = 4;
        region(1).techlevel = 1.0f;
        region(1).researchSlots = 2;
        region(1).activeProjects = 0;
        w.state.currentDay = 100;
        w.state.turnCounter = 1;
        NewsTemplate* advice = obtainNewsTemplate(18);
        advice->kindFlags = kNewsKindNews;
        advice->senderKind = 3;
    }
    ~ResearchWorld() { clearNewsTemplates(); }
    // The value the rule gives technology t for region 1 (outlook 0, person-led or not).
    float value(int t, bool person) {
        const Technology& tech = world->technologies[size_t(t)];
        const float base = float((uint32_t(region(1).id) * uint32_t(t) + world->state.currentDay) % 100u) +
                           tech.values[1] * 800.0f + 2.0f * tech.values[2] * 1000.0f + float(tech.level) +
                           float(Technology::riskLevel(tech)) * 75.0f;
        const float m = 1.0f + (person ? 0.04f : 0.0f);
        return m * (base / (2.0f * tech.values[0] * 5e-10f)) / (tech.cost * 0.011111111f);
    }
};

TEST(ResearchPick, TheValueRuleTakesTheBestUnknownTechnologyWithinTheLevel) {
    ResearchWorld r;
    EXPECT_GT(r.value(3, false), r.value(2, false));
    EXPECT_EQ(pickResearchTechnology(*r.world, r.region(1), 2), 3);
    // Known, above the technology level, or of another category: not picked.
    r.world->technologies[3].knownBy.add(1);
    EXPECT_EQ(pickResearchTechnology(*r.world, r.region(1), 2), 2);
    r.world->technologies[2].level = 2;
    // Left: 1 and 4, equal but for the jitter of their ids; an equal value keeps the lower id.
    EXPECT_EQ(pickResearchTechnology(*r.world, r.region(1), 2), r.value(4, false) > r.value(1, false) ? 4 : 1);
    EXPECT_EQ(pickResearchTechnology(*r.world, r.region(1), 3), 0);
}

TEST(ResearchPass, PicksQueueMissingPrerequisitesFirstThenTheTechnology) {
    ResearchWorld r;
    aiRegionState(1).techCategoryCursor = 2;
    r.region(1).immediate.cabinet[1].priorities = 0x80000u << 1;   // category 2 is urgent
    planAiResearch(*r.world, r.region(1));
    const auto added = r.queued(kCmdAddResearch);
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0].a1, 4u);   // the unknown prerequisite
    EXPECT_EQ(added[1].a0, 1u);
    EXPECT_EQ(added[1].a1, 3u);
    EXPECT_EQ(aiRegionState(1).techCategoryCursor, 3);
}

TEST(ResearchPass, FullSlotsDoNothingAndCategoryZeroSkipsThePick) {
    ResearchWorld full;
    full.region(1).activeProjects = 2;
    aiRegionState(1).techCategoryCursor = 2;
    planAiResearch(*full.world, full.region(1));
    EXPECT_TRUE(full.queued(kCmdAddResearch).empty());
    EXPECT_EQ(aiRegionState(1).techCategoryCursor, 2);
    EXPECT_EQ(aiRegionState(1).designGroupCursor, 0);

    ResearchWorld zero;
    zero.region(1).immediate.cabinet[1].priorities = 0xFFF80000u;
    planAiResearch(*zero.world, zero.region(1));
    EXPECT_TRUE(zero.queued(kCmdAddResearch).empty());
    EXPECT_EQ(aiRegionState(1).techCategoryCursor, 1);
    EXPECT_EQ(aiRegionState(1).designGroupCursor, 2);   // two design picks (0x40000/0x80000)
}

TEST(ResearchPass, WithTheAdviceBitThePickIsOnlyAdvised) {
    ResearchWorld r;
    aiRegionState(1).techCategoryCursor = 2;
    r.region(1).immediate.cabinet[1].priorities = 0x80000u << 1;
    r.region(1).immediate.cabinet[1].holdFlags = 0x400000;
    planAiResearch(*r.world, r.region(1));
    EXPECT_TRUE(r.queued(kCmdAddResearch).empty());
    bool advised = false;
    for (CLListItem* it = r.world->newsLists[1].first; it; it = it->next) {
        const auto& item = *static_cast<const CNewsList*>(it);
        advised = advised || (item.templateId == 18 && item.args[0] == 3);
    }
    EXPECT_TRUE(advised);
}

// A missile design is researched for a platform kind only up to that kind's automatic-build
// level in the region's policy block (0: the kind is not used).
TEST(ResearchPass, MissileDesignsFollowThePlatformKindsLevel) {
    struct Case {
        uint8_t level;
        bool queued;
    };
    for (const Case c : {Case{0, false}, Case{4, false}, Case{5, true}}) {
        ResearchWorld r;
        UnitType& m = r.world->unitTypes[6];
        m.name = 1;
        m.unitCategory = 8;
        m.col13 = 1;
        m.col35[6] = 50;
        m.col11 = 0x1;   // platform kind 0
        m.col6 = 5;      // its level
        m.flags2 = 0x80000;   // bought whatever the missile emphasis
        gMissileWeighting[0].weights[13] = 1.0f;
        r.region(1).techlevel = 5.0f;
        r.region(1).worldavail = 1;
        r.region(1).immediate.autoBuildLevels[0] = c.level;
        aiRegionState(1).designGroupCursor = 8;
        planAiResearch(*r.world, r.region(1));
        bool queued = false;
        for (const GameCommand& cmd : r.queued(kCmdAddResearch))
            queued = queued || (cmd.a0 == 2 && cmd.a1 == 6);
        EXPECT_EQ(queued, c.queued) << int(c.level);
        gMissileWeighting[0].weights[13] = 0.0f;
    }
}

} // namespace
