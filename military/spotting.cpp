// The spotting table and fog of war: how hard a unit is to see, how far a sensor reaches,
// the scan of who sees a unit, and the update after a unit is set down.
#include "military/spotting.h"

#include <algorithm>
#include <cstring>

#include "military/hex_path.h"
#include "military/hex_units.h"
#include "military/unit_routes.h"
#include "military/unit_types.h"
#include "nation/hex_maps.h"
#include "platform/floatmode.h"
#include "world/hex.h"
#include "world/region.h"
#include "world/unit_record.h"
#include "world/world.h"

SpottingRecord gSpotting[kSpottingRecords]{};

namespace {
constexpr float kDetectionScale = 20.0f;
constexpr int kTypeVictory = 6001;

bool active(const CUnitList& u)
{
    return !(u.stateFlags & kUnitRemoved) && u.unitType != 0 && !(u.simOrder.statusBits & kOrderStatusReserve);
}

bool seenByBit(const CUnitList& u, int r) { return (u.scheduleWords[r >> 5] >> (r & 31)) & 1u; }
void setSeenBit(CUnitList& u, int r, bool on)
{
    if (on)
        u.scheduleWords[r >> 5] |= 1u << (r & 31);
    else
        u.scheduleWords[r >> 5] &= ~(1u << (r & 31));
}

bool hostileTo(const World& world, int region, int other)
{
    const Region* r = world.region(region);
    return r && other != region && r->simulated.atWar.has(unsigned(other));
}

bool highGround(const Hex& h) { return (h.terrain & 0x10) != 0; }

// The hex at a column and row of the square scan; none when off the map.
Hex* scanHex(World& world, int x, int y)
{
    const int w = world.header.width, h = world.header.height;
    if (y < 0 || y >= h || w <= 0)
        return nullptr;
    if (x < 0 || x >= w) {
        if (!(world.header.flags & kMapWrapsEastWest))
            return nullptr;
        x = ((x % w) + w) % w;
    }
    return world.hexAt(x, y);
}

// Sight level of an observer at hex distance d with radius R (float) and strength S.
int sightLevel(float R, int d, int strength)
{
    return plat::floatToInt(float(strength) * (R - float(d)) / R);
}
} // namespace

bool unitAloft(const World& world, const CUnitList& u)
{
    if (u.unitClass != 1 || (u.simOrder.orderFlags & 0x8000) || (u.stateFlags & 0x100))
        return false;
    const UnitType* t = unitTypeById(world, u.unitType);
    return !(t && t->classByte == kMoveClassRocket && !(u.stateFlags & 0x100000));
}

int unitStealth(World& world, const CUnitList& u)
{
    const UnitType* t = unitTypeById(world, u.unitType);
    const float conceal = world.effects[u.owner][124];
    const int s0 = plat::floatToInt((u.condition + 1.2f) * 0.5f * conceal * float(t ? typeHitSize(*t) : 0) +
                                    std::min(u.experience * 10.0f, 20.0f));
    const Hex* hex = unitHex(world, u);
    if (unitAloft(world, u)) {
        if (hex && !hostileTo(world, u.owner, hex->owner))
            for (const CUnitList* b = firstUnitInHex(world, *hex); b; b = b->nextInHex) {
                const UnitType* bt = unitTypeById(world, b->unitType);
                if ((b->stateFlags & kUnitPlaced) && !(b->stateFlags & kUnitPending) && active(*b) && bt &&
                    (bt->flags & kTypeAirfield) && typeDeckCapacity(*bt) != 0)
                    return 256;
            }
        return 30;
    }
    const uint32_t of = u.simOrder.orderFlags;
    if (u.unitClass == 3)
        return (of & 0x8000) ? s0 / 2 : (u.stateFlags & 0x100) ? 3 * s0 / 4 : s0;
    if (of & 0x8000)
        return s0 / 4;
    if (t && typeClassGroup(*t) == 1)
        return (u.stateFlags & 0x80000) ? std::min(3 * s0 / 2, 240) : s0;
    if (u.stateFlags & 0x100)
        return s0 / 2;
    if (u.unitType == kTypeVictory && hex && hostileTo(world, u.owner, hex->owner))
        return s0 / 2;
    return s0;
}

