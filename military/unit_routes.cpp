// Unit routes and one-hex moves. In the simulated order the current destination is destHex,
// the intermediate stop stepHex with its unit linkedUnit (state flag 0x1000000: a base or
// carrier takes the unit aboard, 0x20000000: a tanker), and the low byte of stateFlags the
// waiting byte (bit 0 blocked). A unit's movement kind is its carrierKind; its range in hexes
// is moveMinutes.
#include "military/unit_routes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <memory>

#include "world/unit_record.h"
#include "world/unit_schedule_tables.h"
#include "world/world.h"
#include "military/hex_path.h"
#include "military/hex_units.h"
#include "military/unit_operations.h"
#include "military/unit_orders.h"
#include "military/unit_schedule.h"
#include "military/unit_types.h"
#include "nation/news.h"
#include "world/region.h"

namespace {
constexpr size_t kProductPolicyOffset = 0x350; // the product policy mask that follows it
constexpr uint32_t kStopAboard = 0x1000000, kStopTanker = 0x20000000, kRetreating = 0x40000;
constexpr int kRetreatNews = 131;   // news template: a unit fell back

// Packed value 0 stands for "no hex", so an unset destination or stop gives null here and callers
// need to test only the pointer.
Hex* hexAtPacked(World& world, uint32_t hex)
{
    return hex ? world.hexAt(packedHexX(hex), packedHexY(hex)) : nullptr;
}

bool terrainWater(const World& world, const Hex& hex)
{
    return hex.terrainType() < world.terrainTypes.size() &&
           (world.terrainTypes[hex.terrainType()].terrainFlags & kTerrainWater);
}

// True for a unit that stands on the map by itself: not removed, not in reserve and not aboard a
// carrier. It does not look at kUnitPlaced, so facilities pass too, and planUnitLeg filters them
// out or in as it needs.
bool inPlay(const CUnitList& u)
{
    return !(u.stateFlags & kUnitRemoved) && u.unitType != 0 && !(u.simOrder.statusBits & kOrderStatusReserve) &&
           !u.carrier;
}

// An enemy counts only when the mover's region can see it, is at war with its owner (relation 8),
// and the enemy's type has an attack value against the target category. An unseen unit, or one
// that cannot hurt the mover, therefore never holds it up.
bool isEnemyOf(World& world, const CUnitList& u, const CUnitList& mover, int targetCategory)
{
    if ((u.stateFlags & (kUnitPlaced | kUnitRemoved | 0x20)) || u.unitType == 0 ||
        (u.simOrder.statusBits & kOrderStatusReserve))
        return false;
    if (!unitSeenBy(world, u, mover.owner) || relationTo(world, mover.owner, u.owner) != 8)
        return false;
    const UnitType* t = unitTypeById(world, u.unitType);
    return t && typeAttack(*t, targetCategory) != 0;
}

bool hexHoldsEnemy(World& world, uint32_t hex, const CUnitList& mover, int targetCategory)
{
    const Hex* h = hexAtPacked(world, hex);
    if (!h)
        return false;
    for (const CUnitList* u = firstUnitInHex(world, *h); u; u = u->nextInHex)
        if (isEnemyOf(world, *u, mover, targetCategory))
            return true;
    return false;
}

// Searches the six surrounding hexes only. The hex itself is left out, so a caller that cares
// about it has to ask hexHoldsEnemy as well.
bool neighbourHoldsEnemy(World& world, uint32_t hex, const CUnitList& mover, int targetCategory)
{
    if (hex == 0)
        return false;
    for (int d = 0; d < 6; ++d) {
        const uint32_t n = neighbourHex(world, hex, d);
        if (n && hexHoldsEnemy(world, n, mover, targetCategory))
            return true;
    }
    return false;
}

// Entry into N's owner for a one-hex move.
bool mayStepInto(World& world, const CUnitList& unit, const Hex& n)
{
    // The two policy bits for unowned hexes work in opposite senses: 0x400 closes unowned water,
    // which is otherwise open, while 0x100 opens unowned land, which is otherwise closed. A region
    // with neither bit may enter free water but not free land.
    Region* own = world.region(unit.owner);
    const uint32_t policy = own ? regionFlagsOf(*own) : 0;
    if (n.owner == unit.owner || unit.carrierKind == 3)
        return true;
    if (n.owner == 0)
        return terrainWater(world, n) ? !(policy & 0x400) : (policy & 0x100) != 0;
    return hasPassage(world, unit, n.owner);
}

} // namespace

