// Routes and one-hex moves: hex distance with wrap, stacking and zone-of-control blocking,
// the direction order of a one-hex move, retreat and leg planning.
#include <gtest/gtest.h>

#include "military/unit_routes.h"
#include "tests/military/military_fixture.h"

TEST(UnitRoutes, HexDistance)
{
    MilitaryWorld flat({"..........", "..........", "..........", ".........."});
    MilitaryWorld round({"..........", "..........", "..........", ".........."}, true);
    struct Case {
        int ax, ay, bx, by, flat, round;
    };
    const Case cases[] = {
        {2, 1, 2, 1, 0, 0}, {2, 1, 2, 3, 2, 2}, {2, 1, 5, 1, 3, 3}, {2, 2, 3, 2, 1, 1},
        {3, 2, 4, 2, 1, 1}, {3, 2, 4, 1, 2, 2}, {0, 1, 9, 1, 9, 1}, {1, 0, 8, 3, 7, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ax << "," << c.ay << " " << c.bx << "," << c.by);
        EXPECT_EQ(hexDistance(*flat.world, packHex(c.ax, c.ay), packHex(c.bx, c.by)), c.flat);
        EXPECT_EQ(hexDistance(*round.world, packHex(c.ax, c.ay), packHex(c.bx, c.by)), c.round);
    }
}

TEST(UnitRoutes, MoveDirectionOrderAndHeadings)
{
    // From p: p, its two neighbours around the hex (the cycle runs 0, 1, 2, 5, 4, 3), the next
    // two, then the opposite.
    const int expected[6][6] = {{0, 1, 3, 2, 4, 5}, {1, 2, 0, 5, 3, 4}, {2, 5, 1, 4, 0, 3},
                                {3, 4, 0, 5, 1, 2}, {4, 5, 3, 2, 0, 1}, {5, 2, 4, 1, 3, 0}};
    for (int p = 0; p < 6; ++p)
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(moveAttemptDirection(p, k), expected[p][k]) << p << " " << k;
    EXPECT_EQ(headingDirection(0.0f), 1);
    EXPECT_EQ(headingDirection(-0.1f), 1);
    EXPECT_EQ(headingDirection(1.0f), 2);
    EXPECT_EQ(headingDirection(3.2f), 4);
    EXPECT_EQ(headingDirection(5.0f), 0);
}

TEST(UnitRoutes, StackingAndZoneOfControl)
{
    MilitaryWorld f({"........", "........", "........", "........"});
    World& w = *f.world;
    CUnitList& mover = f.placeUnit(0x01000001, 1, kRifles, 1, 1);
    mover.simOrder.orderFlags = 0x800000;   // moving along its route
    mover.nextHex = packHex(2, 1);
    mover.stateFlags |= 0x40000;            // (so the zone of control applies)
    for (uint32_t i = 0; i < 10; ++i)
        f.placeUnit(0x01000100 + i, 1, kRifles, 2, 1);
    checkNextHexEntry(w, mover);
    EXPECT_EQ(mover.simOrder.stateFlags & 1u, 0u);   // ten friendly units do not block
    f.placeUnit(0x01000200, 1, kFighter, 2, 1);      // another class does not count
    checkNextHexEntry(w, mover);
    EXPECT_EQ(mover.simOrder.stateFlags & 1u, 0u);
    f.placeUnit(0x01000110, 1, kRifles, 2, 1);
    checkNextHexEntry(w, mover);
    EXPECT_EQ(mover.simOrder.stateFlags & 1u, 1u);   // the eleventh does

    // Zone of control: from a free hex into one next to an enemy is blocked; from one
    // enemy-adjacent hex to another it is not, unless the target holds the enemy.
    MilitaryWorld z({"........", "........", "........", "........"});
    World& zw = *z.world;
    z.region(1).simulated.atWar.add(2);
    CUnitList& unit = z.placeUnit(0x01000001, 1, kRifles, 1, 1);
    unit.simOrder.orderFlags = 0x800000;
    unit.stateFlags |= 0x40000;
    z.placeUnit(0x02000001, 2, kRifles, 4, 1);
    unit.nextHex = packHex(2, 1);
    checkNextHexEntry(zw, unit);
    EXPECT_EQ(unit.simOrder.stateFlags & 1u, 0u);    // (2,1) is not next to the enemy
    unit.position = packHex(2, 1);
    unit.nextHex = packHex(3, 1);
    checkNextHexEntry(zw, unit);
    EXPECT_EQ(unit.simOrder.stateFlags & 1u, 1u);    // free hex -> enemy's zone
    unit.position = packHex(4, 2);
    unit.nextHex = packHex(3, 1);
    checkNextHexEntry(zw, unit);
    EXPECT_EQ(unit.simOrder.stateFlags & 1u, 0u);    // zone to zone
    z.placeUnit(0x02000002, 2, kRifles, 3, 1);
    checkNextHexEntry(zw, unit);
    EXPECT_EQ(unit.simOrder.stateFlags & 1u, 1u);    // the target holds the enemy

    // With fog of war on, an enemy nobody has seen makes no zone.
    zw.setup.head.ruleFlags |= kRuleFogOfWar;
    checkNextHexEntry(zw, unit);
    EXPECT_EQ(unit.simOrder.stateFlags & 1u, 0u);
}

