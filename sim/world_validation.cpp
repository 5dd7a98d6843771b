// The start-of-game validation: region numbering and starting economy, the scenario's
// technology, design and relation lists, region numbers of the map translated to region
// indices, coastal water, unit types, links, strength, owners, bases and city sizes.
#include "sim/world_validation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "core/app_window.h"
#include "core/log.h"
#include "core/record_text.h"
#include "world/scenario.h"
#include "world/unit_record.h"
#include "world/unit_types.h"
#include "world/world.h"
#include "military/facilities.h"
#include "military/hex_units.h"
#include "nation/region_commands.h"
#include "nation/hex_maps.h"
#include "world/region.h"
#include "nation/relations.h"
#include "nation/research_queue.h"
#include "world/technology.h"
#include "world/world_market.h"
#include "world/session_state.h"
#include "world/game_options.h"
#include "world/unit_text.h"
#include "military/unit_placement.h"
#include "military/unit_step.h"
#include "military/unit_types.h"

namespace {

constexpr uint32_t kSetupBitsClearedAtStart = 0x40;
constexpr uint32_t kOptionBitsClearedAtStart = 0x8 | 0x10 | 0x20 | 0x8000000;
constexpr float kStartGeneralRating = 0.75f;
constexpr uint32_t kBlockMarketStateMask = 0x700;
constexpr uint32_t kBlockMarketStateStart = 0x800;
constexpr uint8_t kHexCoastal = 0x20;
constexpr int kHighestRegionNumber = 12899;
// New-game defaults: the computer player's per-class response levels and the entry-rights
// word of the region block.
constexpr int kStartResponseLevelCount = 3;
constexpr int kStartResponseLevel = 100;
constexpr uint32_t kStartRegionFlags = 0x20 | 0x80 | 0x100;
// Stock-item lots (missiles) a region may have in production at once, when the scenario
// sets no limit; the computer players' missile buying keeps within it.
constexpr uint16_t kStartSpecialRequestLimit = 4;
constexpr size_t kUnitOwnerHundredsOffset = 20; // the owner's hundreds in the stored unit image
constexpr size_t kUnitItemsOffset = 140;        // the unit's items (forces column 12)
constexpr uint32_t kUnitBad = 0x8000;
constexpr uint32_t kUnitUnscheduled = 0x40000000;
constexpr uint32_t kOrderInReserve = 0x1;       // order word 15
constexpr uint32_t kOrderNotCounted = 0x2;      // order word 15
constexpr uint32_t kOrderMissileMode = 0x2000;  // order word 13
constexpr uint32_t kTechnologyStartsKnown = 0x2;
constexpr uint32_t kTypeStructure = 0x1;        // first flag word
constexpr uint32_t kTypeStartsAvailable = 0x2000000;  // second flag word
constexpr uint32_t kTypeMissileMode = 0x80000;        // second flag word
constexpr uint32_t kTypeSettlement = 0x40;            // second flag word
constexpr int kTechLevelLead = 15;              // technologies this far behind techlevel are known
constexpr uint32_t kDefaultUnitSettings[2] = {0x80021145u, 0x21145u};
// Full default rates of the first eight revenues; a game starts at half of each.

// Neighbour steps of flat-topped columns; odd columns are shifted half a hex down.

int highestLiveIndex(const World& world)
{
    return int(std::min<uint32_t>(world.state.highestRegionIndex, uint32_t(kMaxRegions - 1)));
}

// A region number of the map or a unit (hundreds byte x 100 + byte) as a region index.
uint8_t regionIndexOfNumber(World& world, int hundreds, int ones)
{
    const int number = std::min(hundreds * 100 + ones, kHighestRegionNumber);
    const Region* region = world.findRegionById(number);
    return region ? region->index : 0;
}

void convertLetterField(uint32_t& field)
{
    const uint32_t mask = regionLetterMask(recordText(field));
    freeRecordText(field);
    field = mask;
}

void setZero(float& value, float replacement)
{
    if (value == 0.0f)
        value = replacement;
}

// The region's product stocks and product policies from the world market's product records.
void startProducts(World& world, Region& region, const WorldMarket& market)
{
    for (int p = 0; p < kProductCount; ++p) {
        const WorldMarketProduct& wm = market.products[p];
        ProductRecord& product = region.products[p];
        ProductPolicy& policy = region.simulated.products[p];
        product.stock = product.regionProducts[0];
        const float rate = product.regionProducts[2] != 0.0f ? product.regionProducts[2] : 5.0f;
        setZero(policy.priceSetting, 1.0f);
        setZero(policy.exportShare, 1.0f);
        setZero(policy.policySwitch, 1.0f);
        setZero(policy.purchaseOrderPriceLimit, wm.wmfullcost * 2.0f);
        setZero(policy.importPriceLimit, wm.wmmargin * wm.wmfullcost * 1.2f);
        setZero(policy.salesSetting, wm.wmmargin * wm.wmfullcost);
        setZero(policy.policyShareBase, wm.wmmargin + 0.3f);
        product.domesticPrice = wm.wmbasecost;
        product.fullUnitCost = wm.wmfullcost;
        product.salesSettingCopy = policy.salesSetting;
        const float perPerson = wm.wmprodperpersonmin + wm.wmprodperpersonmax;
        product.stock += perPerson * region.refpopulation * rate * 0.001369863f;
        for (int k = 0; k < kProductCount; ++k)
            region.products[k].stock += perPerson * wm.producefrom[k] * region.refpopulation * 0.0078125f;
    }
    if (Region* worldEntity = world.region(0))
        for (int p = 0; p < kProductCount; ++p)
            worldEntity->products[p].stock += region.products[p].stock * 0.14285715f;
}

// Social values, spending and revenue rates the scenario left at 0.
void startPolicyRates(Region& region)
{
    RegionBlock& block = region.simulated;
    for (int i = 0; i < 8; ++i) {
        setZero(region.work.socialQuality[i], 0.8f);
        setZero(block.socialSpending[i], region.work.socialQuality[i]);
        setZero(block.taxRates[i], kTaxRateCaps[i] * 0.5f);
    }
    for (float* rate : {&block.milspendsalary, &block.milspendmaint, &block.researchSpending[0], &block.milspendThird,
                        &block.researchSpending[1], &block.researchSpending[2], &region.work.intelligenceRate})
        setZero(*rate, 1.0f);
}

// Influence kinds the two regions share move this region's attitudes toward the other,
// and the attitude opens this region's passage sets to it.
void startInfluence(World& world, Region& region)
{
    for (int other = 0; other <= highestLiveIndex(world); ++other) {
        const Region* o = world.region(other);
        if (other == region.index || !isLive(o))
            continue;
        for (int i = 0; i < 4; ++i) {
            if (region.influence[i] == 0)
                continue;
            for (int j = 0; j < 4; ++j) {
                if (o->influence[j] != region.influence[i])
                    continue;
                const float v = region.influenceval[i] * o->influenceval[j];
                region.regard[other] += v * 0.6666667f;
                region.trust[other] += v * 0.5f;
                if (v < 0.0f)
                    region.grievance[other] -= v * 0.125f;
            }
        }
        const float thresholds[3] = {-0.5f, 0.1f, 0.6f};
        for (int s = 0; s < 3; ++s)
            if (region.regard[other] > thresholds[s])
                region.work.passage[s].add(unsigned(other));
        if (o->worldintegrity < 0.5f)
            region.grievance[other] += (0.5f - o->worldintegrity) * 2.0f;
    }
}

// The technologies and unit designs a region knows from its technology level.
void startKnowledge(World& world, Region& region, const std::vector<uint32_t>& typeRegionMasks)
{
    const float behind = region.techlevel - float(kTechLevelLead);
    for (size_t t = 1; t < world.technologies.size(); ++t) {
        const Technology& tech = world.technologies[t];
        if (float(tech.era) <= behind && (tech.flags & kTechnologyStartsKnown))
            Technology::markKnown(world, region.index, int(t));
    }
    for (size_t n = 1; n < world.unitTypes.size(); ++n) {
        UnitType& type = world.unitTypes[n];
        if (type.name == 0)
            continue;
        if ((type.flags & kTypeStructure) ||
            (float(type.col6) < behind && (type.flags2 & kTypeStartsAvailable) && (typeRegionMasks[n] & region.worldavail)))
            type.knownBy[region.index >> 3] |= uint8_t(1u << (region.index & 7));
    }
}

void startRegion(World& world, Region& region, int index, bool newGame, const std::vector<uint32_t>& typeRegionMasks)
{
    region.index = uint8_t(index);
    if (index == 0)
        region.status = kRegionWorld;
    if (world.networkSession) {
        region.editsInFlight = 0;
        region.immediate = region.simulated;
        for (CLListItem* item = world.researchLists[index].first; item; item = item->next) {
            CResearchList& project = *static_cast<CResearchList*>(item);
            project.flags[0] = project.flags[1];
        }
    }
    for (RegionSet& set : region.work.passage) {
        set.add(unsigned(index));
        set.add(0);
    }
    region.simulated.policyFlags |= kPolicyStarted;
    region.immediate.policyFlags |= kPolicyStarted;
    if (!newGame)
        return;

    region.refpopulation *= 1000000.0f;
    setZero(region.prodefficiency, 0.8f);
    region.work.prodefficiencyTarget = region.prodefficiency;
    const WorldMarket* market = worldMarketOf(world);
    if (region.gdpc == 0.0f) {
        writeLog(gAppWindow, "Region (%s / %d) has no gdp/c entry!\n", region.displayName(), int(region.id));
        region.gdpc = market ? market->gdpcReference : 0.0f;
    }
    region.work.initialGdpc = region.gdpc;
    // The GDP target is anchored on the base GDP per head once; the day's output moves it from there.
    setZero(region.baseMultiplier, 1.0f);
    region.gdp = region.refpopulation * region.gdpc;
    setZero(region.loyalty, 1.0f);
    region.treasury += std::min(region.gdp * 0.02f, 1e10f);
    convertLetterField(region.worldavail);
    convertLetterField(region.armsavail);
    // The treaty integrity starts 0.2 above the world integrity (at most 1), and so does the
    // diplomatic rating, which no scenario carries: it scales the credit limit, and left at 0
    // a region could borrow nothing (outside the world market it would stay 0 for good).
    region.treatyintegrity = std::min(region.worldintegrity + 0.2f, 1.0f);
    region.diplomaticRating = region.treatyintegrity;
    region.furtherRating = 0.9f;
    // The two general ratings (the nation's standing that productivity, contentment and its
    // soldiers' loyalty read, lowered by lost key hexes and raised by taken ones) start at a
    // sound level: left at 0 every unit that had fought would go over to the enemy.
    for (float& rating : region.generalRatings)
        setZero(rating, kStartGeneralRating);
    if (market)
        startProducts(world, region, *market);
    startPolicyRates(region);

    RegionBlock& block = region.simulated;
    block.policyFlags |= kPolicyNewGame;
    for (int other = 0; other <= highestLiveIndex(world); ++other)
        if (other != index && isLive(world.region(other)))
            block.relations[other].flags |= kRelationWarOnIncursion;
    block.relationFactor = 0.5f;
    std::fill(std::begin(region.opinions), std::end(region.opinions), uint8_t(100));
    block.flags = (block.flags & ~kBlockMarketStateMask) | kBlockMarketStateStart;
    std::fill(std::begin(block.policyBytes), std::end(block.policyBytes), uint8_t(100));
    block.startPolicyBytes[0] = 3;
    block.startPolicyBytes[1] = 2;
    block.unitSettings[0] = kDefaultUnitSettings[0];
    block.unitSettings[1] = kDefaultUnitSettings[1];
    // Defaults of a new game. A region that starts under the computer answers notices as one
    // handed to the computer does (response level 100 for classes 0 to 2). Every region starts
    // with passage grants (0x20), the hexes of regions at war (0x80) and unowned land (0x100)
    // open to its units; commands 0x90 to 0x9C change them later.
    if (region.status == kRegionComputer)
        std::fill(block.responseLevels, block.responseLevels + kStartResponseLevelCount, uint8_t(kStartResponseLevel));
    block.regionFlags = kStartRegionFlags;
    if (region.military.specialRequestLimit == 0)
        region.military.specialRequestLimit = kStartSpecialRequestLimit;

    startKnowledge(world, region, typeRegionMasks);
    startInfluence(world, region);

    region.work.counterA = region.work.counterB = 0;
    region.work.counterAWork = region.work.counterBWork = 0;
    region.armyCounters[0] = region.armyCounters[1] = 0;
    region.dayOwnedHexChange = region.dayLandHexChange = 0;
    region.immediate = region.simulated;
}

// The region a scenario list names by number, when it is in play (has an index).
Region* listedRegion(World& world, int regionId)
{
    Region* region = world.findRegionById(regionId);
    return region && region->index != 0 ? region : nullptr;
}

// The scenario's technology, unit-design and relation lists.
void applyScenarioLists(World& world)
{
    const ScenarioTables& tables = scenarioTables();
    for (const RegionItemPair& pair : tables.regionTechs) {
        Region* region = listedRegion(world, pair.regionId);
        if (!region)
            continue;
        if (pair.item == 0 || pair.item >= world.technologies.size()) {
            writeLog(gAppWindow, "Region %d: technology %d is not in the technology table\n", int(pair.regionId),
                     int(pair.item));
            continue;
        }
        Technology::markKnown(world, region->index, pair.item);
    }
    for (const RegionItemPair& pair : tables.regionUnitDesigns) {
        Region* region = listedRegion(world, pair.regionId);
        if (!region)
            continue;
        if (pair.item == 0 || pair.item >= kUnitTypeSlots || pair.item >= world.unitTypes.size()) {
            writeLog(gAppWindow, "Region %d: unit design %d is not in the unit-type table\n", int(pair.regionId),
                     int(pair.item));
            continue;
        }
        world.unitTypes[pair.item].knownBy[region->index >> 3] |= uint8_t(1u << (region->index & 7));
    }
    for (const CvpRelRecord& row : tables.relations) {
        if (row.ownerId == 0)
            continue;
        Region* region = world.findRegionById(row.ownerId);
        if (!region) {
            writeLog(gAppWindow, "Initial relation of region %d: no such region\n", int(row.ownerId));
            continue;
        }
        applyInitialRelation(world, *region, row);
    }
    for (int r = 0; r <= highestLiveIndex(world); ++r)
        if (isLive(world.region(r)))
            spreadKnownDesigns(world, r);
}

void hexPass(World& world, bool newGame)
{
    const int width = world.header.width;
    const int height = world.header.height;
    if (width <= 0 || height <= 0 || world.hexes.size() != size_t(width) * size_t(height))
        return;
    const auto isWater = [&](const Hex& hex) {
        const size_t t = hex.terrainType();
        return t < world.terrainTypes.size() && (world.terrainTypes[t].terrainFlags & kTerrainWater);
    };
    // A new game counts each region's hexes and land hexes from the map; the hand-overs of
    // play keep the counts from then on, and a saved game carries them.
    if (newGame)
        for (int i = 0; i <= highestLiveIndex(world); ++i)
            if (Region* region = world.region(i))
                region->ownedHexCount = region->landHexCount = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Hex& hex = world.hexes[size_t(y) * size_t(width) + size_t(x)];
            if (world.networkSession)
                hex.mapByte10 = hex.featureSlots;
            if (newGame) {
                hex.owner = regionIndexOfNumber(world, hex.unitBits, hex.owner);
                world.hexOwnerChanged(hex);
                hex.secondRegion = regionIndexOfNumber(world, hex.unitBits, hex.secondRegion);
                hex.unitBits = 0;
                if (Region* owner = world.region(hex.owner)) {
                    owner->ownedHexCount += 1;
                    if (hexLandCost(world, hex) != 0 || (hex.flags & 0x40))
                        owner->landHexCount += 1;
                }
            }
            // Position (0, 0) stands for "no hex" and is never coastal.
            if ((x == 0 && y == 0) || !isWater(hex))
                continue;
            for (int i = 0; i < 6; ++i) {
                int nx, ny;
                if (!hexNeighbour(world, x, y, i, nx, ny))
                    continue;
                if (!isWater(world.hexes[size_t(ny) * size_t(width) + size_t(nx)])) {
                    hex.unitBits |= kHexCoastal;
                    break;
                }
            }
        }
    }
}

