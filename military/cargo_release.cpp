// The cargo release and covert missions stage of a free unit's minute: a carrier lets its
// riders off near their second hex or at its destination, a computer-led transport lands its
// troops next to an undefended enemy coast, a unit marks its hex with a road, and a covert
// unit travels hidden to its target and sabotages or steals there. Last the sighting timer of
// units that report sightings.
#include <algorithm>
#include <cstdint>
#include <iterator>

#include "military/combat.h"
#include "military/embark.h"
#include "military/facilities.h"
#include "military/hex_path.h"
#include "military/hex_units.h"
#include "military/spotting.h"
#include "military/unit_combat.h"
#include "military/unit_orders.h"
#include "military/unit_routes.h"
#include "military/unit_stages.h"
#include "military/unit_transfer.h"
#include "military/unit_types.h"
#include "nation/news.h"
#include "nation/research_queue.h"
#include "nation/technology_tree.h"
#include "world/hex.h"
#include "world/region.h"
#include "world/technology.h"
#include "world/unit_record.h"
#include "world/unit_schedule_tables.h"
#include "world/world.h"

namespace {
constexpr uint32_t kUnchanged = 0x2000000;
constexpr uint32_t kUnload = 0x04000000;        // order flag: riders leave the carrier
constexpr uint32_t kNeedsBaseAtSecond = 0x10000000;
constexpr uint32_t kCovert = 0x20;
constexpr int kTechnologyTheftFacility = 21100;
constexpr int kDesignTheftFacility = 21210;     // 21210..21213: designs of carrier kind 0..3
constexpr uint32_t kMissionWait = 720;          // minutes before a mission acts
constexpr uint32_t kSabotagePeriod = 5760;
constexpr int kNewsSabotageOwn = 856, kNewsSabotaged = 847;
constexpr int kNewsTechStolenOwn = 841, kNewsTechStolen = 833;
constexpr int kNewsDesignStolenOwn = 908, kNewsDesignStolen = 907;

// Sighting reports by unit category, in units of four hours; other categories take the default.
constexpr uint16_t kSightingPeriods[16] = {6, 6, 6, 6, 1, 1, 3, 3, 6, 6, 6, 6, 6, 6, 1, 6};
constexpr uint16_t kDefaultSightingPeriod = 6;

Hex* hexAtPacked(World& world, uint32_t packed)
{
    return packed ? world.hexAt(packedHexX(packed), packedHexY(packed)) : nullptr;
}

// Every carried unit but the stock items is told to leave the carrier at its next minute.
void releaseRiders(World& world, CUnitList& carrier, uint32_t secondHex, bool setSecond)
{
    const uint32_t now = world.state.minuteCounter;
    for (CUnitList* r = carrier.nextCarried; r; r = r->nextCarried) {
        if (r->stateFlags & kUnitTypeFlag800)
            continue;
        r->simOrder.orderFlags |= kUnload;
        r->lastOrderMinute = now;
        r->stateFlags &= ~kUnchanged;
        setUnitCountdown(*r, 0);
        countOrderEdit(*r, 1);
        if (setSecond) {
            r->simOrder.secondHex = secondHex;
            countOrderEdit(*r, 1);
        }
    }
    carrier.simOrder.orderFlags &= ~kUnload;
}

// Hostile land units on the hex that would meet a landing.
int coastDefenders(World& world, const CUnitList& transport, const Hex& hex)
{
    const Region* own = world.region(transport.owner);
    if (!own)
        return 0;
    const int s = targetSubclass(world, transport);
    int count = 0;
    for (const CUnitList* d = firstUnitInHex(world, hex); d; d = d->nextInHex) {
        if (d->unitClass != 0 || (d->stateFlags & (kUnitPlaced | kCovert)) || !unitEngageable(*d))
            continue;
        if (d->owner == transport.owner || !own->simulated.atWar.has(d->owner) ||
            !unitSeenBy(world, *d, transport.owner))
            continue;
        const UnitType* dt = unitTypeById(world, d->unitType);
        if (!dt || typeAttack(*dt, s) == 0 || !unitCanTakeGround(world, *d, &hex))
            continue;
        ++count;
    }
    return count;
}

// A computer-led transport under way puts its troops ashore on the first undefended enemy
// coast hex beside it.
void landOnEnemyCoast(World& world, CUnitList& u)
{
    const Region* own = world.region(u.owner);
    if (!own)
        return;
    for (int d = 0; d < 6; ++d) {
        const uint32_t n = neighbourHex(world, u.position, d);
        const Hex* h = hexAtPacked(world, n);
        if (!h || hexBareWater(world, *h) || !own->simulated.atWar.has(h->owner) ||
            own->simulated.allied.has(h->owner))
            continue;
        if (coastDefenders(world, u, *h) == 0) {
            releaseRiders(world, u, n, true);
            return;
        }
    }
}

// A covert unit slips out of its hex (whose marks follow the units left) and on to the next;
// false when it did not survive.
bool slipTo(World& world, CUnitList& u, uint32_t to)
{
    leaveHexList(world, u);
    return resolveFire(world, u, to, 0) != nullptr;
}

// Whether the region has a unit design: known to it, with both prerequisites met.
bool hasDesign(const World& world, int design, int region)
{
    if (design == 0)
        return true;
    if (design < 0 || size_t(design) >= world.unitTypes.size() || world.unitTypes[size_t(design)].name == 0)
        return false;
    return ResearchItem::isAvailable(world, {design, kResearchDesign}, region) &&
           knowsDesign(world, design, region);
}

// The research project of the region for the item is cancelled in both copies.
void dropResearch(World& world, Region& region, int kind, int item)
{
    if (CResearchList* p = findResearchProject(world, region.index, kind, item)) {
        alterResearchCommand(world, region, 0, p->id, 0);
        alterResearchCommand(world, region, 1, p->id, 0);
    }
}

void stealTechnology(World& world, CUnitList& u, Region& thief, const Hex& hex, int32_t w)
{
    const int t = w % 1024;
    if (t < 1 || size_t(t) >= world.technologies.size())
        return;
    Technology& tech = world.technologies[size_t(t)];
    if (tech.level == 0 || !tech.knownBy.has(hex.owner) || tech.knownBy.has(u.owner))
        return;
    for (const int16_t p : tech.prerequisites) {
        if (p == 0)
            continue;
        if (p < 0 || size_t(p) >= world.technologies.size() || !world.technologies[size_t(p)].knownBy.has(u.owner) ||
            !prerequisitesResearched(world, u.owner, p, false))
            return;
    }
    dropResearch(world, thief, kResearchTechnology, t);
    tech.knownBy.add(u.owner);
    const uint32_t args[4] = {uint32_t(t), 0, 0, 0};
    postNewsToRegion(world, u.owner, u.owner, kNewsTechStolenOwn, nullptr, args, 0, false);
    postNewsToRegion(world, hex.owner, hex.owner, kNewsTechStolen, nullptr, args, 0, false);
}

void stealDesign(World& world, CUnitList& u, Region& thief, const Hex& hex, int kind, int32_t w)
{
    const int t = w % 22000;
    if (t < 1 || size_t(t) >= world.unitTypes.size())
        return;
    UnitType& type = world.unitTypes[size_t(t)];
    if (type.name == 0 || typeCarrierKind(type) != kind || !hasDesign(world, t, hex.owner) ||
        hasDesign(world, t, u.owner) || !ResearchItem::isAvailable(world, {t, kResearchDesign}, u.owner))
        return;
    dropResearch(world, thief, kResearchDesign, t);
    type.knownBy[u.owner >> 3] |= uint8_t(1u << (u.owner & 7));
    const uint32_t own[4] = {hex.owner, uint32_t(t), type.unitCategory, 0};
    const uint32_t theirs[4] = {uint32_t(t), type.unitCategory, 0, 0};
    postNewsToRegion(world, u.owner, u.owner, kNewsDesignStolenOwn, nullptr, own, 0, false);
    postNewsToRegion(world, hex.owner, hex.owner, kNewsDesignStolen, nullptr, theirs, 0, false);
}

// A covert unit at its target in another region's territory.
void runMission(World& world, CUnitList& u, Hex& hex)
{
    const uint32_t v = world.setup.head.randomId + world.state.currentDay + u.id + world.state.minuteCounter;
    const uint8_t slot = uint8_t((u.id + v) % 7);
    CUnitList* facility = nullptr;
    for (CUnitList* c = firstUnitInHex(world, hex); c && !facility; c = c->nextInHex)
        if ((c->stateFlags & kUnitPlaced) && !(c->stateFlags & (kUnitRemoved | kUnitPending)) && c->unitType != 0 &&
            c->kind == slot)
            facility = c;
    const uint32_t mission = u.simOrder.typeBits;
    if ((mission & 0x4) && v % kSabotagePeriod == 0 && facility) {
        const uint32_t args[4] = {uint32_t(facility->unitType), 0, 0, 0};
        postNewsToRegion(world, u.owner, u.owner, kNewsSabotageOwn, nullptr, args, 0, false);
        postNewsToRegion(world, hex.owner, hex.owner, kNewsSabotaged, nullptr, args, 0, false);
        facility->itemCount *= 0.7f;
    }
    if (!(mission & 0x2) || !facility)
        return;
    const int d = world.setup.head.difficulty[0];
    const float quotient = u.condition > 0.0f ? float(1440 * d + 4320) / u.condition : 0.0f;
    const uint32_t period = quotient >= 1.0f && quotient < 4294967040.0f ? uint32_t(quotient) : 0;
    // The console's research cheat (every cost 1.0) makes every step an attempt, but only in a
    // game on one machine: the peers of a network game would not follow.
    const bool cheat = !world.networkSession && !world.technologies.empty() && world.technologies[0].cost == 1.0f;
    if (!((period != 0 && v % period == 0) || cheat))
        return;
    Region* thief = world.region(u.owner);
    if (!thief)
        return;
    const int32_t w = int32_t(u.id + v);
    if (facility->unitType == kTechnologyTheftFacility)
        stealTechnology(world, u, *thief, hex, w);
    else if (facility->unitType >= kDesignTheftFacility && facility->unitType <= kDesignTheftFacility + 3)
        stealDesign(world, u, *thief, hex, facility->unitType - kDesignTheftFacility, w);
}

// Returns false when the unit was lost on its way.
bool covertStep(UnitStepFrame& f)
{
    World& world = f.world;
    CUnitList& u = f.unit;
    const UnitOrder& o = u.simOrder;
    if ((o.typeBits & 0xFF) == 0) {
        if (o.stepHex && o.stepHex != u.position)
            return slipTo(world, u, o.stepHex);
        return true;
    }
    if (world.state.minuteCounter - u.lastOrderMinute <= kMissionWait)
        return true;
    if (o.destHex && o.destHex != u.position)
        return slipTo(world, u, o.destHex);
    Hex* hex = u.position ? unitHex(world, u) : nullptr;
    if (hex && hex->owner != u.owner)
        runMission(world, u, *hex);
    return true;
}
} // namespace

