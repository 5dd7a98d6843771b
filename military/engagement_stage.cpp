// The engagement stage of the unit step and the long-range target search.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "military/carried_strike.h"
#include "military/combat.h"
#include "military/engagement_stage.h"
#include "military/hex_units.h"
#include "military/spotting.h"
#include "military/unit_combat.h"
#include "military/unit_movement.h"
#include "military/unit_operations.h"
#include "military/unit_orders.h"
#include "military/unit_routes.h"
#include "military/unit_schedule.h"
#include "military/unit_stages.h"
#include "military/unit_transfer.h"
#include "military/unit_types.h"
#include "platform/floatmode.h"
#include "world/game_setup.h"
#include "world/hex.h"
#include "world/unit_record.h"
#include "world/world.h"

namespace {
// Runs one unit's firing for a step: it waits out the delay, lets carried units strike, fires on a
// close target or else on the order's target, and at intervals looks farther afield. The close
// search fires at once, while the long-range search just writes its find into the order, for
// orderFire to use on a later run. The shared signals are order flag 0x8000, set by a shot, and
// unit state bit 0x80000, set on take-off; the stage clears both beforehand and reads them
// afterwards. A unit short of load is then handed to seekLoad.
constexpr uint32_t kUnchanged = 0x2000000;

// A scale of 0 counts as 1, since ranges are divided by it.
int hexSpanOf(const World& world) { return world.header.mapScale > 0 ? world.header.mapScale : 1; }

bool canFire(const CUnitList& u, const UnitType& t)
{
    // Four items at 5 per shot need 19.8. The 0.99 matches what fireShot spends, so a full shot is
    // not refused over rounding.
    return u.load1 >= 0.99f * typeShotLoadPerItem(t) * u.itemCount;
}

// The primary and the secondary (soft, same carrier kind) best candidates of one search.
struct BestPair {
    CUnitList* primary = nullptr;
    float primaryScore = 0.0f;
    CUnitList* secondary = nullptr;
    float secondaryScore = 0.0f;

    static bool better(float score, const CUnitList& c, CUnitList* kept, float keptScore)
    {
        // Equal scores go to the lower id, so the choice does not depend on the order of the hex
        // list.
        return !kept || score > keptScore || (score == keptScore && c.id < kept->id);
    }
    void offer(World& world, const CUnitList& attacker, CUnitList& c, float score)
    {
        // Written as a negation so that a score that is not a number is refused as well as 0 and
        // below.
        if (!(score > 0.0f))
            return;
        if (isSoft(world, attacker, c)) {
            if (better(score, c, secondary, secondaryScore)) {
                secondary = &c;
                secondaryScore = score;
            }
        } else if (better(score, c, primary, primaryScore)) {
            primary = &c;
            primaryScore = score;
        }
    }
    // A soft candidate is taken just when there is no primary one, however high it scored: a
    // primary at 0.1 beats a soft one at 5.
    CUnitList* choice() const { return primary ? primary : secondary; }

