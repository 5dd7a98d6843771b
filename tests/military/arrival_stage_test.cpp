// The arrival stage: a unit's own withdrawals and its stock notice.
#include <gtest/gtest.h>

#include "military/hex_path.h"
#include "military/unit_routes.h"
#include "military/unit_stages.h"
#include "world/region_notices.h"
#include "tests/military/military_fixture.h"

namespace {

struct ArrivalWorld : MilitaryWorld {
    explicit ArrivalWorld(const std::vector<std::string>& rows = {"....", "...."}) : MilitaryWorld(rows) { drop(); }
    ~ArrivalWorld() { drop(); }
    static int drop()
    {
        int n = 0;
        for (RegionNotice* r = takeRegionNotices(1); r; ++n) {
            RegionNotice* next = r->next;
            delete r;
            r = next;
        }
        return n;
    }
    void step(CUnitList& u, int pressure = 90)
    {
        UnitStepFrame frame(*world, u);
        frame.type = &world->unitTypes[size_t(u.unitType)];
        frame.owner = world->region(u.owner);
        frame.hex = world->hexAt(packedHexX(u.position), packedHexY(u.position));
        frame.withdrawalPressure = pressure;
        arrivalStage(frame);
    }
};

} // namespace

TEST(ArrivalStage, AircraftWithdrawBelowTheirStrengthSetting)
{
    const struct {
        int setting8;
        float items;
        bool withdraws;
    } cases[] = {{0, 7.9f, true}, {0, 8.0f, false}, {3, 1.9f, true}, {3, 2.1f, false}};
    for (const auto& c : cases) {
        ArrivalWorld f;
        CUnitList& u = f.placeUnit(0x01000001, 1, kFighter, 1, 1, c.items);
        u.fullCount = 10.0f;
        u.simOrder.settings = uint32_t(c.setting8) << 16;
        f.step(u);
        EXPECT_EQ((u.simOrder.orderFlags & 0x2000006u) == 0x2000006u, c.withdraws) << c.setting8 << " " << c.items;
        EXPECT_EQ((u.stateFlags & 0x800001u) == 0x800001u, c.withdraws);
    }
    // Low pressure, or the option that keeps the unit, and nobody withdraws.
    for (int keep = 0; keep < 2; ++keep) {
        ArrivalWorld f;
        CUnitList& u = f.placeUnit(0x01000001, 1, kFighter, 1, 1, 1.0f);
        u.fullCount = 10.0f;
        if (keep)
            u.simOrder.optionFlags = 0x40000000;
        f.step(u, keep ? 90 : 50);
        EXPECT_EQ(u.simOrder.orderFlags, 0u);
    }
}

TEST(ArrivalStage, StockNoticeIsGivenOnce)
{
    ArrivalWorld f;
    f.world->unitTypes[kRifles].col32 = 1.0f;   // fuel per item
    CUnitList& u = f.placeUnit(0x01000001, 1, kRifles, 1, 1, 10.0f);
    u.simOrder.optionFlags = 0x40000000;        // never withdraws, still tells
    u.load0 = 1.0f;
    f.step(u);
    RegionNotice* n = takeRegionNotices(1);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->data.kind, 3);
    EXPECT_EQ(n->data.value, 5000);
    EXPECT_EQ(n->data.wanted, 12);
    delete n;
    f.step(u);
    EXPECT_EQ(ArrivalWorld::drop(), 0);
}

TEST(ArrivalStage, OverfilledHexSendsTheExcessToTheLeastCrowdedNeighbours)
{
    ArrivalWorld f;
    std::vector<CUnitList*> units;
    for (uint32_t i = 0; i < 9; ++i)
        units.push_back(&f.placeUnit(0x01000001 + i, 1, kRifles, 2, 1, 10.0f));
    units[0]->stateFlags |= 0x10000000;
    f.step(*units[0], 0);
    std::vector<uint32_t> sent;
    for (CUnitList* u : units)
        if (u->simOrder.destHex)
            sent.push_back(u->simOrder.destHex);
    // Two above the allowance of seven: the first goes the way it faces (north), the second
    // to the next free side.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], packHex(2, 0));
    EXPECT_EQ(sent[1], packHex(3, 0));
    EXPECT_FALSE(units[0]->stateFlags & 0x10000000);
}

