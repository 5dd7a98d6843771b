// The daily hex pass: each region's count of hexes, the defection of unsupplied claimed
// hexes to a neighbour at war, its hex base population, the production bases of its urban
// and resource hexes, its capital candidate and notable urban hex, each hex's contested
// flag, and the day of the facilities standing on the hexes (city sizes, construction,
// maintenance, build points and the supply-source bit).
#include "nation/hex_pass.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "world/world.h"
#include "nation/hex_maps.h"
#include "world/region.h"
#include "nation/world_market.h"
#include "world/game_setup.h"
#include "world/unit_record.h"
#include "world/unit_types.h"
#include "military/unit_transfer.h"
#include "military/facilities.h"
#include "military/hex_transfer.h"
#include "military/hex_units.h"
#include "military/unit_types.h"
#include "nation/news.h"
#include "nation/region_commands.h"
#include "world/game_options.h"
#include "platform/floatmode.h"
#include "world/run_tally.h"

namespace {

constexpr uint8_t kHexContested = 0x80;   // byte 6
constexpr uint8_t kContestedLoyalty = 240;
constexpr int kDefectionTurn = 2;         // no hex defects before the third turn
constexpr uint32_t kDefenderExcluded2 = 0xA000 | 0x20;   // second flag word bits that rule a unit out
constexpr int kNewsDefection = 446;

// Settled land: a terrain whose developed-land value is set counts toward the region's
// settled hexes, and so does every urban hex.
bool settledTerrain(const World& world, const Hex& h)
{
    const size_t k = h.terrainType();
    return k < world.terrainTypes.size() && world.terrainTypes[k].col2 != 0;
}

// A unit that holds its hex for region o: in play, with elements, o's own or an ally's that
// is not at war with o, of a type that is not flagged out, and at full strength or on its
// own region's ground.
bool defends(World& world, const CUnitList& u, int o, const Hex& hex)
{
    if ((u.stateFlags2 & kDefenderExcluded2) || (u.stateFlags & (kUnitRemoved | 0x1)) || u.itemCount == 0.0f)
        return false;
    const Region* R = world.region(o);
    if (!R)
        return false;
    if (u.owner != o && !(R->simulated.allied.has(u.owner) && !R->simulated.atWar.has(u.owner)))
        return false;
    if (size_t(u.unitType) >= world.unitTypes.size() || (world.unitTypes[u.unitType].flags & 0x80000000u))
        return false;
    return u.itemCount >= 0.99f * u.fullCount || hex.owner == u.owner;
}

bool defended(World& world, int x, int y, int o)
{
    for (int d = -1; d < 6; ++d) {
        int nx = x, ny = y;
        if (d >= 0 && !hexNeighbour(world, x, y, d, nx, ny))
            continue;
        const Hex& n = world.hexes[size_t(ny) * size_t(world.header.width) + size_t(nx)];
        size_t steps = 0;
        for (const CUnitList* u = world.unitFromHandle(n.units); u && steps <= world.storedUnitCount();
             u = u->nextInHex, ++steps)
            if (defends(world, *u, o, n))
                return true;
    }
    return false;
}

// An unsupplied hex that its owner o holds against a neighbour at war with o: the neighbour
// with the most supplied hexes around it (the claimant when it has any) takes it, unless
// it has no more of them than o or a defender stands on the hex or next to it. Returns the
// hex's owner after the step.
int defection(World& world, size_t i, Hex& h)
{
    const int o = h.owner;
    const int width = world.header.width;
    const int x = int(i % size_t(width)), y = int(i / size_t(width));
    int count[kMaxRegions] = {};
    int best = -1, bestCount = 0;
    for (int d = 0; d < 6 && i != 0; ++d) {
        int nx, ny;
        if (!hexNeighbour(world, x, y, d, nx, ny))
            continue;
        const Hex& n = world.hexes[size_t(ny) * size_t(width) + size_t(nx)];
        if (n.supplyLevel <= 1)
            continue;
        if (n.owner == o) {
            ++count[o];
            continue;
        }
        const Region* N = world.region(n.owner);
        if (!N || !N->simulated.atWar.has(o))
            continue;
        if (++count[n.owner] > bestCount) {
            bestCount = count[n.owner];
            best = n.owner;
        }
    }
    if (count[h.secondRegion] > 0)
        best = h.secondRegion;
    if (best < 0 || best == o || count[best] <= count[o])
        return o;
    if (defended(world, x, y, o))
        return o;
    // The local player hears of a province lost on land.
    if (o == int(world.state.localRegion) && !hexTerrainWater(world, h)) {
        const uint32_t args[4] = {packHex(x, y), uint32_t(best), uint32_t(o), 0};
        postNewsToRegion(world, o, o, kNewsDefection, nullptr, args, 0, false);
    }
    unitHexEntry(world, h, best, 0, 15, 0, 1);
    return h.owner;
}

// ---- the facilities' day ----

constexpr uint8_t kHexHasFacilities = 0x10;   // byte 6: facilities stand here
constexpr uint8_t kTerrainSupplySource = 0x20;
constexpr uint32_t kOrderDailyWear = 0x20000000;     // order flags: the facility only wears
constexpr uint32_t kOrderHalted = 0x40000000;        // order state: construction halted
constexpr uint32_t kOrderRequest = 0x80000000u;      // order state: counted building request
constexpr uint32_t kTypeKeyStructure = 0x10;         // maintenance from the military tally
constexpr uint32_t kTypeIndustrial = 0x20;           // maintenance from the industrial tally
constexpr uint32_t kTypeWholeScale = 0x80;           // with 0x40 clear: the integer cost scale
constexpr uint32_t kType2Settlement = 0x40;          // second word: a city, sized by its hex
constexpr uint32_t kType2Research = 0x2000;          // second word: a research facility
constexpr float kResearchPointsPerItem = 0.4f;       // a day's points of a research facility's item
constexpr uint32_t kOneDayBuilding = 1u << 28;       // option word 3: flagged builds finish at once


// Named views of the type values the construction reads (UNITS columns 23, 24, 26, 29).
float typeBuildDays(const UnitType& t) { return typeBuildWorkPerItem(t); }
float typeMaterialNeed(const UnitType& t) { return t.col24; }      // product 9
float typeSupplyNeed(const UnitType& t) { return typeWeightPerItem(t); }   // product 10
float typeCost(const UnitType& t) { return typeValueMillions(t); }

float costScaleOf(const UnitType& t)
{
    return (t.flags & kTypeWholeScale) && !(t.flags & 0x40) ? kWorldCostScaleWhole : kWorldCostScale;
}

// The working rate of a hex, for its production and for building on it: its supply level,
// and for a contested hex its loyalty to its claimant.
float hexRate(const Hex& h, int supply)
{
    if (!(h.unitBits & kHexContested))
        return float(supply) * 0.0026666666f + 0.6666666f;
    const float c = h.secondRegion == h.owner ? std::min(float(h.mapByte2) * 0.004166667f, 1.0f) : 0.0f;
    return (float(supply) * 0.008f + c + 1.0f) * 0.33333334f;
}

// A finished facility: its items have reached their authorised count.
bool completed(const CUnitList& u) { return u.fullCount > 0.0f && u.itemCount >= u.fullCount; }

// The end of construction: the building bits of both order copies go, the facility comes
// on duty, and its owner hears of it. The day's pass is no command run: the edits in flight
// stay as they were, and the copies are matched again only when none are.
void finishConstruction(World& world, CUnitList& u, const UnitType& t)
{
    const int16_t edits = u.editsInFlight;
    for (UnitOrder* o : {&u.simOrder, &u.viewOrder}) {
        o->stateFlags &= ~((1u << 24) | kOrderRequest);
        o->statusBits &= ~kOrderStatusArriving;
    }
    setUnitActive(world, u, true, true, false);
    u.editsInFlight = edits;
    if (edits == 0)
        u.viewOrder = u.simOrder;
    if (t.flags & kTypeIndustrial) {
        const uint32_t args[4] = {u.id, uint32_t(u.unitType), u.position, 0};
        if (u.owner == world.state.localRegion)
            postNewsToRegion(world, u.owner, u.owner, 291, nullptr, args, 0, false);
        return;
    }
    const uint32_t count = uint32_t(plat::floatToInt(u.itemCount));
    // A single working facility is reported with its place, a larger one with its count.
    const bool single = u.fullCount <= 1.0f;
    const uint32_t own[4] = {u.id, uint32_t(u.unitType), single ? u.position : count, 0};
    postNewsToRegion(world, u.owner, u.owner, single ? 293 : 294, nullptr, own, 0, false);
    const int others[4] = {0, 387, 387, 387};
    const uint32_t told[4] = {u.owner, count, uint32_t(u.unitType), 0};
    broadcastNews(world, u.owner, others, told);
}

// One day of building: the facility advances by the hex's rate and the support of the
// engineers around it, paid from its hex owner's treasury and stocks of products 9 and 10.
void advanceConstruction(World& world, CUnitList& u, const UnitType& t, Hex& at)
{
    Region* R = world.region(at.owner);
    if (!R)
        R = world.region(0);
    if (!R || !(u.itemCount < u.fullCount) || (u.simOrder.stateFlags & kOrderHalted))
        return;
    const float g = hexFacilitySupport(world, at);
    int supply = at.supplyLevel;
    if (g > 1.0f && u.kind == kUnitKindStructure && supply == 0)
        supply = 2;   // engineers keep a structure going on an unsupplied hex
    if (supply == 0)
        return;
    // A type without build days is built in one day's work instead of dividing by zero.
    const float days = typeBuildDays(t) > 0.0f ? typeBuildDays(t) : 1.0f;
    const bool flagged = (u.stateFlags & 1u) && (u.simOrder.stateFlags & kOrderRequest);
    float rate = hexRate(at, at.supplyLevel) * g * regionModifiers(u.owner).construction;
    if (!flagged)
        rate *= 2.0f;
    const float X = typeMaterialNeed(t) / days * regionModifiers(u.owner).material * kWorldCostScale * rate;
    const float Y = typeSupplyNeed(t) / days * kWorldCostScale * rate;
    const float M = costScaleOf(t);
    ProductRecord& p9 = R->products[9];
    ProductRecord& p10 = R->products[10];
    // The builders' materials: the day's industrial demand, met or not (the day's use follows
    // below); the product passes read both.
    p9.industrialDemandPerDay += X;
    p10.industrialDemandPerDay += Y;
    if (R->treasury < 0.0f) {
        // What the day's building would have cost is owed, not paid.
        R->military.unpaidConstruction += typeCost(t) / days * R->wealthIndex * M * rate;
        return;
    }
    if (p9.stock < X || p10.stock < Y)
        return;
    const float pay = u.itemCount == 0.0f ? M * typeCost(t) * 0.2f * R->wealthIndex
                                          : typeCost(t) / days * R->wealthIndex * M * rate;
    R->treasury -= pay;
    R->work.dayBudget.constructionSpending += pay;
    R->work.dayBudget.runOfFive[2] += pay;   // the builders' output
    p9.stock -= X;
    p10.stock -= Y;
    p9.industrialUsePerDay += X;
    p10.industrialUsePerDay += Y;
    RunTally::add(runTally().goodsUsed, double(X) + double(Y));
    u.itemCount = std::min(u.itemCount + rate / days, std::max(1.0f, u.fullCount));
    if (flagged && (newsOptions().flags3 & kOneDayBuilding))
        u.itemCount = u.fullCount;
    if (u.itemCount < u.fullCount) {
        u.workLeft = (u.fullCount - u.itemCount) * days;
        return;
    }
    u.workLeft = 0.0f;
    finishConstruction(world, u, t);
}

// The facility's upkeep of the day, by its value per build day and its region's wealth.
void payMaintenance(World& world, CUnitList& u, const UnitType& t)
{
    Region* R = world.region(u.owner);
    if (!R || !facilityPaysUpkeep(t))
        return;
    const float amount = facilityDailyUpkeep(t, u.itemCount, R->gdpc);
    const bool military = (t.flags & kTypeKeyStructure) != 0;
    R->treasury -= amount;
    R->work.dayBudget.facilityMaintenance[military ? 0 : 1] += amount;
    R->work.dayBudget.runOfFive[2] += amount;
    RunTally::add(runTally().facilityUpkeep, double(amount));
    if (military)
        RunTally::add(runTally().militaryFacilityUpkeep, double(amount));
}

// The build points a finished base gives its region, by the service it offers: ground,
// air (an airfield) or naval (a port), and the count of such bases. A finished research
// facility gives its region a research slot and research points for the day (its items at
// the points of one a day), and research build points: the fourth slot, which the world
// community's missile designs ask of a region, counts research facilities.
void countBuildPoints(World& world, const CUnitList& u, const UnitType& t)
{
    Region* R = world.region(u.owner);
    if (!R || !completed(u))
        return;
    if (t.flags2 & kType2Research) {
        const float points = u.itemCount * kResearchPointsPerItem;
        R->researchSlots = uint16_t(std::min(int(R->researchSlots) + 1, 0xFFFF));
        R->researchPoints += points;
        const int built = std::max(plat::floatToInt(u.buildValue != 0.0f ? u.buildValue : u.itemCount), 0);
        R->work.baseBuildPoints[3] = uint16_t(std::min(int(R->work.baseBuildPoints[3]) + built, 0xFFFF));
        if (R->work.baseFacilityCounts[3] < 0xFFFF)
            ++R->work.baseFacilityCounts[3];
        RunTally::add(runTally().facilityResearch, double(points));
    }
    if (!(t.flags2 & kType2Base))
        return;
    const int kind = (t.flags & kTypeAirfield) ? 1 : (t.flags2 & kType2Port) ? 2 : 0;
    const int points = std::max(plat::floatToInt(u.buildValue != 0.0f ? u.buildValue : u.itemCount), 0);
    R->work.baseBuildPoints[kind] = uint16_t(std::min(int(R->work.baseBuildPoints[kind]) + points, 0xFFFF));
    if (R->work.baseFacilityCounts[kind] < 0xFFFF)
        ++R->work.baseFacilityCounts[kind];
}

// The facilities of one hex. A hex without them is no supply source; on a hex with them the
// supply-source bit stands while its owner has a finished structure there.
void facilitiesDay(World& world, Hex& h, std::vector<CUnitList*>& units)
{
    if (!(h.unitBits & kHexHasFacilities) || h.units == 0) {
        h.terrain &= uint8_t(~kTerrainSupplySource);
        return;
    }
    // Taken first: a day's work may change the hex's list.
    units.clear();
    size_t steps = 0;
    for (CUnitList* u = world.unitFromHandle(h.units); u && steps <= world.storedUnitCount(); u = u->nextInHex, ++steps)
        if ((u->stateFlags & kUnitPlaced) && !(u->stateFlags & (kUnitRemoved | kUnitPending)) &&
            (u->itemCount != 0.0f || u->fullCount != 0.0f))
            units.push_back(u);
    bool source = false;
    for (CUnitList* u : units) {
        if (u->simOrder.orderFlags & kOrderDailyWear) {
            dailyUnitHexPass(world, *u);
            continue;
        }
        if (const UnitType* t = unitTypeById(world, u->unitType); t && (t->flags2 & kType2Settlement))
            retypeSettlement(world, *u);
        const UnitType* t = unitTypeById(world, u->unitType);
        if (!t)
            continue;
        advanceConstruction(world, *u, *t, h);
        payMaintenance(world, *u, *t);
        countBuildPoints(world, *u, *t);
        if (u->owner == h.owner && u->kind == kUnitKindStructure && completed(*u))
            source = true;
    }
    if (source)
        h.terrain |= kTerrainSupplySource;
    else
        h.terrain &= uint8_t(~kTerrainSupplySource);
}

} // namespace

