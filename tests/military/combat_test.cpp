#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdio>
#include <string>
#include <vector>

#include "military/combat.h"
#include "military/engagement_stage.h"
#include "military/hex_units.h"
#include "military/unit_combat.h"
#include "military/unit_schedule.h"
#include "military/unit_step.h"
#include "nation/hex_maps.h"
#include "tests/military/military_fixture.h"
#include "world/game_setup.h"
#include "world/hex.h"
#include "world/map_effects.h"
#include "world/session_state.h"

namespace {
// Regions 1 and 2 at war; 3 neutral to both. Technology factors 1, ranges unscaled.
struct CombatWorld : MilitaryWorld {
    explicit CombatWorld(const std::vector<std::string>& rows = {"......", "......", "......", "......"})
        : MilitaryWorld(rows)
    {
        World& w = *world;
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < kEffectMultipliers; ++k)
                w.effects[r][k] = 1.0f;
        region(1).simulated.atWar.add(2);
        region(2).simulated.atWar.add(1);
        for (int r = 1; r < 4; ++r)   // ratings high enough that nobody defects
            region(r).generalRatings[0] = region(r).generalRatings[1] = 0.5f;
        w.setup.head.ruleFlags |= kRuleNoRangeMult;
        UnitType& rifles = w.unitTypes[kRifles];
        rifles.defenceByMode[0] = 2;
        rifles.rangeByClass[0] = 5.0f;
        rifles.col90 = 70;   // hit size: 80 / 80 keeps a chance as it is
        rifles.col27 = 1.0f; // fire stock per shot and item
        rifles.col28 = 1.0f; // fire stock per item
    }

    CUnitList& soldier(uint32_t id, uint8_t owner, int x, int y, float items = 10.0f)
    {
        CUnitList& u = placeUnit(id, owner, kRifles, x, y, items);
        u.condition = u.condition2 = 1.0f;
        u.alertness = 0.2f;
        u.load1 = 100.0f;
        u.simOrder.targetClassMask = 0x0F;
        recomputeUnitStrength(u);
        if (x || y)
            hex(x, y).unitBits |= 1;
        return u;
    }
};

// Attack 5² x 14.4 = 360 against defence 2² x 14.4 + 10 = 67.6: sqrt(360 / 67.6) x chance.
constexpr float kAttack = 360.0f, kDefence = 67.6f;
float expectedLoss(float chance) { return std::sqrt(kAttack / kDefence * 10.0f * 0.1f) * chance; }
} // namespace

// A cached block lives for the day it was filled in: the next day's military pass drops it, so
// that a game loaded from a save (which keeps no caches) fights with the values a game that ran
// on computes.
TEST(Combat, CacheLastsOneDay)
{
    CombatWorld f;
    CUnitList& u = f.soldier(0x01000001, 1, 1, 1);
    fillCombatCache(*f.world, u);
    const float before = combatCacheOf(u).defenceByMode[0];
    f.world->terrainTypes[0].defenceFactorByMode[0] = 5.0f;
    fillCombatCache(*f.world, u);
    EXPECT_EQ(combatCacheOf(u).defenceByMode[0], before) << "kept within the day";
    dailyMilitaryPass(*f.world);
    fillCombatCache(*f.world, u);
    EXPECT_NE(combatCacheOf(u).defenceByMode[0], before) << "filled afresh the next day";
}

