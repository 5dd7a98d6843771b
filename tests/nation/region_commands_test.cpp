// Region commands: moving the capital (refused and accepted, with the cities retyped),
// the government type, absorbing a member region and the key-hex lookup.
#include <gtest/gtest.h>

#include "world/unit_record.h"
#include "world/unit_types.h"
#include "nation/hex_maps.h"
#include "nation/region_commands.h"
#include "nation/region_ops.h"
#include "tests/sim_fixture.h"

namespace {

// Region 1 holds columns 0..4 with its capital at (2, 2); the city types 21700..21710 have
// thresholds 1, 5 and 50 thousand for the first three sizes.
struct CommandWorld : SimWorld {
    CommandWorld() {
        world->state.turnCounter = 1;
        addNewsTemplate(328);
        world->unitTypes.resize(size_t(kUnitTypeCapital) + 1);
        const float thresholds[] = {1.0f, 5.0f, 50.0f};
        for (int n = kUnitTypeSmallestSettlement; n <= kUnitTypeCapital; ++n) {
            UnitType& t = world->unitTypes[size_t(n)];
            t.name = 1;
            t.flags = 0x1;
            t.flags2 = 0x40;                         // may stand on a capital
            t.sizeThreshold = n > 21700 && n < 21704 ? thresholds[n - 21701] : 1e9f;
        }
        world->hexAt(1, 1)->flags |= kHexUrban;
        world->hexAt(1, 1)->value = encodeHexPopulation(6000);
        world->hexAt(2, 2)->value = encodeHexPopulation(60000);
    }
    ~CommandWorld() {
        for (UnitType& t : world->unitTypes) t.name = 0;   // no texts were made
    }
    CUnitList& addUnit(uint32_t id, int type, int x, int y) {
        auto unit = std::make_unique<CUnitList>();
        unit->id = id;
        unit->owner = 1;
        unit->unitType = int16_t(type);
        unit->position = packHex(x, y);
        unit->stateFlags = kUnitPlaced;
        unit->kind = kUnitKindStructure;
        CUnitList* stored = world->storeUnit(std::move(unit));
        CLListItem::addtail(world->units, stored);
        Hex& hex = *world->hexAt(x, y);
        stored->nextInHex = world->unitFromHandle(hex.units);
        hex.units = stored->handle;
        return *stored;
    }
};

} // namespace

// A hex the region does not own, or one no city may stand on, is refused: the simulated
// run takes back what the immediate run showed.
TEST(MoveCapital, RefusedRestoresTheImmediateCopy) {
    CommandWorld f;
    Region& r = f.region(1);
    for (const uint32_t target : {packHex(7, 2), packHex(3, 3), packHex(40, 40)}) {
        moveCapitalCommand(*f.world, r, 0, target);
        moveCapitalCommand(*f.world, r, 1, target);
        EXPECT_EQ(r.simulated.capitalx, 2);
        EXPECT_EQ(r.immediate.capitalx, 2);
        EXPECT_EQ(r.immediate.capitaly, 2);
    }
    EXPECT_TRUE(f.news(1).empty());
}

// Accepted: the immediate copy follows at once, each simulated run applies its own target
// in order, news 328 names the old capital, and the cities take their new sizes.
TEST(MoveCapital, AcceptedRetypesTheCities) {
    CommandWorld f;
    Region& r = f.region(1);
    f.world->hexAt(3, 1)->flags |= kHexUrban;
    CUnitList& oldCity = f.addUnit(1, kUnitTypeCapital, 2, 2);
    CUnitList& newCity = f.addUnit(2, 21701, 1, 1);
    moveCapitalCommand(*f.world, r, 0, packHex(3, 1));
    moveCapitalCommand(*f.world, r, 0, packHex(1, 1));
    EXPECT_EQ(r.immediate.capitalx, 1);
    EXPECT_EQ(r.simulated.capitalx, 2);

    moveCapitalCommand(*f.world, r, 1, packHex(3, 1));
    EXPECT_EQ(r.simulated.capitalx, 3);
    EXPECT_EQ(oldCity.unitType, 21703) << "60,000 people meet every threshold up to 50 thousand";
    moveCapitalCommand(*f.world, r, 1, packHex(1, 1));
    EXPECT_EQ(r.simulated.capitalx, 1);
    EXPECT_EQ(newCity.unitType, kUnitTypeCapital);
    ASSERT_EQ(f.news(1).size(), 2u);
    EXPECT_EQ(f.news(1)[0]->args[2], packHex(2, 2));
    EXPECT_EQ(f.news(1)[1]->args[1], packHex(1, 1));
    EXPECT_EQ(f.news(1)[1]->args[2], packHex(3, 1));

    Region& second = f.region(2);
    second.simulated.capitalx = second.simulated.capitaly = 0;
    f.world->hexAt(6, 1)->flags |= kHexUrban;
    moveCapitalCommand(*f.world, second, 1, packHex(6, 1));
    EXPECT_EQ(second.simulated.capitalx, 6);
    EXPECT_EQ(f.news(1).size(), 2u) << "a first capital posts no news";
}

