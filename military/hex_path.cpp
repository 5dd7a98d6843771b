// Hex path finding: best-first search with a bucketed open list, step prices by movement
// class, terrain, facilities, improvements and territory, and the route object that searches
// lazily toward its waypoints.
#include "military/hex_path.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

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

namespace {

// The hex distance in whole hexes. Rows are counted in half rows (odd columns sit half a row
// lower), so every value is exact in integers; it equals the truncated float reckoning. A hex
// off the map (a unit or goal a file placed there) counts as far as the map's farthest two
// hexes lie apart at most, and never as less than 0: the search's buckets and its iteration
// limit follow the estimate.
inline int distanceEstimate(int ax, int ay, int bx, int by, int width, int height, bool wrap)
{
    int dx = std::abs(bx - ax);
    if (wrap && width > 0 && dx > width / 2) {
        if (dx >= width)
            dx %= width;
        if (dx > width / 2)
            dx = width - dx;
    }
    int halfRows = 2 * std::abs(by - ay);
    if ((ax + bx) & 1) {
        halfRows = std::abs(halfRows - 1);
        if ((!(ax & 1) && ay < by) || ((ax & 1) && by < ay))
            halfRows += 2;
    }
    const int extra = halfRows - dx;   // twice the rows left after the columns' diagonal moves
    const int distance = dx + (extra > 0 ? extra / 2 : 0);
    if (width <= 0 || height <= 0)
        return distance;
    return std::min(distance, (wrap ? width / 2 : width - 1) + height);
}

} // namespace

int hexDistanceEstimate(const World& world, uint32_t a, uint32_t b)
{
    return distanceEstimate(packedHexX(a), packedHexY(a), packedHexX(b), packedHexY(b), world.header.width,
                            world.header.height, wraps(world));
}

