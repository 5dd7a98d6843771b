// Hex path finding on small maps written as text: the one-step rule, goals that cannot be
// entered or reached, wrapping, the price rules, long routes, the route object's walk, and
// the search against a plain rendering of its rules on random maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>

#include "military/hex_work_queue.h"
#include "platform/floatmode.h"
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

// A unit or goal a file placed off the map, or prices a file made huge: the estimate stays
// within the map's reach (never negative on a wrapping map) and the search's buckets take
// memory in proportion to the map, not to the figures.
TEST(HexPath, PositionsOffTheMapAndHugePricesKeepTheSearchToTheMapsSize)
{
    const std::vector<std::string> rows(32, std::string(64, '.'));
    MilitaryWorld flat(rows), round(rows, true);
    const struct {
        bool wrap;
        int ax, ay, bx, by;
    } cases[] = {
        {true, 200, 5, 10, 5},        // a unit of a 256-wide map on this 64-wide one
        {true, 250, 120, 40, 3},
        {true, -300, 0, 5, 0},
        {true, 10, 3, 32767, -32768},
        {false, 30000, 0, 0, 0},
        {false, 5, -20000, 5, 5},
    };
    for (const auto& c : cases) {
        World& w = *(c.wrap ? round.world : flat.world);
        const int d = hexDistanceEstimate(w, packHex(c.ax, c.ay), packHex(c.bx, c.by));
        ASSERT_GE(d, 0) << c.ax << "," << c.ay << " " << c.bx << "," << c.by << (c.wrap ? " wraps" : "");
        ASSERT_LE(d, 64 + 32) << c.ax << "," << c.ay << " " << c.bx << "," << c.by << (c.wrap ? " wraps" : "");
    }
    const size_t mostBytes = size_t(1) << 20;
    for (const auto& c : cases) {
        World& w = *(c.wrap ? round.world : flat.world);
        for (const bool reversed : {false, true}) {
            const uint32_t a = packHex(c.ax, c.ay), b = packHex(c.bx, c.by);
            HexSearchContext& ctx = landSearch(w, reversed ? b : a, reversed ? a : b);
            searchHexPath(w, ctx);
            EXPECT_LE(ctx.bucketFirst.size() * sizeof(int32_t), mostBytes) << c.ax << "," << c.ay << " " << c.bx
                                                                             << "," << c.by << (reversed ? " back" : "");
        }
    }
    // A step priced at a hundred million: the route is still the straight one.
    for (TerrainType& t : flat.world->terrainTypes)
        t.moveCost[0] = t.moveCost[0] != 0 ? 100000000 : 0;
    HexSearchContext& ctx = landSearch(*flat.world, packHex(1, 1), packHex(12, 1));
    ASSERT_EQ(searchHexPath(*flat.world, ctx), 1);
    EXPECT_EQ(ctx.stepCount, 11);
    EXPECT_EQ(walk(*flat.world, ctx).back(), packHex(12, 1));
    EXPECT_LE(ctx.bucketFirst.size() * sizeof(int32_t), mostBytes);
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

namespace {

// The distance estimate as the simulation reckons it in floats (odd columns half a row lower).
int floatEstimate(int ax, int ay, int bx, int by, int width, bool wrap)
{
    int dx = std::abs(bx - ax);
    if (wrap && dx > width / 2)
        dx = width - dx;
    float dy = float(std::abs(by - ay));
    if ((ax + bx) & 1) {
        dy = std::fabs(dy - 0.5f);
        if ((!(ax & 1) && ay < by) || ((ax & 1) && by < ay))
            dy += 1.0f;
    }
    float extra = dy - float(dx) * 0.5f;
    if (!(extra > 0.0f))
        extra = 0.0f;
    return plat::floatToInt(float(dx) + extra);
}

// The search written plainly: a bucket per estimate holding a chain ordered by falling cost,
// newest first among equal costs, a cleared best-cost array and every step priced through
// hexStepPrice. The search must give the same steps as this, hex by hex.
struct ReferenceSearch {
    struct Node {
        uint32_t cost;
        int32_t parent, backDirection;
        uint32_t hex;
        int32_t next;
    };
    std::vector<Node> nodes;
    std::vector<int32_t> bucketFirst;
    std::vector<uint16_t> bestCost;

    void writeResult(HexSearchContext& ctx, int32_t node, uint8_t firstByte)
    {
        int32_t length = 1;
        for (int32_t at = node; at >= 0 && nodes[size_t(at)].backDirection != 6; at = nodes[size_t(at)].parent)
            ++length;
        int32_t skip = std::max(0, length - kMaxPathSteps);
        int n = 0;
        if (skip > 0)
            --skip;
        else
            ctx.steps[n++] = firstByte;
        for (int32_t at = node; at >= 0 && nodes[size_t(at)].backDirection != 6; at = nodes[size_t(at)].parent) {
            if (skip > 0) {
                --skip;
                continue;
            }
            ctx.steps[n++] = uint8_t(nodes[size_t(at)].backDirection);
        }
        ctx.stepCount = n;
        ctx.resultFlags |= 0x02;
    }

    int run(World& world, HexSearchContext& ctx)
    {
        ctx.startDistance = hexDistanceEstimate(world, ctx.start, ctx.goal);
        if (ctx.startDistance <= 1)
            return searchHexPath(world, ctx);   // no search runs
        const int width = world.header.width;
        const bool wrap = world.header.flags & kMapWrapsEastWest;
        bestCost.assign(world.hexes.size(), 0);
        bucketFirst.assign(1, -1);
        nodes.clear();
        uint32_t lowest = UINT32_MAX;
        auto insert = [&](int32_t id, uint32_t f) {
            if (f >= bucketFirst.size())
                bucketFirst.resize(size_t(f) + 1, -1);
            int32_t* link = &bucketFirst[f];
            while (*link >= 0 && nodes[size_t(*link)].cost > nodes[size_t(id)].cost)
                link = &nodes[size_t(*link)].next;
            nodes[size_t(id)].next = *link;
            *link = id;
            lowest = std::min(lowest, f);
        };
        nodes.push_back(Node{0, -1, 6, ctx.start, -1});
        insert(0, uint32_t(ctx.startDistance) * uint32_t(ctx.distanceWeight));
        size_t open = 1;
        int32_t best = -1;
        int64_t bestEstimate = 0x7FFFFFFF;
        const int64_t limit = ((int64_t(ctx.startDistance) + 1) * ctx.startDistance + 800) * 3;
        int64_t iterations = 0;
        bool alternate = true;
        int goalWay = -1;
        while (open > 0) {
            while (bucketFirst[lowest] < 0)
                ++lowest;
            const int32_t id = bucketFirst[lowest];
            bucketFirst[lowest] = nodes[size_t(id)].next;
            --open;
            if (++iterations > limit)
                break;
            alternate = !alternate;
            const Node node = nodes[size_t(id)];
            const int x = packedHexX(node.hex), y = packedHexY(node.hex);
            for (int i = 0; i < 6; ++i) {
                const int d = alternate ? 5 - i : i;
                if (d == node.backDirection)
                    continue;
                int nx = x + kHexDx[d];
                const int ny = y + ((x & 1) ? kHexDyOdd[d] : kHexDyEven[d]);
                if (wrap)
                    nx = nx < 0 ? nx + width : (nx >= width ? nx - width : nx);
                if (nx < 0 || nx >= width || ny < 0 || ny >= world.header.height || (nx == 0 && ny == 0))
                    continue;
                const uint32_t n = packHex(nx, ny);
                const int price = hexStepPrice(world, ctx, node.hex, n, d);
                if (n == ctx.goal) {
                    bool reached = price != 0;
                    if (!reached) {
                        if (goalWay < 0)
                            goalWay = hexWayIn(world, ctx.moveClass, ctx.goal);
                        const Hex* G = world.hexAt(nx, ny);
                        reached = goalWay == 0 || (ctx.entryMask && G && !ctx.entryMask->has(G->owner));
                    }
                    if (reached) {
                        writeResult(ctx, id, uint8_t(5 - d));
                        return 1;
                    }
                    continue;
                }
                if (price == 0)
                    continue;
                const uint32_t cost = node.cost + uint32_t(price);
                uint16_t& seen = bestCost[size_t(ny) * size_t(width) + size_t(nx)];
                if (seen != 0 && seen <= uint16_t(cost))
                    continue;
                seen = uint16_t(cost);
                const int32_t child = int32_t(nodes.size());
                nodes.push_back(Node{cost, id, 5 - d, n, -1});
                const int64_t h = int64_t(hexDistanceEstimate(world, n, ctx.goal)) * ctx.distanceWeight;
                if (h < bestEstimate) {
                    bestEstimate = h;
                    best = child;
                }
                insert(child, uint32_t(int64_t(cost) + h));
                ++open;
            }
        }
        if (best < 0)
            return 0;
        writeResult(ctx, best, 6);
        return 1;
    }
};

// A random map with every kind of thing a step price reads: four terrains and one type past
// the table's end, a cap column, owners, supply levels, roads, improvement slots in all their
// states and bases that lower, set or only open a hex.
struct RandomMap : MilitaryWorld {
    static std::vector<std::string> rows(std::mt19937& rng, int width, int height)
    {
        const char kinds[] = "....f.f#~~";
        std::vector<std::string> out(size_t(height), std::string(size_t(width), '.'));
        for (std::string& row : out)
            for (char& c : row)
                c = kinds[rng() % 10];
        return out;
    }

    RandomMap(std::mt19937& rng, int width, int height, bool wrap) : MilitaryWorld(rows(rng, width, height), wrap)
    {
        World& w = *world;
        w.terrainTypes[1].moveCost[kMoveClassCap] = 15;   // forest capped at 15
        w.terrainTypes[2].moveCost[kMoveClassCap] = 30;   // mountains open to capped movers
        w.terrainTypes[0].moveCost[kMoveClassRail] = 4;
        w.terrainTypes[3].moveCost[kMoveClassRocket] = 10;
        auto feature = [&](int id, uint8_t speed) {
            UnitType& t = w.unitTypes[size_t(id)];
            t.name = newRecordText(id == kUnitTypeFeatureA ? "Bridge" : "Canal");
            t.col93to102[2] = speed;
            t.col93to102[3] = uint8_t(speed + 2);
            finishUnitTypeRecord(t);
        };
        feature(kUnitTypeFeatureA, 3);
        feature(kUnitTypeFeatureB, 7);
        // A second base type that lowers its hex's cost (the airbase only opens it).
        UnitType& depot = w.unitTypes[6];
        depot = w.unitTypes[size_t(kAirbase)];
        depot.name = newRecordText("Depot");
        depot.flags2 |= 0x80;
        depot.col93to102[2] = 6;
        finishUnitTypeRecord(depot);
        w.unitTypes[size_t(kAirbase)].flags2 |= 0x8;
        w.unitTypes[size_t(kAirbase)].col93to102[2] = 8;
        uint32_t id = 100;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                Hex& h = hex(x, y);
                h.owner = uint8_t(1 + rng() % 3);
                h.supplyLevel = uint8_t(rng());
                if (rng() % 40 == 0)
                    h.terrain = uint8_t((h.terrain & ~0x1F) | 7);   // a terrain type the table lacks
                if (rng() % 6 == 0)
                    h.flags |= 0x08;
                if (rng() % 5 == 0) {
                    h.featurePresent = uint8_t(rng() % 4 ? 1 : 0);
                    h.featureSlots = uint8_t(rng());
                    h.featureDetail[0] = uint8_t(rng());
                    h.featureDetail[1] = uint8_t(rng());
                }
                if ((x || y) && rng() % 25 == 0) {
                    CUnitList& base = placeUnit(id++, h.owner, int16_t(rng() % 2 ? kAirbase : 6), x, y);
                    if (rng() % 3 == 0)
                        base.simOrder.statusBits |= kOrderStatusReserve;
                }
            }
    }
};

} // namespace