uint16_t sweepPeriodMinutes(int category)
{
    // Periods in units of 240 minutes by the type's category; later categories take 1.
    static constexpr uint8_t kScanInterval[22] = {3, 1, 3, 3, 6, 6, 6, 1, 1, 2, 2, 2, 3, 1, 6, 3, 3, 2, 2, 1, 6, 1};
    const int period = category >= 0 && category < 22 ? kScanInterval[category] : 1;
    return uint16_t(std::min(240 * period, 0xFFFF));
}

void raiseSensorCover(World& world, const CUnitList& u, const Hex& hex)
{
    std::vector<uint8_t>& sight = world.sensorMap;
    if (sight.size() != world.hexes.size())
        return;
    for (int slot = 0; slot < 2; ++slot) {
        int strength = 0;
        const int n = sensorReach(world, u, slot, strength);
        if (n == 0) {
            if (slot == 0)
                return;   // the second slot counts only after the first
            continue;
        }
        int R = n + 1;
        if (u.unitClass == 0 && highGround(hex))
            R = plat::floatToInt(float(R) * 1.5f);
        const int cx = packedHexX(u.position), cy = packedHexY(u.position);
        for (int y = cy - R; y <= cy + R; ++y)
            for (int x = cx - R; x <= cx + R; ++x) {
                Hex* h = scanHex(world, x, y);
                if (!h || (x == 0 && y == 0))
                    continue;
                const int d = hexDistance(world, u.position, packHex(x, y));
                if (d >= R)
                    continue;
                const int L = sightLevel(float(R), d, strength);
                uint8_t& cell = sight[size_t(h - world.hexes.data())];
                if (L > 10)
                    cell = uint8_t(std::max<int>(cell, std::min(L, 255)));
            }
    }
}

float sensorRange(const World& world, int index)
{
    if (index <= 0 || index >= kSpottingRecords)
        return 0.0f;
    float r = gSpotting[index].spotRange;
    if (!(world.setup.head.ruleFlags & kRuleNoRangeMult) && r < 200.0f) {
        const float a = world.state.spotCurveA;
        r = r * (a - (a - 1.0f) * r * 0.005f) + world.state.spotCurveB;
    }
    return r;
}

int sensorReach(const World& world, const CUnitList& o, int slot, int& strength)
{
    const UnitType* t = unitTypeById(world, o.unitType);
    const int index = t ? typeSensor(*t, slot) : 0;
    if (index <= 0 || index >= kSpottingRecords)
        return 0;
    const SpottingRecord& rec = gSpotting[index];
    const float r = sensorRange(world, index);
    const int span = world.header.mapScale > 0 ? world.header.mapScale : 1;
    int n = plat::floatToInt(r / float(span)) + 1;
    if (o.simOrder.orderFlags & 0x800000) {
        const int s = int(o.simOrder.settings & 3);
        if (o.unitClass == 1) {
            if (s > 1)
                n = (6 - s) * n / 5;
        } else {
            n = (9 - s) * n / 10;
        }
        n = std::max(n, 1);
    }
    if ((o.stateFlags & kUnitTypeFlag1000) && o.itemCount < 1.0f)
        n = std::max(plat::floatToInt(float(n) * o.itemCount), 1);
    strength = rec.spotStrength + ((o.stateFlags & 0x40) ? 60 : 0);
    return n;
}