// Strength from the unit's condition, items and experience; the effective strength is
// lowered by wear.
void recomputeStrength(CUnitList& unit)
{
    float items = 0.0f;
    std::memcpy(&items, unit.rest + kUnitItemsOffset, sizeof items);
    const float a = unit.experience;   // forces column 9
    const float d = unit.condition;    // forces column 10
    const float c = unit.condition2;
    const float e = unit.load2;
    const float root = (d + 1.0f) * (e + 0.8f);
    // Hostile data may make the root's argument negative: such a unit has no strength.
    const float strength = root > 0.0f ? (0.2f + a) * items * std::min(c + 0.2f, 1.3f) * std::sqrt(root) : 0.0f;
    unit.strength = strength;
    unit.effectiveStrength = unit.wear > 0.0f ? strength * (1.01f - unit.wear) : strength;
}

void countUnit(World& world, const CUnitList& unit, const UnitType* type)
{
    if ((unit.stateFlags & (kUnitBad | kUnitUnscheduled)) || !type || (unit.simOrder.statusBits & kOrderNotCounted))
        return;
    Region* region = world.region(unit.owner);
    if (!region || (unit.stateFlags & (kUnitTypeFlag800 | kUnitPlaced)))
        return;
    const size_t kind = unit.unitClass;
    if (unit.simOrder.statusBits & kOrderInReserve) {
        if (kind < std::size(region->work.unitClassCounts))
            ++region->work.unitClassCounts[kind];
    } else if (kind < std::size(region->unitsPerCategory)) {
        ++region->unitsPerCategory[kind];
    }
}

