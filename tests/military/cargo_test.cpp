// Carrying units: boarding a transport by weight and stock items by hangar slots, the cargo
// and boarding stages, the carried-unit stage (missile readiness and return to stock, cargo
// landing) and the cargo release and covert missions stage.
#include <gtest/gtest.h>

#include "military/embark.h"
#include "military/unit_routes.h"
#include "military/unit_stages.h"
#include "military/unit_step.h"
#include "nation/production_queue.h"
#include "nation/technology_tree.h"
#include "tests/military/military_fixture.h"

namespace {
// Sea on the left, land on the right: a transport at (1, 1) lies next to land at (2, 1).
struct CargoWorld : MilitaryWorld {
    CargoWorld() : MilitaryWorld({"~~...", "~~...", "~~..."})
    {
        World& w = *world;
        UnitType& ship = w.unitTypes[kCruiser];
        ship.col25 = 10.0f;   // cargo weight per item
        ship.col28 = 1.0f;    // fire stock per item
        ship.col20 = 8;       // hangar slots per item
        ship.col9 = 5;        // fire rate
        UnitType& rifles = w.unitTypes[kRifles];
        rifles.col26 = 1.0f;   // weight per item
        rifles.col35[2] = 3;   // fights ships' landings
        UnitType& rocket = w.unitTypes[kRocket];
        rocket.col93to102[0] = 1;                                   // one slot per item
        rocket.col11 = uint8_t(1u << typeClassGroup(ship));         // carried by ships
        for (int x = 0; x < 5; ++x)
            for (int y = 0; y < 3; ++y)
                hex(x, y).supplyLevel = 3;
    }

    CUnitList& ship(uint32_t id, uint8_t owner, int x, int y, float items = 1.0f)
    {
        CUnitList& s = placeUnit(id, owner, kCruiser, x, y, items);
        fileUnit(*world, ScheduleTableKind::Active, s);
        return s;
    }

    CUnitList& stockItem(uint32_t id, uint8_t owner, float items, uint8_t level)
    {
        CUnitList& r = placeUnit(id, owner, kRocket, 0, 0, items);
        r.stateFlags |= kUnitTypeFlag800;
        r.simOrder.statusBits |= kOrderStatusReserve;
        r.simOrder.orderFlags |= 0x10000000;
        r.simOrder.level = level;
        fileUnit(*world, ScheduleTableKind::Reserve, r);
        return r;
    }

    UnitStepFrame frame(CUnitList& u, int ticks = 1)
    {
        UnitStepFrame f(*world, u);
        f.type = unitTypeById(*world, u.unitType);
        f.owner = world->region(u.owner);
        f.ticks = ticks;
        f.hex = u.position ? unitHex(*world, u) : nullptr;
        f.holdMark = true;
        f.supplyLevel = f.hex ? std::max(int(f.hex->supplyLevel) - 1, 0) : 0;
        u.stateFlags |= 0x2000000;   // the driver marks every step's unit unchanged first
        return f;
    }
};

int riders(const CUnitList& carrier)
{
    int n = 0;
    for (const CUnitList* c = carrier.nextCarried; c; c = c->nextCarried)
        ++n;
    return n;
}
} // namespace

TEST(Embark, UnitBoardsWhenItsWeightFitsExactly)
{
    CargoWorld f;
    World& w = *f.world;
    CUnitList& t = f.ship(0x01000001, 1, 2, 1);
    CUnitList& a = f.placeUnit(0x01000002, 1, kRifles, 2, 1);   // weighs 10: the whole room
    CUnitList& b = f.placeUnit(0x01000003, 1, kRifles, 2, 1, 1.0f);
    a.load2 = 4.0f;
    for (CUnitList* u : {&a, &b}) {
        u->simOrder.orderFlags |= 0x10000000;
        u->simOrder.linkedUnit = t.id;
    }
    embarkUnit(w, a, nullptr);
    EXPECT_EQ(a.carrier, &t);
    EXPECT_EQ(t.nextCarried, &a);
    EXPECT_EQ(a.position, 0u);
    EXPECT_FALSE(a.inHexList);
    EXPECT_FALSE(a.simOrder.orderFlags & 0x10000000);
    // Its supplies went aboard; what the full transport has no room for went to the stock.
    EXPECT_EQ(a.load2, 0.0f);
    EXPECT_FLOAT_EQ(t.load1, 1.0f);
    EXPECT_FLOAT_EQ(f.region(1).products[10].stock, 3.0f);

    embarkUnit(w, b, nullptr);   // one more item than the room left
    EXPECT_EQ(b.carrier, nullptr);
    EXPECT_FALSE(b.simOrder.orderFlags & 0x10000000);
    EXPECT_EQ(riders(t), 1);
}

