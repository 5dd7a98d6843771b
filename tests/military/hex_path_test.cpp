// Hex path finding on small maps written as text: the one-step rule, goals that cannot be
// entered or reached, wrapping, the price rules, long routes and the route object's walk.
#include <gtest/gtest.h>

#include "military/hex_work_queue.h"
#include "tests/military/military_fixture.h"

namespace {

// Walks the search's result from the start and returns the hexes visited (start excluded).
std::vector<uint32_t> walk(World& world, const HexSearchContext& ctx)
{
    std::vector<uint32_t> hexes;
    uint32_t at = ctx.start;
    const bool backward = ctx.resultFlags & 0x02;
    for (int i = 0; i < ctx.stepCount; ++i) {
        int d = ctx.steps[backward ? ctx.stepCount - 1 - i : i] & 7;
        if (backward && d < 6)
            d = 5 - d;
        if (d == 6)
            break;
        at = neighbourHex(world, at, d);
        hexes.push_back(at);
    }
    return hexes;
}

HexSearchContext& landSearch(World& world, uint32_t start, uint32_t goal, int moveClass = 0)
{
    HexSearchContext& ctx = hexSearchContext();
    ctx.start = start;
    ctx.goal = goal;
    ctx.moveClass = moveClass;
    ctx.useTerrainCap = 0;
    ctx.ownerPenaltyWeight = 0;
    ctx.entryMask = nullptr;
    ctx.distanceWeight = 10;
    ctx.moverRegion = 1;
    ctx.resultFlags = 0;
    return ctx;
}

} // namespace

TEST(HexPath, StartGoalAndNeighbours)
{
    MilitaryWorld f({"........", "........", "........"});
    World& w = *f.world;
    EXPECT_EQ(searchHexPath(w, landSearch(w, packHex(2, 1), packHex(2, 1))), 0);
    // Every neighbour is one step, whatever the terrain: no search runs.
    for (int d = 0; d < 6; ++d) {
        for (uint32_t start : {packHex(2, 1), packHex(3, 1)}) {
            HexSearchContext& ctx = landSearch(w, start, neighbourHex(w, start, d));
            ASSERT_EQ(searchHexPath(w, ctx), 1);
            EXPECT_EQ(ctx.stepCount, 1);
            EXPECT_EQ(ctx.steps[0], d) << d;
            EXPECT_EQ(ctx.resultFlags & 0x02, 0u);
        }
    }
    // On a wrapping map the one-step rule goes the short way round the seam.
    MilitaryWorld round({"........", "........"}, true);
    HexSearchContext& ctx = landSearch(*round.world, packHex(0, 1), packHex(7, 1));
    ASSERT_EQ(searchHexPath(*round.world, ctx), 1);
    EXPECT_EQ(neighbourHex(*round.world, packHex(0, 1), ctx.steps[0]), packHex(7, 1));
}

TEST(HexPath, RoutesAroundObstaclesAndStopsBesideWhatCannotBeEntered)
{
    MilitaryWorld f({".......", "..###..", ".......", "......."});
    World& w = *f.world;
    HexSearchContext& ctx = landSearch(w, packHex(1, 1), packHex(5, 1));
    ASSERT_EQ(searchHexPath(w, ctx), 1);
    std::vector<uint32_t> path = walk(w, ctx);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.back(), packHex(5, 1));
    for (uint32_t h : path)
        EXPECT_NE(w.hexAt(packedHexX(h), packedHexY(h))->terrainType(), 2);

    // A goal the mover cannot enter: the route ends beside it, its last step pointing in.
    HexSearchContext& blocked = landSearch(w, packHex(0, 3), packHex(3, 1));
    ASSERT_EQ(searchHexPath(w, blocked), 1);
    std::vector<uint32_t> beside = walk(w, blocked);
    EXPECT_EQ(beside.back(), packHex(3, 1));
    EXPECT_EQ(hexDistanceEstimate(w, beside[beside.size() - 2], packHex(3, 1)), 1);
}

TEST(HexPath, UnreachableGoalLeadsToTheClosestReachableHex)
{
    MilitaryWorld f({"...#~~~", "...#~~~", "...#~~~"});
    World& w = *f.world;
    // The goal is sea behind mountains: it has no way in for land movers and is reached only
    // through the mountains; the search stops where it gets nearest and ends with a stay.
    HexSearchContext& ctx = landSearch(w, packHex(0, 1), packHex(6, 1));
    ASSERT_EQ(searchHexPath(w, ctx), 1);
    EXPECT_EQ(ctx.steps[0], 6);
    std::vector<uint32_t> path = walk(w, ctx);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(packedHexX(path.back()), 2);
    // Nothing around the start can be entered: no route.
    MilitaryWorld walled({"#####", "#.###", "#####"});
    EXPECT_EQ(searchHexPath(*walled.world, landSearch(*walled.world, packHex(1, 1), packHex(4, 1))), 0);
}