int hexDistance(const World& world, uint32_t a, uint32_t b) { return hexDistanceEstimate(world, a, b); }

bool mayEnterHexOf(World& world, const CUnitList& unit, const Hex& hex) { return mayStepInto(world, unit, hex); }

// The result is the cheapest of the terrain's own cost and whatever a base, road or improvement
// slot on the hex offers. 0 means the hex cannot be entered, not that it is free, so callers must
// treat it as a barrier. A missing hex, an unknown terrain or a class above 15 gives 0 as well.
int hexMoveCost(World& world, const UnitType& t, uint32_t packed)
{
    const Hex* n = hexAtPacked(world, packed);
    const int tc = t.classByte;
    if (!n || n->terrainType() >= world.terrainTypes.size() || tc > 15)
        return 0;
    const TerrainType& terrain = world.terrainTypes[n->terrainType()];
    int cost = terrain.moveCost[tc];
    if ((t.flags & kTypeTerrainCap) && terrain.moveCost[kMoveClassCap] != 0) {
        const int alt = terrain.moveCost[kMoveClassCap];
        // Terrain closed to the unit's own class opens through the alternative class only if at
        // least one neighbour has terrain its own class can cross. That keeps such crossings to
        // the rim of closed terrain. The neighbours are judged by bare terrain cost, without roads
        // or bases.
        if (cost == 0) {
            for (int d = 0; d < 6; ++d) {
                const Hex* h = hexAtPacked(world, neighbourHex(world, packed, d));
                if (h && h->terrainType() < world.terrainTypes.size() &&
                    world.terrainTypes[h->terrainType()].moveCost[tc] != 0) {
                    cost = alt;
                    break;
                }
            }
        } else if (alt < cost) {
            cost = alt;
        }
    }
    // Because 0 means "no way through", a plain minimum would let a missing value close the hex.
    // Zero offers are skipped and a zero cost is replaced: terrain 0 with a road of 12 gives 12,
    // terrain 30 with the same road also gives 12, and terrain 10 stays 10.
    auto lower = [&](int v) {
        if (v != 0) cost = cost == 0 ? v : std::min(cost, v);
    };
    // Air and rocket classes take nothing from ground installations. The sea class gains from a
    // base facility but not from roads or improvement slots.
    if (tc != kMoveClassAir && tc != kMoveClassRocket) {
        if (const CUnitList* base = hexBaseFacility(world, *n))
            if (const UnitType* bt = unitTypeById(world, base->unitType))
                lower(typeHexSpeed(*bt, tc));
        if (tc != kMoveClassSea) {
            if (n->flags & 0x08)
                if (const UnitType* road = unitTypeById(world, kUnitTypeRoad))
                    lower(typeHexSpeed(*road, tc));
            for (int slot = 1; slot >= 0; --slot)
                if (const int pseudo = hexSlotType(*n, slot))
                    if (const UnitType* st = unitTypeById(world, pseudo))
                        lower(typeHexSpeed(*st, tc));
        }
    }
    return cost;
}

uint32_t regionFlagsOf(const Region& region)
{
    return region.simulated.regionFlags;
}

uint32_t productPolicyMaskOf(const Region& region)
{
    // The mask is reached by byte offset inside the simulated state, and memcpy avoids any
    // alignment or aliasing trouble. A change to that structure's layout before the offset would
    // make this and the setter touch other data without a compile error.
    uint32_t mask = 0;
    std::memcpy(&mask, reinterpret_cast<const uint8_t*>(&region.simulated) + kProductPolicyOffset, sizeof mask);
    return mask;
}

void setProductPolicyMaskOf(Region& region, uint32_t mask)
{
    std::memcpy(reinterpret_cast<uint8_t*>(&region.simulated) + kProductPolicyOffset, &mask, sizeof mask);
}