TEST(ArrivalStage, APressedUnitOutOfRoomAsksForHelp)
{
    // A mover of class 0 (movement class above 0) that can fire on a low hex presses on: on
    // level 0 it gives up its order and tells its computer player, once.
    ArrivalWorld f;
    UnitType& t = f.world->unitTypes[kRifles];
    t.classByte = 1;
    CUnitList& u = f.placeUnit(0x01000001, 1, kRifles, 1, 1, 10.0f);
    u.simOrder.kind = 7;
    f.step(u);
    EXPECT_EQ(u.simOrder.kind, 0u);
    EXPECT_TRUE(u.simOrder.orderFlags & 0x2000002u);
    std::vector<int> kinds;
    for (RegionNotice* n = takeRegionNotices(1); n;) {
        kinds.insert(kinds.begin(), n->data.kind);
        RegionNotice* next = n->next;
        delete n;
        n = next;
    }
    EXPECT_EQ(kinds, (std::vector<int>{2, 3}));
    f.step(u);
    EXPECT_EQ(ArrivalWorld::drop(), 0);
}

namespace {
// A land unit that cannot fire but has its loads: it neither withdraws nor presses on, so it
// holds its ground. Region 2 is at war with region 1.
struct HoldingWorld : ArrivalWorld {
    HoldingWorld() : ArrivalWorld({".....", ".....", ".....", "....."})
    {
        World& w = *world;
        for (TerrainType& t : w.terrainTypes)
            t.moveCost[1] = t.moveCost[0];
        UnitType& t = w.unitTypes[kRifles];
        t.classByte = 1;
        t.col27 = 10.0f;   // fire stock per shot and item: it cannot fire with what it has
        t.col28 = 1.0f;    // fire stock per item
        t.col32 = 1.0f;    // fuel per item
        t.defenceByMode[0] = 2;
        for (Hex& h : w.hexes)
            h.supplyLevel = 3;
        region(1).simulated.atWar.add(2);
        region(2).simulated.atWar.add(1);
    }
    CUnitList& holder(int x, int y)
    {
        CUnitList& u = placeUnit(0x01000001, 1, kRifles, x, y, 10.0f);
        u.condition = u.condition2 = 1.0f;
        u.load0 = 6.0f;
        u.load1 = 8.0f;
        u.simOrder.settings = 1u << 6;   // setting 3 = 1
        return u;
    }
    uint32_t next(uint32_t from, int d) { return neighbourHex(*world, from, d); }
    Hex& at(uint32_t packed) { return hex(packedHexX(packed), packedHexY(packed)); }
};
} // namespace

TEST(ArrivalStage, HoldingUnitFallsBackToTheBestNeighbour)
{
    // The one enemy hex next to it wins over its own low hexes (500 + 200 - 10 against
    // -1500 + 190).
    {
        HoldingWorld f;
        CUnitList& u = f.holder(2, 1);
        const uint32_t south = f.next(u.position, 4);
        f.at(south).owner = 2;
        f.step(u);
        EXPECT_EQ(u.simOrder.destHex, south);
    }
    // With a strong enemy unit next to that hex, its threat is more than twice the unit's
    // ratio: the hex loses 5000 and the unit stays; a weak enemy there makes it more attractive.
    for (float enemyItems : {100.0f, 1.0f}) {
        HoldingWorld f;
        CUnitList& u = f.holder(2, 1);
        const uint32_t south = f.next(u.position, 4);
        const uint32_t beyond = f.next(south, 4);
        f.at(south).owner = 2;
        f.at(beyond).owner = 2;
        CUnitList& e = f.placeUnit(0x02000001, 2, kRifles, packedHexX(beyond), packedHexY(beyond), enemyItems);
        e.condition = 1.0f;
        f.step(u);
        if (enemyItems > 10.0f)
            EXPECT_EQ(u.simOrder.destHex, 0u);
        else
            EXPECT_EQ(u.simOrder.destHex, south);
    }
}