    static bool isSoft(World& world, const CUnitList& attacker, const CUnitList& c)
    {
        // Classes 1 and 3, and units of another carrier kind, are not soft whatever their state.
        if (c.unitClass == 1 || c.unitClass == 3 || c.carrierKind != attacker.carrierKind)
            return false;
        const UnitType* t = unitTypeById(world, c.unitType);
        if (!t)
            return false;
        // Soft means one of these: the type flag, too little load for a shot, no attack value in
        // the first two slots, or the state bit the stage clears once wear is gone.
        return (t->flags & 0x20000000) || c.load1 < 0.99f * typeShotLoadPerItem(*t) * c.itemCount ||
               (typeAttack(*t, 0) == 0 && typeAttack(*t, 1) == 0) || (c.stateFlags & 0x40000);
    }
};

bool hostileSeen(World& world, const CUnitList& u, const CUnitList& c)
{
    // Relation 8 is the hostile one throughout this code.
    return unitSeenBy(world, c, u.owner) && relationTo(world, u.owner, c.owner) == 8;
}

// The close-range score of candidate c, 0 when it does not qualify.
float closeScore(World& world, CUnitList& u, const UnitType& t, CUnitList& c)
{
    // Placed units are left out here; orderFire reaches a base facility through the order instead.
    if ((c.stateFlags & kUnitPlaced) || !unitEngageable(c) || !hostileSeen(world, u, c))
        return 0.0f;
    const int cls = c.unitClass & 3;
    // The type must reach the class and the order must allow it: a mask of 0x5 admits classes 0
    // and 2.
    if (t.rangeByClass[cls] == 0.0f || !(u.simOrder.targetClassMask & (1u << cls)))
        return 0.0f;
    const int mode = combatAttackMode(world, u, c);
    // engageUnit drops an area target on a hex whose owner is no enemy, so such a candidate is
    // scored 0 beforehand.
    if (mode == 2) {
        fillCombatCache(world, c);
        const Hex* h = combatCacheOf(c).hex;
        if (!h || relationTo(world, u.owner, h->owner) != 8)
            return 0.0f;
    }
    return combatTargetScore(world, u, c, mode);
}

// Whether a neighbour hex is worth searching: some hostile, seen, live unit stands there.
// Most hexes hold no units, or those of one or two owners none of whom is at war with the
// unit's owner: those are answered without reading the hex or its units.
bool hexHasHostile(World& world, const CUnitList& u, Hex& hex)
{
    if (!hexMayHoldOwner(world, hex, [&](int owner) { return relationTo(world, u.owner, owner) == 8; }))
        return false;
    // The low four bits tell which of the classes 0 to 3 stand in the hex.
    if (!(hex.unitBits & 0x0F))
        return false;
    // This finds out whether scoring is worthwhile; range, class mask and attack mode are left to
    // closeScore.
    for (CUnitList* c = firstUnitInHex(world, hex); c; c = c->nextInHex)
        if (!(c->stateFlags & (kUnitPlaced | kUnitRemoved | 0x20u)) && c->unitType != 0 &&
            !(c->simOrder.statusBits & kOrderStatusReserve) && hostileSeen(world, u, *c))
            return true;
    return false;
}

// Step 6: returns true when the unit engaged.
bool closeRangeSearch(World& world, CUnitList& u, const UnitType& t, bool contact)
{
    // On contact just the next hex on the way is searched, and there just units of the mover's own
    // class.
    if (contact) {
        const int own = u.unitClass;
        // The class test comes first, because the range array has four entries.
        if (own > 3 || t.rangeByClass[own] == 0.0f || u.nextHex == 0)
            return false;
        Hex* hex = world.hexAt(packedHexX(u.nextHex), packedHexY(u.nextHex));
        if (!hex)
            return false;
        BestPair best;
        for (CUnitList* c = firstUnitInHex(world, *hex); c; c = c->nextInHex)
            if (c->unitClass == own)
                best.offer(world, u, *c, closeScore(world, u, t, *c));
        if (CUnitList* target = best.choice())
            engageUnit(world, *target, u);
        // True is returned even if nothing was hit; the stage does not use the result of a contact
        // search.
        return true;
    }
    // Only a unit of a region at war with some region can find a hostile unit.
    const Region* own = world.region(u.owner);
    if (!own || own->simulated.atWar.empty())
        return false;
    const int x = packedHexX(u.position), y = packedHexY(u.position);
    // Option 0x800 confines the unit to its own hex, and longRangeTargetSearch honours the same
    // bit.
    const int hexes = (u.simOrder.optionFlags & 0x800) ? 1 : 7;
    // The hexes in search order: the unit's own, then its neighbours from its facing outward.
    // The occupancy bits (kept with the owner summaries) pass over the empty ones; the
    // summaries of the others are fetched before the first is looked at.
    const std::vector<uint64_t>& occupied = hexOccupancyBits(world);
    const World::HexOwners* summaries = world.hexOccupancy.owners.data();
    Hex* around[7] = {};
    for (int i = 0; i < hexes; ++i) {
        if (i == 0) {
            around[i] = world.hexAt(x, y);
        } else {
            const int j = i - 1;
            const float step = 1.0471976f;
            // The neighbours fan out from the facing by turns: 0, +60, -60, +120, -120, +180
            // degrees.
            const float angle = (j % 2 == 0) ? u.facing - float(j / 2) * step : u.facing + float(j / 2 + 1) * step;
            int nx = 0, ny = 0;
            // A neighbour beyond the map's edge leaves a null entry, which the second loop skips.
            if (hexNeighbour(world, x, y, sectorDirection(normaliseAngle(angle)), nx, ny))
                around[i] = world.hexAt(nx, ny);
        }
        if (around[i]) {
            const size_t k = size_t(around[i] - world.hexes.data());
            if ((occupied[k >> 6] >> (k & 63)) & 1)
                __builtin_prefetch(summaries + k);
        }
    }
    for (int i = 0; i < hexes; ++i) {
        Hex* hex = around[i];
        if (!hex || !hexHasHostile(world, u, *hex))
            continue;
        BestPair best;
        for (CUnitList* c = firstUnitInHex(world, *hex); c; c = c->nextInHex)
            best.offer(world, u, *c, closeScore(world, u, t, *c));
        // The first hex that yields a shot ends the search, so a modest target nearby beats a
        // better one later in the order. When engageUnit refuses, the next hex is tried.
        if (CUnitList* target = best.choice())
            if (engageUnit(world, *target, u) != 0)
                return true;
    }
    return false;
}

// Units of classes 0 and 2 on the hex that an indirect strike would hit: hostile ones into
// `hostile`, others into `friendly`.
void countHexUnits(World& world, const CUnitList& u, Hex& hex, int& hostile, int& friendly)
{
    hostile = friendly = 0;
    for (CUnitList* c = firstUnitInHex(world, hex); c; c = c->nextInHex) {
        // Units the owner cannot see are not counted, so they neither justify a strike nor hold it
        // back.
        if ((c->stateFlags & (kUnitPlaced | 0x20u)) || !unitEngageable(*c) || !unitSeenBy(world, *c, u.owner))
            continue;
        if (!((c->unitClass == 0 && (hex.unitBits & 1)) || (c->unitClass == 2 && (hex.unitBits & 4))))
            continue;
        // Whatever is not hostile counts as friendly here, neutral owners included.
        if (relationTo(world, u.owner, c->owner) == 8)
            ++hostile;
        else
            ++friendly;
    }
}

// Step 7: fire on the order's target unit or hex.
void orderFire(World& world, CUnitList& u, const UnitType& t)
{
    UnitOrder& o = u.simOrder;
    // A target unit takes precedence over a target hex; if the unit no longer exists, the order's
    // target is cleared.
    if (o.targetUnit != 0) {
        CUnitList* target = world.findUnitById(o.targetUnit);
        if (target)
            engageUnit(world, *target, u);
        else
            resetOrderTarget(world, u, 1);
        return;
    }
    if (o.targetHex == 0)
        return;
    int d = hexDistance(world, u.position, o.targetHex);
    if (d > 0)
        --d;
    // The same falloff as hitChance. At scale 5, distance 4 and range 24, D is 16 and R is 25, so
    // the chance is 10/25 = 0.4.
    const int D = d * hexSpanOf(world) + 1;
    const int R = plat::floatToInt(effectiveRange(world, t, u.owner, 0)) + 1;
    const float h = (R > 0 && D <= R) ? float(R - D + 1) / float(R) : 0.0f;
    // Out of range the order is left standing, so the unit can fire once it is closer.
    if (!(h > 0.0f))
        return;
    Hex* hex = world.hexAt(packedHexX(o.targetHex), packedHexY(o.targetHex));
    // The order lapses when the hex is gone from the map or its owner is not an enemy.
    if (!hex || relationTo(world, u.owner, hex->owner) != 8) {
        resetOrderTarget(world, u, 1);
        return;
    }
    int result = 0, mode = 2;
    // Types without flag 0x4 can hit just a base facility, and that takes order flag 0x800; with
    // neither, the result stays 0 and the target is cleared.
    if (!(t.flags & 0x4)) {
        const CUnitList* base = (o.orderFlags & 0x800) ? hexBaseFacility(world, *hex) : nullptr;
        if (base) {
            CUnitList& facility = *const_cast<CUnitList*>(base);
            mode = combatAttackMode(world, u, facility);
            result = resolveDamage(world, u, facility, mode, h);
        }
    } else {
        int hostile = 0, friendly = 0;
        countHexUnits(world, u, *hex, hostile, friendly);
        // Flag 0x400 wants the hex struck regardless, 0x800 while a base facility is there, 0x4000
        // while a visible enemy is there.
        const bool wanted = (o.orderFlags & 0x400) || ((o.orderFlags & 0x800) && hexBaseFacility(world, *hex)) ||
                            ((o.orderFlags & 0x4000) && hostile != 0);
        if (wanted) {
            if (friendly != 0)
                return;   // held: the order stays as it is
            engageHex(world, u, o.targetHex, h);
            // engageHex reports nothing back, so the strike counts as made and fireShot charges
            // its load and delay even if nobody was hit.
            result = 1;
        }
    }
    if (result != 0)
        fireShot(world, u, mode);
    else
        resetOrderTarget(world, u, 1);
}

// Step 4: the carried units strike the carrier's target. True when one struck.
bool carriedStrikes(World& world, CUnitList& u)
{
    const Region* owner = world.region(u.owner);
    const uint32_t regionFlags = owner ? regionFlagsOf(*owner) : 0;
    // The number of strikes grows with the carrier's items: 8 items allow 3.
    int n = 1 + plat::floatToInt(u.itemCount / 4.0f);
    bool struck = false;
    for (CUnitList* c = u.nextCarried; c && n != 0;) {
        // Read before the strike, which may take the carried unit out of the chain.
        CUnitList* next = c->nextCarried;
        const UnitType* ct = unitTypeById(world, c->unitType);
        if (ct && (c->stateFlags & kUnitTypeFlag800) && c->itemCount > 0.0f) {
            const bool missile = (ct->flags2 & 0x60000) != 0;
            // Each kind of weapon needs its own region permission; a type with both markings needs
            // both.
            const bool allowed = (!missile || (regionFlags & 0x2)) && (!(ct->flags2 & 0x10000) || (regionFlags & 0x4));
            if (allowed) {
                // The carrier's target is copied down because carriedUnitStrike is passed none.
                c->simOrder.targetHex = u.simOrder.targetHex;
                c->simOrder.targetUnit = u.simOrder.targetUnit;
                const int s = carriedUnitStrike(world, *c, missile ? 1 : n);
                if (s != 0) {
                    // Strikes made are taken off the allowance, and the walk ends when it reaches
                    // 0.
                    n = std::max(0, n - s);
                    struck = true;
                    if (missile)
                        resetWholeOrder(world, u, 1);
                }
            }
        }
        c = next;
    }
    // Clearing 0x200 stops the stage from calling this again for an order nobody could carry out,
    // and the targets copied to the riders are cleared with it.
    if (!struck) {
        u.simOrder.orderFlags &= ~0x200u;
        for (CUnitList* c = u.nextCarried; c; c = c->nextCarried)
            resetOrderTarget(world, *c, 1);
    }
    return struck;
}

// Step 9's movement toward load for a unit that cannot fire.
void seekLoad(World& world, CUnitList& u, const UnitType& t)
{
    // The same threshold as canFire.
    const float shot = 0.99f * typeShotLoadPerItem(t) * u.itemCount;
    int scratch[8] = {};
    if (u.carrierKind == 1 && !(u.stateFlags & 0x100000)) {
        // Room is the load1 the unit could hold, less what its riders weigh beyond the load2
        // capacity. With room for 20 and riders weighing 50 against 40, 10 remain.
        float room = typeLoad1PerItem(t) * u.itemCount;
        if (u.load2 == 0.0f && u.nextCarried) {
            float carried = 0.0f;
            for (const CUnitList* c = u.nextCarried; c; c = c->nextCarried) {
                if (!(c->itemCount > 0.0f))
                    continue;
                const UnitType* ct = unitTypeById(world, c->unitType);
                carried += (ct ? typeWeightPerItem(*ct) : 0.0f) * c->itemCount +
                           carriedLoadSum(world, *c, false, true, true);
                // For stock items load1 is left out of the weight.
                if (!(c->stateFlags & kUnitTypeFlag800))
                    carried += c->load1;
            }
            room -= std::max(0.0f, carried - typeLoad2PerItem(t) * u.itemCount);
        }
        // Moving pays just when more than one shot's load could be held; with 10 of room, a shot
        // of 8 qualifies and one of 12 does not.
        if (shot < std::max(room, 0.0f))
            advanceUnitMovement(world, u, scratch, 0, 0);
    } else if (u.carrierKind == 2 && !(u.simOrder.orderFlags & 0xFF0000u) && !(u.stateFlags & 0x100000)) {
        // Every carried item takes one hangar slot (the type rows hold no hangar size).
        float used = 0.0f;
        for (const CUnitList* c = u.nextCarried; c; c = c->nextCarried)
            used += std::max(c->itemCount, 0.0f);
        // A carrier of this kind moves off for load once it is empty; a single item left aboard
        // keeps it from doing so.
        if (used == 0.0f)
            advanceUnitMovement(world, u, scratch, 0, 0);
    } else if (u.simOrder.orderFlags & 0x400) {
        u.simOrder.stateFlags |= 0x20;
    }
}
} // namespace