void setRegionFlagsOf(Region& region, uint32_t flags)
{
    region.simulated.regionFlags = flags;
}

// Fills `row` with the owners whose hexes the region's policy lets its units of this kind enter.
// Bit 0x20 admits regions that granted passage, 0x80 those it is at war with, and 0x40 all the
// rest. With 0x20 and 0x80 set, passage from 3, war with 5 and 5 blocked, the row holds 3 and the
// region itself.
void rebuildEntryRights(const Region& region, int kind, RegionSet& row)
{
    const uint32_t policy = regionFlagsOf(region);
    const RegionSet& access = passageSetOf(region, kind);
    const RegionSet& war = region.simulated.atWar;
    for (int w = 0; w < 8; ++w) {
        uint32_t v = 0;
        if (policy & 0x20)
            v |= access.words[w];
        if (policy & 0x80)
            v |= war.words[w];
        if (policy & 0x40)
            v |= ~(access.words[w] | war.words[w]);
        row.words[w] = v & ~region.accessBlocked.words[w];
    }
    // These entries come after the loop on purpose of order: the region itself must stay in even
    // if the blocked set names it, and index 0, the unowned hexes, must override whatever the
    // complement for bit 0x40 put there.
    row.add(region.index);
    const bool unowned = kind == 2 ? !(policy & 0x400) : (policy & 0x100) != 0;
    if (unowned)
        row.add(0);
    else
        row.remove(0);
}

const RegionSet& passageSetOf(const Region& region, int kind)
{
    // Kinds outside 0 to 2, such as missiles, get a shared empty set. It is static so that the
    // returned reference outlives the call.
    static const RegionSet kNone{};
    return kind >= 0 && kind < 3 ? region.work.passage[kind] : kNone;
}

bool passageOpen(World& world, int region, int kind, int owner)
{
    const Region* r = world.region(region);
    return r && (regionFlagsOf(*r) & 0x20) && passageSetOf(*r, kind).has(unsigned(owner));
}

bool hasPassage(World& world, const CUnitList& unit, int owner)
{
    return owner == unit.owner || unit.carrierKind == 3 || passageOpen(world, unit.owner, unit.carrierKind, owner);
}

// Returns 1 for the region itself, 2 for an ally, 8 for an enemy and 4 for anything else,
// including an unknown region. Only the sets of `r` are read, so the answer is its own view and
// need not match the other side's. War is tested before alliance and wins if both sets name the
// owner.
int relationTo(World& world, int r, int owner)
{
    if (owner == r)
        return 1;
    const Region* region = world.region(r);
    if (!region)
        return 4;
    if (region->simulated.atWar.has(unsigned(owner)))
        return 8;
    if (region->simulated.allied.has(unsigned(owner)))
        return 2;
    return 4;
}

// Points the order at `hex` and builds a fresh two-point path from the unit's position. With
// `asDetour` the path goes into path2 and the main path survives, otherwise it replaces the main
// path. In both cases any earlier detour is dropped and destHex becomes `hex`, so after a detour
// only the main path still knows the original goal.
void startUnitRoute(World& world, CUnitList& unit, uint32_t hex, bool asDetour, bool markOldEnded)
{
    UnitOrder& o = unit.simOrder;
    unit.nextHex = 0;
    unit.stateFlags &= ~(0x1u | 0x400u | 0x40000u | 0x400000u);
    if (unit.path) {
        if (markOldEnded)
            unit.path->flags |= kPathEnded;
        // This test reads path2 and destHex, so it must run before both are cleared below. While a
        // detour is active the flag 0x40000000 is left alone.
        if (!unit.path2 && o.destHex != 0 && (o.orderFlags & 0x40000000u) && unit.path->goal != unit.position)
            o.orderFlags &= ~0x40000000u;
    }
    freeHexPath(unit.path2);
    unit.stateFlags2 &= ~0x100u;
    o.destHex = 0;
    o.orderFlags &= ~(0x40000u | 0x800000u);
    o.stateFlags &= ~0xFFu;
    // An order with no flag left apart from 0x8000 loses its kind. This has to be judged before
    // 0x40000 is set again for the new movement, or the order would never look empty.
    if ((o.orderFlags & ~0x8000u) == 0)
        o.kind = 0;
    countOrderEdit(unit, 1);
    unit.simOrder.orderFlags |= 0x40000u;
    unit.stateFlags &= ~0x2000000u;
    unit.lastOrderMinute = world.state.minuteCounter;
    setUnitCountdown(unit, 0);
    countOrderEdit(unit, 1);
    unit.simOrder.destHex = hex;
    updateMovementValues(world, unit, true);
    countOrderEdit(unit, 1);
    auto path = std::make_unique<HexPath>();
    // Only the start and the goal are given; the remaining waypoints are zero-filled by the
    // initializer.
    uint32_t waypoints[kPathWaypoints] = {unit.position, hex};
    initHexPath(*path, waypoints, hex);
    if (asDetour) {
        unit.path2 = path.release();
        return;
    }
    freeHexPath(unit.path);
    unit.path = path.release();
    updateMovementValues(world, unit, true);
    countOrderEdit(unit, 1);
}