TEST(Combat, CacheFillGroundAndDefence)
{
    CombatWorld f;
    CUnitList& u = f.soldier(0x01000001, 1, 1, 1);
    struct Case {
        float terrainFactor, expectFactor;
        uint32_t terrainFlags, unitFlags;
        float skill;
    } cases[] = {
        {0.2f, 1.0f, 0, 0, 1.0f},       // a factor below 0.3 counts as 1
        {0.3f, 0.3f, 0, 0, 1.0f},       // exactly 0.3 stays
        {2.0f, 2.0f, 0x8, 0x8, 1.3f},   // a matching terrain skill
        {2.0f, 2.0f, 0x8, 0x4, 1.0f},   // a skill for other ground
    };
    for (const Case& c : cases) {
        f.world->terrainTypes[0].defenceFactorByMode[0] = c.terrainFactor;
        f.world->terrainTypes[0].terrainFlags = c.terrainFlags;
        u.stateFlags = (u.stateFlags & ~0xFu) | c.unitFlags;
        u.stateFlags2 &= ~kCombatCacheValid;
        fillCombatCache(*f.world, u);
        const CombatCache& cache = combatCacheOf(u);
        EXPECT_NEAR(cache.defenceByMode[0], 4.0f * 14.4f * c.skill * c.expectFactor + 10.0f, 1e-3f) << c.terrainFactor;
        EXPECT_NEAR(cache.attackBySubclass[0], 25.0f * 14.4f * c.skill, 1e-3f);
        EXPECT_EQ(cache.hex, &f.hex(1, 1));
    }
    // A valid block is kept, even after a move; zero defence values still leave the item count.
    const float kept = combatCacheOf(u).defenceByMode[0];
    f.world->terrainTypes[0].defenceFactorByMode[0] = 5.0f;
    fillCombatCache(*f.world, u);
    EXPECT_EQ(combatCacheOf(u).defenceByMode[0], kept);
    EXPECT_EQ(combatCacheOf(u).defenceByMode[1], 10.0f);

    // An aloft aircraft defends with value 3 in modes 0, 1, 3 and value 2 in mode 2, with no cover.
    UnitType& fighter = f.world->unitTypes[kFighter];
    fighter.defenceByMode[2] = 1;
    fighter.defenceByMode[3] = 3;
    CUnitList& air = f.placeUnit(0x01000002, 1, kFighter, 2, 2, 1.0f);
    air.strength = air.effectiveStrength = 1.0f;
    fillCombatCache(*f.world, air);
    const CombatCache& ac = combatCacheOf(air);
    EXPECT_NEAR(ac.defenceByMode[0], 9.0f * f.world->effects[1][116] + 1.0f, 1e-4f);
    EXPECT_NEAR(ac.defenceByMode[2], 1.0f + 1.0f, 1e-4f);
    EXPECT_EQ(ac.defenceByMode[3], ac.defenceByMode[1]);
}

TEST(Combat, AttackModes)
{
    CombatWorld f;
    UnitType& gun = f.world->unitTypes[kCruiser];
    CUnitList& ship = f.placeUnit(0x01000001, 1, kCruiser, 1, 1);
    CUnitList& rifles = f.soldier(0x02000001, 2, 2, 1);
    CUnitList& air = f.placeUnit(0x02000002, 2, kFighter, 2, 2);
    EXPECT_EQ(combatAttackMode(*f.world, ship, rifles), 0);
    f.hex(2, 1).flags |= 0x04;   // sheltering ground
    EXPECT_EQ(combatAttackMode(*f.world, ship, rifles), 3);
    gun.flags |= 0x4;            // indirect fire
    EXPECT_EQ(combatAttackMode(*f.world, ship, rifles), 2);
    EXPECT_EQ(combatAttackMode(*f.world, ship, air), 0);   // aloft: not area fire
    air.simOrder.orderFlags |= 0x8000;                     // surfaced
    EXPECT_EQ(combatAttackMode(*f.world, ship, air), 2);
    EXPECT_EQ(combatAttackMode(*f.world, air, rifles), 1);
}

TEST(Combat, DamageWorkedNumbers)
{
    CombatWorld f;
    CUnitList& a = f.soldier(0x01000001, 1, 1, 1);
    CUnitList& t = f.soldier(0x02000001, 2, 2, 1);
    struct Case {
        float chance, hitSize, expected;
    } cases[] = {
        {1.0f, 70, expectedLoss(1.0f)},
        {0.25f, 70, expectedLoss(0.25f)},   // 80 / 80 x 0.25
        {0.5f, 30, expectedLoss(1.0f)},     // 80 / 40 x 0.5 = 1
    };
    for (const Case& c : cases) {
        t.itemCount = 10.0f;
        t.wear = t.experience = 0.0f;
        t.condition2 = 1.0f;
        t.stateFlags |= 0x40000;   // no retreat in this table
        recomputeUnitStrength(t);
        f.world->unitTypes[kRifles].col90 = uint8_t(c.hitSize);
        ASSERT_EQ(resolveDamage(*f.world, a, t, 0, c.chance), 1);
        EXPECT_NEAR(10.0f - t.itemCount, c.expected, 1e-3f) << c.chance;
        EXPECT_EQ(a.engagedHex, t.position);
    }
    // Crowding: 8 of the attacker's class on its hex scale the attack by 7/8.
    for (uint32_t i = 0; i < 7; ++i)
        f.soldier(0x01000010 + i, 1, 1, 1);
    t.itemCount = 10.0f;
    t.wear = t.experience = 0.0f;
    t.condition2 = 1.0f;
    recomputeUnitStrength(t);
    f.world->unitTypes[kRifles].col90 = 70;
    resolveDamage(*f.world, a, t, 0, 1.0f);
    EXPECT_NEAR(10.0f - t.itemCount, std::sqrt(kAttack * 7.0f / 8.0f / kDefence), 1e-3f);
}

