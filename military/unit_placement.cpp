// Setting a unit down on a hex: cargo, spotting, entrenchment, bases and crowding, captures
// and notices, the victory hex and the loss of stock items on foreign hexes. Also the
// placement lookups of the unit screens (until they arrive no unit is found).
#include "military/unit_placement.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "military/hex_path.h"
#include "military/hex_units.h"
#include "military/spotting.h"
#include "military/unit_removal.h"
#include "military/unit_routes.h"
#include "military/unit_transfer.h"
#include "military/unit_types.h"
#include "nation/hex_maps.h"
#include "nation/news.h"
#include "nation/relations.h"
#include "platform/floatmode.h"
#include "world/game_outcome.h"
#include "world/run_tally.h"
#include "world/hex.h"
#include "world/map_effects.h"
#include "world/region.h"
#include "world/peer_session.h"
#include "world/region_notices.h"
#include "world/session_state.h"
#include "world/setup_random.h"
#include "world/sound_cues.h"
#include "world/unit_record.h"
#include "world/unit_schedule_tables.h"
#include "world/world.h"

CUnitList* findNearestUnitOfKind(World& world, int region, int movementKind)
{
    const Region* r = world.region(region);
    if (r == nullptr)
        return nullptr;
    // Coordinates (0,0) mean that the region has no capital.
    const bool hasCapital = r->simulated.capitalx != 0 || r->simulated.capitaly != 0;
    const uint32_t capital = hasCapital ? packHex(r->simulated.capitalx, r->simulated.capitaly) : 0;
    CUnitList* best = nullptr;
    int bestDistance = 0;
    for (CLListItem* item = world.units.first; item; item = item->next) {
        CUnitList& u = *static_cast<CUnitList*>(item);
        // Passes over units that are off the map, carried, removed, pending or in reserve, since
        // none of them stands ready on a hex.
        if (u.owner != region || u.position == 0 || u.carrier || (u.stateFlags & (kUnitRemoved | kUnitPending)) ||
            (u.simOrder.statusBits & kOrderStatusReserve))
            continue;
        const UnitType* type = unitTypeById(world, u.unitType);
        if (type == nullptr || typeCarrierKind(*type) != movementKind)
            continue;
        // Without a capital the first one found; otherwise the nearest to the capital, the
        // earlier in the unit list on a tie.
        if (!hasCapital)
            return &u;
        const int d = hexDistance(world, capital, u.position);
        if (best == nullptr || d < bestDistance) {
            best = &u;
            bestDistance = d;
        }
    }
    return best;
}