namespace {
// The facility on a hex that serves a unit's movement kind as a base (see planUnitLeg).
const CUnitList* servingBase(World& world, const Hex& h, const CUnitList& unit, bool needsCapacity)
{
    for (const CUnitList* u = firstUnitInHex(world, h); u; u = u->nextInHex) {
        if (!(u->stateFlags & kUnitPlaced) || !inPlay(*u) || (u->stateFlags & kUnitPending))
            continue;
        const UnitType* t = unitTypeById(world, u->unitType);
        if (!t || !(t->flags2 & kType2Base) || typeBaseRole(*t) != 0 || (needsCapacity && typeDeckCapacity(*t) == 0))
            continue;
        // The port flag is tested before the airfield flag, so a type with both serves only kind
        // 2. A base with neither serves land units.
        const int kind = (t->flags2 & kType2Port) ? 2 : (t->flags & kTypeAirfield) ? 1 : 0;
        if (kind == unit.carrierKind)
            return u;
    }
    return nullptr;
}

int directionToward(const World& world, uint32_t from, uint32_t to)
{
    // Both differences run from target to start: a positive rx means the target has the lower x, a
    // positive ry the lower y. From (10,10) to (14,10), rx is -4 and ry 0, which gives direction
    // 5; to (10,6), rx is 0 and ry 4, which gives direction 1.
    const int px = packedHexX(from), py = packedHexY(from);
    const int ry = (px & 1) - packedHexY(to) + py;
    int rx = px - packedHexX(to);
    const int width = world.header.width;
    if (world.header.flags & kMapWrapsEastWest) {
        // On a wrapping map the shorter way round is taken. With width 100, going from x 98 to x 2
        // gives 96, which becomes -4, so the target lies toward higher x across the seam.
        if (rx > width / 2) rx -= width;
        else if (rx < -(width / 2)) rx += width;
    }
    int d = ry < 1 ? 4 : 1;
    if (std::abs(rx) > std::abs(ry / 2))
        d = rx < 1 ? (ry < 1 ? 5 : 2) : (ry < 1 ? 3 : 0);
    return d;
}

constexpr int kAdjacent[6][2] = {{3, 1}, {0, 2}, {1, 5}, {2, 4}, {5, 3}, {4, 0}};
} // namespace