StageResult cargoReleaseStage(UnitStepFrame& f)
{
    World& world = f.world;
    CUnitList& u = f.unit;
    UnitOrder& o = u.simOrder;
    const UnitType* t = f.type;
    if (!t)
        return StageResult::Continue;

    if (o.orderFlags & kUnload) {
        bool released = false;
        if (u.carrierKind == 2 && o.secondHex) {
            const Hex* second = hexAtPacked(world, o.secondHex);
            const bool baseOk = !(t->flags & kNeedsBaseAtSecond) || (second && hexHoldsPort(world, *second));
            if (baseOk && hexDistance(world, u.position, o.secondHex) <= 1) {
                releaseRiders(world, u, o.secondHex, true);
                released = true;
            }
        }
        if (!released && u.nextCarried && (o.destHex == 0 || o.destHex == u.position)) {
            releaseRiders(world, u, 0, false);
            released = true;
            if (t->classByte == kMoveClassRocket) {
                resetOrderDestination(world, u, 1, false);
                int scratch[8] = {};
                advanceUnitMovement(world, u, scratch, 0, 0);
            }
        }
        const Region* own = f.owner;
        if (!released && o.destHex && o.destHex != u.position && own && own->status != kRegionHuman &&
            u.carrierKind == 2 && !(t->flags & kNeedsBaseAtSecond))
            landOnEnemyCoast(world, u);
    }

    // The road mark.
    if ((o.orderFlags & 0x20) && (t->flags & (1u << 25)) && !(u.stateFlags & 0x100) && f.hex && f.holdMark)
        f.hex->flags |= 0x08;

    if ((u.stateFlags & kCovert) && !covertStep(f))
        return StageResult::Abandon;

    // The sighting timer.
    if (u.wakeTimer == 0 && typeSensor(*t, 0) != 0 && (world.setup.head.ruleFlags & kRuleFogOfWar)) {
        const uint16_t period =
            u.category < std::size(kSightingPeriods) ? kSightingPeriods[u.category] : kDefaultSightingPeriod;
        u.wakeTimer = uint16_t(std::min<uint32_t>(240u * period, 0xFFFFu));
    }
    return StageResult::Continue;
}
