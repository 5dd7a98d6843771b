// Removing units and their losses, placing units on hexes, stock moves, and how hard units
// are to see.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>
#include <random>

#include "military/facilities.h"
#include "military/spotting.h"
#include "military/unit_placement.h"
#include "military/unit_removal.h"
#include "military/unit_routes.h"
#include "tests/military/military_fixture.h"
#include "world/game_outcome.h"

namespace {
// Three riders aboard the unit.
void board(CUnitList& carrier, CUnitList* (&riders)[3])
{
    CUnitList** link = &carrier.nextCarried;
    for (CUnitList* r : riders) {
        r->carrier = &carrier;
        *link = r;
        link = &r->nextCarried;
    }
}
} // namespace

TEST(UnitRemoval, CarrierGoesWithItsCargoAndCountsEachLoss)
{
    MilitaryWorld f({"~~~~", "~~~~"});
    World& w = *f.world;
    CUnitList& ship = f.placeUnit(0x01000001, 1, kCruiser, 1, 1);
    CUnitList* riders[3] = {&f.placeUnit(0x01000002, 1, kRifles, 0, 0), &f.placeUnit(0x01000003, 1, kRifles, 0, 0),
                            &f.placeUnit(0x01000004, 1, kRifles, 0, 0)};
    board(ship, riders);
    EXPECT_EQ(removeUnit(w, ship, 0), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(f.region(1).landTallies[i], 4);
    for (CUnitList* r : riders)
        EXPECT_TRUE(r->stateFlags & kUnitRemoved);
    EXPECT_EQ(f.hex(1, 1).units, 0u);
    EXPECT_EQ(removeUnit(w, ship, 0), 0);   // once only

    // Silent removal books nothing but still takes the unit off its hex.
    CUnitList& other = f.placeUnit(0x01000005, 1, kCruiser, 2, 1);
    EXPECT_EQ(removeUnit(w, other, 1), 1);
    EXPECT_EQ(f.region(1).landTallies[0], 4);
    EXPECT_EQ(f.hex(2, 1).units, 0u);
}

// Missiles aboard a carrier or launcher leave their region's loaded count (of their weapon
// group, the base row for types based at facilities) with the whole items they lose: the
// ones lost when it is hit, the rest when it is destroyed. A missile in flight, counted off
// when it was launched, takes nothing more off.
TEST(UnitRemoval, MissilesLostAboardLeaveTheLoadedCount)
{
    MilitaryWorld f({"~~~~", "~~~~"});
    World& w = *f.world;
    const struct {
        uint32_t flags2;
        uint8_t basing;
        int group;
    } cases[] = {{0x20000, 0, 0}, {0x10000, 0, 2}, {0, 0x10, 3}};
    uint32_t id = 0x01000001;
    for (const auto& c : cases) {
        UnitType& t = w.unitTypes[kRocket];
        t.flags2 = c.flags2;
        t.col11 = c.basing;
        Region& r = f.region(1);
        int32_t* loaded = c.basing != 0 ? r.baseStockLoaded : r.stockLoaded;
        loaded[c.group] = 4;
        CUnitList& ship = f.placeUnit(id++, 1, kCruiser, 1, 1, 2.0f);
        CUnitList& stack = f.placeUnit(id++, 1, kRocket, 0, 0, 4.0f);
        stack.stateFlags |= kUnitTypeFlag800;
        ship.nextCarried = &stack;
        stack.carrier = &ship;
        accountLosses(w, ship, 1.0f);   // half the ship: half the missiles aboard
        EXPECT_EQ(stack.itemCount, 2.0f) << c.flags2;
        EXPECT_EQ(loaded[c.group], 2) << c.flags2;
        removeUnit(w, ship, 0);
        EXPECT_TRUE(stack.stateFlags & kUnitRemoved) << c.flags2;
        EXPECT_EQ(loaded[c.group], 0) << c.flags2;

        CUnitList& sortie = f.placeUnit(id++, 1, kRocket, 2, 1, 3.0f);
        sortie.stateFlags |= kUnitTypeFlag800;
        removeUnit(w, sortie, 0);
        EXPECT_EQ(loaded[c.group], 0) << c.flags2;
    }
}

TEST(UnitRemoval, LastFeatureUnitClearsTheHexBitAndLossesShareTheLoads)
{
    MilitaryWorld f({"....", "...."});
    World& w = *f.world;
    w.unitTypes[kRifles].flags |= 1u << 27;   // marks its hex
    CUnitList& a = f.placeUnit(0x01000001, 1, kRifles, 1, 1);
    CUnitList& b = f.placeUnit(0x01000002, 1, kRifles, 1, 1);
    f.hex(1, 1).flags |= 0x10;
    removeUnit(w, a, 0);
    EXPECT_TRUE(f.hex(1, 1).flags & 0x10);    // b still stands there
    // Losses of the whole count empty the loads and take every rider's count but a station's.
    CUnitList* riders[3] = {&f.placeUnit(0x01000003, 1, kRifles, 0, 0), &f.placeUnit(0x01000004, 1, kRifles, 0, 0),
                            &f.placeUnit(0x01000005, 1, kRifles, 0, 0)};
    riders[2]->stateFlags |= kUnitTypeFlag800;   // a station
    board(b, riders);
    b.load0 = 5.0f;
    b.load1 = 3.0f;
    accountLosses(w, b, b.itemCount);
    EXPECT_EQ(b.load0, 0.0f);
    EXPECT_EQ(b.load1, 0.0f);
    EXPECT_EQ(b.itemCount, 0.0f);
    EXPECT_EQ(riders[0]->itemCount, 0.0f);
    EXPECT_EQ(riders[2]->itemCount, 1.0f);
    removeUnit(w, b, 0);
    EXPECT_FALSE(f.hex(1, 1).flags & 0x10);
}

TEST(UnitPlacement, CarrierBringsItsAircraftAndTheVictoryHexEndsTheGameOnce)
{
    MilitaryWorld f({"~~~~~", "~~~~~"});
    World& w = *f.world;
    w.unitTypes[kCruiser].flags |= 0x100;   // carries aircraft
    CUnitList& ship = f.placeUnit(0x01000001, 1, kCruiser, 1, 1);
    CUnitList& plane = f.placeUnit(0x01000002, 1, kFighter, 1, 1);
    plane.stateFlags |= 0x100000;   // embarked
    plane.simOrder.linkedUnit = ship.id;
    unlinkUnitFromHex(w, f.hex(1, 1), ship);
    placeUnitOnHex(w, ship, packHex(3, 1), 0);
    EXPECT_EQ(plane.position, packHex(3, 1));
    EXPECT_EQ(ship.position, packHex(3, 1));
    EXPECT_EQ(f.hex(1, 1).units, 0u);

    UnitType& hq = w.unitTypes[6001];
    hq = w.unitTypes[kRifles];
    CUnitList& leader = f.placeUnit(0x01000003, 1, 6001, 2, 0);
    w.state.victoryHexX = 4;
    w.state.victoryHexY = 0;
    unlinkUnitFromHex(w, f.hex(2, 0), leader);
    placeUnitOnHex(w, leader, packHex(4, 0), 0);
    EXPECT_EQ(w.state.gameOutcome, 3u);
    EXPECT_TRUE(w.state.winningSet[0] & (1u << 1));
    w.state.winningSet[0] = 0;
    unlinkUnitFromHex(w, f.hex(4, 0), leader);
    placeUnitOnHex(w, leader, packHex(4, 0), 0);
    EXPECT_EQ(w.state.winningSet[0], 0u);     // decided once
}

TEST(StockMoves, WithdrawingTakesWholeItemsAndNeverANegativeCount)
{
    MilitaryWorld f({"...."});
    World& w = *f.world;
    CUnitList& u = f.placeUnit(0x01000001, 1, kRifles, 1, 0, 5.5f);
    withdrawUnitCount(w, u, 2, -3);
    EXPECT_EQ(u.itemCount, 5.5f);
    withdrawUnitCount(w, u, 2, 9);   // more than it holds: what it holds, the half item dropped
    EXPECT_EQ(u.itemCount, 0.0f);
    float received = 0.0f;
    for (CLListItem* i = w.units.first; i; i = i->next) {
        const CUnitList& v = *static_cast<CUnitList*>(i);
        if (v.owner == 2 && v.unitType == kRifles)
            received += v.itemCount;
    }
    EXPECT_EQ(received, 5.0f);
}

TEST(StockMoves, DisbandingReturnsLoadsAndGoods)
{
    MilitaryWorld f({"...."});
    World& w = *f.world;
    w.unitTypes[kRifles].col26 = 2.0f;   // supply goods per item
    CUnitList& u = f.placeUnit(0x01000001, 1, kRifles, 1, 0, 10.0f);
    u.load0 = 4.0f;
    u.load1 = 1.0f;
    u.load2 = 2.0f;
    const float supply = f.region(1).products[10].stock, fuel = f.region(1).products[3].stock;
    EXPECT_EQ(disbandUnit(w, u, 0), 1);
    EXPECT_TRUE(u.stateFlags & kUnitRemoved);
    EXPECT_NEAR(f.region(1).products[10].stock - supply, 3.0f + 0.9f * (2.0f * 10.0f + 0.09f), 1e-3f);
    EXPECT_NEAR(f.region(1).products[3].stock - fuel, 4.0f, 1e-5f);
    EXPECT_EQ(f.region(1).landTallies[0], 0);   // not a loss
}

TEST(Spotting, StealthByClassAndStateAndWhoSeesTheUnit)
{
    MilitaryWorld f({"~~~~~~", "......", "......"});
    World& w = *f.world;
    w.unitTypes[kRifles].col90 = 40;
    w.unitTypes[kFighter].col90 = 40;
    w.effects[1][124] = 1.0f;
    CUnitList& u = f.placeUnit(0x01000001, 1, kRifles, 2, 1);
    u.condition = 0.8f;   // (0.8 + 1.2) x 0.5 x 40 = 40
    struct Case {
        uint32_t flags, orderFlags;
        uint8_t unitClass;
        int stealth;
    } cases[] = {{0, 0, 0, 40}, {0x100, 0, 0, 20}, {0, 0x8000, 0, 10}, {0x100, 0, 3, 30}, {0, 0x8000, 3, 20}};
    for (const Case& c : cases) {
        u.stateFlags = c.flags;
        u.simOrder.orderFlags = c.orderFlags;
        u.unitClass = c.unitClass;
        EXPECT_EQ(unitStealth(w, u), c.stealth) << std::hex << c.flags << " " << c.orderFlags;
    }
    CUnitList& plane = f.placeUnit(0x01000002, 1, kFighter, 3, 1);
    EXPECT_EQ(unitStealth(w, plane), 30);   // aloft, no air base
    CUnitList& base = f.placeUnit(0x01000003, 1, kAirbase, 3, 1);
    (void)base;
    EXPECT_EQ(unitStealth(w, plane), 256);  // over its own air base

    // Detection: region 2 sees the still unit (40) at detection level 2 (x 20), not at 1.9.
    u.stateFlags = 0;
    u.simOrder.orderFlags = 0;
    u.unitClass = 0;
    w.setup.head.ruleFlags |= kRuleFogOfWar;
    f.region(2).work.intelligenceLevel = 1.9f;
    spottingScan(w, u);
    EXPECT_FALSE(u.scheduleWords[0] & (1u << 2));
    EXPECT_TRUE(u.scheduleWords[0] & (1u << 1));   // its owner always
    f.region(2).work.intelligenceLevel = 2.0f;
    EXPECT_TRUE(spottingScan(w, u));
    EXPECT_TRUE(u.scheduleWords[0] & (1u << 2));

    // A sensor reaching one hex span: reach 2, R 3; at distance 2 it sees when strength / 3 >= S.
    f.region(2).work.intelligenceLevel = 0.0f;
    w.setup.head.ruleFlags |= kRuleNoRangeMult;
    w.state.detectionRadius = 4;
    gSpotting[7] = SpottingRecord{10.0f, 120};
    w.unitTypes[kCruiser].col21[0] = 7;
    CUnitList& watcher = f.placeUnit(0x02000001, 2, kCruiser, 4, 1);
    EXPECT_EQ(hexDistance(w, u.position, watcher.position), 2);
    spottingScan(w, u);
    EXPECT_TRUE(u.scheduleWords[0] & (1u << 2));   // 120 x 1 / 3 = 40
    gSpotting[7].spotStrength = 119;
    spottingScan(w, u);
    EXPECT_FALSE(u.scheduleWords[0] & (1u << 2));
    gSpotting[7] = SpottingRecord{};
}

// The sweep visits only the columns and rows the table's bounds can reach; over random
// worlds it must find the same watchers as a sweep of the whole square around the unit.
TEST(Spotting, TheSweepWithinTheTablesBoundsFindsWhatTheWholeSquareFinds)
{
    struct Map {
        int width;
        bool wrap;
    } maps[] = {{24, true}, {23, true}, {24, false}};
    std::mt19937 rng(11);
    int seen = 0, compared = 0;
    for (const Map& m : maps) {
        MilitaryWorld f(std::vector<std::string>(14, std::string(size_t(m.width), '.')), m.wrap);
        World& w = *f.world;
        w.setup.head.ruleFlags |= kRuleFogOfWar | kRuleNoRangeMult;
        w.state.detectionRadius = 9;
        for (int r = 1; r <= 3; ++r)
            w.effects[r][124] = 1.0f;
        for (int i = 0; i < m.width * 14; ++i)
            if (rng() % 4 == 0)
                w.hexes[size_t(i)].terrain |= 0x10;   // high ground
        std::vector<CUnitList*> units;
        for (uint32_t n = 1; n <= 90; ++n)
            units.push_back(&f.placeUnit(0x01000000 + n, uint8_t(1 + rng() % 3), n % 2 ? kRifles : kCruiser,
                                         int(rng() % uint32_t(m.width)), int(rng() % 14)));
        for (int trial = 0; trial < 40; ++trial) {
            for (int record : {7, 8})
                gSpotting[record] = SpottingRecord{float(rng() % 60), int32_t(40 + rng() % 200)};
            w.unitTypes[kRifles].col21[0] = 7;
            w.unitTypes[kCruiser].col21[0] = 8;
            w.unitTypes[kCruiser].col21[1] = 7;
            w.unitTypes[kRifles].col90 = uint8_t(10 + rng() % 140);
            w.unitTypes[kCruiser].col90 = uint8_t(10 + rng() % 140);
            for (CUnitList* u : units) {
                u->condition = float(rng() % 100) / 100.0f;
                u->simOrder.orderFlags = rng() % 3 == 0 ? 0x800000u : 0u;   // moving units see less far
            }
            for (CUnitList* u : units) {
                std::fill(std::begin(u->scheduleWords), std::end(u->scheduleWords), 0u);
                spottingScan(w, *u);
                uint32_t bounded[8];
                std::copy(std::begin(u->scheduleWords), std::end(u->scheduleWords), bounded);
                std::fill(std::begin(u->scheduleWords), std::end(u->scheduleWords), 0u);
                spottingScan(w, *u, SpottingBounds{1e4f, 1 << 30});   // no cut: every hex of the square
                ASSERT_TRUE(std::equal(std::begin(bounded), std::end(bounded), std::begin(u->scheduleWords)))
                    << "width " << m.width << " trial " << trial << " unit " << std::hex << u->id;
                seen += std::popcount(bounded[0]) - 1;
                ++compared;
            }
        }
    }
    // The worlds must be such that watchers see some units and miss others.
    EXPECT_GT(seen, compared / 10);
    EXPECT_LT(seen, compared * 2 - compared / 10);
    gSpotting[7] = gSpotting[8] = SpottingRecord{};
}

// A region books the people its forces lose: the crew of each element lost, taken from its
// army; what the elements were worth in money is no count of people and books nothing.
TEST(UnitRemoval, LossesBookTheCrewLostNotTheWorth)
{
    MilitaryWorld f({"....", "...."});
    World& w = *f.world;
    w.unitTypes[kRifles].col14 = 3;          // crew per element
    w.unitTypes[kRifles].col29 = 150000.0f;  // worth per element, in money
    Region& r = f.region(1);
    r.poptotalarmy = 1000.0f;
    CUnitList& rifles = f.placeUnit(0x01000001, 1, kRifles, 1, 1, 40.0f);
    const float booked = r.militaryLosses[0];
    accountLosses(w, rifles, 10.0f);
    EXPECT_NEAR(r.militaryLosses[0] - booked, 30.0f, 1e-4f);
    EXPECT_NEAR(r.poptotalarmy, 970.0f, 1e-4f);
    removeUnit(w, rifles, 0);   // the 30 left
    EXPECT_NEAR(r.poptotalarmy, 880.0f, 1e-4f);
}

TEST(UnitRemoval, InstallationLossesGoToTheFacilityTotalAndRemovalRejoinsImprovementLinks)
{
    MilitaryWorld f({"....", "...."});
    World& w = *f.world;
    w.unitTypes[kAirbase].col14 = 2;   // crew per element
    CUnitList& base = f.placeUnit(0x01000001, 1, kAirbase, 1, 1, 10.0f);
    const float booked = f.region(1).militaryLosses[0];
    accountLosses(w, base, 5.0f);
    EXPECT_NEAR(f.region(1).facilityLossTotal, 0.9f * 2.0f * 5.0f, 1e-4f);
    EXPECT_NEAR(f.region(1).militaryLosses[0] - booked, 0.1f * 2.0f * 5.0f, 1e-4f);

    // The hex holds an improvement slot linking toward its neighbour in direction 2, whose
    // own slot of that type has lost its link back: removing the facility joins them again.
    Hex& a = f.hex(1, 1);
    Hex* b = hexNeighbourOf(w, a, 2);
    ASSERT_NE(b, nullptr);
    a.featureDetail[0] = uint8_t(0x80 | (6 << 3) | 2);
    setImprovementNibble(a, 0, true, 0x1);
    b->featureDetail[1] = uint8_t(0x80 | (6 << 3) | 6);
    setImprovementNibble(*b, 1, true, 0x1);
    removeUnit(w, base, 1);   // silent: the remaining value is not booked as a loss
    EXPECT_NEAR(f.region(1).facilityLossTotal, 9.0f, 1e-4f);
    EXPECT_EQ(b->featureDetail[1] & 7, 5 - 2);
    EXPECT_EQ(improvementNibble(*b, 1, true) & 1, 1);
    EXPECT_EQ(improvementNibble(*b, 1, false), improvementNibble(*b, 1, true));   // published

    // A booked removal adds the installation's share of the remaining value.
    CUnitList& other = f.placeUnit(0x01000002, 1, kAirbase, 2, 0, 4.0f);
    removeUnit(w, other, 0);
    EXPECT_NEAR(f.region(1).facilityLossTotal, 9.0f + 0.9f * 2.0f * 4.0f, 1e-4f);
}

TEST(StockMoves, DetachedItemsMoveFromTheLoadedToTheStockCounter)
{
    MilitaryWorld f({"...."});
    World& w = *f.world;
    struct Case {
        uint32_t flags2;
        uint8_t basing;
        int group;
    } cases[] = {{0x20000, 0, 0}, {0x10000, 0, 2}, {0, 0, 3}, {0, 0x10, 3}};
    for (const Case& c : cases) {
        UnitType& t = w.unitTypes[kRocket];
        t.flags2 = c.flags2;
        t.col11 = c.basing;
        Region& r = f.region(1);
        std::fill(std::begin(r.stockInReserve), std::end(r.stockInReserve), 0);
        std::fill(std::begin(r.stockLoaded), std::end(r.stockLoaded), 0);
        std::fill(std::begin(r.baseStockInReserve), std::end(r.baseStockInReserve), 0);
        std::fill(std::begin(r.baseStockLoaded), std::end(r.baseStockLoaded), 0);
        CUnitList& carrier = f.placeUnit(0x01000010 + uint32_t(c.group) + c.basing, 1, kCruiser, 1, 0);
        CUnitList& item = f.placeUnit(0x01000020 + uint32_t(c.group) + c.basing, 1, kRocket, 0, 0, 3.5f);
        item.stateFlags |= kUnitTypeFlag800;
        item.simOrder.level = 255;
        detachToStock(w, carrier, item);
        const bool base = c.basing != 0;
        EXPECT_EQ((base ? r.baseStockInReserve : r.stockInReserve)[c.group], 3) << c.flags2;
        EXPECT_EQ((base ? r.baseStockLoaded : r.stockLoaded)[c.group], -3) << c.flags2;
        EXPECT_EQ(item.itemCount, 0.0f);
    }
}

TEST(Spotting, TheSensorSweepFollowsUnitsAsTheyMoveAndAcrossTheSeam)
{
    MilitaryWorld f({"........", "........", "........"});
    World& w = *f.world;
    w.unitTypes[kRifles].col90 = 40;
    w.effects[1][124] = 1.0f;
    w.setup.head.ruleFlags |= kRuleFogOfWar | kRuleNoRangeMult;
    w.header.flags |= kMapWrapsEastWest;
    w.state.detectionRadius = 4;
    gSpotting[7] = SpottingRecord{10.0f, 120};   // reach 2, R 3
    w.unitTypes[kCruiser].col21[0] = 7;
    CUnitList& u = f.placeUnit(0x01000001, 1, kRifles, 0, 1);
    u.condition = 0.8f;                           // concealment 40
    const auto seenBy2 = [&] {
        spottingScan(w, u);
        return (u.scheduleWords[0] & (1u << 2)) != 0;
    };
    const auto moveTo = [&](CUnitList& o, int x, int y) {
        if (Hex* h = unitHex(w, o))
            unlinkUnitFromHex(w, *h, o);
        o.position = packHex(x, y);
        linkUnitIntoHex(w, o);
    };
    EXPECT_FALSE(seenBy2());
    // A watcher of region 2 across the east-west seam, two columns away: 120 x 1 / 3 = 40.
    CUnitList& watcher = f.placeUnit(0x02000001, 2, kCruiser, 6, 1);
    ASSERT_EQ(hexDistance(w, u.position, watcher.position), 2);
    EXPECT_TRUE(seenBy2());
    moveTo(watcher, 4, 1);                        // out of reach
    EXPECT_FALSE(seenBy2());
    moveTo(watcher, 1, 1);                        // next to it
    EXPECT_TRUE(seenBy2());
    // A new map or a load marks the occupancy stale; the sweep rebuilds it from the hexes.
    w.hexOccupancy.valid = false;
    EXPECT_TRUE(seenBy2());
    gSpotting[7] = SpottingRecord{};
}