// Chooses the next hex to head for: the destination if it can be reached directly, else a stop at
// a base, carrier or tanker, to which a detour is started. `out` equals the unit's own position
// when it already stands at its stop. If no stop is found, `out` is the destination even though it
// may lie beyond the range.
void planUnitLeg(World& world, CUnitList& unit, uint32_t& out, bool ownBasesOnly, bool forceStop)
{
    UnitOrder& o = unit.simOrder;
    const UnitType* T = unitTypeById(world, unit.unitType);
    const uint32_t D = o.destHex, P = unit.position;
    // S is a reference into the order, so each assignment below changes the stored stop at once.
    uint32_t& S = o.stepHex;
    const int range = unit.moveMinutes;
    Hex* H = hexAtPacked(world, D);
    const bool mayEnter = H && hasPassage(world, unit, H->owner);
    const int dist = H ? hexDistance(world, P, D) : 0;
    if (forceStop && S == D)
        forceStop = false;
    // A land destination can be taken directly, but one on water needs a base facility to set down
    // on. The distance must be strictly below the range: with range 10, a destination 10 hexes
    // away is not direct.
    if (H && !forceStop && !ownBasesOnly && T && T->classByte != kMoveClassRocket && mayEnter && H->secondRegion > 1) {
        if (!terrainWater(world, *H)) {
            if (dist < range) {
                out = D;
                return;
            }
        } else if (const CUnitList* base = hexBaseFacility(world, *H); base && dist < range) {
            out = D;
            return;
        }
    }
    bool checkStop = S != 0 && !forceStop;
    // A carrier or tanker stop holds only while the linked unit is in play and still has the same
    // owner; otherwise a new stop is sought. If the destination is itself that stop, it is taken
    // when in range and given up when not.
    if (checkStop && (unit.stateFlags & (kStopAboard | kStopTanker))) {
        checkStop = !ownBasesOnly;
        const CUnitList* stop = o.linkedUnit ? world.findUnitById(o.linkedUnit) : nullptr;
        if (!stop || !inPlay(*stop) || stop->owner != unit.owner) {
            checkStop = false;
        } else if (D != S) {
            if (P == S) {
                out = P;
                return;
            }
        } else if (dist < range) {
            out = D;
            return;
        } else {
            checkStop = false;
        }
    }
    if (H && dist < range) {
        const bool walk = ownBasesOnly ? H->owner == unit.owner : mayEnter;
        // With `ownBasesOnly` the hex must belong to the unit's region and the base must have deck
        // capacity; otherwise a right of passage is enough.
        if (walk && servingBase(world, *H, unit, ownBasesOnly)) {
            unit.stateFlags &= ~(kStopAboard | kStopTanker);
            S = D;
            out = D;
            return;
        }
        // Bit 0x4 says that class 2 units are present, which saves walking the list on other
        // hexes. A carrier type with 0x100 takes either kind of embarkable unit, one with only
        // 0x200 just those with 0x100000. Room on deck is not tested here, unlike in the search
        // further down.
        if (T && (T->flags & 0x300000) && !ownBasesOnly && (H->unitBits & 0x4)) {
            for (CUnitList* u = firstUnitInHex(world, *H); u; u = u->nextInHex) {
                const UnitType* ut = unitTypeById(world, u->unitType);
                if (u->unitClass == 2 && u->owner == unit.owner && ut &&
                    ((ut->flags & 0x100) || ((ut->flags & 0x200) && (T->flags & 0x100000)))) {
                    o.linkedUnit = u->id;
                    unit.stateFlags |= kStopAboard;
                    S = D;
                    out = D;
                    return;
                }
            }
        }
    }
    bool done = false;
    // An earlier stop is kept if it is still usable, so the unit does not switch bases at each
    // call. Here a distance equal to the range is enough, unlike for the destination.
    if (checkStop && S != D && hexDistance(world, P, S) <= range) {
        if (unit.stateFlags & (kStopAboard | kStopTanker)) {
            done = true;
        } else if (Hex* sh = hexAtPacked(world, S);
                   sh && servingBase(world, *sh, unit, ownBasesOnly) && hasPassage(world, unit, sh->owner)) {
            if (P == S) {
                out = P;
                return;
            }
            done = true;
        }
    }
    if (!done) {
        // The search starts from the nearest base, and the carrier and tanker below replace it
        // only when strictly nearer. The old stop's flags are cleared first, since they would mark
        // a plain base as a unit to board.
        S = findNearestBase(world, unit, 0xFFFFFFFFu, P, ownBasesOnly, ownBasesOnly);
        unit.stateFlags &= ~(kStopAboard | kStopTanker);
        if (!ownBasesOnly && T) {
            const Region* own = world.region(unit.owner);
            const auto& row = own ? world.activeSchedules.arrays[unit.owner] : world.activeSchedules.arrays[0];
            auto pick = [&](int category, auto accept, int facing) -> CUnitList* {
                CUnitList* best = nullptr;
                int bestDistance = 0;
                UnitScheduleArray& array = const_cast<UnitScheduleArray&>(row[category]);
                for (uint32_t i = 1; i < array.count(); ++i) {
                    CUnitList* c = world.unitFromHandle(array.entries[i].unit);
                    if (!c || !inPlay(*c) || (c->stateFlags & (kUnitPlaced | kUnitPending)) || c->owner != unit.owner ||
                        !accept(*c))
                        continue;
                    // Without a position no distance can be measured, so the first acceptable unit
                    // is taken.
                    if (P == 0)
                        return c;
                    int distance = hexDistance(world, P, c->position);
                    if (facing >= 0 && facing < 6) {
                        const int d = directionToward(world, P, c->position);
                        // A candidate that lies outside the facing and the two directions listed
                        // for it counts at double distance. One 6 hexes away then weighs 12 and
                        // loses to one 10 hexes ahead. A facing of -1, used for carriers, turns
                        // this off.
                        if (d != facing && d != kAdjacent[facing][0] && d != kAdjacent[facing][1])
                            distance *= 2;
                    }
                    if (!best || distance < bestDistance) {
                        best = c;
                        bestDistance = distance;
                    }
                }
                return best;
            };
            if (T->flags & 0x300000) {
                const bool kind1 = (T->flags & 0x100000) != 0;
                CUnitList* carrier = pick(2, [&](const CUnitList& c) {
                    const UnitType* ct = unitTypeById(world, c.unitType);
                    return c.unitClass == 2 && ct && ((ct->flags & 0x100) || ((ct->flags & 0x200) && kind1)) &&
                           typeDeckCapacity(*ct) > c.deckCount;
                }, -1);
                if (carrier && (S == 0 || hexDistance(world, P, carrier->position) < hexDistance(world, P, S))) {
                    S = carrier->position;
                    o.linkedUnit = carrier->id;
                    unit.stateFlags |= kStopAboard;
                }
            }
            if (T->flags & 0x80000) {
                // The tanker must carry enough for the whole unit at full load, whatever the unit
                // still has: 4 items at 2.5 each need 10.
                CUnitList* tanker = pick(1, [&](const CUnitList& c) {
                    const UnitType* ct = unitTypeById(world, c.unitType);
                    return c.unitClass == 1 && ct && (ct->flags & 0x40000) &&
                           c.load0 >= typeLoad0PerItem(*T) * unit.itemCount;
                }, unit.faceDirection);
                // This comparison uses the true distance; the doubling only ranks tankers against
                // each other. S may already be the carrier chosen above, so the tanker has to beat
                // that too.
                if (tanker && (S == 0 || hexDistance(world, P, tanker->position) < hexDistance(world, P, S))) {
                    unit.stateFlags |= kStopTanker;
                    S = tanker->position;
                    o.linkedUnit = tanker->id;
                }
            }
        }
    }
    if (S != 0 && S != D)
        startUnitRoute(world, unit, S, true, false);
    // startUnitRoute has put the stop into destHex, so it must be read again here; D still holds
    // the old destination.
    out = unit.simOrder.destHex;
}

