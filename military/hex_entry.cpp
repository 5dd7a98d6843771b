// The hex entry and capture pass: a region's forces take a hex (and, on request, its
// neighbours) with what stands on it, its news and the notices to the loser's computer player.
#include "military/unit_transfer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "military/facilities.h"
#include "military/hex_transfer.h"
#include "military/hex_units.h"
#include "military/unit_orders.h"
#include "military/unit_routes.h"
#include "military/unit_schedule.h"
#include "military/unit_types.h"
#include "nation/news.h"
#include "world/region.h"
#include "world/run_tally.h"
#include "world/region_notices.h"
#include "world/unit_record.h"
#include "world/world.h"

namespace {

// With this mask unitHexEntry skips both the entry rights test and the return of a hex to an
// allied home region.
constexpr int kMaskAnyOwner = 0xF;
// One bit of the relation mask, matched against the result of relationTo.
constexpr int kRelationWar = 8;
constexpr uint32_t kType2LiveBase = 1u << 4;
constexpr uint32_t kType2Producer = 1u << 5;
constexpr uint32_t kType2KeyBase = 1u << 6;

void notify(World& world, int region, int kind, int urgency, int responders, uint32_t hex)
{
    // Notices feed computer players run on this machine; for other regions the call does nothing.
    if (hasLocalComputerPlayer(world, region))
        pushRegionNotice(world, region, kind, urgency, responders, hex, 0);
}

bool isCapital(const World& world, const Hex& hex, const Region& owner)
{
    const RegionBlock& b = owner.simulated;
    // Coordinates 0,0 mean no capital, so the hex at 0,0 is not mistaken for one.
    if (b.capitalx == 0 && b.capitaly == 0)
        return false;
    return hexPackedPosition(world, hex) == packHex(b.capitalx, b.capitaly);
}

// The unrest byte moves by step within its bounds: the loser's rises while below `below`,
// the taker's falls while above 50.
void moveUnrest(Region& owner, Region& taker, int ownerStep, int below, int takerStep)
{
    // The bound decides whether a step is made, not where it ends: with step 20 and bound 200, an
    // unrest of 195 goes to 215. In the same way the taker can fall from 60 to 20 with a step of
    // 40.
    if (owner.unrest < below)
        owner.unrest = uint8_t(std::min(int(owner.unrest) + ownerStep, 255));
    if (taker.unrest > 50)
        taker.unrest = uint8_t(std::max(int(taker.unrest) - takerStep, 0));
}

bool landNeighbour(World& world, const Hex& hex)
{
    // Tells coastal water from open water, which decides whether the loss of a water facility is
    // reported.
    for (int d = 0; d < 6; ++d)
        if (const Hex* n = hexNeighbourOf(world, hex, d); n && !hexBareWater(world, *n))
            return true;
    return false;
}

// A unit fit to defend a hex against a taker.
bool fitDefender(World& world, const CUnitList& u, const Hex& on)
{
    if ((u.stateFlags & (kUnitPlaced | kUnitRemoved | 0x20)) || u.unitType == 0 ||
        (u.simOrder.statusBits & kOrderStatusReserve))
        return false;
    const UnitType* t = unitTypeById(world, u.unitType);
    if (!t || (t->flags & 0x80000000u))
        return false;
    const bool armed = (u.unitClass == 0 && typeAttack(*t, 0) + typeAttack(*t, 1) > 0) ||
                       (u.unitClass == 2 && typeAttack(*t, 6) > 0);
    if (!armed)
        return false;
    if ((u.simOrder.optionFlags & 0x4000) && !(u.simOrder.orderFlags & 0x10000))
        return false;
    // The hex given is the one the unit stands on, which may be a neighbour of the hex being
    // defended. On its own region's ground a unit defends even with load1 run down.
    return u.load1 >= 0.99f * typeShotLoadPerItem(*t) * u.itemCount || on.owner == u.owner;
}

// A defender of the neighbour n against the taker: a fit unit at war with the taker on n or
// next to it, or a fit unit of n's owner or its ally next to n that n's owner sees.
bool defended(World& world, const Hex& n, int taker)
{
    const Region* t = world.region(taker);
    // The first pass covers seven hexes, with index 6 as n itself, and the second just the six
    // around it. One fit unit in either pass is enough.
    for (int pass = 0; pass < 2; ++pass)
        for (int d = 0; d < (pass == 0 ? 7 : 6); ++d) {
            const Hex* h = d == 6 ? &n : hexNeighbourOf(world, n, d);
            if (!h)
                continue;
            for (const CUnitList* u = firstUnitInHex(world, *h); u; u = u->nextInHex) {
                if (!fitDefender(world, *u, *h))
                    continue;
                if (pass == 0) {
                    // Any region at war with the taker counts here, whoever owns n, and the unit
                    // need not be seen.
                    if (u->owner != taker && t && t->simulated.atWar.has(u->owner))
                        return true;
                } else {
                    const int rel = relationTo(world, n.owner, u->owner);
                    // Friends of n's owner help only if that owner can see them.
                    if ((rel == 1 || rel == 2) && unitSeenBy(world, *u, n.owner))
                        return true;
                }
            }
        }
    return false;
}

void capRating(float& r, float factor)
{
    // Ratings grow by a factor but stop at 1: 0.95 times 1.1 gives 1.
    r = std::min(r * factor, 1.0f);
}

// Part of the loser's treasury goes to the taker.
void seizeTreasury(World& world, Region& owner, Region& taker, float share, float extra, bool reportEmpty)
{
    // Written as a negation so that a NaN treasury is also treated as empty and does not spread to
    // the taker.
    if (!(owner.treasury > 0.0f)) {
        if (reportEmpty) {
            const uint32_t args[4] = {owner.index, 0, 0, 0};
            createNewsItem(world, taker.index, true, 999, owner.index, nullptr, args, 0, 0);
        }
        return;
    }
    // Half the hex's population share plus a fixed part: a treasury of 1000 with share 0.2 and
    // extra 0.1 yields 100 + 100 = 200. The same amount is added and taken away, so the total
    // stays the same.
    const float amount = share * owner.treasury * 0.5f + owner.treasury * extra;
    taker.treasury += amount;
    owner.treasury -= amount;
    // Despite its name, the flag governs the news of a successful seizure as well.
    if (!reportEmpty)
        return;
    const uint32_t toTaker[4] = {owner.index, floatWord(amount), 0, 0};
    createNewsItem(world, taker.index, true, 140, owner.index, nullptr, toTaker, 0, 0);
    const uint32_t toOwner[4] = {floatWord(amount), taker.index, 0, 0};
    createNewsItem(world, owner.index, true, 141, taker.index, nullptr, toOwner, 0, 0);
}

void clearFacilityDestinations(World& world, Hex& hex)
{
    for (int s = 0; s <= kBaseSlot; ++s)
        if (CUnitList* f = hexFacilityInSlot(world, hex, s, true)) {
            // Both copies of the order are cleared, or the view and the simulation would show
            // different destinations.
            f->viewOrder.destHex = 0;
            f->simOrder.destHex = 0;
        }
}

float hexShare(const Hex& hex, const Region& owner)
{
    const float a = hexPopulationShare(hex.value);
    // A region without population gives a share of 0 instead of a division by zero.
    return owner.totalPopulation > 0.0f ? a / owner.totalPopulation : 0.0f;
}

// Deals with one live facility of a hex being taken (steps a to g).
void handleFacility(World& world, Hex& hex, CUnitList& f, Region& owner, Region& taker, bool keepRegion, int mask)
{
    // The branches exclude one another and their order sets the priority: capital, live base,
    // producer, key base, then the rest. A capital base is therefore not also handled as a key
    // base.
    const UnitType* t = unitTypeById(world, f.unitType);
    if (!t)
        return;
    const uint32_t at = hexPackedPosition(world, hex);
    const bool war = !keepRegion && (mask & kRelationWar);
    const bool atHome = hex.secondRegion == owner.index;
    // A taker regaining its home hex keeps 98 percent of a facility, any other taker 90.
    const float f0 = hex.secondRegion == taker.index ? 0.98f : 0.9f;
    const float s = owner.alertlevel + owner.generalRatings[1];
    // The loser's alert level and second rating lower what can be kept, more so at home or on a
    // hex with flag 0x20. A sum of 0.4 gives 0.8 there and 0.96 elsewhere; with 0.9 as the other
    // limit, kept becomes 0.8 or 0.9.
    const float y = (atHome || (hex.flags & 0x20)) ? std::max(1.0f - s * 0.5f, 0.5f) : std::max(1.0f - s * 0.1f, 0.8f);
    const float kept = std::min(f0, y);
    // The pending amount is drained before any branch can return, so no branch leaves it with the
    // base.
    if (f.kind == kBaseSlot && f.pendingCount != 0.0f)
        drainBasePending(world, f);

    if (f.kind == kBaseSlot && isCapital(world, hex, owner)) {
        // Handing over with keepRegion skips the notices, news and rating changes of a fallen
        // capital, but the treasury is still seized below.
        if (!keepRegion) {
            notify(world, owner.index, 8, 10000, 42, at);
            notify(world, owner.index, 4, 10000, 36, at);
            notify(world, owner.index, 12, 10000, 36, at);
            if (mask & kRelationWar) {
                const int ids[4] = {150, 150, 150, 150};
                const uint32_t args[4] = {owner.index, at, 0, 0};
                broadcastNews(world, owner.index, ids, args);
                const uint32_t lost[4] = {taker.index, at, 0, 0};
                createNewsItem(world, owner.index, true, 167, taker.index, nullptr, lost, 0, 0);
                owner.generalRatings[0] *= 0.8f;
                owner.generalRatings[1] *= 0.9f;
                capRating(taker.generalRatings[0], 1.1f);
                capRating(taker.generalRatings[1], 1.1f);
                moveUnrest(owner, taker, 20, 200, 40);
            }
        }
        seizeTreasury(world, owner, taker, hexShare(hex, owner), 0.1f, true);
        return;
    }
    // The test is on the hex, not on f, so a facility that shares its hex with a live base is
    // handled here as well.
    if (hexFacilityWithFlags2(world, hex, kType2LiveBase)) {
        transferHexUnitsByRelation(world, hex, taker.index, -1);
        setOrderFlags2(world, f, 1, 0x8000000u, false);
        if (war)
            setUnitCount(world, f, f.itemCount * f0);
        // After the loss, less than one whole item is too little to go on with its orders.
        if (f.itemCount < 1.0f)
            resetUnitOrder(world, f, true, true);
        if (war) {
            f.stateFlags &= ~0x4000000u;
            f.stateFlags2 &= ~0x10000000u;
            // A captured live base starts without any load for its new owner.
            f.load0 = f.load1 = f.load2 = 0.0f;
            const int ids[4] = {337, 337, 337, 337};
            const uint32_t args[4] = {taker.index, owner.index, uint32_t(f.unitType), at};
            broadcastNews(world, taker.index, ids, args);
            const bool on = !(f.simOrder.statusBits & kOrderStatusReserve);
            // A base in reserve counts as level 0, giving urgency 1000 and 24 responders. Level 3
            // gives 4000 and 42, and costs the loser 3 and 4 percent of its two ratings.
            const int v = on ? typeLevel(*t) : 0;
            notify(world, owner.index, 13, std::min((v + 1) * 1000, 10000), (v * 3 + 12) * 2, at);
            owner.generalRatings[0] *= 1.0f - float(v) * 0.01f;
            owner.generalRatings[1] *= 0.99f - float(v) * 0.01f;
            capRating(taker.generalRatings[0], 1.01f);
            capRating(taker.generalRatings[1], 1.02f);
        }
        return;
    }
    if (t->flags2 & kType2Producer) {
        if (!war)
            return;
        // A product the loser's policy guards keeps only the kept fraction.
        float share = f0;
        if ((t->flags2 & 0x1) && (regionFlagsOf(owner) & 0x10))
            if (const float* out = typeProductTable(world, *t)) {
                // Finds the product with the largest output; on a tie the lower index wins. If the
                // loser's policy mask names that product, the taker gets the kept fraction, which
                // is at most f0.
                int best = -1;
                for (int j = 0; j < kProductCount; ++j)
                    if (out[j] > 0.0f && (best < 0 || out[j] > out[best]))
                        best = j;
                if (best >= 0 && (productPolicyMaskOf(owner) & (1u << best)))
                    share = kept;
            }
        setUnitCount(world, f, share * f.itemCount);
        const int ids[4] = {398, 0, 0, 0};
        const uint32_t args[4] = {owner.index, uint32_t(f.unitType), at, taker.index};
        broadcastNews(world, owner.index, ids, args);
        // Measured after the reduction: a remaining count of 2 gives urgency 6000 and (6 + 4) * 6
        // = 60 responders.
        const int u = int(std::lround(f.itemCount * 3000.0f));
        const bool water = hexBareWater(world, hex);
        // Land producers are reported as kind 14 and those in open water as kind 7. One in water
        // beside land gives no notice.
        if (!water)
            notify(world, owner.index, 14, std::min(u, 10000), (u / 1000 + 4) * 6, at);
        else if (!landNeighbour(world, hex))
            notify(world, owner.index, 7, std::min(u, 10000), (u / 1000 + 4) * 6, at);
        moveUnrest(owner, taker, 1, 160, 2);
        return;
    }
    if ((t->flags2 & kType2KeyBase) && f.kind == kBaseSlot && war) {
        const int id = atHome ? 1000 : 397;
        const int ids[4] = {id, id, id, id};
        const uint32_t args[4] = {owner.index, uint32_t(f.unitType), at, taker.index};
        broadcastNews(world, owner.index, ids, args);
        float w = typeImportance(*t);
        const float held = std::min(float(hex.mapByte2) / 240.0f, 1.0f);
        // At home the hex's second map byte adds up to 0.2 to the base's weight.
        if (atHome)
            w = std::min(held * 0.2f + w, 1.0f);
        // A weight of 0.5 gives urgency 4500 and (4 + 4) * 6 = 48 responders, as the division
        // drops the fraction.
        const int u = int(w * 9000.0f);
        notify(world, owner.index, 12, std::min(u, 10000), (u / 1000 + 4) * 6, at);
        owner.generalRatings[0] *= 0.995f - w * 0.01f;
        owner.generalRatings[1] *= 0.99f - w * 0.01f;
        // Raised after the loser's notice and ratings are done, so it increases the gain of a
        // taker regaining its home and not the loser's loss.
        if (hex.secondRegion == taker.index)
            w = std::min(held + w, 1.0f);
        // The first rating grows just while it is below 0.75; the second grows regardless, up to
        // 1.
        if (taker.generalRatings[0] < 0.75f)
            capRating(taker.generalRatings[0], 1.0f + w * 0.01f);
        capRating(taker.generalRatings[1], 1.01f + w * 0.01f);
        moveUnrest(owner, taker, 1, 200, 2);
        // Unlike the capital's, this seizure has no fixed part and brings no news.
        seizeTreasury(world, owner, taker, hexShare(hex, owner), 0.0f, false);
        return;
    }
    if (f.itemCount < 1.0f)
        resetUnitOrder(world, f, true, true);
    if (war) {
        int u = 0;
        // Each of the two improvement slots in use adds 500. Both together on land give urgency
        // 2000 and 30 responders; none gives 1000 and 24.
        for (int slot = 0; slot < 2; ++slot)
            if (improvementNibble(hex, slot, true) & 3)
                u += 500;
        const bool water = hexBareWater(world, hex);
        if (water && !landNeighbour(world, hex) && u == 0)
            notify(world, owner.index, 7, 2500, 24, at);
        else if (!water)
            notify(world, owner.index, 15, std::min(u + 1000, 10000), (u / 1000 + 4) * 6, at);
    }
}

} // namespace