SpottingBounds spottingBounds(const World& world)
{
    SpottingBounds b;
    const int span = world.header.mapScale > 0 ? world.header.mapScale : 1;
    const bool curve = !(world.setup.head.ruleFlags & kRuleNoRangeMult);
    const float a = world.state.spotCurveA, bonus = world.state.spotCurveB;
    for (int i = 1; i < kSpottingRecords; ++i) {
        float r = gSpotting[i].spotRange;
        if (curve && r < 200.0f)
            r = r * (a - (a - 1.0f) * r * 0.005f) + bonus;
        const int n = plat::floatToInt(r / float(span)) + 1;
        if (n <= 0)
            continue;   // such a sensor reaches nobody
        // Moving, a partial count and ordinary ground only shorten a reach; high ground
        // lengthens it by half.
        b.radius = std::max(b.radius, float(n + 1) * 1.5f);
        b.strength = std::max(b.strength, gSpotting[i].spotStrength + 60);
    }
    return b;
}

namespace {
// The largest hex distance at which some observer could still see a unit of concealment S,
// or -1 when none can: sight needs d < R and trunc(strength x (R - d) / R) >= S, and both
// R and the strength are bounded by the table.
int sweepDistanceLimit(const SpottingBounds& b, int S)
{
    if (b.radius <= 0.0f)
        return -1;
    int limit = -1;
    for (int d = 0; float(d) < b.radius; ++d) {
        if (S > 0 && double(b.strength) * (double(b.radius) - d) / double(b.radius) < double(S) - 0.5)
            break;
        limit = d;
    }
    return limit;
}

// Calls visit(column) for every occupied hex of row `rowBase` in columns from..to (within
// the row), in column order.
template <typename Visit>
void visitOccupied(const std::vector<uint64_t>& bits, size_t rowBase, int from, int to, Visit&& visit)
{
    size_t i = rowBase + size_t(from);
    const size_t last = rowBase + size_t(to);
    while (i <= last) {
        uint64_t word = bits[i >> 6] >> (i & 63);
        if (word == 0) {
            i = (i | 63) + 1;
            continue;
        }
        i += size_t(__builtin_ctzll(word));
        if (i > last)
            break;
        visit(int(i - rowBase));
        ++i;
    }
}
} // namespace

namespace {
// The bounds of the present table and range curve, worked out again only when the table, the
// curve or the map's scale changed (the minute's walk compares once, other scans each time).
const SpottingBounds& presentSpottingBounds(const World& world)
{
    thread_local struct {
        bool valid = false;
        int32_t span = 0;
        bool curve = false;
        uint32_t curveA = 0, curveB = 0;   // the floats' bits
        SpottingRecord table[kSpottingRecords]{};
        SpottingBounds bounds;
    } cached;
    uint32_t a = 0, b = 0;
    std::memcpy(&a, &world.state.spotCurveA, sizeof a);
    std::memcpy(&b, &world.state.spotCurveB, sizeof b);
    const bool curve = !(world.setup.head.ruleFlags & kRuleNoRangeMult);
    if (!cached.valid || cached.span != world.header.mapScale || cached.curve != curve || cached.curveA != a ||
        cached.curveB != b || std::memcmp(cached.table, gSpotting, sizeof cached.table) != 0) {
        cached.bounds = spottingBounds(world);
        cached.span = world.header.mapScale;
        cached.curve = curve;
        cached.curveA = a;
        cached.curveB = b;
        std::memcpy(cached.table, gSpotting, sizeof cached.table);
        cached.valid = true;
    }
    return cached.bounds;
}

thread_local struct {
    bool inWalk = false;
    bool ready = false;
    SpottingBounds bounds;
} tWalkSpotting;
} // namespace

void beginSpottingWalk()
{
    tWalkSpotting.inWalk = true;
    tWalkSpotting.ready = false;
}

void endSpottingWalk() { tWalkSpotting.inWalk = false; }

bool spottingScan(World& world, CUnitList& u)
{
    if (!tWalkSpotting.inWalk)
        return spottingScan(world, u, presentSpottingBounds(world));
    if (!tWalkSpotting.ready) {
        tWalkSpotting.bounds = presentSpottingBounds(world);
        tWalkSpotting.ready = true;
    }
    return spottingScan(world, u, tWalkSpotting.bounds);
}

