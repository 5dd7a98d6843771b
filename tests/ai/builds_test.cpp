// Unit-type scoring, the unit-build pass and missile buying.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "ai/ai_passes.h"
#include "ai/unit_builds.h"
#include "nation/research_queue.h"
#include "tests/ai/ai_fixture.h"

namespace {

constexpr int kGroup = 5;

// Region 1 knows types 1..3 of category 5; only weight 7 (attack on subclass 0) counts, 1 low
// and 3 high. Type attacks: 10, 20, 20.
struct BuildWorld : AiWorld {
    BuildWorld() {
        std::memset(gUnitWeighting, 0, sizeof gUnitWeighting);
        std::memset(gMissileWeighting, 0, sizeof gMissileWeighting);
        std::memset(gBuildSequence, 0, sizeof gBuildSequence);
        gUnitWeighting[2 * kGroup].weights[7] = 1.0f;
        gUnitWeighting[2 * kGroup + 1].weights[7] = 3.0f;
        const uint16_t attack[4] = {0, 10, 20, 20};
        for (int t = 1; t <= 3; ++t) {
            UnitType& type = w().unitTypes[size_t(t)];
            type.col13 = 10;
            type.col35[0] = attack[t];
            type.knownBy[0] = 0x2;   // region 1
        }
        region(1).worldavail = ~0u;   // a started game's letter mask: every type's letters
        region(1).popminreserve = 1e6f;
        region(1).treasury = 1e9f;
        w().state.turnCounter = 1;
    }
    ~BuildWorld() {
        std::memset(gUnitWeighting, 0, sizeof gUnitWeighting);
        std::memset(gMissileWeighting, 0, sizeof gMissileWeighting);
        std::memset(gBuildSequence, 0, sizeof gBuildSequence);
    }
    World& w() { return *world; }
    int score(float p, float* out, AiTypeMode mode = AiTypeMode::Available, int group = kGroup) {
        return scoreUnitType(w(), region(1), group, p, false, false, false, 0, 0, 0, out, mode);
    }
};

TEST(UnitScoring, BlendsTheGroupsWeightsAndKeepsTheLowerIdOnATie) {
    BuildWorld b;
    float s1 = 0.0f, s2 = 0.0f;
    // Alone, type 1 scores 10 x 1.5 x w7 above the shared terms; w7 = 1 + (3 - 1) x 0.5 = 2.
    b.w().unitTypes[2].knownBy[0] = 0;
    b.w().unitTypes[3].knownBy[0] = 0;
    EXPECT_EQ(b.score(0.5f, &s1), 1);
    b.w().unitTypes[2].knownBy[0] = 0x2;
    b.w().unitTypes[3].knownBy[0] = 0x2;
    // Types 2 and 3 tie: the lower id stays; each scores 10 x 1.5 x 2 more than type 1.
    EXPECT_EQ(b.score(0.5f, &s2), 2);
    EXPECT_FLOAT_EQ(s2 - s1, 30.0f);
    // The low weights alone (p = 0) halve the difference.
    EXPECT_EQ(b.score(0.0f, &s2), 2);
    float s0 = 0.0f;
    b.w().unitTypes[2].knownBy[0] = b.w().unitTypes[3].knownBy[0] = 0;
    EXPECT_EQ(b.score(0.0f, &s0), 1);
    EXPECT_FLOAT_EQ(s2 - s0, 15.0f);
}

TEST(UnitScoring, NoTypeLeavesTheScoreAloneAndModesPickTheirOwnTypes) {
    BuildWorld b;
    float out = 123.0f;
    // A group without types, and one beyond the weight tables.
    EXPECT_EQ(b.score(0.5f, &out, AiTypeMode::Available, 6), 0);
    EXPECT_EQ(b.score(0.5f, &out, AiTypeMode::Available, 40), 0);
    EXPECT_FLOAT_EQ(out, 123.0f);
    // Research mode: only types the region cannot field yet; design mode: only those whose
    // design research is under way.
    b.w().unitTypes[3].knownBy[0] = 0;
    EXPECT_EQ(b.score(0.5f, nullptr, AiTypeMode::Research), 3);
    EXPECT_EQ(b.score(0.5f, nullptr, AiTypeMode::Design), 0);
    auto* project = new CResearchList();
    project->kind = 2;
    project->item = 3;
    project->flags[0] = kProjectActive;
    project->id = (1u << 24) | 5;
    insertResearchSorted(b.w(), project);
    EXPECT_EQ(b.score(0.5f, nullptr, AiTypeMode::Design), 3);
    EXPECT_EQ(b.score(0.5f, nullptr, AiTypeMode::Research), 0);   // under way: not started twice
}

// A production facility of region 1 at (2, 2) building ground units, two at a time.
struct FacilityWorld : BuildWorld {
    FacilityWorld() {
        UnitType& f = w().unitTypes[5];
        f.name = 1;
        f.flags = 0x1;
        f.flags2 = 0x10;
        f.col93to102[0] = 2;
        f.col105 = 0x7F;
        CUnitList& facility = addUnit(900, 1, 2, 2, 5);
        facility.stateFlags = 0x2000;
        region(1).immediate.flags |= 0x100;   // automatic ground builds
    }
};

TEST(UnitBuilds, OrdersUpToTheFacilitysCapacityFromTheSequence) {
    FacilityWorld f;
    for (uint32_t& e : gBuildSequence[0].entries) e = kGroup;
    planAiUnitBuilds(f.w(), f.region(1));
    const auto orders = f.queued(kCmdProduceUnit);
    ASSERT_EQ(orders.size(), 2u);
    for (const GameCommand& c : orders) {
        EXPECT_EQ(c.region, 1);
        EXPECT_EQ(c.position, packHex(2, 2));
        EXPECT_EQ(c.a0, 2u);   // the best type of the group
        EXPECT_FLOAT_EQ(commandFloat(c.a1), aiBuildPrice(f.w(), 2));
    }
    EXPECT_EQ(aiRegionState(1).buildCursors[0], 2);
}

TEST(UnitBuilds, AnEmptySequenceMakesSixteenAttemptsAndOrdersNothing) {
    struct Case {
        float reserve;
        uint32_t firstEntry;
        size_t orders;
    };
    // A group-0 entry orders nothing; with little manpower it is skipped for the next entry.
    const Case cases[] = {{1e6f, 0, 0}, {5000.0f, 0, 2}};
    for (const Case& c : cases) {
        FacilityWorld f;
        f.region(1).popminreserve = c.reserve;
        gBuildSequence[0].entries[0] = c.firstEntry;
        for (int i = 1; i < 16; ++i) gBuildSequence[0].entries[i] = c.orders ? kGroup : 0;
        planAiUnitBuilds(f.w(), f.region(1));
        EXPECT_EQ(f.queued(kCmdProduceUnit).size(), c.orders) << c.reserve;
        if (c.orders == 0) {
            EXPECT_EQ(aiRegionState(1).buildCursors[0], 0);   // 16 steps round
        }
    }
    // Without the switch nothing is built.
    FacilityWorld off;
    off.region(1).immediate.flags &= ~0x700u;
    for (uint32_t& e : gBuildSequence[0].entries) e = kGroup;
    planAiUnitBuilds(off.w(), off.region(1));
    EXPECT_TRUE(off.queued(kCmdProduceUnit).empty());
}

// Missile type 6 (category 8) for platform kind 4 and target kind 0.
struct MissileWorld : BuildWorld {
    explicit MissileWorld(float size) {
        UnitType& m = w().unitTypes[6];
        m.name = 1;
        m.unitCategory = 8;
        m.col13 = 1;
        m.col35[6] = 50;
        m.col11 = 0x10;
        m.flags2 = 0x80000;
        m.col34 = size;
        m.knownBy[0] = 0x2;
        gMissileWeighting[0].weights[13] = 1.0f;
        region(1).military.specialRequestLimit = 10;
        region(1).immediate.platformPermission = 0x10;
        region(1).immediate.missilePermission = 0x1;
    }
};

TEST(MissileBuys, BuyWithinTheAllowanceInFivesOrOneByOne) {
    struct Case {
        uint32_t status;
        float size;
        size_t commands;
        uint32_t count;
    };
    // Budget 10 + 3: the four entries of the one group are bought, then buying ends.
    const Case cases[] = {
        {kRegionComputer, 1.0f, 4, 5},
        {kRegionComputer, 5.0f, 16, 1},   // budget left: the walk starts over until it is spent
        {kRegionHuman, 1.0f, 8, 1},   // two at a time, two budget points each
    };
    for (const Case& c : cases) {
        MissileWorld m(c.size);
        m.region(1).status = c.status;
        planAiMissileBuys(m.w(), m.region(1));
        const auto buys = m.queued(kCmdProduceStockUnit);
        ASSERT_EQ(buys.size(), c.commands) << c.status << " " << c.size;
        for (const GameCommand& b : buys) {
            EXPECT_EQ(b.a0, 6u);
            EXPECT_EQ(b.a1, c.count);
            EXPECT_EQ(b.a2, 5u);
        }
    }
    // Nothing once the allowance is used up, with the stop switch, or when the platform or
    // target kind is not permitted.
    const std::function<void(Region&)> stops[] = {
        [](Region& r) { r.armyCounters[1] = 10; },
        [](Region& r) { r.military.stockProductionWord = 1; },
        [](Region& r) { r.immediate.platformPermission = 0x0F; },
        [](Region& r) { r.immediate.missilePermission = 0x2; },
    };
    for (const auto& stop : stops) {
        MissileWorld none(1.0f);
        stop(none.region(1));
        planAiMissileBuys(none.w(), none.region(1));
        EXPECT_TRUE(none.queued(kCmdProduceStockUnit).empty());
    }
}

// A missile whose strike the region's own rules forbid is never bought: each strike bit of the
// type needs its permission in the region's live rules word, switched off here one by one.
TEST(MissileBuys, TheRegionsStrikeRulesGateTheirMissiles) {
    const struct {
        uint32_t typeBit, rule;
    } rules[] = {{0x10000, 0x4}, {0x40000, 0x2}, {0x20000, 0x1000}};
    for (const auto& r : rules) {
        for (const bool allowed : {true, false}) {
            MissileWorld m(1.0f);
            m.w().unitTypes[6].flags2 |= r.typeBit;
            m.region(1).immediate.regionFlags = 0x4 | 0x2 | 0x1000;   // every strike permitted
            if (!allowed)
                m.region(1).immediate.regionFlags &= ~r.rule;
            planAiMissileBuys(m.w(), m.region(1));
            EXPECT_EQ(m.queued(kCmdProduceStockUnit).empty(), !allowed) << std::hex << r.typeBit << " " << allowed;
        }
    }
}

// Platform kinds 0 to 3 are bought for only up to their automatic-build level; kind 4
// needs none.
TEST(MissileBuys, PlatformKindsBelowFourNeedTheirLevel) {
    struct Case {
        uint8_t level;
        size_t commands;
    };
    const Case cases[] = {{0, 0}, {4, 0}, {5, 4}};   // the type's level byte is 5
    for (const Case& c : cases) {
        MissileWorld m(1.0f);
        m.w().unitTypes[6].col11 = 0x1;   // platform kind 0
        m.w().unitTypes[6].col6 = 5;
        m.region(1).immediate.platformPermission = 0x01;
        m.region(1).immediate.autoBuildLevels[0] = c.level;
        m.region(1).immediate.autoBuildLevels2[0] = c.level;
        planAiMissileBuys(m.w(), m.region(1));
        EXPECT_EQ(m.queued(kCmdProduceStockUnit).size(), c.commands) << int(c.level);
    }
}

} // namespace