bool facilityPaysUpkeep(const UnitType& t)
{
    return (t.flags & (kTypeKeyStructure | kTypeIndustrial)) && typeBuildDays(t) > 0.0f;
}

float facilityDailyUpkeep(const UnitType& t, float items, float gdpc)
{
    if (!facilityPaysUpkeep(t))
        return 0.0f;
    return (items + 1.0f) * typeCostRatio(t) * gdpc * costScaleOf(t) * 5.580357e-07f;
}

void dailyHexPass(World& world)
{
    const WorldMarket* market = worldMarketOf(world);
    const bool running = world.state.turnCounter > 0;
    const int width = world.header.width;
    // The build points and base counts are counted afresh each day from the finished bases.
    for (int r = 0; r < kMaxRegions; ++r)
        if (Region* region = world.region(r)) {
            std::fill(std::begin(region->work.baseBuildPoints), std::end(region->work.baseBuildPoints), 0);
            std::fill(std::begin(region->work.baseFacilityCounts), std::end(region->work.baseFacilityCounts), 0);
        }
    std::vector<CUnitList*> units;
    for (size_t i = 0; i < world.hexes.size(); ++i) {
        Hex& h = world.hexes[i];
        // The hex's improvements wear a day (a slot without an improvement is left alone).
        wearHexImprovement(world, h, 0);
        wearHexImprovement(world, h, 1);
        if (h.owner == 0)
            continue;
        Region* R = world.region(h.owner);
        if (!R)
            continue;
        R->work.counterAWork += 1;
        if ((h.flags & kHexUrban) || settledTerrain(world, h))
            R->work.counterBWork += 1;
        const uint32_t packed = width > 0 ? packHex(int(i % size_t(width)), int(i / size_t(width))) : 0;
        if (h.secondRegion != 0 && world.state.turnCounter >= kDefectionTurn && h.supplyLevel == 0 && width > 0) {
            // The rest of the pass counts the hex for whoever holds it after the step.
            if (Region* now = world.region(defection(world, i, h)))
                R = now;
        }
        const float p = float(decodeHexPopulation(h.value));
        float P = p;
        const float published = R->work.publishedHexBasePopulation;
        if (running && published != 0.0f && R->civilianPopulation != 0.0f)
            P = p + p / published * R->civilianPopulation;
        const bool urban = (h.flags & kHexUrban) != 0;

        if (h.supplyLevel != 0 && R->status != kRegionWorld && market) {
            const float k = hexRate(h, h.supplyLevel);
            const uint16_t resources = uint16_t(h.mapBytes14[0] | (h.mapBytes14[1] << 8));
            for (int q = 0; q < kProductCount; ++q) {
                const WorldMarketProduct& wm = market->products[q];
                const int level = (resources >> (2 * q)) & 3;
                const float A = wm.bwmterrain ? market->hexresmults[level] : 0.0f;
                const float s = R->simulated.products[q].exportShare;   // the production setting
                ProductRecord& rec = R->products[q];
                if (urban) {
                    const float urbanFactor = q == 7 ? regionModifiers(R->index).urban : 1.0f;
                    const float u = std::min(P, 50000.0f) * 0.00002f * wm.wmurbanproduction * urbanFactor * k;
                    rec.productionBase += s * u;
                    rec.urbanBase += s * u;
                    rec.potentialBase += u;
                }
                if (A != 0.0f) {
                    const float r = (P < 500.0f ? P * 0.0016f + 0.2f : 1.0f) * A * k;
                    rec.resourceBase += s * r;
                    rec.productionBase += s * r;
                    rec.potentialBase += r;
                }
            }
        }
        R->hexBasePopulation += p;
        if (!urban)
            R->work.ruralPopulation += P;
        // The most populous urban hex is the day's candidate for the capital.
        if (urban && P > R->capitalCandidatePopulation) {
            R->capitalCandidatePopulation = P;
            R->capitalCandidate = packed;
        }
        // A notable urban hex of the day, picked by the population word, the day and the game.
        if (urban && (uint32_t(h.value) + world.state.currentDay + world.setup.head.randomId + uint32_t(i)) % 127 == 0)
            R->notableHex = packed;
        // The contested flag: a hex its claimant holds is contested while its loyalty is
        // below 240; one held by another region always is.
        if (h.owner == h.secondRegion && h.mapByte2 >= kContestedLoyalty)
            h.unitBits &= uint8_t(~kHexContested);
        else
            h.unitBits |= kHexContested;
        facilitiesDay(world, h, units);
    }
    // Measured only: the most naval build points the regions held together on one day.
    uint64_t naval = 0;
    for (int r = 1; r < kMaxRegions; ++r)
        if (const Region* region = world.region(r))
            naval += region->work.baseBuildPoints[2];
    RunTally& tally = runTally();
    if (naval > tally.navalBuildPoints)
        tally.navalBuildPoints = naval;
}