TEST(Combat, SurvivalRetreatAndDestruction)
{
    CombatWorld f;
    f.world->unitTypes[kRifles].col35[0] = 50;   // every hit is capped by the attacker's one item
    CUnitList& a = f.soldier(0x01000001, 1, 1, 1, 1.0f);
    CUnitList& t = f.soldier(0x02000001, 2, 2, 1, 3.0f);
    // Left with exactly 2 items, the target survives; the heavy wear drives it back.
    ASSERT_EQ(resolveDamage(*f.world, a, t, 0, 1.0f), 1);
    EXPECT_FALSE(t.stateFlags & kUnitRemoved);
    EXPECT_EQ(t.itemCount, 2.0f);
    EXPECT_EQ(t.wear, 1.0f);                     // capped at 1
    EXPECT_NEAR(t.condition2, 0.9f * 0.995f, 1e-5f);   // driven back, then worn

    // Below the threshold it goes in the same call; the attacker is rewarded and drops it.
    a.simOrder.targetUnit = a.viewOrder.targetUnit = t.id;
    a.currentTarget = t.id;
    const float experience = a.experience;
    ASSERT_EQ(resolveDamage(*f.world, a, t, 0, 1.0f), 1);
    EXPECT_TRUE(t.stateFlags & kUnitRemoved);
    EXPECT_EQ(a.killCount, 1);
    EXPECT_NEAR(a.experience, experience + 0.02f, 1e-6f);
    EXPECT_EQ(a.currentTarget, 0u);
    EXPECT_EQ(a.simOrder.targetUnit, 0u);
    EXPECT_EQ(a.viewOrder.targetUnit, 0u);
    EXPECT_EQ(f.region(1).landTallies[3], 1);
    EXPECT_EQ(resolveDamage(*f.world, a, t, 0, 1.0f), 0);   // a removed target
}

TEST(Combat, EngageRangeWarAndSight)
{
    CombatWorld f({"..........", "..........", ".........."});
    UnitType& rifles = f.world->unitTypes[kRifles];
    rifles.rangeByClass[0] = 45.0f;
    CUnitList& a = f.soldier(0x01000001, 1, 1, 1);
    CUnitList& t = f.soldier(0x02000001, 2, 5, 1);   // four hexes east: near 31, reach 46
    ASSERT_EQ(engageUnit(*f.world, t, a), 1);
    EXPECT_NEAR(10.0f - t.itemCount, expectedLoss(16.0f / 46.0f), 1e-3f);
    EXPECT_EQ(a.currentTarget, t.id);
    EXPECT_GE(a.fireDelay, 2);
    EXPECT_LT(a.load1, 100.0f);
    EXPECT_NEAR(a.facing, 1.047197f, 1e-4f);   // turned toward the target

    // Not at war: no shot, the attacker loses its target.
    CUnitList& n = f.soldier(0x03000001, 3, 2, 1);
    a.simOrder.targetUnit = n.id;
    EXPECT_EQ(engageUnit(*f.world, n, a), 0);
    EXPECT_EQ(a.simOrder.targetUnit, 0u);
    EXPECT_EQ(n.itemCount, 10.0f);
    // Out of reach, and unseen under fog of war.
    CUnitList& far = f.soldier(0x02000002, 2, 9, 1);
    EXPECT_EQ(engageUnit(*f.world, far, a), 0);
    f.world->setup.head.ruleFlags |= kRuleFogOfWar;
    EXPECT_EQ(engageUnit(*f.world, t, a), 0);
    t.scheduleWords[0] |= 1u << 1;   // seen by region 1
    EXPECT_EQ(engageUnit(*f.world, t, a), 1);
}