bool spottingScan(World& world, CUnitList& u, const SpottingBounds& bounds)
{
    uint32_t before[8];
    std::memcpy(before, u.scheduleWords, sizeof before);
    const int S = unitStealth(world, u);
    const Hex* hex = unitHex(world, u);
    const int highest = std::min<int>(int(world.state.highestRegionIndex), kMaxRegions - 1);
    for (int r = 0; r <= highest; ++r) {
        const Region* region = world.region(r);
        if (!region || region->status == kRegionEmpty || region->status == kRegionEliminated) {
            setSeenBit(u, r, false);
            continue;
        }
        if (r == u.owner) {
            setSeenBit(u, r, true);
            continue;
        }
        const float level = region->work.intelligenceLevel;
        int v = level >= 0.1f ? plat::floatToInt(level * kDetectionScale) : 0;
        if (hex && hex->owner == r)
            v = std::min(v + kVisibilityByClass[hex->flags & 3], 254);
        setSeenBit(u, r, v >= S);
    }
    // The sensors of the units around it. Only occupied hexes close enough for some sensor
    // of the table to see the unit are visited.
    const int radius = std::max(world.state.detectionRadius, 0);
    const int cx = packedHexX(u.position), cy = packedHexY(u.position);
    const int width = world.header.width, height = world.header.height;
    const bool wraps = (world.header.flags & kMapWrapsEastWest) != 0;
    if (width <= 0 || world.hexes.size() < size_t(width) * size_t(std::max(height, 0)))
        return std::memcmp(before, u.scheduleWords, sizeof before) != 0;
    const int limit = sweepDistanceLimit(bounds, S);
    if (limit < 0)
        return std::memcmp(before, u.scheduleWords, sizeof before) != 0;
    // A hex's distance is at least its column distance (across the seam when the world
    // wraps) and at least its row distance less one, so columns and rows farther than the
    // limit hold nothing to see. The sweep's result does not depend on the order of the hexes
    // (bits are only set), so leaving them out changes nothing. On a wrapping map of odd width
    // the same column can lie at two distances, and every column of the square is walked.
    const int columns = (!wraps || width % 2 == 0) ? std::min(radius, limit) : radius;
    const int rows = std::min(radius, limit + 1);
    const int xStart = cx - columns, xEnd = cx + columns;
    const int startColumn = ((xStart % width) + width) % width;
    const std::vector<uint64_t>& occupied = hexOccupancyBits(world);
    for (int y = std::max(cy - rows, 0); y <= std::min(cy + rows, height - 1); ++y) {
        const size_t rowBase = size_t(y) * size_t(width);
        Hex* row = world.hexes.data() + rowBase;
        const auto visit = [&](int x, int column) {
            Hex* h = row + column;
            const uint32_t at = packHex(x, y);
            const int d = hexDistance(world, u.position, at);
            if (d > limit)
                return;
            // A hex whose owners all see the unit already has nothing to add (the unit's own
            // owner sees it from the start, and the bits are only ever set here).
            // The same holds once the walk has set the bits of all of them: the units left
            // on the list have nothing to add.
            const World::HexOwners& present = hexOwners(world, *h);
            const auto allSee = [&] {
                return !present.mixed && (present.count[0] == 0 || seenByBit(u, present.owner[0])) &&
                       (present.count[1] == 0 || seenByBit(u, present.owner[1]));
            };
            if (allSee())
                return;
            for (const CUnitList* o = firstUnitInHex(world, *h); o; o = o->nextInHex) {
                if (seenByBit(u, o->owner) || !active(*o) || o->carrier || unitAloft(world, *o))
                    continue;
                for (int slot = 0; slot < 2; ++slot) {
                    int strength = 0;
                    const int reach = sensorReach(world, *o, slot, strength);
                    if (reach == 0)
                        continue;
                    float R = float(reach + 1);
                    if (o->carrierKind == 0 && highGround(*h))
                        R *= 1.5f;
                    if (float(d) < R && sightLevel(R, d, strength) >= S) {
                        setSeenBit(u, o->owner, true);
                        if (allSee())
                            return;
                        break;
                    }
                }
            }
        };
        // Columns xStart .. xEnd, wrapped into the map when the world wraps, in that order; a
        // stretch that stays inside the map is one run of bits, and every run after the first
        // starts at column 0.
        if (!wraps) {
            const int from = std::max(xStart, 0);
            const int to = std::min(xEnd, width - 1);
            if (from <= to)
                visitOccupied(occupied, rowBase, from, to, [&](int column) { visit(column, column); });
            continue;
        }
        int column = startColumn;
        for (int x = xStart; x <= xEnd; column = 0) {
            const int run = std::min(xEnd - x + 1, width - column);
            const int shift = x - column;
            visitOccupied(occupied, rowBase, column, column + run - 1,
                          [&](int c) { visit(c + shift, c); });
            x += run;
        }
    }
    return std::memcmp(before, u.scheduleWords, sizeof before) != 0;
}