namespace {
constexpr int kTypeVictory = 6001;

// Placed and pending units still pass; callers that need them excluded test those bits themselves.
bool activeUnit(const CUnitList& u)
{
    return !(u.stateFlags & kUnitRemoved) && u.unitType != 0 && !(u.simOrder.statusBits & kOrderStatusReserve);
}

// Returns the first finished base in the hex's unit chain, whoever owns it. With type flags given,
// one matching bit is enough.
const CUnitList* baseOnHex(World& world, const Hex& h, uint32_t typeFlags = 0)
{
    for (const CUnitList* b = firstUnitInHex(world, h); b; b = b->nextInHex) {
        if (!(b->stateFlags & kUnitPlaced) || (b->stateFlags & kUnitPending) || !activeUnit(*b))
            continue;
        const UnitType* t = unitTypeById(world, b->unitType);
        if (t && (t->flags2 & kType2Base) && (typeFlags == 0 || (t->flags & typeFlags)))
            return b;
    }
    return nullptr;
}

// Whether the unit could take the hex it stands on (its fire stock tested against the owner
// of `standing`).
bool captures(World& world, const CUnitList& u, int standingOwner)
{
    const UnitType* t = unitTypeById(world, u.unitType);
    if (!t || (t->flags & 0x80000000u))
        return false;
    // Ground is taken by class 0 with attack value 0 or 1, or by class 2 with attack value 6.
    // Units of other classes are never armed in this sense.
    const bool armed = (u.unitClass == 0 && typeAttack(*t, 0) + typeAttack(*t, 1) != 0) ||
                       (u.unitClass == 2 && typeAttack(*t, 6) != 0);
    // Order flag 0x4000 holds the unit back from capturing unless 0x10000 is set as well.
    if (!armed || ((u.simOrder.orderFlags & 0x4000) && !(u.simOrder.orderFlags & 0x10000)))
        return false;
    // A short load matters only on a hex the unit's region does not own. With 10 items of 2.0 each
    // the limit is 19.8.
    if (u.load1 < 0.99f * typeShotLoadPerItem(*t) * u.itemCount && standingOwner != u.owner)
        return false;
    const Region* r = world.region(u.owner);
    return !(r && (r->scenarioFlags & kRegionNoCapitalLand));
}

// A unit of a region foreign to `owner` next to the hex that could take ground.
bool foreignCaptorNearby(World& world, uint32_t hex, int owner)
{
    // A neighbour's load is judged against the owner of the hex it stands on, so a short-loaded
    // unit on its own ground still counts as a rival. The mask 0xC accepts relations 4 and 8.
    for (int d = 0; d < 6; ++d) {
        const uint32_t n = neighbourHex(world, hex, d);
        Hex* h = n ? world.hexAt(packedHexX(n), packedHexY(n)) : nullptr;
        if (!h)
            continue;
        for (const CUnitList* v = firstUnitInHex(world, *h); v; v = v->nextInHex)
            if (!(v->stateFlags & (kUnitPlaced | 0x20)) && activeUnit(*v) && (relationTo(world, owner, v->owner) & 0xC) &&
                captures(world, *v, h->owner))
                return true;
    }
    return false;
}

// The mask is the relation under which the hex is taken, 4 or 8 from the two callers. The
// neighbours are searched before the entry, whose fourth argument is 1 when no rival stands next
// to the hex.
void takeGround(World& world, CUnitList& u, Hex& hex, int mask)
{
    const bool alone = !foreignCaptorNearby(world, u.position, u.owner);
    unitHexEntry(world, hex, u.owner, alone ? 1 : 0, mask, u.unitClass, 0);
    u.stateFlags &= ~0x4000000u;
}

bool loseStockItem(World& world, CUnitList& u, Hex& hex)
{
    const UnitType* t = unitTypeById(world, u.unitType);
    if (!t || t->unitCategory != 5 || hex.owner == u.owner)
        return false;
    // Takes the highest intelligence level among the hex owner and the regions whose shared sight
    // includes that owner. At 0.01 or below nothing is ever lost.
    float top = 0.0f;
    if (const Region* r = world.region(hex.owner))
        top = r->work.intelligenceLevel;
    const int highest = std::min<int>(int(world.state.highestRegionIndex), kMaxRegions - 1);
    for (int r = 1; r <= highest; ++r)
        if (const Region* region = world.region(r); region && region->work.sharedSight.has(hex.owner))
            top = std::max(top, region->work.intelligenceLevel);
    if (!(top > 0.01f))
        return false;
    // A level of 0.5 gives 4 / 0.5 = 8, so one draw value in eight loses the item. High levels
    // would round down to 0, which cannot divide, hence the minimum of 1.
    const int modulus = std::max(plat::floatToInt(4.0f / top), 1);   // zero modulus read as 1
    // The draw comes from the unit id, the game's random id and the minute, so the same game state
    // always gives the same result.
    const uint32_t draw = u.id + world.setup.head.randomId + world.state.minuteCounter;
    if (draw % uint32_t(modulus) != 0)
        return false;
    const uint32_t args[4] = {u.owner, hex.owner, u.position, 0};
    postNewsToRegion(world, hex.owner, u.owner, 309, nullptr, args, 0, false);
    const int all[4] = {311, 311, 311, 311};
    broadcastNews(world, u.owner, all, args);
    const uint32_t at = u.position;
    const float ox = u.offsetX, oy = u.offsetY;
    removeUnit(world, u, 0);
    addMapEffect(0, at, ox, oy, 16, 100, 0xBFFFFFFFu, 1.0f);
    const int local = int(world.state.localRegion);
    bool audible = u.owner == local || !(world.setup.head.ruleFlags & kRuleFogOfWar);
    if (!audible) {
        // The sight map is indexed by the hex's position in the world's hex array. A map of
        // another size counts as unseen.
        const std::vector<uint8_t>& sight = lineOfSightMap();
        int level = sight.size() == world.hexes.size() ? sight[size_t(&hex - world.hexes.data())] : 0;
        const Region* lr = world.region(local);
        if (lr && lr->work.sharedSight.has(hex.owner))
            level = std::max(level, kVisibilityByClass[hex.flags & 3]);
        audible = level != 0;
    }
    if (audible)
        playMilitaryCue(typeSound(*t, 3), 1.0f);
    return true;
}
} // namespace