// --- one-hex moves -----------------------------------------------------------------------

int headingDirection(float a)
{
    if (a < 0.0f)
        a += 6.2831853f;
    if (a >= 0.523599f && a < 1.570796f) return 2;
    if (a >= 1.570796f && a < 2.617994f) return 5;
    if (a >= 2.617994f && a < 3.665191f) return 4;
    if (a >= 3.665191f && a < 4.712389f) return 3;
    if (a >= 4.712389f && a < 5.759587f) return 0;
    return 1;
}

// Gives the k-th direction to try, fanning out from p to alternate sides and ending with its
// opposite. For p = 1 the order is 1, 2, 0, 5, 3, 4. Over k from 0 to 5 each direction comes up
// once.
int moveAttemptDirection(int p, int k)
{
    int i = (k % 2 == 0) ? p - k / 2 : p + (k + 1) / 2;
    i = ((i % 6) + 6) % 6;
    // Around the hex the directions run 0, 1, 2, 5, 4, 3, not in counting order. An index that
    // crosses from one half into the other is therefore mirrored: for p = 2 and k = 1, 3 becomes
    // 5, the true neighbour of 2.
    if (p <= 2 && i >= 3)
        i = 8 - i;
    else if (p >= 3 && i <= 2)
        i = 2 - i;
    return i;
}