TEST(ArrivalStage, HoldingSearchNeedsLoadsOrderAndCohesion)
{
    const struct {
        float load0, load1, wear, condition2;
        bool searches;
    } cases[] = {
        {6.0f, 8.0f, 0.0f, 1.0f, true},
        {4.9f, 8.0f, 0.0f, 1.0f, false},   // less than half its fuel
        {6.0f, 4.9f, 0.0f, 1.0f, false},   // less than half its fire stock
        {6.0f, 8.0f, 0.21f, 1.0f, false},  // disorganized
        {6.0f, 8.0f, 0.0f, 0.19f, false},  // worn out
    };
    for (const auto& k : cases) {
        HoldingWorld f;
        CUnitList& u = f.holder(2, 1);
        u.load0 = k.load0;
        u.load1 = k.load1;
        u.wear = k.wear;
        u.condition2 = k.condition2;
        f.at(f.next(u.position, 1)).owner = 2;
        f.step(u);
        EXPECT_EQ(u.simOrder.destHex != 0, k.searches) << k.load0 << " " << k.load1 << " " << k.wear << " " << k.condition2;
    }
    // An order target, a unit that can fire, or setting 3 at 0: no holding at all.
    for (int c = 0; c < 3; ++c) {
        HoldingWorld f;
        CUnitList& u = f.holder(2, 1);
        if (c == 0)
            u.simOrder.targetHex = packHex(0, 0) | 1u;
        else if (c == 1)
            u.simOrder.settings = 0;
        else
            u.stateFlags |= 0x40000;
        f.at(f.next(u.position, 1)).owner = 2;
        f.step(u);
        EXPECT_EQ(u.simOrder.destHex, 0u) << c;
    }
}

TEST(ArrivalStage, RallyGoesToTheRallyHex)
{
    HoldingWorld f;
    Region& r = f.region(1);
    setRegionFlagsOf(r, 0x4000);
    CUnitList& u = f.holder(0, 1);
    // No rally hex and no key hex to take it from: the request is dropped.
    f.step(u);
    EXPECT_EQ(regionFlagsOf(r) & 0x4000, 0u);
    EXPECT_EQ(r.rallyHex, 0u);
    // A rally hex three hexes off: a unit whose type rallies is sent there (and the fall-back
    // search finds nothing better on its own low hexes).
    setRegionFlagsOf(r, 0x4000);
    r.rallyHex = packHex(3, 1);
    f.world->unitTypes[kRifles].flags |= 0x400000;
    f.step(u);
    EXPECT_EQ(u.simOrder.destHex, packHex(3, 1));
}

TEST(ArrivalStage, WornDownUnitGoesOverToTheEnemy)
{
    const struct {
        float rating;
        int type;
        float enemyLoad1;
        bool defects;
    } cases[] = {
        {0.0f, kRifles, 5.0f, true},
        {0.1f, kRifles, 5.0f, false},   // 0.17 - 0.1 is not above the owner's rating
        {0.0f, 6001, 5.0f, false},      // the headquarters type never goes over
        {0.0f, kRifles, 0.0f, false},   // nor to an enemy without fire stock
    };
    for (const auto& k : cases) {
        ArrivalWorld f;
        World& w = *f.world;
        w.unitTypes[6001] = w.unitTypes[kRifles];
        f.region(1).generalRatings[0] = k.rating;
        f.region(1).generalRatings[1] = 0.0f;
        f.region(2).status = kRegionComputer;
        CUnitList& u = f.placeUnit(0x01000001, 1, int16_t(k.type), 1, 1, 10.0f);
        CUnitList& e = f.placeUnit(0x02000001, 2, kRifles, 2, 1, 10.0f);
        u.condition = u.condition2 = 1.0f;
        u.load1 = 3.0f;
        e.load1 = k.enemyLoad1;
        u.simOrder.orderFlags = 0x8000;
        u.currentTarget = e.id;
        f.step(u, 0);
        EXPECT_EQ(u.owner, k.defects ? 2 : 1) << k.rating << " " << k.type << " " << k.enemyLoad1;
        if (k.defects) {
            EXPECT_EQ(u.simOrder.orderFlags & 0x2000006u, 0x2000006u);
            EXPECT_EQ(u.stateFlags & 0x800001u, 0x800001u);
            EXPECT_EQ(u.load1, 0.0f);
        }
    }
}