void updateUnitSpotting(World& world, CUnitList& u)
{
    u.spotTimer = sweepPeriodMinutes(u.category);
    Hex* hex = unitHex(world, u);
    if (!hex)
        return;
    const int local = int(world.state.localRegion);
    const Region* localRegion = world.region(local);
    const bool submerged = unitAloft(world, u);
    // The local side's spotting map.
    if (!submerged && (u.owner == local || (localRegion && localRegion->work.sharedSight.has(u.owner)))) {
        raiseSensorCover(world, u, *hex);
    }
    if (u.stateFlags & kUnitPlaced)
        return;
    // Who sees the unit.
    if (spottingScan(world, u) && u.scheduleEntry)
        std::memcpy(u.scheduleEntry->seenBy, u.scheduleWords, sizeof u.scheduleWords);
    // Whom the unit sees.
    if (submerged)
        return;
    const Region* own = world.region(u.owner);
    for (int slot = 0; slot < 2; ++slot) {
        int strength = 0;
        const int n = sensorReach(world, u, slot, strength);
        if (n == 0)
            continue;
        float Rf = float(n + 1);
        if (u.unitClass == 0 && highGround(*hex))
            Rf *= 1.5f;
        const int R = plat::floatToInt(Rf);
        const int cx = packedHexX(u.position), cy = packedHexY(u.position);
        for (int y = cy - R; y <= cy + R; ++y)
            for (int x = cx - R; x <= cx + R; ++x) {
                Hex* h = scanHex(world, x, y);
                if (!h || h->units == 0 || (x == 0 && y == 0))
                    continue;
                const int d = hexDistance(world, u.position, packHex(x, y));
                if (d >= R)
                    continue;
                const int L = sightLevel(Rf, d, strength);
                for (CUnitList* o = firstUnitInHex(world, *h); o; o = o->nextInHex) {
                    if (!active(*o) || (o->stateFlags & kUnitPlaced) || o->owner == u.owner ||
                        seenByBit(*o, u.owner))
                        continue;
                    if (own) {
                        const RegionSet& shared = own->work.sharedSight;
                        bool sharesRegion = shared.has(o->owner);
                        for (int w = 0; w < 8 && !sharesRegion; ++w)
                            sharesRegion = (o->scheduleWords[w] & shared.words[w]) != 0;
                        if (sharesRegion)
                            continue;
                    }
                    if (unitStealth(world, *o) <= L) {
                        setSeenBit(*o, u.owner, true);
                        if (o->scheduleEntry)
                            std::memcpy(o->scheduleEntry->seenBy, o->scheduleWords, sizeof o->scheduleWords);
                    }
                }
            }
    }
}
