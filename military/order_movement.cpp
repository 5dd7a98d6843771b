// The order-driven movement stage: hold, following a unit, arrival, a missile's strike on
// arrival, landing and circling, the stacking mark, and moving along the route within the hex
// toward the next one (velocity, facing, backing up), or stopping.
#include <algorithm>
#include <cmath>
#include <memory>

#include "military/hex_path.h"
#include "military/hex_units.h"
#include "military/spotting.h"
#include "military/unit_combat.h"
#include "military/unit_movement.h"
#include "military/unit_orders.h"
#include "military/unit_routes.h"
#include "military/unit_schedule.h"
#include "military/unit_stages.h"
#include "military/unit_transfer.h"
#include "military/unit_types.h"
#include "nation/hex_maps.h"
#include "nation/news.h"
#include "world/hex.h"
#include "world/hex_path_record.h"
#include "world/map_effects.h"
#include "world/region.h"
#include "world/sound_cues.h"
#include "world/unit_record.h"
#include "world/world.h"

namespace {
// Takes one unit through one step of its order, changing unit and order in place through the
// shared UnitStepFrame. A hold ends the stage at once; otherwise a followed unit may reset the
// destination, arrival is settled, fuel is looked at, and only then is a new leg chosen. That
// choice has a fixed order: followRoute sets direction, next hex and step cost, and aimWithinHex
// turns these into a velocity. Within a leg the unit keeps that velocity, with kUnderWay and the
// top bit of stateFlags telling the next call whether to choose again.
constexpr uint32_t kUnderWay = 0x800000;
constexpr uint32_t kPatrol = 0x100000;
// Same value as kPatrol but for a different word: kPatrol is tested in the order's orderFlags,
// kLanded in the unit's stateFlags, so swapping them compiles and silently tests the wrong thing.
constexpr uint32_t kLanded = 0x100000;
constexpr float kPi = 3.1415927f;

bool counts(const CUnitList& u)
{
    return !(u.stateFlags & kUnitRemoved) && u.unitType != 0 && !(u.simOrder.statusBits & kOrderStatusReserve) &&
           !u.carrier;
}

bool waterHex(const World& world, const Hex& h)
{
    return h.terrainType() < world.terrainTypes.size() &&
           (world.terrainTypes[h.terrainType()].terrainFlags & kTerrainWater);
}

Hex* hexOf(World& world, uint32_t hex) { return hex ? world.hexAt(packedHexX(hex), packedHexY(hex)) : nullptr; }

// A water hex without a base: nowhere for an aircraft to come down.
bool bareWaterHex(World& world, const Hex& h) { return waterHex(world, h) && !hexBaseFacility(world, h); }

// Returns the first unit in the hex's list that qualifies, so list order decides between several;
// null when none does.
template <typename Test>
const CUnitList* activeFacility(World& world, const Hex& h, Test test)
{
    for (const CUnitList* u = firstUnitInHex(world, h); u; u = u->nextInHex) {
        if (!(u->stateFlags & kUnitPlaced) || (u->stateFlags & kUnitPending) || !counts(*u))
            continue;
        const UnitType* t = unitTypeById(world, u->unitType);
        if (t && test(*t))
            return u;
    }
    return nullptr;
}

// Relation 8 refuses the hex even where passage would be granted; own hexes and carrierKind 3 skip
// both questions.
bool mayUseHex(World& world, const CUnitList& u, const Hex& h)
{
    if (h.owner == u.owner || u.carrierKind == 3)
        return true;
    const int rel = relationTo(world, u.owner, h.owner);
    return rel != 8 && hasPassage(world, u, h.owner);
}

uint32_t routeEnd(const HexPath& r) { return (r.flags & kPathWaypointsBackward) ? r.start : r.goal; }

// Movement values at a fixed speed percent.
void setSpeedPercent(World& world, CUnitList& u, uint8_t percent)
{
    u.simOrder.speedPercent = percent;
    updateMovementValues(world, u, false);
}

void missileArrival(UnitStepFrame& f)
{
    World& world = f.world;
    CUnitList& u = f.unit;
    const UnitType* t = f.type;
    // Position, offsets and the hex's owner are copied before removeUnit, because the news, the
    // effect and the ratings below still need them.
    const uint32_t at = u.position;
    const float ox = u.offsetX, oy = u.offsetY;
    Hex* h = hexOf(world, at);
    const int hexOwner = h ? h->owner : 0;
    if (h) {
        // The strike falls once: on the target unit if engageUnit reports a result, else on the
        // whole hex for types with flag 0x4, else on the hex's base if it has one.
        bool engaged = false;
        if (CUnitList* target = u.simOrder.targetUnit ? world.findUnitById(u.simOrder.targetUnit) : nullptr)
            engaged = engageUnit(world, *target, u) != 0;
        if (!engaged) {
            if (t && (t->flags & 0x4))
                engageHex(world, u, at, 1.0f);
            else if (const CUnitList* base = hexBaseFacility(world, *h))
                resolveDamage(world, u, const_cast<CUnitList&>(*base), 1, 1.0f);
        }
    }
    removeUnit(world, u, 0);
    if (!t)
        return;
    const uint32_t args[4] = {u.owner, at, 0, 0};
    auto news = [&](int own, int broadcast) {
        postNewsToRegion(world, hexOwner, u.owner, own, nullptr, args, 0, false);
        const int all[4] = {broadcast, broadcast, broadcast, 0};
        broadcastNews(world, hexOwner, all, args);
    };
    if (t->flags2 & 0x20000)
        news(190, 11);
    else if (t->flags2 & 0x40000)
        news(366, 368);
    else if (t->flags2 & 0x10000)
        news(365, 367);
    const int local = int(world.state.localRegion);
    bool shown = u.owner == local || !(world.setup.head.ruleFlags & kRuleFogOfWar);
    if (!shown && h) {
        const std::vector<uint8_t>& sight = lineOfSightMap();
        int level = sight.size() == world.hexes.size() ? sight[size_t(h - world.hexes.data())] : 0;
        const Region* lr = world.region(local);
        if (lr && lr->work.sharedSight.has(unsigned(hexOwner)))
            level = std::max(level, kVisibilityByClass[h->flags & 3]);
        shown = level != 0;
    }
    if (shown) {
        const bool heavy = (t->flags2 & 0x60000) != 0;
        // Shake grows with the eighth root: col31 of 256 gives 2, so 1500. The floor at 0 keeps
        // pow from returning NaN for a negative value.
        const float shake = heavy ? 250.0f * 3.0f * std::pow(std::max(t->col31, 0.0f), 0.125f) : 0.0f;
        addMapEffect(8, at, ox, oy, 8, 50, 0x9FFFFFFFu, heavy ? 200.0f / 64.0f : 50.0f / 64.0f, shake);
        playMilitaryCue(typeSound(*t, 1), 1.0f);
    }
    // A heavy strike costs the striking region and the struck one standing, the more so on
    // a harder game.
    if (t->flags2 & 0x60000) {
        // At difficulty 2 g is 0.95, so the first rating changes by -0.76; at 0 it is 0.05, so a
        // strike still costs a little.
        const float g = float(world.setup.head.difficulty[0]) * 0.45f + 0.05f;
        const auto adjust = [&](int r) {
            if (Region* region = r != 0 ? world.region(r) : nullptr; region && region->isLive())
                region->adjustRatings(world, -0.8f * g, 0.8f * g, 0.5f * g, 0.3f * g, 0.0f, 0.4f * g);
        };
        adjust(u.owner);
        if (hexOwner != u.owner)
            adjust(hexOwner);
    }
}

// Landing and circling at the destination; true when the unit counts as arrived.
bool atDestination(UnitStepFrame& f)
{
    World& world = f.world;
    CUnitList& u = f.unit;
    UnitOrder& o = u.simOrder;
    const UnitType* t = f.type;
    const int cb = t ? t->classByte : 0;
    Hex* here = f.hex;
    bool arrived = false;
    HexPath* R = u.path2 ? u.path2 : u.path;
    const bool ended = !R || (R->flags & kPathEnded);
    // Without a patrol or a path2 the route is over here. Marking it ended first sends the test
    // below to its else branch, so the unit can count as arrived instead of taking another
    // waypoint.
    if (u.path && !(u.path->flags & kPathEnded) && !(o.orderFlags & kPatrol) && !u.path2)
        u.path->flags |= kPathEnded;
    if (R && !(R->flags & kPathEnded) && ((o.orderFlags & kPatrol) || u.path2)) {
        u.faceDirection = uint8_t(hexPathDirectionAt(world, *R, u.position, false));
        if (!(R->flags & kPathEnded) && R->waypointIndex >= 0 && R->waypointIndex < kPathWaypoints &&
            R->waypoints[R->waypointIndex] != 0)
            o.destHex = R->waypoints[R->waypointIndex];
        else
            o.destHex = routeEnd(*R);
    } else {
        // carrierKind 1 counts as arrived here only with class kMoveClassAir over a hex that is
        // not bare water; otherwise it has to land first.
        arrived = u.carrierKind != 1 || (cb == kMoveClassAir && here && !bareWaterHex(world, *here));
    }
    (void)ended;
    // R may point at path2, so it must not be used after this; destHex was taken from it above.
    freeHexPath(u.path2);
    if (u.stateFlags & 0x40000)
        o.stateFlags |= 0x1;

    const bool skipLanding = (o.orderFlags & 0x8000) && !(o.stateFlags & 0x06);
    if (!skipLanding && u.carrierKind != 0 && u.carrierKind != 3 && here) {
        bool land = false;
        int scratch = 0;
        if (u.carrierKind == 1 && o.stepHex == u.position) {
            // With state bit 0x1000000 the landing place is the linked unit: its deck count
            // decides, not the hex. A linked unit of another owner sends the aircraft on instead.
            if (u.stateFlags & 0x1000000) {
                CUnitList* linked = o.linkedUnit ? world.findUnitById(o.linkedUnit) : nullptr;
                if (linked && linked->owner == u.owner) {
                    const UnitType* lt = unitTypeById(world, linked->unitType);
                    land = !(lt && linked->deckCount > typeDeckCapacity(*lt));
                } else if (linked) {
                    advanceUnitMovement(world, u, &scratch, 0, 0);
                }
            } else if (cb == kMoveClassRocket) {
                land = activeFacility(world, *here, [](const UnitType& bt) { return (bt.flags & kTypeAirfield) != 0; }) &&
                       mayUseHex(world, u, *here) && here->supplyLevel >= 2;
                if (!land)
                    advanceUnitMovement(world, u, &scratch, 0, 0);
            } else {
                land = mayUseHex(world, u, *here) && here->supplyLevel >= 2 && !bareWaterHex(world, *here);
                if (!land)
                    advanceUnitMovement(world, u, &scratch, 0, 0);
            }
        } else if (u.carrierKind == 2 && o.stepHex && hexDistance(world, u.position, o.stepHex) < 2) {
            Hex* step = hexOf(world, o.stepHex);
            // The port is sought in stepHex, at most one hex away, but passage and supply are
            // judged on the hex the unit stands in.
            land = step && activeFacility(world, *step, [](const UnitType& bt) { return (bt.flags2 & kType2Port) != 0; }) &&
                   mayUseHex(world, u, *here) && here->supplyLevel >= 2;
            if (!land)
                advanceUnitMovement(world, u, &scratch, 0, 0);
        }
        // The kLanded test makes this a one-time change, so a unit staying down does not raise the
        // linked deckCount at every step.
        if (land && !(u.stateFlags & kLanded)) {
            if (u.carrierKind == 1)
                o.stateFlags &= ~0xFFu;
            o.stateFlags |= 0x04;
            if (u.carrierKind == 1 && (u.stateFlags & 0x1000000))
                if (CUnitList* linked = o.linkedUnit ? world.findUnitById(o.linkedUnit) : nullptr)
                    ++linked->deckCount;
            u.stateFlags &= ~0x400000u;
            u.stateFlags |= kLanded;
        }
    }
    if (u.stateFlags & kLanded) {
        o.orderFlags &= ~(0x8000u | kUnderWay);
        u.stateFlags &= ~0x100u;
        u.stateFlags2 &= ~0x40000000u;
        if (u.position == o.destHex)
            arrived = true;
    }
    // Circling: an aircraft with nowhere to land flies a one-radian turn each step.
    if (cb == kMoveClassRocket && !(u.stateFlags & kLanded) && (!u.path || (u.path->flags & kPathEnded))) {
        // Odd ids turn by +1 radian and even ids by -1. arrived is cleared below so that the
        // caller does not go on to reset the destination.
        u.facingTarget = normaliseAngle(u.facingTarget + ((u.id & 1) ? 1.0f : -1.0f));
        const uint32_t to = neighbourHex(world, u.position, sectorDirection(u.facingTarget));
        stopUnit(world, u, to, 1, 1);
        setSpeedPercent(world, u, 35);
        u.stateFlags |= 0x400;
        arrived = false;
    }
    // Stacking.
    if (here && t) {
        const CUnitList* deck = nullptr;
        int capacity = 0;
        if (u.unitClass == 1 && (u.stateFlags & kLanded)) {
            deck = activeFacility(world, *here, [](const UnitType& bt) {
                return (bt.flags & kTypeAirfield) && typeDeckCapacity(bt) != 0;
            });
            if (deck)
                capacity = typeDeckCapacity(*unitTypeById(world, deck->unitType));
        }
        if ((u.unitClass != 1 && (here->unitBits & (1u << u.unitClass))) || deck) {
            int n = 0;
            // Landed class 1 units are held to the airfield's deck capacity, other classes to 10
            // of their class in the hex. The walk stops once n passes the limit, at 11 for those,
            // which is enough to set the mark.
            const int limit = deck ? capacity : 10;
            // A list of no more units than the limit cannot go over it (the owner summary
            // counts the list's units): its units are not walked.
            const World::HexOwners& listed = hexOwners(world, *here);
            const bool few = !listed.mixed && int(listed.count[0]) + int(listed.count[1]) <= limit;
            for (const CUnitList* v = few ? nullptr : firstUnitInHex(world, *here); v && n <= limit; v = v->nextInHex) {
                if ((v->stateFlags & (kUnitPlaced | 0x20 | kUnitRemoved)) || v->unitType == 0 ||
                    (v->simOrder.statusBits & kOrderStatusReserve) || v->unitClass != u.unitClass)
                    continue;
                if (deck && !(v->stateFlags & kLanded))
                    continue;
                ++n;
            }
            if (n > limit)
                u.stateFlags |= 0x10000000u;
        }
    }
    return arrived;
}

// The price of stepping from the unit's hex to its next hex.
int nextStepPrice(UnitStepFrame& f, HexPath& R)
{
    World& world = f.world;
    CUnitList& u = f.unit;
    HexSearchContext& ctx = hexSearchContext();
    Hex* A = hexOf(world, u.position);
    Hex* B = hexOf(world, u.nextHex);
    if (!A || !B || u.nextHex == 0)
        return 0;
    // On such a leg b decides only whether the step is possible; the price is that of the hex
    // being left, or 40 where that has none. With a 20 and b 12 the result is 20, with a 0 it is
    // 40, with b 0 it is 0.
    if (hexPathStepFlag(R) == 1) {
        auto sea = [&](const Hex& h) {
            return h.terrainType() < world.terrainTypes.size() ? world.terrainTypes[h.terrainType()].moveCost[kMoveClassSea]
                                                               : 0;
        };
        const int a = sea(*A);
        int b = sea(*B);
        const int cls = f.type ? f.type->classByte : 0;
        if (b == 0 && cls != kMoveClassSea && cls != kMoveClassAir && cls != kMoveClassRocket && cls < 16 &&
            activeFacility(world, *B, [](const UnitType& bt) { return (bt.flags2 & kType2Port) != 0; }) &&
            B->terrainType() < world.terrainTypes.size())
            b = world.terrainTypes[B->terrainType()].moveCost[cls];
        return b == 0 ? 0 : (a != 0 ? a : 40);
    }
    // The search context is shared, so the weight is zeroed for this one price and must be put
    // back on every way out.
    const int penalty = ctx.ownerPenaltyWeight;
    ctx.ownerPenaltyWeight = 0;
    ctx.entryMask = f.hasEntrySet ? &f.entrySet : nullptr;
    const int p = hexStepPrice(world, ctx, u.position, u.nextHex, u.faceDirection);
    ctx.ownerPenaltyWeight = penalty;
    // The price is stored in a byte: unclamped, 256 would wrap to 0 and read as no way through.
    return std::clamp(p, 0, 255);
}

int ownHexCost(UnitStepFrame& f)
{
    return f.type ? std::clamp(hexMoveCost(f.world, *f.type, f.unit.position), 0, 255) : 0;
}

// Moves the unit along its route; false when it stopped.
void followRoute(UnitStepFrame& f)
{
    // The outcome is left in kUnderWay: set when there is a leg to move or a hex centre to settle
    // on, cleared when no step can be priced and the unit's own hex costs 0.
    World& world = f.world;
    CUnitList& u = f.unit;
    UnitOrder& o = u.simOrder;
    const UnitType* t = f.type;
    const int cb = t ? t->classByte : 0;

    // 6 stands for no direction, and is also the index of the hex centre in kAim.
    u.faceDirection = 6;
    if (!u.path) {
        auto path = std::make_unique<HexPath>();
        uint32_t waypoints[kPathWaypoints] = {u.position, o.destHex};
        initHexPath(*path, waypoints, o.destHex);
        ++u.editsInFlight;
        u.path = path.release();
        countOrderEdit(u, 1);
    }
    HexPath* R = u.path2 ? u.path2 : u.path;
    // Two passes at most: a step priced 0 rebuilds the path once from the unit's hex and tries
    // again; a second 0 gives up the route.
    for (bool retry = false;;) {
        if (u.position == o.destHex) {
            u.faceDirection = 6;
            u.nextHex = u.position;
        } else {
            u.faceDirection = uint8_t(hexPathDirectionAt(world, *R, u.position, false));
            u.nextHex = (u.faceDirection < 6 && u.position != 0) ? neighbourHex(world, u.position, u.faceDirection) : 0;
        }
        if (u.faceDirection >= 6) {
            u.faceDirection = 6;
            // With no direction left, the unit's own hex becomes the destination but it stays
            // under way, so aimWithinHex can still bring it to the centre.
            o.destHex = u.position;
            u.stepCost = uint8_t(ownHexCost(f));
            o.orderFlags |= kUnderWay;
            return;
        }
        const int p = nextStepPrice(f, *R);
        u.stepCost = uint8_t(p);
        if (p != 0) {
            if (cb == kMoveClassRocket && u.nextHex == o.destHex && o.speedPercent > 50) {
                if (t && typeSpeed(*t) == 0) {
                    u.moveRate = u.speedFactor = 0.0f;
                } else {
                    setSpeedPercent(world, u, 50);
                }
            } else if (cb == kMoveClassRocket && !(o.orderFlags & kUnderWay)) {
                updateMovementValues(world, u, false);
            }
            o.orderFlags |= kUnderWay;
            return;
        }
        if (!retry) {
            R->current = u.position;
            rebuildHexPath(world, *R, false);
            o.destHex = routeEnd(*R);
            if (!(R->flags & kPathEnded) && R->waypointIndex >= 0 && R->waypointIndex < kPathWaypoints &&
                R->waypoints[R->waypointIndex] != 0)
                o.destHex = R->waypoints[R->waypointIndex];
            updateMovementValues(world, u, false);
            retry = true;
            continue;
        }
        freeHexPath(u.path2);
        o.destHex = u.nextHex = u.position;
        u.faceDirection = 6;
        o.orderFlags &= ~kPatrol;
        // carrierKind 2 keeps stepHex, which atDestination needs to find a port next to the hex
        // where the unit stopped.
        if (u.carrierKind != 2)
            o.stepHex = 0;
        u.stepCost = uint8_t(ownHexCost(f));
        if (u.stepCost == 0)
            o.orderFlags &= ~kUnderWay;
        return;
    }
}

// Velocity toward the aim point of the hex; false when there is nothing to move toward.
bool aimWithinHex(UnitStepFrame& f)
{
    World& world = f.world;
    CUnitList& u = f.unit;
    // Edge midpoints by direction, then the centre, in a hex box 24 wide and 22 high.
    static constexpr float kAim[7][2] = {{3.0f, 5.5f},   {12.0f, 0.0f}, {21.0f, 5.5f}, {3.0f, 16.5f},
                                         {12.0f, 22.0f}, {21.0f, 16.5f}, {12.0f, 11.0f}};
    float cx, cy;
    hexCentre(u.position, cx, cy);
    const float px = cx + u.offsetX, py = cy + u.offsetY;
    const int x = packedHexX(u.position), y = packedHexY(u.position);
    const int d = std::min<int>(u.faceDirection, 6);
    float tx = float(18 * x) + kAim[d][0];
    // Columns are 18 apart, and even ones have their y lessened by 11. Hex (2, 3) with direction 1
    // aims at x 36 + 12 = 48 and y 66 - 11 + 0 = 55.
    float ty = float(22 * y - ((x & 1) == 0 ? 11 : 0)) + kAim[d][1];
    // A leg has two halves: first to the edge shared with the next hex, then, within 1 unit of
    // that point, on to the next hex's centre.
    if (std::fabs(px - tx) < 1.0f && std::fabs(py - ty) < 1.0f && u.nextHex) {
        hexCentre(u.nextHex, tx, ty);
        const int width = world.header.width;
        // Across the map seam the next centre is shifted by a whole map width, or the unit would
        // head back across the map: at width 100, from column 99 to 0, tx grows by 1800.
        if (world.header.flags & kMapWrapsEastWest) {
            if (packedHexX(u.nextHex) == 0 && x == width - 1) tx += float(width * 18);
            else if (packedHexX(u.nextHex) == width - 1 && x == 0) tx -= float(width * 18);
        }
    }
    const float dx = tx - px, dy = ty - py;
    const float D = std::sqrt(dx * dx + dy * dy);
    if (D == 0.0f || u.stepCost == 0) {
        u.velocityX = u.velocityY = 0.0f;
        u.stateFlags &= ~0x80000000u;
        return false;
    }
    // A cost of 5 at moveRate 10 gives speed 2: with dx 3 and dy 4 the velocity is 1.2 and 1.6.
    u.velocityX = dx / D * u.moveRate / float(u.stepCost);
    u.velocityY = dy / D * u.moveRate / float(u.stepCost);
    u.facingTarget = normaliseAngle(std::atan2(dx, -dy));
    // Backing up into the hex just left: turn the tail, not the nose, at a crawl.
    if (u.unitClass == 0 && (u.simOrder.destHex == 0 || hexDistance(world, u.position, u.simOrder.destHex) <= 1) &&
        std::fabs(std::fabs(u.facingTarget - u.facing) - kPi) < kPi / 6.0f) {
        // Reached when the wanted facing is within 30 degrees of straight behind. Facing 0 and
        // wanted 3.1 gives -0.04, wrapped to about 6.24.
        u.facingTarget -= kPi;
        if (u.facingTarget < 0.0f)
            u.facingTarget += kTwoPi;
        setSpeedPercent(world, u, 35);
    }
    return true;
}

void stopMoving(World& world, CUnitList& u)
{
    UnitOrder& o = u.simOrder;
    u.nextHex = 0;
    u.stateFlags &= ~(0x1u | 0x400u | 0x40000u | 0x400000u);
    if (u.path) {
        u.path->flags |= kPathEnded;
        // Must run before path2 is freed and destHex cleared, since it tests both.
        if (!u.path2 && o.destHex && (o.orderFlags & 0x40000000u) && u.path->start != u.position)
            o.orderFlags &= ~0x40000000u;
    }
    freeHexPath(u.path2);
    u.stateFlags2 &= ~0x100u;
    o.destHex = 0;
    o.orderFlags &= ~(kUnderWay | 0x40000u);
    o.stateFlags &= ~0xFFu;
    if ((o.orderFlags & ~0x8000u) == 0)
        o.kind = 0;
    countOrderEdit(u, 1);
    (void)world;
}

// An aircraft under way low on fuel comes down where it may, or turns for a base.
void fuelCheck(UnitStepFrame& f)
{
    World& world = f.world;
    CUnitList& u = f.unit;
    UnitOrder& o = u.simOrder;
    const UnitType* t = f.type;
    const float full = t ? typeLoad0PerItem(*t) * u.itemCount : 0.0f;
    // No type gives full = 0, so returning here also makes t non-null below.
    if (!(full > 0.0f) || !f.hex)
        return;
    const float fraction = u.load0 / full;
    auto usable = [&](const Hex& h) { return h.owner == u.owner || passageOpen(world, u.owner, 1, h.owner); };
    auto landable = [&](const Hex& h) { return usable(h) && h.supplyLevel >= 2 && !bareWaterHex(world, h); };
    // Over a hex fit for landing the unit is marked to come down below half fuel, or already below
    // 0.9 if the next hex lacks supply or passage or is bare water. At 0.8 with a good next hex it
    // flies on.
    if (t->classByte != kMoveClassRocket && landable(*f.hex)) {
        Hex* next = hexOf(world, u.nextHex);
        if (fraction < 0.5f || (fraction < 0.9f && (!next || !usable(*next) || next->supplyLevel == 0 ||
                                                    bareWaterHex(world, *next))))
            o.stateFlags |= 0x04;
        return;
    }
    if (fraction >= 0.6f)
        return;
    if (o.stepHex) {
        bool base = (u.stateFlags & 0x21000000u) != 0;
        if (!base)
            if (Hex* step = hexOf(world, o.stepHex); step && usable(*step))
                base = activeFacility(world, *step, [](const UnitType& bt) {
                    return (bt.flags2 & kType2Base) && !(bt.flags2 & kType2Port) && typeBaseRole(bt) == 0 &&
                           (bt.flags & kTypeAirfield);
                }) != nullptr;
        // The course is kept only if twice the distance is below moveMinutes: 7 hexes need more
        // than 14.
        if (base && 2 * hexDistance(world, u.position, o.stepHex) < u.moveMinutes)
            return;
    }
    int scratch = 0;
    advanceUnitMovement(world, u, &scratch, 0, (u.stateFlags & 0x400) ? 0 : 1);
}

StageResult endOfStage(UnitStepFrame& f)
{
    World& world = f.world;
    CUnitList& u = f.unit;
    UnitOrder& o = u.simOrder;
    if (u.stateFlags & kUnitTypeFlag800)
        return StageResult::Continue;
    if (o.orderFlags & 0x8000) {
        f.holdBitHandled = true;
        u.stateFlags &= ~kLanded;
        // The mask takes in kUnderWay and kPatrol, so a unit still moving or on patrol is not
        // stopped.
        if (f.type && f.type->classByte == kMoveClassRocket && (o.orderFlags & 0x00FF0000) == 0)
            stopUnit(world, u, u.position, 0, 1);
    }
    // Saturates in its byte: 250 + 10 gives 255 rather than wrapping to 4.
    u.searchMinutes = uint8_t(std::min(int(u.searchMinutes) + f.ticks, 255));
    f.skipEngagement = u.timerAction != 0;
    return StageResult::Continue;
}
} // namespace