TEST(Combat, AreaFireSweepsTheHex)
{
    CombatWorld f;
    f.world->unitTypes[kRifles].flags |= 0x4;   // every rifle is a gun now
    f.world->unitTypes[kRifles].defenceByMode[2] = 10;
    CUnitList& a = f.soldier(0x01000001, 1, 1, 1);
    CUnitList& t1 = f.soldier(0x02000001, 2, 2, 1);
    CUnitList& t2 = f.soldier(0x02000002, 2, 2, 1);
    f.hex(2, 1).owner = 2;
    ASSERT_EQ(engageUnit(*f.world, t1, a), 1);
    EXPECT_LT(t1.itemCount, t2.itemCount);   // hit twice: in the sweep and directly
    EXPECT_LT(t2.itemCount, 10.0f);
    EXPECT_GE(a.fireDelay, 4);
    // The hex's owner is not at war with the attacker: nothing is fired.
    f.hex(2, 1).owner = 3;
    t1.stateFlags2 &= ~kCombatCacheValid;
    const float before = t2.itemCount;
    EXPECT_EQ(engageUnit(*f.world, t1, a), 0);
    EXPECT_EQ(t2.itemCount, before);
}

TEST(Combat, CloseRangeTargetChoice)
{
    CombatWorld f;
    CUnitList& a = f.soldier(0x01000001, 1, 1, 1);
    a.facing = 0.0f;
    // Own hex: two hostile units of equal score; the lower id is attacked.
    CUnitList& high = f.soldier(0x02000009, 2, 1, 1);
    CUnitList& low = f.soldier(0x02000003, 2, 1, 1);
    runEngagementStage(*f.world, a, &f.world->unitTypes[kRifles], false);
    EXPECT_LT(low.itemCount, 10.0f);
    EXPECT_EQ(high.itemCount, 10.0f);

    // A hard target comes before a soft one whatever the scores.
    CombatWorld g;
    CUnitList& b = g.soldier(0x01000001, 1, 1, 1);
    CUnitList& soft = g.soldier(0x02000001, 2, 1, 1, 40.0f);   // out of fire stock: soft
    soft.load1 = 0.0f;
    CUnitList& hard = g.soldier(0x02000005, 2, 1, 1, 3.0f);
    runEngagementStage(*g.world, b, &g.world->unitTypes[kRifles], false);
    EXPECT_LT(hard.itemCount, 3.0f);
    EXPECT_EQ(soft.itemCount, 40.0f);

    // Option 0x800 keeps the search on the own hex; otherwise the hex straight ahead is searched.
    CombatWorld h;
    CUnitList& c = h.soldier(0x01000001, 1, 2, 2);
    CUnitList& ahead = h.soldier(0x02000001, 2, 2, 1);   // north
    c.simOrder.optionFlags |= 0x800;
    runEngagementStage(*h.world, c, &h.world->unitTypes[kRifles], false);
    EXPECT_EQ(ahead.itemCount, 10.0f);
    c.simOrder.optionFlags &= ~0x800u;
    c.fireDelay = 0;
    runEngagementStage(*h.world, c, &h.world->unitTypes[kRifles], false);
    EXPECT_LT(ahead.itemCount, 10.0f);
}

TEST(Combat, StageGates)
{
    CombatWorld f;
    CUnitList& a = f.soldier(0x01000001, 1, 1, 1);
    CUnitList& t = f.soldier(0x02000001, 2, 1, 1);
    a.fireDelay = 3;   // still entrenched: the delay runs down, nothing is fired
    runEngagementStage(*f.world, a, &f.world->unitTypes[kRifles], false);
    EXPECT_EQ(a.fireDelay, 2);
    EXPECT_EQ(t.itemCount, 10.0f);
    a.fireDelay = 0;
    a.load1 = 0.98f * 10.0f;   // just below 0.99 of a shot's stock
    runEngagementStage(*f.world, a, &f.world->unitTypes[kRifles], false);
    EXPECT_EQ(t.itemCount, 10.0f);
}