// Returns the number of hexes that changed hands. The neighbours are dealt with first, then the
// hex is tested, its facilities are handled under the old owner, and the owner is switched before
// they are passed on.
int unitHexEntry(World& world, Hex& hex, int region, int visitNeighbours, int relationMask, int movementKind,
                 int keepRegion)
{
    Region* taker = world.region(region);
    if (!taker)
        return 0;
    int count = 0;
    const uint32_t at = hexPackedPosition(world, hex);

    // With the war mask the loop runs even when neighbours are not to be taken, because it also
    // drains their bases and warns of a nearby capital.
    if (visitNeighbours || relationMask == kRelationWar) {
        for (int d = 0; d < 6; ++d) {
            Hex* n = hexNeighbourOf(world, hex, d);
            if (!n || n->owner == region)
                continue;
            Region* nOwner = world.region(n->owner);
            if (relationTo(world, region, n->owner) & relationMask) {
                if (CUnitList* base = hexFacilityInSlot(world, *n, kBaseSlot, true); base && base->pendingCount > 0.0f)
                    drainBasePending(world, *base);
                if (CUnitList* deck = hexFacilityWithFlags2(world, *n, kType2LiveBase)) {
                    const UnitType* t = unitTypeById(world, deck->unitType);
                    // A live base with a deck has its hex's reserve units rehomed while it is
                    // still in the old owner's hands.
                    if (t && typeDeckCapacity(*t) != 0 && !(deck->simOrder.statusBits & kOrderStatusReserve))
                        rehomeHexReserveUnits(world, *n, false, false, -1, -1);
                }
            }
            // A neighbouring capital is announced as threatened but not taken along; it has to be
            // entered itself.
            if (nOwner && n->owner != 0 && isCapital(world, *n, *nOwner)) {
                const int ids[4] = {336, 336, 336, 336};
                const uint32_t args[4] = {uint32_t(region), n->owner, hexPackedPosition(world, *n), 0};
                broadcastNews(world, region, ids, args);
                notify(world, n->owner, 1, 10000, 42, hexPackedPosition(world, *n));
                notify(world, n->owner, 8, 10000, 42, at);
                notify(world, n->owner, 4, 10000, 36, at);
            } else if (visitNeighbours && !defended(world, *n, region)) {
                // The inner call does not take its own neighbours, so the capture spreads one ring
                // at most.
                count += unitHexEntry(world, *n, region, 0, relationMask, movementKind, 0);
            }
        }
    }

    const bool water = hexTerrainWater(world, hex);
    // Unowned water cannot be claimed and movement kind 2 cannot take land. The neighbours taken
    // above still count, so this returns the count and not 0.
    if ((water && hex.owner == 0) || (!water && movementKind == 2))
        return count;
    // The taker's entry rights for the movement kind.
    if (relationMask != kMaskAnyOwner && movementKind < 3) {
        RegionSet row;
        rebuildEntryRights(*taker, movementKind, row);
        // Rights are those of the taker, even if the hex then goes to an ally below.
        if (!row.has(hex.owner))
            return count;
    }
    if (hex.owner == region || !(relationTo(world, region, hex.owner) & relationMask))
        return count;

    // A hex at home for an ally of the taker goes back to its home region.
    int newOwner = region;
    if (!keepRegion && relationMask != kMaskAnyOwner) {
        const int home = hex.secondRegion;
        // If region 3 takes a hex of region 5 whose home is region 7, a live ally of 3 and not at
        // war with it, the hex goes to 7. From here on the gains and news go to that region.
        if (home != 0 && home != region && home != hex.owner && isLive(world.region(home)) &&
            taker->simulated.allied.has(unsigned(home)) && !taker->simulated.atWar.has(unsigned(home)))
            newOwner = home;
    }
    Region* gainer = world.region(newOwner);
    Region* owner = world.region(hex.owner);

    clearFacilityDestinations(world, hex);
    // The facilities are gathered first, because the calls below may change the hex's unit list
    // during the walk.
    std::vector<CUnitList*> facilities;
    for (CUnitList* u = firstUnitInHex(world, hex); u; u = u->nextInHex)
        if ((u->stateFlags & kUnitPlaced) && !(u->stateFlags & (kUnitRemoved | kUnitExcluded)) && u->unitType != 0)
            facilities.push_back(u);
    for (CUnitList* f : facilities) {
        // Losses and seizures need both sides; the orders are reset even when one has no region
        // record.
        if (owner && gainer)
            handleFacility(world, hex, *f, *owner, *gainer, keepRegion != 0, relationMask);
        f->simOrder.stateFlags &= ~(1u << 30);
        countOrderEdit(*f, 1);
        resetOrderFlags2(world, *f, true, false, false);
        setUnitActive(world, *f, false, false, true);
        setUnitActive(world, *f, true, false, true);
    }

    // The hand-over.
    ++count;
    // Worked out once, so the loser's and the gainer's land counts change by the same kind of hex.
    const bool land = hexLandCost(world, hex) != 0 || (hex.flags & 0x40);
    if (owner)
        owner->addLand(-1, land);
    if (gainer)
        gainer->addLand(1, land);
    // Saved before the switch, because the facility filter and the news still need the loser.
    const int oldOwner = hex.owner;
    hex.owner = uint8_t(newOwner);
    // Called after the new owner is written, so whatever depends on ownership sees the new state.
    world.hexOwnerChanged(hex);
    ++runTally().hexesTaken;
    // The facilities serve their new owner.
    for (CUnitList* f : facilities)
        if (f->owner == oldOwner) {
            setUnitOwner(world, *f, newOwner);
            fileUnit(world, ScheduleTableKind::Active, *f);
        }
    // Cleared a second time so that the facilities begin under the new owner without a destination
    // from the steps in between.
    clearFacilityDestinations(world, hex);
    recomputeHexFeatureBits(world, hex);

    if (NewsTemplate* tmpl = newsTemplate(1); tmpl && newsFrequencyRuleFires(*tmpl, world.state.currentDay)) {
        const uint32_t args[4] = {at, uint32_t(oldOwner), 0, 0};
        postNewsToRegion(world, newOwner, newOwner, 1, nullptr, args, 0, false);
    }
    return count;
}