TEST(HexPath, PriceRules)
{
    MilitaryWorld f({"......", "ffffff", "......"});
    World& w = *f.world;
    HexSearchContext& ctx = landSearch(w, packHex(0, 1), packHex(5, 1));
    EXPECT_EQ(hexStepPrice(w, ctx, packHex(0, 1), packHex(1, 1), 5), 20);   // forest: the cost of the hex left
    EXPECT_EQ(hexStepPrice(w, ctx, packHex(0, 0), packHex(0, 1), 4), 10);
    f.hex(0, 1).flags |= 0x08;   // a road
    EXPECT_EQ(hexStepPrice(w, ctx, packHex(0, 1), packHex(1, 1), 5), 5);
    // Entry: a hex whose owner the mask refuses cannot be entered.
    RegionSet mask{};
    mask.add(1);
    ctx.entryMask = &mask;
    f.hex(1, 1).owner = 2;
    EXPECT_EQ(hexStepPrice(w, ctx, packHex(0, 1), packHex(1, 1), 5), 0);
    // The owner penalty: own hexes by their level, other hexes 5.
    ctx.entryMask = nullptr;
    ctx.ownerPenaltyWeight = 2;
    f.hex(0, 1).supplyLevel = 200;
    EXPECT_EQ(hexStepPrice(w, ctx, packHex(0, 1), packHex(1, 1), 5), 5);
    EXPECT_EQ(hexStepPrice(w, ctx, packHex(1, 1), packHex(2, 1), 5), 20 + 10);
    // Sea movers pay the hex left and need water to enter.
    ctx.ownerPenaltyWeight = 0;
    ctx.moveClass = kMoveClassSea;
    EXPECT_EQ(hexStepPrice(w, ctx, packHex(0, 1), packHex(1, 1), 5), 0);
}

TEST(HexPath, SupplyStepsCostWhatLandMoversPayWhateverTheOwner)
{
    MilitaryWorld f({".f~..", "....."});
    World& w = *f.world;
    const int width = w.header.width;
    auto index = [&](int x, int y) { return uint32_t(y * width + x); };
    f.hex(1, 0).owner = 3;   // a foreign hex is priced as any other: the spread has its own passage rules
    struct Case {
        int fromX, toX, direction;
        int cost;
    } cases[] = {
        {0, 1, 5, 10},   // plains left
        {1, 0, 0, 20},   // forest left
        {1, 2, 5, 0},    // no land mover enters the sea: the spread reads 0 as its own default
    };
    for (const Case& c : cases)
        EXPECT_EQ(supplyStepCost(w, index(c.fromX, 0), index(c.toX, 0), c.direction), c.cost) << c.fromX;
    f.hex(1, 0).flags |= 0x08;   // a road on the hex left
    EXPECT_EQ(supplyStepCost(w, index(1, 0), index(0, 0), 0), 5);
    EXPECT_EQ(supplyStepCost(w, index(0, 0), uint32_t(w.hexes.size()), 5), 0);   // off the map
}

TEST(HexPath, LongRoutesKeepTheStepsNearestTheStart)
{
    std::vector<std::string> rows(3, std::string(2300, '.'));
    MilitaryWorld f(rows);
    World& w = *f.world;
    HexSearchContext& ctx = landSearch(w, packHex(1, 1), packHex(2250, 1));
    ASSERT_EQ(searchHexPath(w, ctx), 1);
    EXPECT_EQ(ctx.stepCount, kMaxPathSteps);
    std::vector<uint32_t> path = walk(w, ctx);
    EXPECT_EQ(hexDistanceEstimate(w, packHex(1, 1), path.front()), 1);   // the list starts at the start
    EXPECT_LT(packedHexX(path.back()), 2250);
}

TEST(HexPath, RouteObjectWalksWaypointsBackAndForthAndLoops)
{
    MilitaryWorld f({"..........", "..........", ".........."});
    World& w = *f.world;
    HexPath path;
    const uint32_t waypoints[kPathWaypoints] = {packHex(1, 1), packHex(3, 1), packHex(5, 1), packHex(7, 1)};
    initHexPath(path, waypoints, packHex(7, 1));
    path.flags |= kPathBackAndForth;
    std::vector<int> visited;   // the waypoint index each time the route reaches a waypoint
    uint32_t at = packHex(1, 1);
    for (int step = 0; step < 40; ++step) {
        const int d = hexPathDirectionAt(w, path, at, false);
        ASSERT_LT(d, 6);
        at = advanceHexPath(w, path, at);
        for (int i = 0; i < 4; ++i)
            if (at == waypoints[i] && (visited.empty() || visited.back() != i))
                visited.push_back(i);
    }
    const std::vector<int> expected = {1, 2, 3, 2, 1, 0, 1, 2, 3};
    ASSERT_GE(visited.size(), expected.size());
    EXPECT_EQ(std::vector<int>(visited.begin(), visited.begin() + long(expected.size())), expected);

    // A loop starts again from waypoint 0 after the goal and heads for waypoint 1.
    HexPath loop;
    const uint32_t ring[kPathWaypoints] = {packHex(1, 1), packHex(4, 1), packHex(1, 1)};
    initHexPath(loop, ring, packHex(1, 1));
    loop.flags |= kPathLoop;
    at = packHex(1, 1);
    int returned = 0;
    for (int step = 0; step < 30; ++step) {
        if (hexPathDirectionAt(w, loop, at, false) == 6)
            break;
        at = advanceHexPath(w, loop, at);
        if (at == packHex(1, 1))
            ++returned;
    }
    EXPECT_GE(returned, 2);
    EXPECT_FALSE(loop.flags & kPathEnded);
    // A route whose goal is 0 has ended.
    HexPath none;
    const uint32_t toNowhere[kPathWaypoints] = {packHex(1, 1)};
    initHexPath(none, toNowhere, 0);
    EXPECT_EQ(hexPathDirectionAt(w, none, packHex(1, 1), false), 6);
}

TEST(HexPath, IterationLimitEndsTheSearch)
{
    // A maze-like wall forces a long detour: the search gives up after its limit and leads to
    // the nearest hex it found, ending with a stay.
    std::vector<std::string> rows(100, std::string(100, '.'));
    for (int y = 0; y < 99; ++y)
        rows[size_t(y)][50] = '#';
    MilitaryWorld f(rows);
    World& w = *f.world;
    HexSearchContext& ctx = landSearch(w, packHex(48, 2), packHex(52, 2));
    ctx.distanceWeight = 1;
    ASSERT_EQ(searchHexPath(w, ctx), 1);
    EXPECT_EQ(ctx.steps[0], 6);
}