TEST(Combat, LongRangeSearch)
{
    CombatWorld f({"............", "............", "............", "............"});
    UnitType& rifles = f.world->unitTypes[kRifles];
    rifles.rangeByClass[0] = 50.0f;   // five hexes of 10
    CUnitList& a = f.soldier(0x01000001, 1, 1, 1);
    CUnitList& first = f.soldier(0x02000001, 2, 4, 1);
    CUnitList& second = f.soldier(0x02000002, 2, 4, 3);   // as far away: the same value
    rebuildUnitSchedules(*f.world);
    a.searchMinutes = 40;   // the interval is (60 - 0) x 2 x 1.8 = 216
    longRangeTargetSearch(*f.world, a, rifles);
    EXPECT_EQ(a.simOrder.targetUnit, 0u);
    EXPECT_EQ(a.searchMinutes, 40);
    a.searchMinutes = 255;   // always due
    longRangeTargetSearch(*f.world, a, rifles);
    EXPECT_EQ(a.searchMinutes, 0);
    EXPECT_EQ(a.simOrder.targetUnit, first.id);
    EXPECT_EQ(a.simOrder.targetHex, first.position);
    (void)second;
    // The interval is at least 12, and five times longer with order flag 0x8000.
    f.region(1).alertlevel = 2.0f;
    a.searchMinutes = 12;
    a.simOrder.targetUnit = 0;
    longRangeTargetSearch(*f.world, a, rifles);
    EXPECT_EQ(a.simOrder.targetUnit, 0u);
    a.searchMinutes = 13;
    longRangeTargetSearch(*f.world, a, rifles);
    EXPECT_EQ(a.simOrder.targetUnit, first.id);
    a.simOrder.targetUnit = 0;
    a.simOrder.orderFlags |= 0x8000;
    a.searchMinutes = 59;
    longRangeTargetSearch(*f.world, a, rifles);
    EXPECT_EQ(a.simOrder.targetUnit, 0u);
}

// Two units fight it out, one shot each in turn, until one is gone; prints the losses.
static std::vector<std::string> duel()
{
    CombatWorld f;
    CUnitList& a = f.soldier(0x01000001, 1, 1, 1, 12.0f);
    CUnitList& b = f.soldier(0x02000001, 2, 2, 1, 10.0f);
    a.stateFlags |= 0x40000;   // both hold their ground
    b.stateFlags |= 0x40000;
    std::vector<std::string> lines;
    for (int shot = 0; shot < 200; ++shot) {
        CUnitList& shooter = shot % 2 ? b : a;
        CUnitList& target = shot % 2 ? a : b;
        if ((a.stateFlags & kUnitRemoved) || (b.stateFlags & kUnitRemoved))
            break;
        const float before = target.itemCount;
        shooter.load1 = 100.0f;
        engageUnit(*f.world, target, shooter);
        char line[96];
        std::snprintf(line, sizeof line, "shot %2d: %s loses %.4f, left %.4f%s", shot + 1, shot % 2 ? "A" : "B",
                      before - target.itemCount, target.itemCount,
                      (target.stateFlags & kUnitRemoved) ? " (removed)" : "");
        lines.emplace_back(line);
    }
    return lines;
}

TEST(Combat, DuelToRemovalTheSameWayTwice)
{
    const std::vector<std::string> first = duel();
    for (const std::string& line : first)
        std::printf("%s\n", line.c_str());
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first.back().find("(removed)"), std::string::npos);
    EXPECT_EQ(first, duel());
}

// The minute step's stage chain brings two hostile neighbours to fight until one is gone.
TEST(Combat, MinuteStepsFightToRemoval)
{
    CombatWorld f;
    World& w = *f.world;
    CUnitList& a = f.soldier(0x01000001, 1, 1, 1, 12.0f);
    CUnitList& b = f.soldier(0x02000001, 2, 2, 1, 10.0f);
    for (CUnitList* u : {&a, &b}) {
        u->stateFlags |= 0x40000;   // both hold their ground
        fileUnit(w, ScheduleTableKind::Active, *u);
        updateMovementValues(w, *u, false);
    }
    int minutes = 0;
    for (; minutes < 2000 && !((a.stateFlags | b.stateFlags) & kUnitRemoved); ++minutes) {
        a.load1 = b.load1 = 100.0f;
        stepUnits(w, w.state.minuteCounter);
        ++w.state.minuteCounter;
    }
    EXPECT_TRUE((a.stateFlags | b.stateFlags) & kUnitRemoved) << "after " << minutes << " minutes";
    EXPECT_LT(a.itemCount + b.itemCount, 22.0f);
}

