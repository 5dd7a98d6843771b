// The daily hex pass: the production of an urban hex, the settled-hex count, the contested
// flag, the notable urban hex, the defection of an unsupplied claimed hex with its news, and
// the facilities' day: construction, completion, maintenance and the supply-source bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "military/hex_units.h"
#include "nation/hex_pass.h"
#include "tests/sim_fixture.h"
#include "world/unit_record.h"
#include "world/world_market.h"

namespace {

struct HexPassWorld : SimWorld {
    HexPassWorld()
    {
        for (Hex& h : world->hexes) {
            h.supplyLevel = 0;
            h.flags &= uint8_t(~kHexUrban);
            h.secondRegion = h.owner;
            h.mapByte2 = 255;
        }
    }
    Hex& hex(int x, int y) { return *world->hexAt(x, y); }

    // A placed facility of the type on the hex, linked into the hex's list.
    CUnitList& facility(int x, int y, int owner, int type, float items, float full, uint8_t slot = 0)
    {
        auto unit = std::make_unique<CUnitList>();
        unit->id = 0x01000000u | ++nextId;
        unit->owner = uint8_t(owner);
        unit->unitType = int16_t(type);
        unit->kind = slot;
        unit->position = packHex(x, y);
        unit->stateFlags = kUnitPlaced;
        unit->itemCount = items;
        unit->fullCount = full;
        CUnitList* stored = world->storeUnit(std::move(unit));
        CLListItem::addtail(world->units, stored);
        linkUnitIntoHex(*world, *stored, hex(x, y));
        return *stored;
    }
    uint32_t nextId = 0;
};

// Terrain 1 is developed land, terrain 0 wild.
TEST(HexPass, SettledHexCount)
{
    HexPassWorld f;
    f.world->terrainTypes.assign(2, TerrainType{});
    f.world->terrainTypes[1].col2 = 1;
    f.hex(0, 0).terrain = 1;
    f.hex(1, 0).terrain = 1;
    f.hex(2, 0).flags |= kHexUrban;          // urban on wild land
    f.hex(7, 0).terrain = 1;                 // region 2's
    dailyHexPass(*f.world);
    EXPECT_EQ(f.region(1).work.counterAWork, 30);
    EXPECT_EQ(f.region(1).work.counterBWork, 3);
    EXPECT_EQ(f.region(2).work.counterBWork, 1);
}

TEST(HexPass, UrbanProductionAndPopulation)
{
    HexPassWorld f;
    WorldMarket* market = worldMarketOf(*f.world);
    ASSERT_NE(market, nullptr);
    market->products[3].wmurbanproduction = 2.0f;
    Hex& h = f.hex(1, 1);
    h.flags |= kHexUrban;
    h.supplyLevel = 100;
    h.value = 0x0103;                               // 0x100 << 12 people
    f.region(1).simulated.products[3].exportShare = 0.5f;
    f.world->state.turnCounter = 0;                 // before the game runs: P = p
    dailyHexPass(*f.world);
    const float p = float(0x100 << 12);
    const float k = 100.0f * 0.0026666666f + 0.6666666f;
    const float u = std::min(p, 50000.0f) * 0.00002f * 2.0f * k;
    const ProductRecord& rec = f.region(1).products[3];
    EXPECT_FLOAT_EQ(rec.potentialBase, u);
    EXPECT_FLOAT_EQ(rec.productionBase, 0.5f * u);
    EXPECT_FLOAT_EQ(rec.urbanBase, 0.5f * u);
    EXPECT_FLOAT_EQ(f.region(1).hexBasePopulation, p);
    EXPECT_EQ(f.region(1).capitalCandidate, packHex(1, 1));
    EXPECT_EQ(f.region(1).work.counterAWork, 30);
}

TEST(HexPass, ContestedFlagAndNotableHex)
{
    HexPassWorld f;
    const struct {
        int x, owner, claimant, loyalty;
        bool contested;
    } cases[] = {
        {0, 1, 1, 239, true},
        {1, 1, 1, 240, false},
        {2, 1, 2, 255, true},   // held by another region than its claimant
        {3, 1, 0, 255, true},
    };
    for (const auto& c : cases) {
        Hex& h = f.hex(c.x, 0);
        h.owner = uint8_t(c.owner);
        h.secondRegion = uint8_t(c.claimant);
        h.mapByte2 = uint8_t(c.loyalty);
        h.unitBits = c.contested ? 0 : 0x80;
    }
    // An urban hex whose population word, day, game and index add up to a multiple of 127.
    Hex& urban = f.hex(3, 4);
    urban.flags |= kHexUrban;
    const uint32_t index = 4 * 10 + 3;
    f.world->state.currentDay = 1000;
    f.world->setup.head.randomId = 7;
    urban.value = uint16_t(127 * 30 - (1000 + 7 + index));
    ASSERT_EQ((urban.value + 1000u + 7u + index) % 127, 0u);
    dailyHexPass(*f.world);
    for (const auto& c : cases)
        EXPECT_EQ((f.hex(c.x, 0).unitBits & 0x80) != 0, c.contested) << c.x;
    EXPECT_EQ(f.region(1).notableHex, packHex(3, 4));
}

// Hex (2, 3) of region 1, claimed by region 2, unsupplied: two supplied neighbours of
// region 2, one of region 1.
TEST(HexPass, UnsuppliedClaimedHexDefectsToTheEnemy)
{
    const struct {
        const char* what;
        int turn;
        bool atWar;
        bool defender;
        int owner;
    } cases[] = {
        {"at war, undefended", 2, true, false, 2},
        {"turn 1", 1, true, false, 1},
        {"not at war", 2, false, false, 1},
        {"defended", 2, true, true, 1},
    };
    for (const auto& c : cases) {
        HexPassWorld f;
        World& w = *f.world;
        w.state.turnCounter = c.turn;
        // The local player (region 1) is told by e-mail, and the game pauses for it.
        NewsTemplate& news = f.addNewsTemplate(446, kNewsTemplatePause1);
        news.kindFlags = kNewsKindEmail;
        const uint32_t optionFlags = gGameOptions.flags3;
        gGameOptions.flags3 |= optFlags3::bpauseonevent;
        w.state.speed = 4;
        if (c.atWar)
            f.region(2).simulated.atWar.add(1);
        const int x = 2, y = 3;
        f.hex(x, y).secondRegion = 2;
        int placed = 0;
        for (int d = 0; d < 6; ++d) {
            int nx, ny;
            ASSERT_TRUE(hexNeighbour(w, x, y, d, nx, ny));
            Hex& n = f.hex(nx, ny);
            if (placed < 2) {
                n.owner = n.secondRegion = 2;
                n.supplyLevel = 2;
            } else if (placed == 2) {
                n.supplyLevel = 2;
            }
            ++placed;
        }
        if (c.defender) {
            auto unit = std::make_unique<CUnitList>();
            unit->id = 0x01000001;
            unit->owner = 1;
            unit->unitType = 1;
            unit->position = packHex(x, y);
            unit->stateFlags = kUnitPlaced;
            unit->itemCount = unit->fullCount = 10.0f;
            CUnitList* stored = w.storeUnit(std::move(unit));
            CLListItem::addtail(w.units, stored);
            f.hex(x, y).units = stored->handle;
        }
        dailyHexPass(w);
        EXPECT_EQ(f.hex(x, y).owner, c.owner) << c.what;
        gGameOptions.flags3 = optionFlags;
        // Other hexes of region 1 along region 2's supplied ones may go too.
        const bool lost = c.owner != 1;
        bool told = false;
        for (const CNewsList* n : f.news(1))
            if (n->templateId == 446 && n->args[0] == packHex(x, y)) {
                told = true;
                EXPECT_EQ(n->args[1], 2u);
            }
        EXPECT_EQ(told, lost) << c.what;
        if (lost) {
            EXPECT_EQ(w.state.speed, 0u) << c.what;
        }
    }
}

// A facility type: 10 build days, 2 of product 9 and 1 of product 10 per item, worth 1e6,
// paying industrial maintenance.
struct FacilityWorld : HexPassWorld {
    static constexpr int kType = 5;
    FacilityWorld()
    {
        world->unitTypes.assign(8, UnitType{});
        UnitType& t = world->unitTypes[kType];
        t.name = 1;
        t.flags = 0x1 | 0x20;
        t.col23 = 10.0f;
        t.col24 = 2.0f;
        t.col26 = 1.0f;
        t.col29 = 1.0e6f;
        world->unitTypes[6] = t;
        world->unitTypes[6].flags = 0x1;      // no maintenance
        for (int r = 1; r <= 2; ++r) {
            region(r).treasury = 1.0e9f;
            region(r).wealthIndex = 1.0f;
            region(r).gdpc = 1000.0f;
            region(r).products[9].stock = region(r).products[10].stock = 100.0f;
        }
        hex(1, 1).supplyLevel = 100;
        addNewsTemplate(293);
        addNewsTemplate(294);
        addNewsTemplate(387);
    }
    static float rate() { return (100.0f * 0.0026666666f + 0.6666666f) * 2.0f; }
};

TEST(HexPass, FacilityConstructionIsPaidAndStopsWithoutMeans)
{
    const struct {
        const char* what;
        std::function<void(FacilityWorld&, CUnitList&)> setUp;
        bool advances;
        bool asks;   // the day's demand of products 9 and 10 counts the builders' share
        bool owes;   // the day's building is owed: the unpaid construction tally holds its cost
    } cases[] = {
        {"paid", [](FacilityWorld&, CUnitList&) {}, true, true, false},
        {"treasury in debt", [](FacilityWorld& f, CUnitList&) { f.region(1).treasury = -1.0f; }, false, true, true},
        {"short of product 9", [](FacilityWorld& f, CUnitList&) { f.region(1).products[9].stock = 0.1f; }, false, true, false},
        {"short of product 10", [](FacilityWorld& f, CUnitList&) { f.region(1).products[10].stock = 0.1f; }, false, true, false},
        {"unsupplied hex", [](FacilityWorld& f, CUnitList&) { f.hex(1, 1).supplyLevel = 0; }, false, false, false},
        {"halted", [](FacilityWorld&, CUnitList& u) { u.simOrder.stateFlags |= 0x40000000; }, false, false, false},
        {"no build days", [](FacilityWorld& f, CUnitList&) { f.world->unitTypes[FacilityWorld::kType].col23 = 0; }, true, true, false},
    };
    for (const auto& c : cases) {
        FacilityWorld f;
        CUnitList& u = f.facility(1, 1, 1, FacilityWorld::kType, 0.0f, 1.0f);
        c.setUp(f, u);
        const float treasury = f.region(1).treasury;
        dailyHexPass(*f.world);
        const Region& r = f.region(1);
        const float days = f.world->unitTypes[FacilityWorld::kType].col23 > 0 ? 10.0f : 1.0f;
        const float rate = FacilityWorld::rate();
        EXPECT_FLOAT_EQ(r.products[9].industrialDemandPerDay, c.asks ? 2.0f / days * rate : 0.0f) << c.what;
        EXPECT_FLOAT_EQ(r.products[10].industrialDemandPerDay, c.asks ? 1.0f / days * rate : 0.0f) << c.what;
        // What was used: all of it when paid, none otherwise.
        EXPECT_FLOAT_EQ(r.products[9].industrialUsePerDay, c.advances ? r.products[9].industrialDemandPerDay : 0.0f) << c.what;
        EXPECT_FLOAT_EQ(r.products[10].industrialUsePerDay, c.advances ? r.products[10].industrialDemandPerDay : 0.0f) << c.what;
        EXPECT_FLOAT_EQ(r.military.unpaidConstruction, c.owes ? 1.0e6f / days * r.wealthIndex * rate : 0.0f) << c.what;
        if (!c.advances) {
            EXPECT_EQ(u.itemCount, 0.0f) << c.what;
            EXPECT_EQ(r.work.dayBudget.constructionSpending, 0.0f) << c.what;
            continue;
        }
        // The first day pays a fifth of the value; materials go by the day's share.
        EXPECT_FLOAT_EQ(u.itemCount, std::min(rate / days, 1.0f)) << c.what;
        EXPECT_FLOAT_EQ(r.work.dayBudget.constructionSpending, 0.2e6f) << c.what;
        EXPECT_FLOAT_EQ(r.treasury, treasury - 0.2e6f - r.work.dayBudget.facilityMaintenance[1]) << c.what;
        EXPECT_FLOAT_EQ(r.products[9].stock, 100.0f - 2.0f / days * rate) << c.what;
        EXPECT_FLOAT_EQ(r.products[10].stock, 100.0f - 1.0f / days * rate) << c.what;
    }
}

TEST(HexPass, FinishedFacilityComesOnDutyPaysUpkeepAndIsReported)
{
    FacilityWorld f;
    f.world->state.turnCounter = 1;   // news goes out once the first turn has ended
    f.addNewsTemplate(291);
    f.hex(2, 1).supplyLevel = f.hex(7, 1).supplyLevel = 100;
    CUnitList& plain = f.facility(7, 1, 2, 6, 0.95f, 1.0f);
    CUnitList& industrial = f.facility(2, 1, 1, FacilityWorld::kType, 0.95f, 1.0f);
    for (CUnitList* u : {&plain, &industrial}) {
        u->simOrder.stateFlags = u->viewOrder.stateFlags = 0x80000000u;   // a building request
        u->simOrder.statusBits = u->viewOrder.statusBits = kOrderStatusReserve | kOrderStatusArriving;
    }
    dailyHexPass(*f.world);
    for (const CUnitList* u : {&plain, &industrial}) {
        EXPECT_EQ(u->itemCount, 1.0f);
        EXPECT_EQ(u->simOrder.stateFlags & 0x80000000u, 0u);
        EXPECT_EQ(u->simOrder.statusBits & (kOrderStatusReserve | kOrderStatusArriving), 0u);
        EXPECT_EQ(std::memcmp(&u->simOrder, &u->viewOrder, sizeof u->simOrder), 0);
    }
    // The local player hears of its own industrial facility (291) and of the other
    // region's (387; the computer-led owner's own report is not filed on this machine).
    EXPECT_EQ(f.templates(1), (std::vector<int>{291, 387}));
    // Upkeep: (items + 1) x value per build day x GDP per head / 1,792,000.
    EXPECT_FLOAT_EQ(f.region(1).work.dayBudget.facilityMaintenance[1], 2.0f * 1.0e5f * 1000.0f * 5.580357e-07f);
    EXPECT_EQ(f.region(1).work.dayBudget.facilityMaintenance[0], 0.0f);
    EXPECT_EQ(f.region(2).work.dayBudget.facilityMaintenance[1], 0.0f);   // its type has none
}

// Finished bases give their owner build points and a count by the kind of base they are
// (ground, airfield, port), and research facilities the fourth kind's (the slot of the
// missile designs); all are counted afresh each day. A key structure among them pays the
// military facilities' upkeep.
TEST(HexPass, FinishedBasesAreCountedByKindEachDay)
{
    FacilityWorld f;
    for (int type : {2, 3, 4, 7}) {
        f.world->unitTypes[size_t(type)] = f.world->unitTypes[6];
        f.world->unitTypes[size_t(type)].flags2 = 0x10;   // a base
    }
    f.world->unitTypes[3].flags |= 0x100 | 0x10;   // an airfield, a key structure
    f.world->unitTypes[4].flags2 |= 0x8;           // a port
    f.world->unitTypes[7].flags2 = 0x2000;         // a research facility
    f.facility(1, 2, 1, 2, 1.0f, 1.0f);
    f.facility(2, 2, 1, 3, 1.0f, 1.0f);
    f.facility(3, 2, 1, 3, 1.0f, 1.0f);
    f.facility(4, 2, 1, 4, 0.5f, 1.0f);     // unfinished (unsupplied: stays so)
    f.facility(5, 2, 2, 4, 1.0f, 1.0f);     // another region's
    f.facility(1, 3, 1, 7, 3.0f, 3.0f);     // a research facility of three items
    for (int day = 0; day < 2; ++day) {
        dailyHexPass(*f.world);
        const RegionDailyWork& w = f.region(1).work;
        EXPECT_EQ(std::to_array(w.baseFacilityCounts), (std::array<uint16_t, 4>{1, 2, 0, 1})) << day;
        EXPECT_EQ(std::to_array(w.baseBuildPoints), (std::array<uint16_t, 4>{1, 2, 0, 3})) << day;
        EXPECT_EQ(f.region(2).work.baseFacilityCounts[2], 1) << day;
        // Two airfields of one item: (1 + 1) x 1e5 a build day x GDP per head 1000 each.
        EXPECT_FLOAT_EQ(w.dayBudget.facilityMaintenance[0], 2.0f * 2.0f * 1.0e5f * 1000.0f * 5.580357e-07f) << day;
        f.region(1).work.dayBudget.facilityMaintenance[0] = 0.0f;   // the day's tallies start again
    }
}

// The supply-source bit stands only where the hex's owner has a finished structure.
TEST(HexPass, SupplySourceBitFollowsTheOwnersFinishedStructures)
{
    FacilityWorld f;
    for (int x = 0; x < 4; ++x)
        f.hex(x, 4).terrain = 0x20 | 0x40;
    f.facility(1, 4, 1, 6, 1.0f, 1.0f, kUnitKindStructure);
    f.facility(2, 4, 1, 6, 0.5f, 1.0f, kUnitKindStructure);   // unfinished (unsupplied: stays so)
    f.facility(3, 4, 2, 6, 1.0f, 1.0f, kUnitKindStructure);   // another region's
    dailyHexPass(*f.world);
    const bool source[4] = {false, true, false, false};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ((f.hex(x, 4).terrain & 0x20) != 0, source[x]) << x;
        EXPECT_NE(f.hex(x, 4).terrain & 0x40, 0) << x;   // water access is the map's
    }
}

} // namespace