TEST(HexPath, EstimateCountsHalfRowsExactly)
{
    MilitaryWorld flat({"....", "...."});
    MilitaryWorld round({"....", "...."}, true);
    for (int width : {37, 64})
        for (bool wrap : {false, true}) {
            World& w = *(wrap ? round.world : flat.world);
            w.header.width = width;
            for (int ax = 0; ax < width; ax += 3)
                for (int ay = 0; ay < 12; ++ay)
                    for (int bx = 0; bx < width; ++bx)
                        for (int by = 0; by < 12; by += 2)
                            ASSERT_EQ(hexDistanceEstimate(w, packHex(ax, ay), packHex(bx, by)),
                                      floatEstimate(ax, ay, bx, by, width, wrap))
                                << ax << "," << ay << " " << bx << "," << by << " w" << width << (wrap ? " wraps" : "");
        }
}

TEST(HexPath, SameRoutesAsThePlainSearchOnRandomMaps)
{
    std::mt19937 rng(4242);
    ReferenceSearch reference;
    int searched = 0, partial = 0;
    for (int map = 0; map < 4; ++map) {
        RandomMap f(rng, map < 2 ? 96 : 40, map < 2 ? 64 : 30, map % 2 == 1);
        World& w = *f.world;
        const int width = w.header.width, height = w.header.height;
        RegionSet some{}, more{};
        some.add(1);
        more.add(1);
        more.add(2);
        const RegionSet* masks[] = {nullptr, &some, &more};
        const int classes[] = {0, 0, 0, kMoveClassSea, kMoveClassAir, kMoveClassRocket, kMoveClassRail, 3, 16};
        for (int q = 0; q < 220; ++q) {
            HexSearchContext& ctx = hexSearchContext();
            ctx.start = packHex(int(rng() % uint32_t(width)), int(rng() % uint32_t(height)));
            const int reach = q % 3 == 0 ? 6 : 40;
            const int gx = (packedHexX(ctx.start) + int(rng() % uint32_t(2 * reach + 1)) - reach + width) % width;
            const int gy = std::clamp(packedHexY(ctx.start) + int(rng() % uint32_t(2 * reach + 1)) - reach, 0, height - 1);
            ctx.goal = packHex(gx, gy);
            ctx.moveClass = classes[rng() % std::size(classes)];
            ctx.useTerrainCap = int32_t(rng() % 2);
            // The game's penalties, and one that takes costs past 16 bits.
            ctx.ownerPenaltyWeight = rng() % 3 == 0 ? std::array<int32_t, 3>{1, 2, 700}[rng() % 3] : 0;
            ctx.entryMask = masks[rng() % 3];
            ctx.distanceWeight = std::array<int32_t, 4>{1, 10, 16, 0}[rng() % 4];
            ctx.moverRegion = int32_t(1 + rng() % 2);
            ctx.word0 = ctx.word1 = 0;
            if (q % 50 == 49)
                ctx.search = 0xFFFF;   // the search numbers go round at the next search

            auto runOne = [&](bool plain, std::vector<uint8_t>& steps, std::vector<RegionSet>& refused) {
                for (int r = 1; r <= 3; ++r)
                    w.region(r)->refusedEntries.clear();
                ctx.resultFlags = 0;
                ctx.stepCount = 0;
                const int found = plain ? reference.run(w, ctx) : searchHexPath(w, ctx);
                steps.assign(ctx.steps, ctx.steps + (found ? ctx.stepCount : 0));
                steps.push_back(uint8_t(found));
                steps.push_back(uint8_t(ctx.resultFlags));
                refused.clear();
                for (int r = 1; r <= 3; ++r)
                    refused.push_back(w.region(r)->refusedEntries);
            };
            std::vector<uint8_t> expected, got;
            std::vector<RegionSet> expectedRefused, gotRefused;
            runOne(true, expected, expectedRefused);
            runOne(false, got, gotRefused);
            ASSERT_EQ(got, expected) << "map " << map << " query " << q;
            for (size_t r = 0; r < gotRefused.size(); ++r)
                ASSERT_EQ(std::memcmp(&gotRefused[r], &expectedRefused[r], sizeof(RegionSet)), 0) << "query " << q;
            ++searched;
            partial += expected.size() > 2 && expected[0] == 6;
        }
    }
    // The queries cover routes that end short of the goal as well as whole ones.
    EXPECT_GT(partial, 20);
    EXPECT_GT(searched - partial, 100);
}