// Sets or clears bit 0 of the order's waiting byte, which holds the unit back from nextHex. The
// checks run in order: crowding, enemies nearby, then passage. If the next hex or the type cannot
// be found, the byte stays as it was.
void checkNextHexEntry(World& world, CUnitList& unit)
{
    UnitOrder& o = unit.simOrder;
    const UnitType* T = unitTypeById(world, unit.unitType);
    if (T && T->classByte == kMoveClassRocket) {
        o.stateFlags &= ~0xFFu;
        return;
    }
    if (!(o.orderFlags & 0x800000u)) {
        o.stateFlags &= ~0x1u;
        return;
    }
    const uint32_t P = unit.position, next = unit.nextHex;
    if (P == next) {
        o.stateFlags &= ~0x11u;
        return;
    }
    Hex* N = hexAtPacked(world, next);
    if (!N || !T)
        return;
    const int c = unit.unitClass, m = unit.carrierKind;
    if (m != 1 && (N->unitBits & (1u << c))) {
        int friendly = 0;
        for (const CUnitList* u = firstUnitInHex(world, *N); u; u = u->nextInHex) {
            if ((u->stateFlags & (kUnitPlaced | kUnitRemoved | 0x20)) || u->unitType == 0 ||
                (u->simOrder.statusBits & kOrderStatusReserve) || u->unitClass != c)
                continue;
            const int rel = relationTo(world, unit.owner, u->owner);
            if (rel == 1 || rel == 2)
                ++friendly;
        }
        // Own and allied units of the same class count together. Ten still let the unit in, the
        // eleventh blocks it; air units are exempt.
        if (friendly > 10) {
            o.stateFlags |= 0x1u;
            return;
        }
    }
    // Classes 1 and 3 skip both the enemy and the passage checks, as does an armed unit that is
    // not retreating and has at least 99 percent of its shot load. For 5 items at 4 each that
    // means 19.8 of 20.
    if (c == 1 || c == 3 ||
        (!(T->flags & 0x20000000u) && unit.load1 >= 0.99f * typeShotLoadPerItem(*T) * unit.itemCount &&
         (typeAttack(*T, 0) != 0 || typeAttack(*T, 1) != 0) && !(unit.stateFlags & kRetreating))) {
        o.stateFlags &= ~0x11u;
        return;
    }
    int category = unit.category;
    if ((category == 4 || category == 5) && (unit.stateFlags & 0x80000))
        category = 3;
    else if (category == 5 && (unit.stateFlags & 0x80))
        category = 4;
    if (neighbourHoldsEnemy(world, next, unit, category)) {
        // A unit coming from a hex with no enemy beside it halts before moving next to one. If it
        // is already beside an enemy it may move along the front, but not into a hex an enemy
        // holds.
        if (!neighbourHoldsEnemy(world, P, unit, category))
            o.stateFlags |= 0x1u;
        else if (hexHoldsEnemy(world, next, unit, category))
            o.stateFlags |= 0x1u;
        else
            o.stateFlags &= ~0x11u;
        return;
    }
    if (m != 2 && N->owner != unit.owner && m != 3) {
        const Region* own = world.region(unit.owner);
        if (!hasPassage(world, unit, N->owner) && (!own || own->status != kRegionHuman)) {
            o.stateFlags |= 0x1u;
            return;
        }
    }
    o.stateFlags &= ~0x11u;
}

// Starts a one-hex detour into the first enterable hex, trying the heading first. A positive
// result does not prove that the unit moves: if terrain allowed a step but entry rights did not,
// the last such cost is returned and no route is started.
int advanceUnitByFacing(World& world, CUnitList& unit)
{
    const UnitType* T = unitTypeById(world, unit.unitType);
    if (!T)
        return 0;
    const int p = headingDirection(unit.facing);
    int recorded = 0;
    for (int k = 0; k < 6; ++k) {
        const uint32_t n = neighbourHex(world, unit.position, moveAttemptDirection(p, k));
        Hex* N = hexAtPacked(world, n);
        if (!N)
            continue;
        const int cost = hexMoveCost(world, *T, n);
        if (cost > 0) {
            recorded = cost;
            if (mayStepInto(world, unit, *N)) {
                startUnitRoute(world, unit, n, true, true);
                return cost;
            }
        }
    }
    return recorded;
}