bool closeRangeEngagement(World& world, CUnitList& u, const UnitType& t)
{
    return closeRangeSearch(world, u, t, false);
}

void longRangeTargetSearch(World& world, CUnitList& u, const UnitType& t, int baseInterval, int perFireRate)
{
    UnitOrder& o = u.simOrder;
    const Region* owner = world.region(u.owner);
    const float alert = owner ? owner->alertlevel : 0.0f;
    // Alertness of the region and of the unit shorten the wait. Base 60, 2 per fire rate, rate 10,
    // region alert 0.5 and unit alertness 1 give (60 - 20) * 1.5 * 1 = 60.
    int interval = plat::floatToInt(float(baseInterval - perFireRate * int(typeFireRate(t))) * (2.0f - alert) *
                                    (2.0f - u.alertness));
    interval = std::max(interval, 12);
    // A unit that has just fired searches five times less often; applied after the floor, so at
    // least 60 then.
    if (o.orderFlags & 0x8000)
        interval *= 5;
    // A count of 255 passes whatever the interval, so one of 300 still comes due.
    if (!(int(u.searchMinutes) > interval || u.searchMinutes == 255))
        return;
    // The count restarts even if option 0x800 then forbids the search.
    u.searchMinutes = 0;
    if (o.optionFlags & 0x800)
        return;
    searchLongRangeTarget(world, u, t);
}