TEST(UnitRoutes, RetreatGoesAwayFromTheThreat)
{
    MilitaryWorld f({"........", "........", "........", "........", "........"});
    World& w = *f.world;
    CUnitList& u = f.placeUnit(0x01000001, 1, kRifles, 3, 2);
    EXPECT_EQ(retreatUnit(w, u, packHex(6, 3)), 0);   // not adjacent: nothing
    const uint32_t threat = neighbourHex(w, u.position, 4);   // from below
    ASSERT_EQ(retreatUnit(w, u, threat), 1);
    ASSERT_NE(u.path2, nullptr);
    EXPECT_EQ(u.path2->goal, neighbourHex(w, u.position, 1));   // straight up, away from it
    EXPECT_NE(u.stateFlags & 0x40000u, 0u);

    // Mountains two hexes behind (the hex beyond must be enterable): the next direction.
    MilitaryWorld m({"...#....", "........", "........", "........"});
    CUnitList& v = m.placeUnit(0x01000001, 1, kRifles, 3, 2);
    ASSERT_EQ(retreatUnit(*m.world, v, neighbourHex(*m.world, v.position, 4)), 1);
    EXPECT_EQ(v.path2->goal, neighbourHex(*m.world, v.position, 2));
}

TEST(UnitRoutes, StartRouteAndLegToABase)
{
    MilitaryWorld f({"..........", "..........", ".........."});
    World& w = *f.world;
    CUnitList& base = f.placeUnit(0x01000050, 1, kAirbase, 8, 1);
    fileUnit(w, ScheduleTableKind::Active, base);
    CUnitList& plane = f.placeUnit(0x01000001, 1, kFighter, 1, 1);
    plane.moveMinutes = 20;   // range in hexes
    plane.simOrder.settings = 3;
    startUnitRoute(w, plane, packHex(8, 1), false, true);
    ASSERT_NE(plane.path, nullptr);
    EXPECT_EQ(plane.path->goal, packHex(8, 1));
    EXPECT_EQ(plane.simOrder.destHex, packHex(8, 1));
    EXPECT_EQ(plane.simOrder.speedPercent, 200);
    // The destination holds a base of its kind within range: it goes straight there.
    uint32_t out = 0;
    plane.stateFlags |= 0x1000000;
    planUnitLeg(w, plane, out, false, false);
    EXPECT_EQ(out, packHex(8, 1));
    EXPECT_EQ(plane.simOrder.stepHex, packHex(8, 1));
    EXPECT_EQ(plane.stateFlags & 0x21000000u, 0u);
}