// Ranges below 400 are scaled by the world's range multiplier and bonus that the session sets
// from the hex size; the multiplier is not some other word of the world state.
TEST(Combat, RangesScaleWithTheWorldMultiplier)
{
    CombatWorld f;
    World& w = *f.world;
    w.setup.head.ruleFlags &= ~kRuleNoRangeMult;
    w.state.spotCurveA = 2.0f;   // sqrt(40 x 0.1)
    w.state.spotCurveB = 10.0f;  // 40 x 0.25
    std::fill(std::begin(w.state.winningSet), std::end(w.state.winningSet), 0u);
    UnitType& rifles = w.unitTypes[kRifles];
    const struct {
        int c;
        float range;
        float expected;
    } cases[] = {
        {1, 100.0f, (2.0f - 1.0f * 100.0f * 0.0025f) * 100.0f + 10.0f},   // 185
        {1, 399.0f, (2.0f - 399.0f * 0.0025f) * 399.0f + 10.0f},
        {1, 400.0f, 400.0f},    // at the limit: unscaled
        {0, 45.0f, 45.0f},      // direct ground fire against class 0: unscaled
        {2, 0.0f, 0.0f},        // no reach stays none
    };
    for (const auto& k : cases) {
        rifles.rangeByClass[k.c] = k.range;
        EXPECT_NEAR(effectiveRange(w, rifles, 1, k.c), k.expected, 1e-3f) << k.c << " " << k.range;
    }
    // The winners' set (the word the multiplier was once read from) has no say.
    w.state.winningSet[3] = 0x12345678u;
    rifles.rangeByClass[1] = 100.0f;
    EXPECT_NEAR(effectiveRange(w, rifles, 1, 1), 185.0f, 1e-3f);
    EXPECT_FLOAT_EQ(worldRangeScale(w), 2.0f);
    // With "norangemult:" set nothing is scaled.
    w.setup.head.ruleFlags |= kRuleNoRangeMult;
    EXPECT_FLOAT_EQ(effectiveRange(w, rifles, 1, 1), 100.0f);
}

TEST(Combat, CityLossesCountThePeopleBeyondItsHexes)
{
    constexpr int16_t kTown = 6;
    // The hex holds 4000; its owner has 10000 in all, 4000 on its hexes and 2000 beyond them,
    // so while a game runs the hex stands for 4000 / 4000 x 2000 + 4000 = 6000.
    const struct {
        uint32_t mode;
        float townItems, attackerItems;   // one attacking item takes at most one item
        float casualties, hexLeft, total, onHexes, beyond;
        bool destroyed;
    } cases[] = {
        {kAppGameRunning, 5.0f, 0.5f, 3000.0f, 1000.0f, 7000.0f, 1000.0f, 2000.0f, false},
        // More than the hex holds: the rest comes off the people beyond the hexes.
        {kAppGameRunning, 5.0f, 1.0f, 6000.0f, 0.0f, 4000.0f, 0.0f, 0.0f, false},
        // Destroyed: the whole hex, with the same bookkeeping.
        {kAppGameRunning, 0.5f, 1.0f, 6000.0f, 0.0f, 4000.0f, 0.0f, 0.0f, true},
        // Outside a running game only the hex's own people count and the totals stay.
        {kAppMenus, 5.0f, 0.5f, 2000.0f, 2000.0f, 10000.0f, 4000.0f, 2000.0f, false},
    };
    const uint32_t mode = sessionState().mode;
    for (const auto& c : cases) {
        CombatWorld f;
        UnitType& town = f.world->unitTypes[kTown];
        town.name = newRecordText("Town");
        town.flags = kTypeFacility;
        town.flags2 = 0x40;   // a populated place
        finishUnitTypeRecord(town);
        f.hex(2, 1).owner = 2;
        f.hex(2, 1).value = encodeHexPopulation(4000);
        Region& r = f.region(2);
        r.totalPopulation = 10000.0f;
        r.hexBasePopulation = 4000.0f;
        r.civilianPopulation = 2000.0f;
        r.civapproval = 1.0f;
        CUnitList& a = f.soldier(0x01000001, 1, 1, 1, c.attackerItems);
        CUnitList& t = f.placeUnit(0x02000001, 2, kTown, 2, 1, c.townItems);
        sessionState().mode = c.mode;
        const int result = resolveDamage(*f.world, a, t, 0, 1.0f);
        sessionState().mode = mode;
        ASSERT_EQ(result, 1);
        EXPECT_EQ(bool(t.stateFlags & kUnitRemoved), c.destroyed) << c.casualties;
        EXPECT_FLOAT_EQ(r.casualties[0], c.casualties);
        EXPECT_EQ(decodeHexPopulation(f.hex(2, 1).value), uint32_t(c.hexLeft));
        EXPECT_FLOAT_EQ(r.totalPopulation, c.total);
        EXPECT_FLOAT_EQ(r.hexBasePopulation, c.onHexes);
        EXPECT_FLOAT_EQ(r.civilianPopulation, c.beyond);
        EXPECT_NEAR(r.civapproval, 1.0f - c.casualties / 10000.0f * 0.5f, 1e-6f);
    }
}