// Fires nothing: it compares enemies in the active schedule and writes the best into the order.
// True means a target was found, even if it is the one already held.
bool searchLongRangeTarget(World& world, CUnitList& u, const UnitType& t)
{
    UnitOrder& o = u.simOrder;
    const Region* owner = world.region(u.owner);
    const int span = hexSpanOf(world);
    const bool stock = (u.stateFlags & kUnitTypeFlag800) != 0;
    int radius[4] = {};
    for (int c = 0; c < 4; ++c) {
        if (t.rangeByClass[c] == 0.0f)
            continue;
        // A stock item's reach comes from its movement minutes, up to 9 hexes: 4 minutes give 5.
        // For others range is turned into hexes: 40 at scale 10 also gives 5.
        radius[c] = stock ? std::min(u.moveMinutes + 1, 9)
                          : plat::floatToInt(effectiveRange(world, t, u.owner, c) / float(span)) + 1;
    }
    // A stock item aboard has position 0, so its carrier's position serves as the origin.
    const uint32_t origin = (stock && u.carrier) ? u.carrier->position : u.position;
    const int ox = packedHexX(origin), oy = packedHexY(origin);
    const int width = world.header.width;
    const bool wraps = (world.header.flags & kMapWrapsEastWest) != 0;
    const bool fog = (world.setup.head.ruleFlags & kRuleFogOfWar) != 0;
    float bestValue = 0.0f;
    CUnitList* best = nullptr;
    UnitScheduleTable& table = scheduleTable(world, ScheduleTableKind::Active);
    // The limit keeps the region index within the schedule table.
    const int highest = std::min<int>(int(world.state.highestRegionIndex), kScheduleRegions - 1);
    for (int r = 1; r <= highest; ++r) {
        const Region* region = world.region(r);
        if (!region || !region->isLive() || relationTo(world, u.owner, r) != 8)
            continue;
        const bool shared = owner && owner->work.sharedSight.has(unsigned(r));
        for (int c = 0; c < 4; ++c) {
            // Radius 1 covers just the neighbours, which the close search already handles; stock
            // items are exempt from this rule.
            if (radius[c] == 0 || (!stock && radius[c] <= 1))
                continue;
            UnitScheduleArray& array = table.arrays[r][c];
            const uint32_t count = array.count();
            // Entry 0 is passed over; the walk starts at 1.
            for (uint32_t i = 1; i < count; ++i) {
                const UnitScheduleEntry& e = array.entries[i];
                if (e.unit == 0 || e.hexPos == 0)
                    continue;
                int dx = std::abs(packedHexX(e.hexPos) - ox);
                if (wraps && dx > width / 2)
                    dx = width - dx;
                // A cheap box test on columns and rows spares most far entries the full distance,
                // which is checked further down.
                if (dx > radius[c] || std::abs(packedHexY(e.hexPos) - oy) > radius[c])
                    continue;
                if (fog && !shared && owner) {
                    // One bit per region: owner 37 is bit 5 of word 1. If the owner has not seen
                    // the unit, sight by a region in its shared set will do.
                    bool seen = (e.seenBy[u.owner >> 5] >> (u.owner & 31)) & 1;
                    for (int w = 0; w < 8 && !seen; ++w)
                        seen = (e.seenBy[w] & owner->work.sharedSight.words[w]) != 0;
                    if (!seen)
                        continue;
                }
                const int d = hexDistance(world, origin, e.hexPos);
                if (d > radius[c])
                    continue;
                CUnitList* target = world.unitFromHandle(e.unit);
                if (!target || (target->stateFlags & kUnitRemoved))
                    continue;
                // Nearness weighs heavily: at distance 3 a score of 50 counts as 5, at distance 1
                // as 25.
                const float falloff = float(d) * float(d) + 1.0f;
                const int mode = combatAttackMode(world, u, *target);
                if (mode == 2) {
                    Hex* hex = world.hexAt(packedHexX(target->position), packedHexY(target->position));
                    // The entry's class must still be marked as present in the hex, and the hex
                    // itself must be enemy-owned.
                    if (!hex || !(hex->unitBits & (1u << c)) || hex->units == 0 ||
                        relationTo(world, u.owner, hex->owner) != 8)
                        continue;
                    // One visible unit of this class that is not hostile rules the hex out, since
                    // area fire would strike it as well.
                    bool blocked = false;
                    for (CUnitList* h = firstUnitInHex(world, *hex); h && !blocked; h = h->nextInHex)
                        blocked = h->unitClass == c && !(h->stateFlags & (kUnitPlaced | 0x20u)) && unitEngageable(*h) &&
                                  unitSeenBy(world, *h, u.owner) && relationTo(world, u.owner, h->owner) != 8;
                    if (blocked)
                        continue;
                    BestPair pair;
                    float sum = 0.0f;
                    for (CUnitList* h = firstUnitInHex(world, *hex); h; h = h->nextInHex) {
                        if (h->unitClass != c || (h->stateFlags & (kUnitPlaced | 0x20u)) || !unitEngageable(*h) ||
                            !hostileSeen(world, u, *h) || !(o.targetClassMask & (1u << c)))
                            continue;
                        const float score = combatTargetScore(world, u, *h, 2);
                        sum += score;
                        pair.offer(world, u, *h, score);
                    }
                    // An area target is valued by the whole hex, with its best unit standing for
                    // it. At distance 2, scores of 30 and 20 give 50 / 5 = 10, more than a lone
                    // unit of 45.
                    const float value = sum / falloff;
                    if (value > bestValue && pair.choice()) {
                        bestValue = value;
                        best = pair.choice();
                    }
                    continue;
                }
                if (target->stateFlags & kUnitPlaced)
                    continue;
                // engageUnit judges a target aloft by the class 0 range, so one beyond that radius
                // would be refused later.
                if (c == 1 && d > radius[0] && unitAloft(world, *target))
                    continue;
                if (!(o.targetClassMask & (1u << (target->unitClass & 7))))
                    continue;
                const float value = combatTargetScore(world, u, *target, mode) / falloff;
                // The strict comparison leaves ties with the entry found first.
                if (value > bestValue) {
                    bestValue = value;
                    best = target;
                }
            }
        }
    }
    if (best) {
        if (best->id != o.targetUnit) {
            o.targetUnit = best->id;
            o.targetHex = best->position;
        }
        return true;
    }
    // An order to strike a hex outlives a fruitless search: the hex stays and just the unit is
    // forgotten, unless the hex's owner now has relation 1 or 2. A hex that cannot be found counts
    // as 4 and is kept.
    if (o.targetHex != 0 && (o.orderFlags & 0x400)) {
        const Hex* hex = world.hexAt(packedHexX(o.targetHex), packedHexY(o.targetHex));
        const int rel = hex ? relationTo(world, u.owner, hex->owner) : 4;
        if (rel == 1 || rel == 2)
            resetOrderTarget(world, u, 1);
        else
            o.targetUnit = 0;
        return false;
    }
    // A leftover target is cleared only if none of these order flags is set, so targets tied to
    // such an order remain.
    if (!(o.orderFlags & 0x2FF00u) && (o.targetUnit != 0 || o.targetHex != 0))
        resetOrderTarget(world, u, 1);
    return false;
}