// A unit that is new to the game: its serial number, default settings and a base.
void startUnit(World& world, CUnitList& unit, const UnitType* type, int movementKind)
{
    const bool placed = (unit.stateFlags & kUnitPlaced) != 0;
    Region* region = world.region(unit.owner);
    if (placed) {
        std::fill(std::begin(unit.scheduleWords), std::end(unit.scheduleWords), 0xFFFFFFFFu);
        return;
    }
    // Numbered within its region and class (its type's class byte, whose word its name
    // carries), so that no two units of a region share a name.
    if (region && unit.serial == 0 && type != nullptr) {
        if (type->classByte < kUnitClassSlots)
            unit.serial = ++region->unitClassSerial[type->classByte];
        else
            writeLog(gAppWindow, "Unit (%s) has class %d beyond the serial counters\n", formatUnitName(world, &unit, true).c_str(),
                     int(type->classByte));
    }
    if (region) {
        unit.simOrder.optionFlags = region->simulated.unitSettings[0];
        unit.simOrder.settings = region->simulated.unitSettings[1];
    }
    if (!(unit.stateFlags & kUnitTypeFlag800) && unit.position == 0) {
        const CUnitList* nearest = findNearestUnitOfKind(world, unit.owner, movementKind);
        if (nearest) {
            unit.position = nearest->position;
            unit.simOrder.statusBits |= kOrderInReserve;
        } else if (movementKind == 0 && region &&
                   (region->simulated.capitalx != 0 || region->simulated.capitaly != 0)) {
            unit.position = packHex(region->simulated.capitalx, region->simulated.capitaly);
        } else {
            unit.stateFlags |= kUnitBad;
            writeLog(gAppWindow, "Unit (%s) has No Base in Region %s!\n", formatUnitName(world, &unit, true).c_str(),
                     region ? region->displayName() : "");
        }
    }
    if ((unit.stateFlags & kUnitTypeFlag800) && type && (type->flags2 & kTypeMissileMode))
        unit.simOrder.optionFlags |= kOrderMissileMode;
}

