// Hex path finding: best-first search with a bucketed open list, step prices by movement
// class, terrain, facilities, improvements and territory, and the route object that searches
// lazily toward its waypoints.
#include "military/hex_path.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "world/unit_record.h"
#include "world/world.h"
#include "military/hex_units.h"
#include "military/unit_routes.h"
#include "military/unit_types.h"
#include "world/region.h"
#include "platform/floatmode.h"

namespace {

bool wraps(const World& world) { return (world.header.flags & kMapWrapsEastWest) != 0; }

const Hex* hexOf(const World& world, uint32_t packed)
{
    const int x = packedHexX(packed), y = packedHexY(packed);
    if (x < 0 || y < 0 || x >= world.header.width || y >= world.header.height)
        return nullptr;
    const size_t i = size_t(y) * size_t(world.header.width) + size_t(x);
    return i < world.hexes.size() ? &world.hexes[i] : nullptr;
}

int32_t terrainCost(const World& world, const Hex& hex, int moveClass)
{
    const size_t t = hex.terrainType();
    if (t >= world.terrainTypes.size() || moveClass < 0 || moveClass > 15)
        return 0;
    return world.terrainTypes[t].moveCost[moveClass];
}

bool terrainWater(const World& world, const Hex& hex)
{
    const size_t t = hex.terrainType();
    return t < world.terrainTypes.size() && (world.terrainTypes[t].terrainFlags & kTerrainWater);
}

// To lower a cost to a speed: a zero cost takes the speed, else the smaller stays.
int lowerTo(int a, int s)
{
    if (s == 0) return a;
    return a == 0 ? s : std::min(a, s);
}

int levelValue(uint8_t v)
{
    if (v == 0) return 5;
    if (v == 1) return 4;
    if (v < 8) return 3;
    if (v < 64) return 2;
    if (v < 128) return 1;
    return 0;
}

} // namespace

int hexSlotType(const Hex& hex, int slot)
{
    const uint8_t nibble = uint8_t((hex.featureSlots >> (slot * 4)) & 0xF);
    if (!(nibble & 0x3) || (nibble & 0xC) || hex.featurePresent == 0)
        return 0;
    return (hex.featureDetail[slot] & 0x40) ? kUnitTypeFeatureB : kUnitTypeFeatureA;
}

namespace {

bool slotHasDirection(const Hex& hex, int slot, int d)
{
    const uint8_t nibble = uint8_t((hex.featureSlots >> (slot * 4)) & 0xF);
    const uint8_t links = hex.featureDetail[slot];
    return ((nibble & 1) && (links & 7) == d) || ((nibble & 2) && ((links >> 3) & 7) == d);
}

} // namespace

HexSearchContext& hexSearchContext()
{
    static HexSearchContext context;
    return context;
}

uint32_t neighbourHex(const World& world, uint32_t hex, int d)
{
    int x, y;
    return hexNeighbour(world, packedHexX(hex), packedHexY(hex), d, x, y) ? packHex(x, y) : 0;
}