StageResult runEngagementStage(World& world, CUnitList& u, const UnitType* t, bool contact)
{
    if (!t)
        return StageResult::Continue;
    // Runs once; a break skips the firing but still reaches the recovery at the end.
    do {
        if (typeLoad1PerItem(*t) == 0.0f && typeHangarSlotsPerItem(*t) == 0)
            break;
        // Counts down the delay set by fireShot, one per call; the unit does nothing else here
        // until a call finds it at 0.
        if (u.fireDelay != 0) {
            --u.fireDelay;
            u.stateFlags &= ~kUnchanged;
            break;
        }
        float M = 0.0f;
        for (int c = 0; c < 4; ++c)
            M = std::max(M, effectiveRange(world, *t, u.owner, c));
        // A type without range still goes on if it has hangar slots, because its riders may
        // strike.
        if (M == 0.0f && typeHangarSlotsPerItem(*t) == 0)
            break;
        UnitOrder& o = u.simOrder;
        o.orderFlags &= ~0x8000u;
        // Remembered because firing may set the bit again; just a real change needs the movement
        // values worked out anew.
        const uint32_t before = u.stateFlags & 0x80000u;
        u.stateFlags &= ~(0x80u | 0x80000u);
        bool struck = false;
        // Marking these units as having struck keeps them from both carried strikes and their own
        // fire.
        if (!contact && ((t->classByte == kMoveClassRocket && (u.moveMinutes < 8 || (o.stateFlags & 0x6))) ||
                         (o.orderFlags & 0x4)))
            struck = true;
        if (!struck && (o.orderFlags & 0x200))
            struck = carriedStrikes(world, u);
        if (!struck && M != 0.0f && canFire(u, *t)) {
            const bool engaged = closeRangeSearch(world, u, *t, contact);
            // The order's target is tried when the close search made no shot and the unit still
            // exists.
            if (!contact && !engaged && !(u.stateFlags & kUnitRemoved))
                orderFire(world, u, *t);
            // With a range shorter than one hex there is nothing to find beyond the close search.
            if (!contact && M >= float(hexSpanOf(world))) {
                longRangeTargetSearch(world, u, *t);
                // Requires both one of these order flags and a shot made in this call, since
                // 0x8000 was cleared above.
                if ((o.orderFlags & 0x4C00u) && (o.orderFlags & 0x8000u))
                    o.stateFlags |= 0x20;
                else
                    o.stateFlags &= ~0x20u;
            }
        }
        // A unit removed during its own firing must not be moved or recovered, so the stage ends
        // before either.
        if (u.stateFlags & kUnitRemoved)
            return StageResult::Abandon;
        if ((u.stateFlags & 0x80000u) != before)
            updateMovementValues(world, u, false);
        // Tested after the firing, so a unit that has just spent its last full shot is dealt with
        // in the same call.
        if (!canFire(u, *t))
            seekLoad(world, u, *t);
        if ((o.orderFlags & 0x8000u) || o.targetUnit != 0)
            u.stateFlags &= ~kUnchanged;
    } while (false);
    // Recovery also runs while the delay counts down. Once wear is gone, the cleared bit means
    // isSoft no longer counts the unit as soft on that ground.
    if (u.wear > 0.0f)
        recoverUnit(u);
    else
        u.stateFlags &= ~0x40000u;
    return StageResult::Continue;
}

StageResult engagementStage(UnitStepFrame& f)
{
    return runEngagementStage(f.world, f.unit, f.type, f.contact);
}