void unitPass(World& world, bool newGame)
{
    // A world resumed from a saved game holds the values its running game computed: they
    // are kept, so that the game goes on as it would have without the save.
    const bool resumedGame = !newGame && (world.setup.head.ruleFlags & kRuleLoadedFromSave) != 0;
    int highestType = 0;
    for (int n = int(world.unitTypes.size()) - 1; n > 0; --n)
        if (world.unitTypes[n].name != 0) {
            highestType = n;
            break;
        }
    const bool editor = sessionState().mode == kAppMapEditor;
    std::unordered_set<const CUnitList*> listed;   // for look-ups only, never walked
    for (CLListItem* item = world.units.first; item; item = item->next)
        listed.insert(static_cast<const CUnitList*>(item));
    // A link holds a unit of the list that is still in play, else none.
    const auto resolve = [&](CUnitList*& link) {
        if (link && (!listed.count(link) || (link->stateFlags & kUnitBad)))
            link = nullptr;
    };

    for (CLListItem* item = world.units.first; item;) {
        CUnitList& unit = *static_cast<CUnitList*>(item);
        item = item->next;   // the unit may leave the list below

        if (unit.unitType < 0 || unit.unitType > highestType)
            unit.unitType = 0;
        const UnitType* type = size_t(unit.unitType) < world.unitTypes.size() ? &world.unitTypes[unit.unitType] : nullptr;
        unit.category = type ? type->unitCategory : 0;
        unit.unitClass = type ? type->extra9 : 0;
        const uint32_t typeFlags = type ? type->flags : 0;
        const uint32_t typeFlags2 = type ? type->flags2 : 0;
        unit.stateFlags &= ~(kUnitPlaced | kUnitTypeFlag800 | kUnitTypeFlag1000);
        unit.stateFlags |= ((typeFlags & 0x1) ? kUnitPlaced : 0) | ((typeFlags & 0x2) ? kUnitTypeFlag800 : 0) |
                           ((typeFlags2 & 0x1) ? kUnitTypeFlag1000 : 0);
        const int movementKind = type ? typeCarrierKind(*type) : 0;
        if (newGame)
            unit.owner = regionIndexOfNumber(world, unit.rest[kUnitOwnerHundredsOffset], unit.owner);

        const bool placed = (unit.stateFlags & kUnitPlaced) != 0;
        const bool bad = placed ? unit.position == 0 : (!type || type->name == 0 || type->col13 == 0);
        if (bad) {
            unit.stateFlags |= kUnitBad;
            writeLog(gAppWindow, "Unit (%s) has bad Units/Equipment Entry (#%d)\n", formatUnitName(world, &unit, true).c_str(),
                     int(unit.unitType));
            if (editor) {
                world.removeUnit(&unit);
            } else {
                unit.carrier = unit.base = unit.nextInHex = nullptr;
            }
            continue;
        }

        const bool carried = unit.carrier != nullptr;
        resolve(unit.carrier);
        resolve(unit.base);
        resolve(unit.nextInHex);
        if (((unit.stateFlags & kUnitTypeFlag800) || carried) && !unit.carrier) {
            unit.simOrder.statusBits |= kOrderInReserve;
            unit.viewOrder.statusBits |= kOrderInReserve;
            unit.base = nullptr;
        }
        if (!resumedGame) {
            unit.word64 = unit.word68 = 0;
            recomputeStrength(unit);
        }

        if (newGame) {
            startUnit(world, unit, type, movementKind);
            countUnit(world, unit, type);
        }
        if (!resumedGame)
            unit.viewOrder = unit.simOrder;
        if (placed && (typeFlags2 & kTypeSettlement))
            retypeSettlement(world, unit);
        if (placed || (!(unit.simOrder.statusBits & kOrderInReserve) && !unit.carrier))
            linkUnitIntoHex(world, unit);
        if (world.networkSession && !editor) {
            unit.editsInFlight = 0;
            unit.viewOrder = unit.simOrder;
        }
    }
}