TEST(Embark, UnitAwayFromTheTransportGoesToItAndItsOwnMissilesGoBackToStock)
{
    CargoWorld f;
    World& w = *f.world;
    CUnitList& t = f.ship(0x01000001, 1, 4, 2);
    t.simOrder.destHex = packHex(3, 0);
    CUnitList& u = f.placeUnit(0x01000002, 1, kRifles, 2, 1);
    u.simOrder.orderFlags |= 0x10000000;
    u.simOrder.linkedUnit = t.id;
    embarkUnit(w, u, nullptr);
    EXPECT_EQ(u.carrier, nullptr);
    EXPECT_EQ(u.simOrder.destHex, packHex(3, 0));   // sent to the transport's destination
    EXPECT_TRUE(u.simOrder.orderFlags & 0x10000000);

    // A transport boarding another takes its stock items off to stock; its other riders come
    // along as riders of the new carrier.
    CUnitList& big = f.ship(0x01000003, 1, 2, 1, 10.0f);
    CUnitList& small = f.ship(0x01000004, 1, 2, 1);
    w.unitTypes[kCruiser].col26 = 0.1f;
    CUnitList& missile = f.placeUnit(0x01000005, 1, kRocket, 0, 0, 2.0f);
    missile.stateFlags |= kUnitTypeFlag800;
    CUnitList& troops = f.placeUnit(0x01000006, 1, kRifles, 0, 0, 1.0f);
    small.nextCarried = &missile;
    missile.carrier = &small;
    missile.nextCarried = &troops;
    troops.carrier = &small;
    embarkUnit(w, small, &big);
    EXPECT_EQ(small.carrier, &big);
    EXPECT_TRUE(missile.stateFlags & kUnitRemoved);
    EXPECT_EQ(troops.carrier, &big);
    EXPECT_EQ(riders(big), 2);
    CUnitList* back = findScheduleEntry(w, 1, kRocket, 0, 0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->itemCount, 2.0f);
}

TEST(Embark, StockItemLoadsOneItemPerCallIntoOneStackAboard)
{
    CargoWorld f;
    World& w = *f.world;
    CUnitList& t = f.ship(0x01000001, 1, 1, 1);
    CUnitList& lot = f.stockItem(0x01000002, 1, 10.0f, 3);
    lot.simOrder.linkedUnit = t.id;
    for (int i = 0; i < 3; ++i)
        embarkUnit(w, lot, &t);
    ASSERT_EQ(riders(t), 1);
    EXPECT_EQ(t.nextCarried->itemCount, 3.0f);
    EXPECT_EQ(t.nextCarried->carrier, &t);
    EXPECT_EQ(lot.itemCount, 7.0f);
    EXPECT_EQ(lot.simOrder.level, 0);
    EXPECT_FALSE(lot.simOrder.orderFlags & 0x10000000);   // the request ended with its count
    EXPECT_EQ(lot.simOrder.linkedUnit, 0u);
    EXPECT_EQ(f.region(1).stockInReserve[3], -3);
    EXPECT_EQ(f.region(1).stockLoaded[3], 3);

    // A hangar with every slot taken takes nothing more.
    CUnitList& more = f.stockItem(0x01000003, 1, 10.0f, 255);
    t.nextCarried->itemCount = 8.0f;
    embarkUnit(w, more, &t);
    EXPECT_EQ(more.itemCount, 10.0f);
    EXPECT_FALSE(more.simOrder.orderFlags & 0x10000000);
}