int hexDistanceEstimate(const World& world, uint32_t a, uint32_t b)
{
    const int ax = packedHexX(a), ay = packedHexY(a), bx = packedHexX(b), by = packedHexY(b);
    int dx = std::abs(bx - ax);
    if (wraps(world) && dx > world.header.width / 2)
        dx = world.header.width - dx;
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

void prepareHexSearch(World& world, HexSearchContext& context)
{
    context.bestCost.assign(world.hexes.size(), 0);
}

// The speed a unit type gives its hex for a movement class.
int typeHexSpeed(const UnitType& t, int c)
{
    if (c == kMoveClassSea) return typeHexMoveValue10(t);
    if (c == kMoveClassRail) return typeHexMoveValue(t);
    return (t.flags2 & 0x2) ? 0 : typeHexMoveValue(t);
}

void noteRefusedEntry(World& world, const Hex& from, const Hex& to)
{
    if (Region* r = world.region(from.owner))
        r->refusedEntries.add(to.owner);
}

int hexStepPrice(World& world, const HexSearchContext& ctx, uint32_t a, uint32_t b, int d)
{
    const Hex* A = hexOf(world, a);
    const Hex* B = hexOf(world, b);
    if (!A || !B)
        return 0;
    const int c = ctx.moveClass;
    const int kind = c == kMoveClassSea ? 2 : (c == kMoveClassAir || c == kMoveClassRocket) ? 1 : 0;
    if (ctx.entryMask && !ctx.entryMask->has(B->owner) &&
        !(kind == 1 && B->owner == 0 && terrainWater(world, *B))) {
        noteRefusedEntry(world, *A, *B);
        return 0;
    }
    int P = 0;
    if (ctx.ownerPenaltyWeight != 0) {
        int p = 5;
        const bool waterA = terrainWater(world, *A);
        if (c == kMoveClassAir && waterA)
            p = 5;
        else if (A->owner == 0 && waterA)
            p = 3;
        else if (A->owner == ctx.moverRegion || passageOpen(world, ctx.moverRegion, kind, A->owner))
            p = levelValue(A->supplyLevel);
        P = ctx.ownerPenaltyWeight * p;
    }
    int ca = terrainCost(world, *A, c);
    int cb = terrainCost(world, *B, c);
    if (c == kMoveClassSea) {
        if (cb <= 0)
            return 0;
        return (ca > 0 ? ca : 40) + P;
    }
    if (ctx.useTerrainCap) {
        if (ca != 0 || cb != 0) {
            const int capA = terrainCost(world, *A, kMoveClassCap), capB = terrainCost(world, *B, kMoveClassCap);
            if (capA != 0 && (ca == 0 || capA < ca)) ca = capA;
            if (capB != 0 && (cb == 0 || capB < cb)) cb = capB;
        }
    }
    if (ca < 0) ca = 0;
    if (cb < 0) cb = 0;
    if (kind == 0) {
        if (const CUnitList* base = hexBaseFacility(world, *A)) {
            const UnitType* t = unitTypeById(world, base->unitType);
            if (t && (!(base->simOrder.statusBits & kOrderStatusReserve) || (t->flags2 & 0x8))) {
                const int s = typeHexSpeed(*t, c);
                if (t->flags2 & 0x80)
                    ca = lowerTo(ca, s);
                else if ((t->flags2 & 0x8) && s != 0)
                    ca = s;
            }
        }
        if (A->flags & 0x08)
            if (const UnitType* t = unitTypeById(world, kUnitTypeRoad))
                ca = lowerTo(ca, typeHexSpeed(*t, c));
        for (int slot = 1; slot >= 0; --slot) {
            const int pseudo = hexSlotType(*A, slot);
            const UnitType* t = pseudo ? unitTypeById(world, pseudo) : nullptr;
            const int s = t ? typeHexSpeed(*t, c) : 0;
            if (s == 0 || !slotHasDirection(*A, slot, d))
                continue;
            ca = lowerTo(ca, s);
            if (cb == 0)
                for (int bs = 1; bs >= 0 && cb == 0; --bs) {
                    const int bp = hexSlotType(*B, bs);
                    const UnitType* bt = bp ? unitTypeById(world, bp) : nullptr;
                    if (bt && slotHasDirection(*B, bs, 5 - d))
                        cb = typeHexSpeed(*bt, c);
                }
        }
    }
    if (cb == 0) {
        bool wayIn = false;
        if (const CUnitList* base = hexBaseFacility(world, *B)) {
            const UnitType* t = unitTypeById(world, base->unitType);
            if (t && (!(base->simOrder.statusBits & kOrderStatusReserve) || (t->flags2 & 0x8)) &&
                (t->flags2 & (0x80 | 0x8)) && typeHexSpeed(*t, c) != 0)
                wayIn = true;
        }
        if (!wayIn && (B->flags & 0x08))
            if (const UnitType* t = unitTypeById(world, kUnitTypeRoad); t && typeHexSpeed(*t, c) != 0)
                wayIn = true;
        if (!wayIn)
            return 0;
    }
    return (ca != 0 ? ca : 40) + P;
}

// The goal's own way in for the class: its terrain cost lowered by its base, road and slots.
int hexWayIn(World& world, int c, uint32_t goal)
{
    const Hex* G = hexOf(world, goal);
    if (!G)
        return 0;
    int cost = std::max(terrainCost(world, *G, c), 0);
    if (c != kMoveClassAir && c != kMoveClassRocket)
        if (const CUnitList* base = hexBaseFacility(world, *G)) {
            const UnitType* t = unitTypeById(world, base->unitType);
            const bool working = !(base->simOrder.statusBits & kOrderStatusReserve);
            const bool counts = working || (t && (t->flags2 & 0x8) && !(base->simOrder.stateFlags & 0x20000000) &&
                                            !((base->simOrder.statusBits & 2) && (base->simOrder.stateFlags & 0x80000000)));
            if (t && counts)
                cost = lowerTo(cost, typeHexSpeed(*t, c));
        }
    if (c != kMoveClassSea && c != kMoveClassAir && c != kMoveClassRocket) {
        if (G->flags & 0x08)
            if (const UnitType* t = unitTypeById(world, kUnitTypeRoad))
                cost = lowerTo(cost, typeHexSpeed(*t, c));
        for (int slot = 1; slot >= 0; --slot)
            if (const int pseudo = hexSlotType(*G, slot))
                if (const UnitType* t = unitTypeById(world, pseudo))
                    cost = lowerTo(cost, typeHexSpeed(*t, c));
    }
    return cost;
}

namespace {

using Node = HexSearchContext::Node;

void writeResult(HexSearchContext& ctx, int32_t node, uint8_t firstByte)
{
    // The bytes run from the goal back toward the start. A result longer than the buffer keeps
    // the steps nearest the start (the end of the list); the route searches again from where
    // they run out.
    int32_t length = 1;
    for (int32_t at = node; at >= 0 && ctx.nodes[size_t(at)].backDirection != 6; at = ctx.nodes[size_t(at)].parent)
        ++length;
    int32_t skip = std::max(0, length - kMaxPathSteps);
    int n = 0;
    if (skip > 0)
        --skip;
    else
        ctx.steps[n++] = firstByte;
    for (int32_t at = node; at >= 0 && ctx.nodes[size_t(at)].backDirection != 6; at = ctx.nodes[size_t(at)].parent) {
        if (skip > 0) {
            --skip;
            continue;
        }
        ctx.steps[n++] = uint8_t(ctx.nodes[size_t(at)].backDirection);
    }
    ctx.stepCount = n;
    ctx.resultFlags |= 0x02;
}

} // namespace

int searchHexPath(World& world, HexSearchContext& ctx)
{
    ctx.startDistance = hexDistanceEstimate(world, ctx.start, ctx.goal);
    if (ctx.startDistance == 0)
        return 0;
    if (ctx.startDistance == 1) {
        const int sx = packedHexX(ctx.start), sy = packedHexY(ctx.start);
        const int k = (sx & 1) + sy - packedHexY(ctx.goal);
        int h = sx - packedHexX(ctx.goal);
        const int width = world.header.width;
        if (wraps(world)) {
            if (h > width / 2) h -= width;
            else if (h < -(width / 2)) h += width;
        }
        const int vertical = k < 1 ? 4 : 1, left = k < 1 ? 3 : 0, right = k < 1 ? 5 : 2;
        const int dir = std::abs(k / 2) < std::abs(h) ? (h > 0 ? left : right) : vertical;
        ctx.steps[0] = uint8_t(dir);
        ctx.stepCount = 1;
        ctx.resultFlags &= ~0x02u;
        return 1;
    }
    if (ctx.bestCost.size() != world.hexes.size())
        prepareHexSearch(world, ctx);
    std::fill(ctx.bestCost.begin(), ctx.bestCost.end(), uint16_t(0));
    for (uint32_t f : ctx.usedBuckets)
        ctx.bucketFirst[f] = -1;
    ctx.usedBuckets.clear();
    ctx.nodes.clear();

    const int width = world.header.width;
    const bool wrap = wraps(world);
    uint32_t lowest = UINT32_MAX;   // the lowest estimate that may hold a bucket
    auto insert = [&](int32_t id, uint32_t f) {
        if (f >= ctx.bucketFirst.size())
            ctx.bucketFirst.resize(std::max<size_t>(size_t(f) + 1, ctx.bucketFirst.size() * 2), -1);
        int32_t& head = ctx.bucketFirst[f];
        if (head < 0) {
            head = id;
            ctx.nodes[size_t(id)].next = -1;
            ctx.usedBuckets.push_back(f);
        } else {
            // Higher cost first; among equal costs the newest first.
            const uint32_t cost = ctx.nodes[size_t(id)].cost;
            int32_t* link = &head;
            while (*link >= 0 && ctx.nodes[size_t(*link)].cost > cost)
                link = &ctx.nodes[size_t(*link)].next;
            ctx.nodes[size_t(id)].next = *link;
            *link = id;
        }
        if (f < lowest)
            lowest = f;
    };

    ctx.nodes.push_back(Node{0, -1, 6, ctx.start, -1});
    insert(0, uint32_t(ctx.startDistance) * uint32_t(ctx.distanceWeight));
    size_t open = 1;
    int32_t best = -1;
    int64_t bestEstimate = 0x7FFFFFFF;
    const int64_t limit = ((int64_t(ctx.startDistance) + 1) * ctx.startDistance + 800) * 3;
    int64_t iterations = 0;
    bool alternate = true;
    const int goalX = packedHexX(ctx.goal), goalY = packedHexY(ctx.goal);
    int goalWay = -1;   // computed when first needed

    while (open > 0) {
        while (lowest < ctx.bucketFirst.size() && ctx.bucketFirst[lowest] < 0)
            ++lowest;
        const int32_t id = ctx.bucketFirst[lowest];
        ctx.bucketFirst[lowest] = ctx.nodes[size_t(id)].next;
        --open;
        if (++iterations > limit)
            break;
        alternate = !alternate;
        const Node node = ctx.nodes[size_t(id)];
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
            if (nx == goalX && ny == goalY) {
                bool reached = hexStepPrice(world, ctx, node.hex, n, d) != 0;
                if (!reached) {
                    if (goalWay < 0)
                        goalWay = hexWayIn(world, ctx.moveClass, ctx.goal);
                    const Hex* G = hexOf(world, ctx.goal);
                    reached = goalWay == 0 || (ctx.entryMask && G && !ctx.entryMask->has(G->owner));
                }
                if (reached) {
                    writeResult(ctx, id, uint8_t(5 - d));
                    return 1;
                }
                continue;
            }
            const int price = hexStepPrice(world, ctx, node.hex, n, d);
            if (price == 0)
                continue;
            const uint32_t cost = node.cost + uint32_t(price);
            const size_t hi = size_t(ny) * size_t(width) + size_t(nx);
            if (ctx.bestCost[hi] != 0 && ctx.bestCost[hi] <= uint16_t(cost))
                continue;
            ctx.bestCost[hi] = uint16_t(cost);
            const int32_t child = int32_t(ctx.nodes.size());
            ctx.nodes.push_back(Node{cost, id, 5 - d, n, -1});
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

// --- the route object ------------------------------------------------------------------

HexPath& initHexPath(HexPath& path, const uint32_t (&waypoints)[kPathWaypoints], uint32_t goal)
{
    path.start = waypoints[0];
    path.goal = goal;
    std::copy(std::begin(waypoints), std::end(waypoints), path.waypoints);
    path.current = waypoints[0];
    path.waypointIndex = 1;
    path.dropSteps();
    path.flags &= ~(kPathStepsBackward | kPathStepsReversed);
    if (path.start == 0 || path.goal == 0)
        path.flags |= kPathEnded;
    else
        path.flags &= ~kPathEnded;
    return path;
}

namespace {
int currentDirection(const HexPath& path)
{
    if (!path.steps || path.stepIndex < 0 || path.stepIndex >= path.stepCount)
        return 6;
    int d = path.steps[path.stepIndex] & 7;
    if ((path.flags & kPathStepsReversed) && d < 6)
        d = 5 - d;
    return d;
}
} // namespace

int hexPathDirectionAt(World& world, HexPath& path, uint32_t hex, bool force)
{
    if (path.flags & kPathEnded)
        return 6;
    if (hex == path.current && path.steps)
        return currentDirection(path);
    path.current = hex;
    rebuildHexPath(world, path, force);
    if (path.flags & kPathEnded)
        return 6;
    return currentDirection(path);
}

int hexPathStepFlag(const HexPath& path)
{
    if ((path.flags & kPathEnded) || !path.steps || path.stepIndex < 0 || path.stepIndex >= path.stepCount)
        return 0;
    return (path.steps[path.stepIndex] >> 6) & 1;
}

uint32_t advanceHexPath(World& world, HexPath& path, uint32_t fallback)
{
    if (path.flags & kPathEnded)
        return fallback;
    if (path.steps) {
        if (path.current != 0)
            path.current = neighbourHex(world, path.current, currentDirection(path));
    } else {
        path.current = fallback;
    }
    if (path.current == 0) {
        path.flags |= kPathEnded;
        return path.current;
    }
    path.stepIndex += (path.flags & kPathStepsBackward) ? -1 : 1;
    if (path.stepIndex < 0 || path.stepIndex >= path.stepCount) {
        path.dropSteps();
        if (path.waypointIndex >= 0 && path.waypointIndex < kPathWaypoints &&
            path.current == path.waypoints[path.waypointIndex])
            rebuildHexPath(world, path, false);
    }
    return path.current;
}

void rebuildHexPath(World& world, HexPath& path, bool force)
{
    path.dropSteps();
    path.flags &= ~kPathEnded;
    auto waypoint = [&]() -> uint32_t {
        return path.waypointIndex >= 0 && path.waypointIndex < kPathWaypoints ? path.waypoints[path.waypointIndex] : 0;
    };
    bool search = !force && path.current != waypoint();
    if (!search) {
        const uint32_t end = (path.flags & kPathWaypointsBackward) ? path.start : path.goal;
        const bool atEnd = force || path.current == end;
        if (atEnd) {
            if (path.flags & kPathBackAndForth)
                path.flags ^= kPathStepsBackward | kPathWaypointsBackward;
            else if (path.flags & kPathLoop)
                path.waypointIndex = 0;
            else {
                path.flags |= kPathEnded;
                return;
            }
        }
        // Head for the next waypoint.
        path.waypointIndex += (path.flags & kPathWaypointsBackward) ? -1 : 1;
        if (path.waypointIndex < 0 || path.waypointIndex > 7 || waypoint() == 0) {
            path.flags |= kPathEnded;
            return;
        }
    }
    if (path.current == 0 || waypoint() == 0) {
        path.flags |= kPathEnded;
        return;
    }
    HexSearchContext& ctx = hexSearchContext();
    ctx.start = path.current;
    ctx.goal = waypoint();
    ctx.word0 = ctx.word1 = 0;
    if (!searchHexPath(world, ctx)) {
        path.flags |= kPathEnded;
        return;
    }
    path.steps = new uint8_t[size_t(ctx.stepCount)];
    std::memcpy(path.steps, ctx.steps, size_t(ctx.stepCount));
    path.stepCount = ctx.stepCount;
    const bool backward = (ctx.resultFlags & 0x02) != 0;
    path.flags = backward ? (path.flags | kPathStepsBackward | kPathStepsReversed)
                          : (path.flags & ~(kPathStepsBackward | kPathStepsReversed));
    path.stepIndex = (backward && path.stepCount != 0) ? path.stepCount - 1 : 0;
}

void setSearchForUnit(World& world, HexSearchContext& ctx, const CUnitList& unit)
{
    const UnitType* t = unitTypeById(world, unit.unitType);
    ctx.useTerrainCap = t && (t->flags & kTypeTerrainCap) ? 1 : 0;
    ctx.moveClass = t ? t->classByte : 0;
    ctx.moverRegion = unit.owner;
    ctx.ownerPenaltyWeight = 0;
    ctx.distanceWeight = 10;
    ctx.entryMask = nullptr;
}