TEST(Combat, ALostBaseHandsOnItsReserve)
{
    for (const uint8_t platforms : {uint8_t(0), uint8_t(1)}) {
        CombatWorld f;
        UnitType& base = f.world->unitTypes[kAirbase];
        base.flags = kTypeFacility;   // neither a port nor an airfield: the reserve of category 0
        base.col11 = platforms;
        f.hex(2, 1).owner = 2;
        f.region(2).popminreserve = 100.0f;
        CUnitList& a = f.soldier(0x01000001, 1, 1, 1, 1.0f);
        CUnitList& b = f.placeUnit(0x02000100, 2, kAirbase, 2, 1, 2.5f);
        CUnitList& kept = f.addUnit(0x02000002, 2, kRifles);
        kept.position = packHex(2, 1);
        kept.itemCount = 10.0f;
        kept.simOrder.statusBits = kept.viewOrder.statusBits = kOrderStatusReserve;
        fileUnit(*f.world, ScheduleTableKind::Reserve, kept);
        ++f.region(2).work.unitClassCounts[0];
        ASSERT_EQ(resolveDamage(*f.world, a, b, 0, 1.0f), 1);
        ASSERT_TRUE(b.stateFlags & kUnitRemoved);
        // The base's losses reach the reserve at its hex either way (1 of 2.5 items).
        EXPECT_FLOAT_EQ(kept.itemCount, 6.0f);
        // A base that served platforms switches what is left of its reserve on.
        EXPECT_EQ(bool(kept.simOrder.statusBits & kOrderStatusReserve), platforms == 0) << int(platforms);
    }
}

TEST(Combat, ShotsShowWhereTheLocalPlayerSeesTheHex)
{
    static std::vector<MapEffectRequest> effects;
    installMapEffectSink([](const MapEffectRequest& e) { effects.push_back(e); });
    CombatWorld f;
    std::vector<uint8_t>& sight = lineOfSightMap();
    sight.assign(f.world->hexes.size(), 0);
    CUnitList& a = f.soldier(0x02000001, 2, 1, 1);   // not the local player's
    const uint32_t aim = packHex(3, 1);
    f.hex(3, 1).owner = 3;
    const size_t cell = size_t(f.world->hexAt(3, 1) - f.world->hexes.data());
    const struct {
        bool fog;
        uint8_t level;
        bool shared;   // the local player shares the sight of the hex's owner
        bool shown;
    } cases[] = {
        {true, 0, false, false},
        {true, 0, true, true},     // the hex's own sight by class counts
        {true, 40, false, true},
        {false, 0, false, true},
    };
    for (const auto& c : cases) {
        f.world->setup.head.ruleFlags = c.fog ? (f.world->setup.head.ruleFlags | kRuleFogOfWar)
                                              : (f.world->setup.head.ruleFlags & ~kRuleFogOfWar);
        sight[cell] = c.level;
        f.region(1).work.sharedSight.clear();
        if (c.shared)
            f.region(1).work.sharedSight.add(3);
        effects.clear();
        a.currentTarget = 0;
        a.engagedHex = aim;
        fireShot(*f.world, a, 0);
        EXPECT_EQ(localPlayerSeesHex(*f.world, aim), c.shown) << int(c.level) << c.shared;
        EXPECT_EQ(effects.size(), c.shown ? 1u : 0u) << int(c.level) << c.shared;
    }
    sight.clear();
    installMapEffectSink(nullptr);
}