TEST(CargoStage, TakesTheFirstWaitingItemOnePerPass)
{
    CargoWorld f;
    World& w = *f.world;
    CUnitList& t = f.ship(0x01000001, 1, 1, 1);
    CUnitList& first = f.stockItem(0x01000002, 1, 4.0f, 1);
    CUnitList& second = f.stockItem(0x01000003, 1, 4.0f, 1);
    CUnitList& elsewhere = f.stockItem(0x01000004, 1, 4.0f, 1);
    elsewhere.simOrder.linkedUnit = 0x01000077;   // asks for another carrier
    UnitStepFrame fr = f.frame(t);
    cargoStage(fr);
    EXPECT_EQ(first.itemCount, 3.0f);
    EXPECT_EQ(second.itemCount, 4.0f);
    EXPECT_TRUE(t.stateFlags & 0x8000000);        // another pass at the next step
    EXPECT_FALSE(t.stateFlags & 0x2000000);
    UnitStepFrame again = f.frame(t);
    cargoStage(again);
    EXPECT_EQ(second.itemCount, 3.0f);
    UnitStepFrame last = f.frame(t);
    cargoStage(last);
    EXPECT_EQ(elsewhere.itemCount, 4.0f);
    EXPECT_FALSE(t.stateFlags & 0x8000000);       // nothing found

    // Selection by kind with bit 7 but no kind bits takes nothing.
    CUnitList& choosy = f.ship(0x01000005, 1, 1, 1);
    choosy.simOrder.targetClassMask = 0x80;
    choosy.stateFlags |= 0x8000000;
    f.stockItem(0x01000006, 1, 4.0f, 1);
    UnitStepFrame c = f.frame(choosy);
    cargoStage(c);
    EXPECT_EQ(riders(choosy), 0);
    (void)w;
}

TEST(BoardingStage, LinkToItselfEndsTheRequestAndABoardedUnitEndsItsStep)
{
    CargoWorld f;
    CUnitList& u = f.placeUnit(0x01000002, 1, kRifles, 2, 1);
    u.simOrder.orderFlags |= 0x10000000;
    u.simOrder.linkedUnit = u.id;
    UnitStepFrame fr = f.frame(u);
    EXPECT_EQ(boardingStage(fr), StageResult::Continue);
    EXPECT_FALSE(u.simOrder.orderFlags & 0x10000000);

    CUnitList& t = f.ship(0x01000001, 1, 2, 1);
    u.simOrder.orderFlags |= 0x10000000;
    u.simOrder.linkedUnit = t.id;
    UnitStepFrame again = f.frame(u);
    EXPECT_EQ(boardingStage(again), StageResult::Abandon);
    EXPECT_EQ(u.carrier, &t);
}

TEST(CarriedUnits, MissileReadinessWaitsAtLeastAMinute)
{
    // Carrier fire rate 5, alert level 1, alertness 0: threshold 2 x (B - 20), B = 60 for a ship.
    struct Case {
        int searchMinutes;
        uint16_t countdown;
    } cases[] = {{0, 78}, {78, 0}, {79, 0}};
    for (const Case& c : cases) {
        CargoWorld f;
        World& w = *f.world;
        f.region(1).alertlevel = 1.0f;
        CUnitList& t = f.ship(0x01000001, 1, 1, 1);
        CUnitList& r = f.placeUnit(0x01000002, 1, kRocket, 0, 0, 2.0f);
        r.stateFlags |= kUnitTypeFlag800;
        r.simOrder.optionFlags |= 0x2000;   // strikes on its own
        r.searchMinutes = uint8_t(c.searchMinutes);
        t.nextCarried = &r;
        r.carrier = &t;
        fileUnit(w, ScheduleTableKind::Active, r);
        UnitStepFrame fr = f.frame(r);
        EXPECT_EQ(carriedUnitStage(fr), StageResult::EndStep);
        SCOPED_TRACE(c.searchMinutes);
        EXPECT_EQ(unitCountdown(r), c.countdown);   // never 0 - 1
    }
}