StageResult orderMovementStage(UnitStepFrame& f)
{
    World& world = f.world;
    CUnitList& u = f.unit;
    UnitOrder& o = u.simOrder;
    const UnitType* t = f.type;
    const bool missile = (u.stateFlags & kUnitTypeFlag800) || (t && (t->flags & kTypeMissile));

    // Dropping kUnderWay makes the unit choose its leg afresh once the hold is over; a holdUntil
    // equal to the minute counter no longer holds.
    if (o.holdUntil > world.state.minuteCounter) {
        o.orderFlags &= ~kUnderWay;
        return endOfStage(f);
    }

    // Following a unit.
    if (!((u.path2 && !(u.stateFlags & 0x400)) || (o.stateFlags & 0x9F))) {
        // Reached only with no path2 (unless 0x400 is set) and none of the 0x9F bits. 0x40, set
        // below when the unit shares the leader's hex, is left out of that mask, so following goes
        // on when the leader moves.
        uint32_t followed = 0;
        if (missile) {
            if (t && (t->flags2 & 0x100000))
                followed = o.targetUnit;
        } else {
            o.stateFlags &= ~0x40u;
            followed = (o.orderFlags & 0x20000) ? o.targetUnit : (o.orderFlags & 0x80000) ? o.linkedUnit : 0;
            if (followed == 0)
                o.orderFlags &= ~(0x20000u | 0x80000u);
        }
        if (followed) {
            CUnitList* leader = world.findUnitById(followed);
            const bool valid = leader && counts(*leader);
            const bool visible = valid && unitSeenBy(world, *leader, u.owner);
            if (valid && leader->position == u.position) {
                if (!missile)
                    o.stateFlags |= 0x40;
            } else if (valid && leader->position == o.destHex) {
            } else if (visible) {
                stopUnit(world, u, leader->position, 0, 1);
            } else if (!missile) {
                // A leader out of sight costs a unit its whole order; a missile keeps its present
                // destination.
                resetWholeOrder(world, u, 1);
            }
        }
    }

    if (o.destHex == 0)
        o.destHex = u.position;

    const bool onDestination =
        u.position == o.destHex && std::fabs(u.offsetX) < 3.0f && std::fabs(u.offsetY) < 3.0f;
    if (onDestination) {
        if (missile) {
            missileArrival(f);
            // The unit has been removed, so the frame must not be worked on further.
            return StageResult::Abandon;
        }
        if (atDestination(f)) {
            // The low byte is carried across the reset so that its marks, such as the 0x04 of a
            // landing, outlive the destination.
            const uint32_t waiting = o.stateFlags & 0xFF;
            resetOrderDestination(world, u, 1, false);
            o.stateFlags = (o.stateFlags & ~0xFFu) | waiting;
            return endOfStage(f);
        }
    }

    // Under way.
    if (u.carrierKind == 1 && !missile && (o.orderFlags & kUnderWay))
        fuelCheck(f);
    // A landed aircraft stays down while it has under 6 moveMinutes, a mark in the low byte or
    // state bit 0x40000; otherwise it goes on and loses kLanded once a velocity is found.
    if (u.carrierKind == 1 && (u.stateFlags & kLanded) &&
        (u.moveMinutes < 6 || (o.stateFlags & 0xFF) || (u.stateFlags & 0x40000))) {
        u.stateFlags &= ~0x100u;
        return endOfStage(f);
    }
    // Within a leg the velocity stands; it is chosen again on reaching nextHex, or when the top
    // state bit is set.
    if (u.position != u.nextHex && (o.orderFlags & kUnderWay) && !(u.stateFlags & 0x80000000u))
        return endOfStage(f);

    followRoute(f);
    if (o.orderFlags & kUnderWay) {
        if (aimWithinHex(f)) {
            if (!(o.orderFlags & 0x8000))
                u.aimTargetAngle = 0.0f;
            u.stateFlags &= ~(kLanded | 0x80000000u);
        }
    } else {
        stopMoving(world, u);
    }
    return endOfStage(f);
}
