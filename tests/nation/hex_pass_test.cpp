// The daily hex pass: the production of an urban hex, the contested flag, the notable urban
// hex and the defection of an unsupplied claimed hex.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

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
};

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
    }
}

} // namespace