TEST(CarriedUnits, MissileOrderedIntoStockLeavesNoEmptyRecordAboard)
{
    CargoWorld f;
    World& w = *f.world;
    CUnitList& t = f.ship(0x01000001, 1, 1, 1);
    CUnitList& r = f.placeUnit(0x01000002, 1, kRocket, 0, 0, 3.0f);
    r.stateFlags |= kUnitTypeFlag800;
    r.simOrder.orderFlags |= 0x4000000;
    r.simOrder.level = 255;
    t.nextCarried = &r;
    r.carrier = &t;
    fileUnit(w, ScheduleTableKind::Active, r);
    UnitStepFrame fr = f.frame(r);
    EXPECT_EQ(carriedUnitStage(fr), StageResult::Abandon);
    EXPECT_TRUE(r.stateFlags & kUnitRemoved);
    EXPECT_EQ(t.nextCarried, nullptr);
    CUnitList* back = findScheduleEntry(w, 1, kRocket, 0, 0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->itemCount, 3.0f);
}

TEST(CarriedUnits, CargoLandsAtItsSecondHexBesideTheTransport)
{
    CargoWorld f;
    World& w = *f.world;
    CUnitList& t = f.ship(0x01000001, 1, 1, 1);
    CUnitList& u = f.placeUnit(0x01000002, 1, kRifles, 0, 0);
    u.simOrder.orderFlags |= 0x8;
    u.simOrder.secondHex = packHex(2, 1);
    t.nextCarried = &u;
    u.carrier = &t;
    fileUnit(w, ScheduleTableKind::Active, u);
    UnitStepFrame fr = f.frame(u);
    EXPECT_EQ(carriedUnitStage(fr), StageResult::Abandon);
    EXPECT_EQ(u.carrier, nullptr);
    EXPECT_EQ(t.nextCarried, nullptr);
    EXPECT_EQ(u.position, packHex(2, 1));
    EXPECT_EQ(u.simOrder.secondHex, 0u);

    // A transport that unloads only into ports keeps a rider for a coast without one.
    w.unitTypes[kCruiser].flags |= 0x10000000;
    CUnitList& v = f.placeUnit(0x01000003, 1, kRifles, 0, 0);
    v.simOrder.orderFlags |= 0x8;
    v.simOrder.secondHex = packHex(2, 1);
    t.nextCarried = &v;
    v.carrier = &t;
    fileUnit(w, ScheduleTableKind::Active, v);
    UnitStepFrame again = f.frame(v);
    EXPECT_EQ(carriedUnitStage(again), StageResult::EndStep);
    EXPECT_EQ(v.carrier, &t);
}

TEST(CargoRelease, ReleasesWithinOneHexOfTheSecondHexOnly)
{
    for (const int distance : {1, 2}) {
        CargoWorld f;
        World& w = *f.world;
        CUnitList& t = f.ship(0x01000001, 1, 1, 1);
        t.carrierKind = 2;
        t.simOrder.orderFlags |= 0x04000000;
        t.simOrder.destHex = packHex(0, 2);   // under way elsewhere
        t.simOrder.secondHex = packHex(1 + distance, 1);
        CUnitList& u = f.placeUnit(0x01000002, 1, kRifles, 0, 0);
        CUnitList& m = f.placeUnit(0x01000003, 1, kRocket, 0, 0);
        m.stateFlags |= kUnitTypeFlag800;
        t.nextCarried = &u;
        u.carrier = &t;
        u.nextCarried = &m;
        m.carrier = &t;
        fileUnit(w, ScheduleTableKind::Active, u);
        setUnitCountdown(u, 40);
        UnitStepFrame fr = f.frame(t);
        cargoReleaseStage(fr);
        SCOPED_TRACE(distance);
        EXPECT_EQ((u.simOrder.orderFlags & 0x04000000) != 0, distance == 1);
        EXPECT_EQ(u.simOrder.secondHex, distance == 1 ? t.simOrder.secondHex : 0u);
        EXPECT_EQ(unitCountdown(u), distance == 1 ? 0 : 40);
        EXPECT_FALSE(m.simOrder.orderFlags & 0x04000000);   // stock items stay aboard
    }
}