void prepareHexSearch(World& world, HexSearchContext& context)
{
    context.marks.assign(world.hexes.size(), HexSearchContext::HexMark{});
    context.search = 0;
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

namespace {

using HexMark = HexSearchContext::HexMark;

constexpr uint8_t kMarkWayInKnown = 0x01;   // `kMarkWayIn` holds the hex's own way in
constexpr uint8_t kMarkWayIn = 0x02;        // a base or road lets the mover onto a hex it cannot cross
constexpr uint8_t kMarkExpanded = 0x04;     // expandedCost and expandedBack are set

// The step prices of one search, as hexStepPrice gives them, with what depends only on the
// search's parameters looked up once, what depends on the hex left once per expansion and
// what depends on the hex entered once per hex.
class StepPricer {
public:
    StepPricer(World& world, const HexSearchContext& ctx)
        : world_(world), entryMask_(ctx.entryMask), moveClass_(ctx.moveClass), moverRegion_(ctx.moverRegion),
          penaltyWeight_(ctx.ownerPenaltyWeight), useCap_(ctx.useTerrainCap != 0), search_(ctx.search)
    {
        const int c = ctx.moveClass;
        kind_ = c == kMoveClassSea ? 2 : (c == kMoveClassAir || c == kMoveClassRocket) ? 1 : 0;
        const bool classKnown = c >= 0 && c <= 15;
        for (size_t t = 0; t < 32; ++t) {
            const bool known = t < world.terrainTypes.size();
            const TerrainType* type = known ? &world.terrainTypes[t] : nullptr;
            const int32_t raw = known && classKnown ? type->moveCost[c] : 0;
            const int32_t cap = known ? type->moveCost[kMoveClassCap] : 0;
            raw_[t] = raw;
            capped_[t] = cap != 0 && (raw == 0 || cap < raw) ? cap : raw;
            water_[t] = known && (type->terrainFlags & kTerrainWater);
        }
        const UnitType* road = unitTypeById(world, kUnitTypeRoad);
        roadSpeed_ = road ? typeHexSpeed(*road, c) : 0;
        for (int i = 0; i < 2; ++i) {
            const UnitType* t = unitTypeById(world, i ? kUnitTypeFeatureB : kUnitTypeFeatureA);
            featureSpeed_[i] = t ? typeHexSpeed(*t, c) : 0;
        }
    }

    // What the steps out of hex A share.
    struct From {
        const Hex* hex;
        int penalty;
        int32_t rawCost;
        int costUncapped, costCapped;   // A's cost for the step, without or with the cap, bases and roads applied
        int slotSpeed[2];
        uint32_t slotDirections[2];
    };

    void prepareFrom(From& a, const Hex& A) const
    {
        const int c = moveClass_;
        a.hex = &A;
        const unsigned t = A.terrainType();
        a.penalty = 0;
        if (penaltyWeight_ != 0) {
            int p = 5;
            if (c == kMoveClassAir && water_[t])
                p = 5;
            else if (A.owner == 0 && water_[t])
                p = 3;
            else if (A.owner == moverRegion_ || passageOpen(world_, moverRegion_, kind_, A.owner))
                p = levelValue(A.supplyLevel);
            a.penalty = penaltyWeight_ * p;
        }
        a.rawCost = raw_[t];
        int uncapped = std::max(raw_[t], 0), capped = std::max(capped_[t], 0);
        a.slotSpeed[0] = a.slotSpeed[1] = 0;
        a.slotDirections[0] = a.slotDirections[1] = 0;
        if (kind_ == 0) {
            if (const CUnitList* base = hexBaseFacility(world_, A)) {
                const UnitType* type = unitTypeById(world_, base->unitType);
                if (type && (!(base->simOrder.statusBits & kOrderStatusReserve) || (type->flags2 & 0x8))) {
                    const int speed = typeHexSpeed(*type, c);
                    if (type->flags2 & 0x80) {
                        uncapped = lowerTo(uncapped, speed);
                        capped = lowerTo(capped, speed);
                    } else if ((type->flags2 & 0x8) && speed != 0) {
                        uncapped = capped = speed;
                    }
                }
            }
            if (A.flags & 0x08) {
                uncapped = lowerTo(uncapped, roadSpeed_);
                capped = lowerTo(capped, roadSpeed_);
            }
            for (int slot = 0; slot < 2; ++slot) {
                const int pseudo = hexSlotType(A, slot);
                if (!pseudo)
                    continue;
                a.slotSpeed[slot] = featureSpeed_[pseudo == kUnitTypeFeatureB ? 1 : 0];
                a.slotDirections[slot] = slotDirectionBits(A, slot);
            }
        }
        a.costUncapped = uncapped;
        a.costCapped = capped;
    }

    // The price of the step from a into B (its mark filled) in direction d; 0 = impassable.
    int price(const From& a, const Hex& B, HexMark& b, int d) const
    {
        if (!a.hex)
            return 0;
        const unsigned tb = B.terrainType();
        if (entryMask_ && !entryMask_->has(B.owner) && !(kind_ == 1 && B.owner == 0 && water_[tb])) {
            noteRefusedEntry(world_, *a.hex, B);
            return 0;
        }
        const int32_t cbRaw = raw_[tb];
        if (kind_ == 2) {
            if (cbRaw <= 0)
                return 0;
            return (a.rawCost > 0 ? a.rawCost : 40) + a.penalty;
        }
        const bool capped = useCap_ && (a.rawCost != 0 || cbRaw != 0);
        int ca = capped ? a.costCapped : a.costUncapped;
        int cb = std::max(capped ? capped_[tb] : cbRaw, 0);
        for (int slot = 1; slot >= 0; --slot) {
            const int s = a.slotSpeed[slot];
            if (s == 0 || !((a.slotDirections[slot] >> d) & 1))
                continue;
            ca = lowerTo(ca, s);
            for (int bs = 1; bs >= 0 && cb == 0; --bs) {
                const int bp = hexSlotType(B, bs);
                if (bp && ((slotDirectionBits(B, bs) >> (5 - d)) & 1))
                    cb = featureSpeed_[bp == kUnitTypeFeatureB ? 1 : 0];
            }
        }
        if (cb == 0 && !wayIn(B, b))
            return 0;
        return (ca != 0 ? ca : 40) + a.penalty;
    }

private:
    static uint32_t slotDirectionBits(const Hex& hex, int slot)
    {
        const uint8_t nibble = uint8_t((hex.featureSlots >> (slot * 4)) & 0xF);
        const uint8_t links = hex.featureDetail[slot];
        return ((nibble & 1) ? 1u << (links & 7) : 0u) | ((nibble & 2) ? 1u << ((links >> 3) & 7) : 0u);
    }

    // A hex whose terrain the mover cannot cross may still be entered through its base or road.
    bool wayIn(const Hex& B, HexMark& b) const
    {
        if (b.search != search_)
            b = HexMark{search_, 0, 0, 0, 0};
        if (!(b.flags & kMarkWayInKnown)) {
            bool way = false;
            if (const CUnitList* base = hexBaseFacility(world_, B)) {
                const UnitType* t = unitTypeById(world_, base->unitType);
                if (t && (!(base->simOrder.statusBits & kOrderStatusReserve) || (t->flags2 & 0x8)) &&
                    (t->flags2 & (0x80 | 0x8)) && typeHexSpeed(*t, moveClass_) != 0)
                    way = true;
            }
            if (!way && (B.flags & 0x08) && roadSpeed_ != 0)
                way = true;
            b.flags |= kMarkWayInKnown | (way ? kMarkWayIn : 0);
        }
        return b.flags & kMarkWayIn;
    }

    World& world_;
    const RegionSet* entryMask_;
    int moveClass_, moverRegion_, penaltyWeight_;
    bool useCap_;
    uint16_t search_;
    int kind_ = 0;
    int32_t raw_[32], capped_[32];
    bool water_[32];
    int roadSpeed_ = 0;
    int featureSpeed_[2] = {};
};

// The open list (see HexSearchContext): the lowest estimate first, in it the highest cost
// first and among equal costs the newest node (the highest number) first.
class OpenList {
public:
    // The bucket array holds the estimates below a bound in proportion to the map; an estimate
    // above it (prices a file made huge) has its bucket in `farBuckets`, so that the array
    // never grows past what the map warrants, whatever the prices and positions.
    OpenList(HexSearchContext& ctx, size_t hexCount)
        : ctx_(ctx), limit_(std::max<size_t>(size_t(1) << 16, 16 * hexCount))
    {
        for (uint32_t f : ctx.usedBuckets)
            ctx.bucketFirst[f] = -1;
        ctx.usedBuckets.clear();
        if (ctx.bucketFirst.size() > limit_) {
            // Grown on a larger map.
            ctx.bucketFirst.resize(limit_);
            ctx.bucketFirst.shrink_to_fit();
        }
        ctx.farBuckets.clear();
        ctx.taking.clear();
    }

    bool empty() const { return open_ == 0; }

    // The node the next take() gives unless a node is inserted first; -1 when not known.
    int32_t next() const
    {
        const std::vector<uint64_t>& taking = ctx_.taking;
        return takingActive_ && !taking.empty() && lowest_ >= takingEstimate_ ? int32_t(uint32_t(taking.back())) : -1;
    }

    void insert(int32_t id, uint32_t f)
    {
        ++open_;
        const uint64_t key = keyOf(id);
        if (takingActive_ && f == takingEstimate_) {
            std::vector<uint64_t>& taking = ctx_.taking;
            if (taking.empty() || key > taking.back())
                taking.push_back(key);
            else
                taking.insert(std::upper_bound(taking.begin(), taking.end(), key), key);
            return;
        }
        chain(id, f);
        if (f < lowest_)
            lowest_ = f;
    }

    int32_t take()
    {
        std::vector<uint64_t>& taking = ctx_.taking;
        if (!takingActive_ || taking.empty() || lowest_ < takingEstimate_) {
            if (takingActive_ && !taking.empty()) {
                // A lower estimate came: the bucket being taken from goes back to its chain.
                for (uint64_t key : taking)
                    chain(int32_t(uint32_t(key)), takingEstimate_);
                taking.clear();
                lowest_ = std::min<uint64_t>(lowest_, takingEstimate_);
            }
            int32_t first;
            if (arrayNodes_ > 0) {
                while (ctx_.bucketFirst[size_t(lowest_)] < 0)
                    ++lowest_;
                takingEstimate_ = uint32_t(lowest_);
                first = std::exchange(ctx_.bucketFirst[size_t(lowest_)], -1);
            } else {
                // Only far buckets hold nodes: the lowest of them.
                const auto far = ctx_.farBuckets.begin();
                takingEstimate_ = far->first;
                first = far->second;
                ctx_.farBuckets.erase(far);
            }
            takingActive_ = true;
            for (int32_t at = first; at >= 0; at = ctx_.nodes[size_t(at)].next)
                taking.push_back(keyOf(at));
            if (takingEstimate_ < limit_)
                arrayNodes_ -= taking.size();
            order(taking, takingEstimate_);
            // Every chain below is empty; the taken bucket now lives in `taking`.
            lowest_ = uint64_t(takingEstimate_) + 1;
        }
        const int32_t id = int32_t(uint32_t(taking.back()));
        taking.pop_back();
        --open_;
        return id;
    }

private:
    // Orders a bucket's keys by (cost, node number), given in chain order. A chain holds its
    // nodes of one cost newest first: nodes join at its head with ever higher numbers, and a
    // bucket put back from `taking` is chained in falling order into an empty chain. A node's
    // cost is its estimate less its distance times the weight, so with a positive weight the
    // order is that of falling distance and, within one distance, of rising number: the chain
    // read backwards, counted out by distance. Anything else is sorted.
    void order(std::vector<uint64_t>& keys, uint32_t f)
    {
        const int64_t weight = ctx_.distanceWeight;
        const size_t n = keys.size();
        if (n > 8 && weight > 0) {
            int64_t nearest = INT64_MAX, farthest = -1;
            bool counted = true;
            for (const uint64_t key : keys) {
                const int64_t rest = int64_t(f) - int64_t(key >> 32);
                if (rest < 0 || rest % weight != 0) {
                    counted = false;
                    break;
                }
                nearest = std::min(nearest, rest / weight);
                farthest = std::max(farthest, rest / weight);
            }
            if (counted && farthest - nearest < int64_t(4 * n + 64)) {
                const size_t span = size_t(farthest - nearest) + 1;
                std::vector<uint32_t>& start = ctx_.counts;
                start.assign(span + 1, 0);
                for (const uint64_t key : keys)   // slot 0 is the farthest distance
                    ++start[size_t(farthest - (int64_t(f) - int64_t(key >> 32)) / weight) + 1];
                for (size_t i = 1; i <= span; ++i)
                    start[i] += start[i - 1];
                std::vector<uint64_t>& out = ctx_.sorting;
                out.resize(n);
                for (size_t i = n; i-- > 0;) {
                    const uint64_t key = keys[i];
                    out[start[size_t(farthest - (int64_t(f) - int64_t(key >> 32)) / weight)]++] = key;
                }
                keys.swap(out);
                return;
            }
        }
        std::sort(keys.begin(), keys.end());
    }

    uint64_t keyOf(int32_t id) const { return uint64_t(ctx_.nodes[size_t(id)].cost) << 32 | uint32_t(id); }

    void chain(int32_t id, uint32_t f)
    {
        int32_t* head;
        if (f < limit_) {
            std::vector<int32_t>& first = ctx_.bucketFirst;
            if (f >= first.size())
                first.resize(std::min(limit_, std::max<size_t>(size_t(f) + 1, first.size() * 2)), -1);
            head = &first[f];
            if (*head < 0)
                ctx_.usedBuckets.push_back(f);
            ++arrayNodes_;
        } else {
            head = &ctx_.farBuckets.try_emplace(f, -1).first->second;
        }
        ctx_.nodes[size_t(id)].next = *head;
        *head = id;
    }

    HexSearchContext& ctx_;
    const size_t limit_;       // estimates from here on are chained in far buckets
    size_t open_ = 0;
    size_t arrayNodes_ = 0;    // nodes chained in the bucket array
    uint64_t lowest_ = UINT64_MAX;   // no chain below this estimate holds a node
    uint32_t takingEstimate_ = 0;
    bool takingActive_ = false;
};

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
    const int width = world.header.width, height = world.header.height;
    if (width <= 0 || height <= 0 || world.hexes.size() < size_t(width) * size_t(height))
        return 0;   // no map to search
    if (ctx.marks.size() != world.hexes.size())
        prepareHexSearch(world, ctx);
    if (++ctx.search == 0) {
        // The search numbers went round: forget every mark.
        std::fill(ctx.marks.begin(), ctx.marks.end(), HexMark{});
        ctx.search = 1;
    }
    const uint16_t search = ctx.search;
    ctx.nodes.clear();
    OpenList openList(ctx, world.hexes.size());
    const StepPricer pricer(world, ctx);

    const bool wrap = wraps(world);
    HexMark* const marks = ctx.marks.data();
    const World::HexOccupancy& occupancy = world.hexOccupancy;
    // The mark of a hex for this search, taken fresh on first use.
    auto markOf = [&](size_t index) -> HexMark& {
        HexMark& m = marks[index];
        if (m.search != search)
            m = HexMark{search, 0, 0, 0, 0};
        return m;
    };

    ctx.nodes.push_back(Node{0, -1, 6, ctx.start, -1});
    openList.insert(0, uint32_t(ctx.startDistance) * uint32_t(ctx.distanceWeight));
    int32_t best = -1;
    int64_t bestEstimate = 0x7FFFFFFF;
    const int64_t limit = ((int64_t(ctx.startDistance) + 1) * ctx.startDistance + 800) * 3;
    int64_t iterations = 0;
    bool alternate = true;
    const int goalX = packedHexX(ctx.goal), goalY = packedHexY(ctx.goal);
    int goalWay = -1;   // computed when first needed
    const size_t goalIndex = goalX >= 0 && goalY >= 0 && goalX < width && goalY < height
                                 ? size_t(goalY) * size_t(width) + size_t(goalX)
                                 : SIZE_MAX;
    // While every cost met stays below 65536 the 16-bit best costs are exact and only ever
    // fall. A hex taken again at a higher cost than when it was last expanded then finds
    // every step it priced then already kept at no more than it would offer, so it prices
    // only the step back toward that expansion's parent (which that expansion did not price).
    bool exact = true;
    int64_t highestPrice = 0;

    while (!openList.empty()) {
        const int32_t id = openList.take();
        if (++iterations > limit)
            break;
        alternate = !alternate;
        const Node node = ctx.nodes[size_t(id)];
        const int x = packedHexX(node.hex), y = packedHexY(node.hex);
        // The hexes around the node likely to come next are fetched while this one is expanded.
        if (const int32_t coming = openList.next(); coming >= 0) {
            const uint32_t hex = ctx.nodes[size_t(coming)].hex;
            const int cx = packedHexX(hex), cy = packedHexY(hex);
            const size_t at = size_t(cy) * size_t(width) + size_t(cx);
            if (occupancy.valid && at < occupancy.owners.size())
                __builtin_prefetch(&occupancy.owners[at]);   // its base facility is asked first
            for (int row = std::max(cy - 1, 0); row <= std::min(cy + 1, height - 1); ++row) {
                const size_t first = size_t(row) * size_t(width) + size_t(std::max(cx - 1, 0));
                const size_t last = size_t(row) * size_t(width) + size_t(std::min(cx + 1, width - 1));
                __builtin_prefetch(&marks[first]);
                __builtin_prefetch(&marks[last]);
                __builtin_prefetch(&world.hexes[first]);
                __builtin_prefetch(&world.hexes[last]);
            }
        }
        // Only the start can lie off the map; no step leaves it then.
        const bool onMap = x >= 0 && y >= 0 && x < width && y < height;
        HexMark offMap{};
        HexMark& here = onMap ? markOf(size_t(y) * size_t(width) + size_t(x)) : offMap;
        int only = -1;   // the one direction still to price, or -1 for all
        if (exact && (here.flags & kMarkExpanded) && node.cost > here.expandedCost &&
            int64_t(node.cost) + highestPrice < 0x10000) {
            if (here.expandedBack == 6 || here.expandedBack == node.backDirection)
                continue;
            only = here.expandedBack;
        } else if (exact && (!(here.flags & kMarkExpanded) || node.cost < here.expandedCost)) {
            here.flags |= kMarkExpanded;
            here.expandedCost = uint16_t(node.cost);
            here.expandedBack = uint8_t(node.backDirection);
        }
        StepPricer::From from{};
        if (onMap)
            pricer.prepareFrom(from, world.hexes[size_t(y) * size_t(width) + size_t(x)]);
        for (int i = 0; i < 6; ++i) {
            const int d = alternate ? 5 - i : i;
            if (d == node.backDirection || (only >= 0 && d != only))
                continue;
            int nx = x + kHexDx[d];
            const int ny = y + ((x & 1) ? kHexDyOdd[d] : kHexDyEven[d]);
            if (wrap)
                nx = nx < 0 ? nx + width : (nx >= width ? nx - width : nx);
            if (nx < 0 || nx >= width || ny < 0 || ny >= height || (nx == 0 && ny == 0))
                continue;
            const size_t hi = size_t(ny) * size_t(width) + size_t(nx);
            HexMark& there = marks[hi];
            const Hex& B = world.hexes[hi];
            const int price = pricer.price(from, B, there, d);
            if (hi == goalIndex) {
                bool reached = price != 0;
                if (!reached) {
                    if (goalWay < 0)
                        goalWay = hexWayIn(world, ctx.moveClass, ctx.goal);
                    reached = goalWay == 0 || (ctx.entryMask && !ctx.entryMask->has(B.owner));
                }
                if (reached) {
                    writeResult(ctx, id, uint8_t(5 - d));
                    return 1;
                }
                continue;
            }
            if (price == 0)
                continue;
            highestPrice = std::max<int64_t>(highestPrice, price);
            const uint32_t cost = node.cost + uint32_t(price);
            if (cost >= 0x10000)
                exact = false;
            const uint16_t seen = there.search == search ? there.bestCost : 0;
            if (seen != 0 && seen <= uint16_t(cost))
                continue;
            markOf(hi).bestCost = uint16_t(cost);
            const int32_t child = int32_t(ctx.nodes.size());
            ctx.nodes.push_back(Node{cost, id, 5 - d, packHex(nx, ny), -1});
            const int64_t h = int64_t(distanceEstimate(nx, ny, goalX, goalY, width, height, wrap)) * ctx.distanceWeight;
            if (h < bestEstimate) {
                bestEstimate = h;
                best = child;
            }
            openList.insert(child, uint32_t(std::min<int64_t>(int64_t(cost) + h, UINT32_MAX)));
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