TEST(GovernmentType, PendingUntilTheSimulatedRun) {
    CommandWorld f;
    Region& r = f.region(1);
    r.setGovType(0, 3);
    EXPECT_EQ(r.immediate.pendingGovType, 3);
    EXPECT_EQ(r.govtype, 0);
    r.setGovType(1, 3);
    EXPECT_EQ(r.govtype, 3);
    EXPECT_EQ(r.immediate.pendingGovType, 0);
    EXPECT_EQ(r.simulated.pendingGovType, 0);
    r.setGovType(1, 9);
    EXPECT_EQ(r.govtype, 3) << "no such government type";
    r.simulated.pendingGovType = 2;
    r.setGovType(1, 0);
    EXPECT_EQ(r.simulated.pendingGovType, 0) << "0 only clears the pending value";
    EXPECT_EQ(r.govtype, 3);
}

TEST(Absorb, PeopleWeightedAveragesAndStocks) {
    CommandWorld f;
    Region& d = f.region(1);
    Region& s = f.region(2);
    d.refpopulation = 3.0f;
    s.refpopulation = 1.0f;
    d.gdpc = 1000.0f;
    s.gdpc = 2000.0f;
    d.religions[4] = 1.0f;
    d.treasury = 10.0f;
    s.treasury = 5.0f;
    s.products[7].stock = 8.0f;
    absorbRegion(*f.world, d, s);
    EXPECT_EQ(s.status, kRegionEmpty);
    EXPECT_FLOAT_EQ(d.gdpc, 1250.0f);
    EXPECT_FLOAT_EQ(d.religions[4], 0.75f);
    EXPECT_FLOAT_EQ(d.refpopulation, 4.0f);
    EXPECT_FLOAT_EQ(s.refpopulation, 1.0f) << "the source keeps its figure";
    EXPECT_FLOAT_EQ(d.treasury, 15.0f);
    EXPECT_FLOAT_EQ(s.treasury, 0.0f);
    EXPECT_FLOAT_EQ(d.products[7].stock, 8.0f);
    EXPECT_FLOAT_EQ(s.products[7].stock, 0.0f);

    Region& m = f.region(0);
    m.scenarioFlags |= kRegionMasterData;
    s.status = kRegionComputer;
    s.treasury = 5.0f;
    absorbRegion(*f.world, m, s);
    EXPECT_EQ(s.status, kRegionEmpty);
    EXPECT_FLOAT_EQ(m.treasury, 0.0f) << "masterdata absorbs nothing";
    EXPECT_FLOAT_EQ(s.treasury, 5.0f);
}

// The cached key hex stands while its structure does; otherwise the nearest key structure
// to the capital; none of kind 0 falls back to the capital, none of kinds 1 and 2 to 0.
TEST(KeyHex, CacheSearchAndFallback) {
    CommandWorld f;
    Region& r = f.region(1);
    f.world->unitTypes[30].flags = 0x10;            // kind 0
    f.world->unitTypes[31].flags = 0x10 | 0x8;      // kind 2
    uint32_t hex = 1;
    r.keyHex(*f.world, hex, 0);
    EXPECT_EQ(hex, packHex(2, 2)) << "no key structure: the capital";
    r.keyHex(*f.world, hex, 1);
    EXPECT_EQ(hex, 0u);

    f.addUnit(1, 30, 0, 4);
    CUnitList& near = f.addUnit(2, 30, 3, 2);
    f.addUnit(3, 31, 4, 5);
    r.keyHex(*f.world, hex, 0);
    EXPECT_EQ(hex, packHex(3, 2));
    r.keyHex(*f.world, hex, 2);
    EXPECT_EQ(hex, packHex(4, 5));

    r.keyHexes[0] = packHex(0, 0) | packHex(0, 3);  // x 0: kept as it is
    r.keyHex(*f.world, hex, 0);
    EXPECT_EQ(hex, packHex(0, 3));
    r.keyHexes[0] = packHex(4, 5);                  // holds a structure of kind 2 only
    r.keyHex(*f.world, hex, 0);
    EXPECT_EQ(hex, packHex(3, 2));
    r.keyHexes[0] = packHex(3, 2);
    near.stateFlags |= kUnitRemoved;
    r.keyHex(*f.world, hex, 0);
    EXPECT_EQ(hex, packHex(0, 4)) << "the cached one is gone: the search finds the other";
    r.keyHex(*f.world, hex, 3);
    EXPECT_EQ(hex, 0u);
}