TEST(CargoRelease, ComputerTransportLandsBesideTheFirstUndefendedEnemyCoast)
{
    CargoWorld f;
    World& w = *f.world;
    for (int y = 0; y < 3; ++y)
        f.hex(2, y).owner = 2;
    f.region(3).simulated.atWar.add(2);
    CUnitList& t = f.ship(0x03000001, 3, 1, 1);
    t.simOrder.orderFlags |= 0x04000000;
    t.simOrder.destHex = packHex(1, 0);
    CUnitList& u = f.placeUnit(0x03000002, 3, kRifles, 0, 0);
    t.nextCarried = &u;
    u.carrier = &t;
    // Neighbours of (1, 1) in order: (0, 1), (1, 0), (2, 1), (0, 2), (1, 2), (2, 2). The first
    // enemy coast hex (2, 1) is held.
    f.placeUnit(0x02000001, 2, kRifles, 2, 1);
    UnitStepFrame fr = f.frame(t);
    cargoReleaseStage(fr);
    EXPECT_TRUE(u.simOrder.orderFlags & 0x04000000);
    EXPECT_EQ(u.simOrder.secondHex, packHex(2, 2));
    EXPECT_FALSE(t.simOrder.orderFlags & 0x04000000);
    (void)w;
}

TEST(CovertMissions, SabotageAndTheftFollowTheSetUpNumberAndMinute)
{
    CargoWorld f;
    World& w = *f.world;
    w.unitTypes[21100] = w.unitTypes[kAirbase];   // a research centre: technology theft
    w.technologies.assign(1024, Technology{});
    for (Technology& tech : w.technologies) {
        tech.level = 1;
        tech.knownBy.add(2);
    }
    w.technologies[0].cost = 1.0f;   // the console's research cheat
    f.hex(3, 1).owner = 2;
    CUnitList& spy = f.placeUnit(0x01000010, 1, kRifles, 3, 1);
    spy.stateFlags |= 0x20;
    spy.condition = 0.8f;
    spy.simOrder.typeBits = 0x2 | 0x4;   // theft and sabotage
    spy.simOrder.destHex = spy.position;
    spy.lastOrderMinute = 1000;
    w.state.currentDay = 3;
    w.state.minuteCounter = 1000 + 720;   // not yet: the mission waits twelve hours
    const uint32_t v = 0 + 3 + spy.id + w.state.minuteCounter + 1;
    // The set-up number puts the next minute on a sabotage minute.
    w.setup.head.randomId = 5760u - (v % 5760u);
    const uint32_t vNext = w.setup.head.randomId + 3 + spy.id + w.state.minuteCounter + 1;
    CUnitList& centre = f.placeUnit(0x02000001, 2, 21100, 3, 1);
    centre.kind = uint8_t((spy.id + vNext) % 7);
    const float items = centre.itemCount;
    UnitStepFrame early = f.frame(spy);
    cargoReleaseStage(early);
    EXPECT_EQ(centre.itemCount, items);

    w.networkSession = true;   // the cheat does not count on the peers
    ++w.state.minuteCounter;
    UnitStepFrame now = f.frame(spy);
    cargoReleaseStage(now);
    EXPECT_FLOAT_EQ(centre.itemCount, items * 0.7f);
    const int stolen = int32_t(spy.id + vNext) % 1024;
    EXPECT_FALSE(w.technologies[size_t(stolen)].knownBy.has(1));

    // On one machine every step tries, whatever the minute gives.
    w.networkSession = false;
    ++w.state.minuteCounter;
    const uint32_t vCheat = w.setup.head.randomId + 3 + spy.id + w.state.minuteCounter;
    centre.kind = uint8_t((spy.id + vCheat) % 7);
    const int taken = int32_t(spy.id + vCheat) % 1024;
    ASSERT_GE(taken, 1);
    UnitStepFrame cheat = f.frame(spy);
    cargoReleaseStage(cheat);
    EXPECT_TRUE(w.technologies[size_t(taken)].knownBy.has(1));
    EXPECT_FLOAT_EQ(centre.itemCount, items * 0.7f);   // no sabotage off its minute
}