// Moves the unit's position to a hex, links it there and, in a running game, applies the effects
// of arrival. A hex of 0 takes it off the map. The unit itself is not unlinked from its old hex
// here, whereas passengers are. Null means off the map or lost, so a caller must not use the unit
// after a null result without knowing which.
Hex* placeUnitOnHex(World& world, CUnitList& u, uint32_t to, int carried)
{
    const UnitType* t = unitTypeById(world, u.unitType);
    Hex* target = to ? world.hexAt(packedHexX(to), packedHexY(to)) : nullptr;
    // Embarked units come along first.
    if (t && (t->flags & 0x300))
        if (Hex* old = u.position ? unitHex(world, u) : nullptr; old && (old->unitBits & 0x2) && old != target)
            for (CUnitList* c = firstUnitInHex(world, *old); c;) {
                // Read before unlinking, because moving the passenger changes its place in the
                // chain.
                CUnitList* next = c->nextInHex;
                if (c->unitClass == 1 && (c->stateFlags & 0x100000u) && c->simOrder.linkedUnit == u.id && c != &u) {
                    unlinkUnitFromHex(world, *old, *c);
                    // Passing 1 for carried keeps the passenger out of the entry tally and out of
                    // the arrival effects below. The carrier's own position is still the old one,
                    // which is how its passengers were found.
                    placeUnitOnHex(world, *c, to, 1);
                }
                c = next;
            }
    if (!carried && u.position != 0 && to != 0 && u.position != to)
        ++runTally().hexEntries;
    u.position = to;
    // The schedule keeps its own copy of the position, and the two must agree.
    if (u.scheduleEntry)
        u.scheduleEntry->hexPos = to;
    u.stateFlags2 &= ~(0x40000000u | 0x10000000u);
    if (!target)
        return nullptr;
    linkUnitIntoHex(world, u, *target);
    if (world.setup.head.ruleFlags & kRuleFogOfWar)
        updateUnitSpotting(world, u);

    const Region* owner = world.region(u.owner);
    const bool stock = (u.stateFlags & kUnitTypeFlag800) != 0;
    const bool running = sessionState().mode.load() == kAppGameRunning;
    // Arrival effects need a running game, a unit moving by itself and a live region. Stock items
    // skip them and meet only the loss test at the end.
    if (running && !stock && carried == 0 && owner && owner->status != 4 && owner->status != kRegionEliminated && t) {
        UnitOrder& o = u.simOrder;
        // Entrenchment delay.
        if (u.unitClass == 0) {
            // The added 0.1 and 1 keep the roots from dividing by zero. With both conditions at
            // 0.9, no experience and alertness 3, the base is about 35 - 27 = 8; a fire rate of 10
            // gives divisor 2 and a delay of about 2. Higher alertness cannot push the base under
            // 2.
            const float base = 1.0f / std::sqrt(u.condition2 + 0.1f) / std::sqrt(std::sqrt(u.experience + 1.0f)) /
                               std::sqrt(u.condition + 0.1f) * 35.0f - u.alertness * 9.0f;
            const float divisor = float(std::min<int>(typeFireRate(*t), 10)) * 0.1f + 1.0f;
            u.fireDelay = uint8_t(std::clamp(plat::floatToInt(std::max(2.0f, base) / divisor * 0.5f), 0, 250));
        } else if (u.unitClass >= 2) {
            u.fireDelay = uint8_t(std::min(int(u.fireDelay) + 2, 250));
        }
        Hex& h = *target;
        const bool friendly = hasPassage(world, u, h.owner);
        bool takes = captures(world, u, h.owner);
        bool stop = false;
        if (!friendly) {
            // A base on a hex without passage stops the unit's arrival here: crowding, notices and
            // capture below are all skipped.
            if (baseOnHex(world, h)) {
                stop = true;
                const int rel = relationTo(world, u.owner, h.owner);
                if (takes && rel == 8)
                    takes = true;   // the base's reserve units change hands with the hex
            }
        } else if (h.secondRegion != 0) {
            if (const CUnitList* b = baseOnHex(world, h)) {
                // A rocket-class unit needs an airfield; for the others any base will do. The
                // order gets state flag 0x4 and this hex as step hex, and the bits that tie the
                // unit to its linked unit are cleared.
                if (t->classByte != kMoveClassRocket || baseOnHex(world, h, kTypeAirfield)) {
                    o.stateFlags |= 0x4;
                    u.stateFlags &= ~(0x20000000u | 0x1000000u);
                    o.stepHex = u.position;
                }
                (void)b;
            } else if (t->classByte != kMoveClassRocket &&
                       u.load1 < 0.99f * typeShotLoadPerItem(*t) * u.itemCount && !(o.orderFlags & 0x6)) {
                // Without a base here, a short-loaded unit gets the same flag unless its order has
                // flag 0x2 or 0x4.
                o.stateFlags |= 0x4;
            }
        }
        // Crowding.
        if (!stop && (o.orderFlags & 0x800000) && t->classByte != kMoveClassRocket &&
            (h.unitBits & (1u << (u.unitClass & 7))) && u.position != o.destHex) {
            // The unit is already linked, so it can be among those counted: a count of 8 triggers
            // the wait.
            int n = 0;
            for (const CUnitList* v = firstUnitInHex(world, h); v; v = v->nextInHex)
                if (v->unitClass == u.unitClass && activeUnit(*v) && !(v->stateFlags & (kUnitPlaced | 0x20)) &&
                    v->owner == u.owner)
                    ++n;
            // A hold still running is not extended. The new one lasts 30 minutes.
            if (n > 7 && o.holdUntil < world.state.minuteCounter)
                o.holdUntil = world.state.minuteCounter + 30;
        }
        if (!stop && !(u.stateFlags & 0x440000u) && h.owner != 0) {
            // One active unit in relation 8 that could itself take this hex is enough to prevent
            // the capture.
            if (takes)
                for (const CUnitList* v = firstUnitInHex(world, h); v && takes; v = v->nextInHex)
                    if (activeUnit(*v) && !(v->stateFlags & 0x20) && relationTo(world, u.owner, v->owner) == 8 &&
                        captures(world, *v, h.owner))
                        takes = false;
            if (!friendly) {
                const bool visible = unitSeenBy(world, u, h.owner);
                const int rel = relationTo(world, h.owner, u.owner);
                const Region* hexOwner = world.region(h.owner);
                if ((visible || takes) && rel == 4 && hexOwner) {
                    // The news goes out only when the notice returns 0.
                    if (noticeForeignAction(world, *const_cast<Region*>(hexOwner), u.owner, 2) == 0) {
                        const uint32_t args[4] = {u.owner, u.position, 0, 0};
                        postNewsToRegion(world, h.owner, u.owner, 127, nullptr, args, 0, false);
                    }
                }
                // Under relation 4 the order must allow the capture with flag 0x10000; relation 8,
                // handled further down, needs no such flag.
                if (takes && (o.orderFlags & 0x10000) && relationTo(world, u.owner, h.owner) == 4)
                    takeGround(world, u, h, 4);
                // Read again because the notice and the capture above may have changed the
                // relation.
                const int relNow = relationTo(world, h.owner, u.owner);
                if (visible && hexOwner && (relNow == 8 || (hexOwner->simulated.policyFlags & 0x8)) &&
                    hasLocalComputerPlayer(world, h.owner)) {
                    RegionNoticeData n{};
                    n.minute = world.state.minuteCounter;
                    n.packedHex = u.position;
                    n.unit = u.id;
                    if (u.unitClass == 1) { n.value = 2000; n.kind = 11; }
                    else if (u.unitClass == 2) { n.value = 1000; n.kind = 7; }
                    else if (u.unitClass == 0) { n.value = 1500; n.kind = 8; }
                    n.wanted = 24;
                    // Class 3 has no notice kind, so nothing is pushed for it.
                    if (u.unitClass != 3)
                        pushRegionNotice(h.owner, n);
                }
            }
        }
        // The owner is read afresh from the hex, as the capture above may have changed it already.
        if (!stop && takes && target->owner != u.owner && relationTo(world, u.owner, target->owner) == 8)
            takeGround(world, u, *target, 8);
        // Cargo wakes within the next 18 minutes.
        if (!(u.stateFlags & 0x440000u))
            for (CUnitList* c = u.nextCarried; c; c = c->nextCarried)
                if (c->scheduleEntry)
                    setUnitCountdown(*c, uint16_t(unitCountdown(*c) % 18));
        // The victory hex.
        if (u.unitType == kTypeVictory && (world.state.victoryHexX || world.state.victoryHexY) &&
            packHex(world.state.victoryHexX, world.state.victoryHexY) == u.position &&
            world.state.gameOutcome == kOutcomeRunning) {
            // The outcome leaves its running value here, so a later arrival cannot decide the game
            // again.
            world.state.gameOutcome = 3;
            // One bit per region in 32-bit words: owner 37 sets bit 5 of word 1.
            world.state.winningSet[u.owner >> 5] |= 1u << (u.owner & 31);
            postEventNotice(u.owner == world.state.localRegion ? 0x63 : 0x62);
        }
    }
    // Comes last, because the unit may be gone afterwards.
    if (stock && loseStockItem(world, u, *target))
        return nullptr;
    return target;
}