// Sends the unit one hex away from `threat`, which must be its own hex or an adjacent one; any
// other hex gives 0. If the threat is on its own hex, it backs away from its facing. Class 1 units
// instead plan a leg through planUnitLeg and always report 1.
int retreatUnit(World& world, CUnitList& unit, uint32_t threat)
{
    const UnitType* T = unitTypeById(world, unit.unitType);
    const uint32_t P = unit.position;
    unit.stateFlags &= ~0x800000u;
    if (unit.unitClass == 1) {
        uint32_t scratch = 0;
        planUnitLeg(world, unit, scratch, false, false);
        unit.stateFlags |= kRetreating;
        return 1;
    }
    int p = -1;
    if (threat != P) {
        for (int d = 0; d < 6; ++d)
            if (neighbourHex(world, P, d) == threat) {
                // Opposite directions add up to 5, so a threat in direction 1 sends the unit
                // toward 4.
                p = 5 - d;
                break;
            }
        if (p < 0)
            return 0;
    } else {
        p = 5 - headingDirection(unit.facing);
    }
    if (!T)
        return 0;
    const int tc = T->classByte;
    for (int k = 0; k < 6; ++k) {
        const int d = moveAttemptDirection(p, k);
        const uint32_t n = neighbourHex(world, P, d);
        Hex* N = hexAtPacked(world, n);
        if (!N)
            continue;
        // The hex beyond the retreat hex, in the same direction, must be passable too, so that the
        // unit does not back into a dead end.
        const uint32_t b = neighbourHex(world, n, d);
        const Hex* B = hexAtPacked(world, b);
        int costN = 0;
        if (unit.carrierKind != 2) {
            costN = hexMoveCost(world, *T, n);
            int costB = B ? hexMoveCost(world, *T, b) : 0;
            if (costB == 0 && B)
                if (const CUnitList* base = hexBaseFacility(world, *B))
                    if (const UnitType* bt = unitTypeById(world, base->unitType))
                        costB = typeHexSpeed(*bt, tc);
            if (costB == 0)
                continue;
        } else {
            costN = N->terrainType() < world.terrainTypes.size()
                        ? world.terrainTypes[N->terrainType()].moveCost[kMoveClassSea] : 0;
            const int bSea = B && B->terrainType() < world.terrainTypes.size()
                                 ? world.terrainTypes[B->terrainType()].moveCost[kMoveClassSea] : 0;
            if (bSea == 0)
                continue;
        }
        const int leg = costN != 0 ? costN : 40;
        if (leg < 0)
            continue;
        // Water without a base facility may be entered even when the entry rights say no.
        if (!mayStepInto(world, unit, *N) && !(terrainWater(world, *N) && !hexBaseFacility(world, *N)))
            continue;
        bool enemy = false;
        if (N->unitBits & (1u << unit.unitClass))
            for (const CUnitList* u = firstUnitInHex(world, *N); u && !enemy; u = u->nextInHex)
                enemy = u->unitClass == unit.unitClass && !(u->stateFlags & (kUnitPlaced | kUnitRemoved | 0x20)) &&
                        u->unitType != 0 && !(u->simOrder.statusBits & kOrderStatusReserve) &&
                        unitSeenBy(world, *u, unit.owner) && relationTo(world, unit.owner, u->owner) == 8;
        if (enemy)
            continue;
        startUnitRoute(world, unit, n, true, true);
        // This must follow startUnitRoute, which clears the retreat flag.
        unit.stateFlags |= kRetreating;
        const uint32_t args[4] = {unit.id, 0, 0, 0};
        postNewsToRegion(world, unit.owner, unit.owner, kRetreatNews, nullptr, args, 0, false);
        return 1;
    }
    return 0;
}