TEST(TechnologyTree, PrerequisiteWalkEndsOnALoop)
{
    CargoWorld f;
    World& w = *f.world;
    w.technologies.assign(4, Technology{});
    for (Technology& t : w.technologies)
        t.level = 1;
    w.technologies[1].prerequisites[0] = 2;
    w.technologies[2].prerequisites[0] = 3;
    w.technologies[3].prerequisites[0] = 2;   // 2 and 3 need each other
    EXPECT_EQ(prerequisitesResearched(w, 1, 1, false), 0);
    w.technologies[2].knownBy.add(1);
    w.technologies[3].knownBy.add(1);
    EXPECT_EQ(prerequisitesResearched(w, 1, 1, false), 1);
    w.technologies[3].knownBy.remove(1);
    w.technologies[3].flags = 1;   // passed over with the follow flag
    EXPECT_EQ(prerequisitesResearched(w, 1, 1, true), 1);
}

TEST(CarriedUnits, MissileStrikeSizeFollowsTheCarriersItems)
{
    // An ordered strike launches 1 + items / 4 of the carrier (within its launch budget); a
    // restricted weapon always one.
    struct Case {
        float carrierItems;
        uint32_t weaponFlags2;
        float launched;
    } cases[] = {{3.0f, 0, 1.0f}, {4.0f, 0, 2.0f}, {8.0f, 0x20000, 1.0f}};
    for (const Case& c : cases) {
        CargoWorld f;
        World& w = *f.world;
        w.unitTypes[kRocket].flags2 |= c.weaponFlags2;
        setRegionFlagsOf(f.region(1), 0x2 | 0x4);   // both restricted groups may strike
        f.region(1).simulated.atWar.add(2);
        CUnitList& t = f.ship(0x01000001, 1, 1, 1, c.carrierItems);
        CUnitList& enemy = f.placeUnit(0x02000001, 2, kRifles, 2, 1);
        CUnitList& r = f.placeUnit(0x01000002, 1, kRocket, 0, 0, 5.0f);
        r.stateFlags |= kUnitTypeFlag800;
        r.simOrder.optionFlags |= 0x2000;
        r.simOrder.orderFlags |= 0x200;   // strike now
        r.simOrder.targetUnit = enemy.id;
        t.nextCarried = &r;
        r.carrier = &t;
        fileUnit(w, ScheduleTableKind::Active, r);
        UnitStepFrame fr = f.frame(r);
        carriedUnitStage(fr);
        SCOPED_TRACE(c.carrierItems);
        EXPECT_EQ(r.itemCount, 5.0f - c.launched);
        EXPECT_EQ(unitCountdown(r), 34);   // a launch: the next step 35 minutes on
        EXPECT_EQ(r.simOrder.targetUnit, c.weaponFlags2 ? 0u : enemy.id);
    }
}

TEST(CarriedUnits, ReadyMissileSearchesFromItsCarrierAndLaunches)
{
    CargoWorld f;
    World& w = *f.world;
    w.unitTypes[kRocket].rangeByClass[0] = 100.0f;
    w.effects[1][118] = 1.0f;   // attack factor of class 0
    f.region(1).simulated.atWar.add(2);
    CUnitList& t = f.ship(0x01000001, 1, 1, 1, 4.0f);
    CUnitList& enemy = f.placeUnit(0x02000001, 2, kRifles, 2, 1);
    enemy.condition = enemy.condition2 = 0.8f;
    recomputeUnitStrength(enemy);
    fileUnit(w, ScheduleTableKind::Active, enemy);
    CUnitList& r = f.placeUnit(0x01000002, 1, kRocket, 0, 0, 5.0f);
    r.stateFlags |= kUnitTypeFlag800;
    r.simOrder.optionFlags |= 0x2000;
    r.simOrder.targetClassMask = 0x1;
    r.condition = r.condition2 = 1.0f;
    recomputeUnitStrength(r);
    r.moveMinutes = 2;
    t.nextCarried = &r;
    r.carrier = &t;
    fileUnit(w, ScheduleTableKind::Active, r);
    r.searchMinutes = 254;   // one more minute saturates: ready whatever the threshold
    UnitStepFrame fr = f.frame(r);
    carriedUnitStage(fr);
    EXPECT_EQ(r.searchMinutes, 0);
    EXPECT_EQ(r.simOrder.targetUnit, enemy.id);
    EXPECT_EQ(r.itemCount, 3.0f);
    EXPECT_EQ(unitCountdown(r), 34);
}