// The letter mask of every unit type's region letters.
// A new game's forces' costs and military budget, as the first day's accounting would publish
// them: the budget of the first days charges the forces from the start.
void startForcesCosts(World& world)
{
    for (int i = 1; i <= highestLiveIndex(world); ++i) {
        Region* region = world.region(i);
        if (!isLive(region))
            continue;
        float pay = 0.0f, upkeep = 0.0f;
        forcesYearlyCosts(world, *region, pay, upkeep);
        region->unitCosts[0] = pay;
        region->unitCosts[1] = upkeep;
        region->updatePreparednessCost(0);
        region->updatePreparednessCost(1);
        region->updateMilitaryBudget();
    }
}

std::vector<uint32_t> typeRegionMasks(const World& world)
{
    std::vector<uint32_t> masks(world.unitTypes.size(), 0);
    for (size_t n = 1; n < world.unitTypes.size(); ++n)
        if (world.unitTypes[n].name != 0)
            masks[n] = regionLetterMask(recordText(world.unitTypes[n].allowedRegions));
    return masks;
}

} // namespace

HRESULT validateWorldAtStart(World& world, bool newGame, GameOptions& options)
{
    world.setup.head.ruleFlags &= ~kSetupBitsClearedAtStart;
    options.flags3 &= ~kOptionBitsClearedAtStart;
    checkTechnologyTree(world);

    if (sessionState().mode != kAppMapEditor) {
        const std::vector<uint32_t> masks = newGame ? typeRegionMasks(world) : std::vector<uint32_t>();
        for (int i = 0; i <= highestLiveIndex(world); ++i) {
            Region* region = world.region(i);
            if (isLive(region))
                startRegion(world, *region, i, newGame, masks);
        }
    }
    applyScenarioLists(world);
    hexPass(world, newGame);
    unitPass(world, newGame);
    world.hexOccupancy.valid = false;   // owners may have changed under linked units
    world.unitsByOwner.valid = false;
    if (newGame && sessionState().mode != kAppMapEditor)
        startForcesCosts(world);
    if (newGame)
        world.initWorldProductValues();
    world.applyTechnologyEffects();
    return S_OK;
}
