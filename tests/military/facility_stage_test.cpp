// The facility stage: countdowns, aim, fire, restock and service, the hangar pass and the
// sensor sweep; and the reserve depot and loading stages.
#include <gtest/gtest.h>

#include <cmath>

#include "military/combat.h"
#include "military/facility_stage.h"
#include "military/spotting.h"
#include "military/unit_stages.h"
#include "tests/military/military_fixture.h"
#include "world/game_setup.h"

namespace {
constexpr int16_t kFort = 6;       // a facility
constexpr int16_t kMissile = 7;    // a stock item based at facilities
constexpr uint32_t kUnchangedFlag = 0x2000000;
constexpr float kDegree = 0.017453292f;

struct StageWorld : MilitaryWorld {
    StageWorld() : MilitaryWorld({"......", "......", "......", "......"})
    {
        World& w = *world;
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < kEffectMultipliers; ++k)
                w.effects[r][k] = 1.0f;
        for (Hex& h : w.hexes)
            h.supplyLevel = 4;
        region(1).simulated.atWar.add(2);
        region(2).simulated.atWar.add(1);
        w.setup.head.ruleFlags |= kRuleNoRangeMult;
        UnitType& fort = w.unitTypes[kFort];
        fort.name = newRecordText("Fort");
        fort.flags = kTypeFacility;
        finishUnitTypeRecord(fort);
        UnitType& missile = w.unitTypes[kMissile];
        missile.name = newRecordText("Missile");
        missile.flags = kTypeMissile;
        missile.col11 = 0x10;          // based at facilities
        missile.col93to102[0] = 1;     // one hangar slot per item
        finishUnitTypeRecord(missile);
        w.unitTypes[kRifles].defenceByMode[0] = 2;
        w.unitTypes[kRifles].col90 = 70;
    }

    UnitType& fortType() { return world->unitTypes[kFort]; }

    CUnitList& fort(uint32_t id, int x, int y, float items = 1.0f)
    {
        CUnitList& u = placeUnit(id, 1, kFort, x, y, items);
        u.condition = u.condition2 = 0.8f;
        u.timerAction = u.timerList = u.timerArrival = 50;
        fileUnit(*world, ScheduleTableKind::Active, u);
        return u;
    }

    // One facility step, as the driver runs it.
    StageResult step(CUnitList& u, int ticks = 1, bool wasUnchanged = true)
    {
        UnitStepFrame f(*world, u);
        f.type = unitTypeById(*world, u.unitType);
        f.owner = world->region(u.owner);
        f.ticks = ticks;
        f.wasUnchanged = wasUnchanged;
        u.stateFlags |= kUnchangedFlag;
        return facilityStage(f);
    }
};
} // namespace

TEST(FacilityStage, NextCountdowns)
{
    struct Case {
        const char* what;
        float items;
        bool reserve;
        bool armed;
        bool wasUnchanged;
        uint16_t wake;
        int expected;
    } cases[] = {
        {"no items: looked at again next minute", 0.0f, false, true, true, 0, 0},
        {"in reserve", 1.0f, true, true, true, 0, 255},
        {"idle", 1.0f, false, false, true, 0, 254},
        {"quiet twice: max(timerArrival, 50 - 8 x 3 - 2) - 1", 1.0f, false, true, true, 0, 23},
        {"changed: the action timer, aged", 1.0f, false, true, false, 0, 48},
        {"wake timer 5 caps", 1.0f, false, true, true, 6, 4},
    };
    for (const Case& c : cases) {
        StageWorld f;
        f.region(1).simulated.defcon = 3;
        f.fortType().col9 = 2;                         // fire rate
        f.fortType().col25 = c.armed ? 1.0f : 0.0f;    // supplies it holds per item
        CUnitList& u = f.fort(0x01000001, 2, 2, c.items);
        u.timerArrival = 11;   // 10 after the minute
        u.load2 = 1.0f;
        u.wakeTimer = c.wake;
        if (c.reserve)
            u.simOrder.statusBits |= kOrderStatusReserve;
        setUnitCountdown(u, 0);
        EXPECT_EQ(f.step(u, 1, c.wasUnchanged), StageResult::EndStep) << c.what;
        EXPECT_EQ(unitCountdown(u), c.expected) << c.what;
    }
}

TEST(FacilityStage, AimTurnsTheShortWayAndSnaps)
{
    StageWorld f;
    CUnitList& u = f.fort(0x01000001, 2, 2);
    u.aimAngle = 350.0f * kDegree;
    u.aimTargetAngle = 160.0f * kDegree;   // 170 degrees clockwise across north
    int minutes = 0;
    while (u.aimAngle != u.aimTargetAngle && minutes < 40) {
        f.step(u);
        ++minutes;
        EXPECT_GE(u.aimAngle, 0.0f);
        EXPECT_LT(u.aimAngle, 6.2831853f);
    }
    EXPECT_EQ(u.aimAngle, u.aimTargetAngle);
    EXPECT_LE(minutes, 29);   // the long way round would take 32 minutes

    u.aimAngle = 0.0f;
    u.aimTargetAngle = 3.0f * kDegree;
    f.step(u);
    EXPECT_EQ(u.aimAngle, u.aimTargetAngle);
}

TEST(FacilityStage, ArmedFacilityEngagesAnAdjacentEnemy)
{
    StageWorld f;
    UnitType& t = f.fortType();
    t.rangeByClass[0] = 15.0f;
    t.col27 = 1.0f;   // fire stock per shot and item
    t.col28 = 5.0f;   // fire stock per item
    t.col35[0] = 5;
    CUnitList& u = f.fort(0x01000001, 2, 2, 10.0f);
    u.load1 = 50.0f;
    u.simOrder.targetClassMask = 0x0F;
    recomputeUnitStrength(u);
    CUnitList& enemy = f.placeUnit(0x02000001, 2, kRifles, 2, 1);
    enemy.condition = enemy.condition2 = 1.0f;
    recomputeUnitStrength(enemy);
    f.hex(2, 1).unitBits |= 1;
    CUnitList& stranger = f.placeUnit(0x03000001, 3, kRifles, 3, 2);   // neutral: never a target
    f.hex(3, 2).unitBits |= 1;

    facilityFire(*f.world, u);
    EXPECT_EQ(u.currentTarget, enemy.id);
    EXPECT_NE(u.currentTarget, stranger.id);

    // The same facility in reserve does not fire: the stage only sets its countdown.
    StageWorld g;
    g.fortType() = t;
    CUnitList& held = g.fort(0x01000001, 2, 2, 10.0f);
    held.load1 = 50.0f;
    held.timerAction = 0;
    held.simOrder.statusBits |= kOrderStatusReserve;
    g.placeUnit(0x02000001, 2, kRifles, 2, 1);
    g.step(held);
    EXPECT_EQ(held.currentTarget, 0u);
}

TEST(FacilityStage, ReachIsScaledBelowFourHundred)
{
    StageWorld f;
    f.world->setup.head.ruleFlags &= ~kRuleNoRangeMult;
    f.world->state.spotCurveA = 1.5f;   // the range multiplier
    f.world->state.spotCurveB = 0.0f;
    UnitType& t = f.fortType();
    t.rangeByClass[1] = 300.0f;
    t.rangeByClass[2] = 400.0f;
    EXPECT_FLOAT_EQ(effectiveRange(*f.world, t, 1, 1), 337.5f);
    EXPECT_FLOAT_EQ(effectiveRange(*f.world, t, 1, 2), 400.0f);
}

TEST(FacilityStage, RestockRatesByHexLevel)
{
    // Drawn from the national stocks in one service step (part of it the facility then hands
    // to itself): a = 2 x (level - 1) x usage1 with usage1 0.8; fuel a / 60 (4 per item: no
    // scaling), fire stock a / 240 and supplies a / 30 only from level 3.
    struct Case {
        uint8_t level;
        float fuel, supplies;
    } cases[] = {
        {1, 0.0f, 0.0f},                       // no depot
        {2, 1.6f / 60.0f, 0.0f},               // fuel only
        {4, 0.08f, 0.02f + 0.16f},             // a = 4.8
    };
    for (const Case& c : cases) {
        StageWorld f;
        UnitType& t = f.fortType();
        t.col32 = 4.0f;    // fuel per item
        t.col28 = 10.0f;   // fire stock per item
        t.col25 = 10.0f;   // supplies per item
        CUnitList& u = f.fort(0x01000001, 2, 2, 1.0f);
        f.hex(2, 2).supplyLevel = c.level;
        f.region(1).products[3].stock = 100.0f;
        f.region(1).products[10].stock = 100.0f;
        facilityService(*f.world, u, c.level - 1);
        EXPECT_NEAR(100.0f - f.region(1).products[3].stock, c.fuel, 1e-4f) << int(c.level);
        EXPECT_NEAR(100.0f - f.region(1).products[10].stock, c.supplies, 1e-4f) << int(c.level);
    }
    // The owner cannot pay: the region that owns the hex does.
    StageWorld f;
    f.fortType().col32 = 4.0f;
    CUnitList& u = f.fort(0x01000001, 2, 2, 1.0f);
    f.hex(2, 2).owner = 3;
    f.region(3).products[3].stock = 100.0f;
    facilityService(*f.world, u, 3);
    EXPECT_NEAR(u.load0, 0.08f, 1e-5f);
    EXPECT_NEAR(f.region(3).products[3].stock, 99.92f, 1e-4f);
    EXPECT_NEAR(f.region(1).products[3].industrialDemandPerDay, 0.08f, 1e-5f);   // the owner's demand
}

TEST(FacilityStage, ServiceSharesSuppliesByNeed)
{
    StageWorld f;
    f.fortType().col25 = 10.0f;   // the fort holds supplies
    UnitType& rifles = f.world->unitTypes[kRifles];
    rifles.col28 = 1.0f;          // fire stock per item
    CUnitList& u = f.fort(0x01000001, 2, 2, 1.0f);
    u.load2 = 5.0f;
    u.stateFlags |= 0x4000000;    // needs nothing itself
    CUnitList& a = f.placeUnit(0x01000002, 1, kRifles, 2, 2, 10.0f);
    CUnitList& b = f.placeUnit(0x01000003, 1, kRifles, 2, 1, 10.0f);
    CUnitList& enemy = f.placeUnit(0x02000001, 2, kRifles, 2, 3, 10.0f);
    CUnitList& serviced = f.placeUnit(0x01000004, 1, kRifles, 1, 2, 10.0f);
    serviced.stateFlags |= 0x4000000;
    facilityService(*f.world, u, 0);
    EXPECT_FLOAT_EQ(a.load1, 0.25f);   // min(10, 1) x 5 / 20
    EXPECT_FLOAT_EQ(b.load1, 0.25f);
    EXPECT_EQ(enemy.load1, 0.0f);
    EXPECT_EQ(serviced.load1, 0.0f);
    EXPECT_FLOAT_EQ(u.load2, 4.5f);

    // What is left below 0.1 is dropped.
    u.load2 = 0.05f;
    a.load1 = b.load1 = 0.0f;
    facilityService(*f.world, u, 0);
    EXPECT_EQ(u.load2, 0.0f);
}

TEST(FacilityStage, HangarTakesOneStockItemPerPassUntilFull)
{
    StageWorld f;
    f.fortType().col20 = 2;   // hangar slots per item
    CUnitList& u = f.fort(0x01000001, 2, 2, 1.0f);
    CUnitList& stock = f.addUnit(0x01000002, 1, kMissile);
    stock.stateFlags |= kUnitTypeFlag800;
    stock.itemCount = stock.fullCount = 5.0f;
    stock.simOrder.statusBits |= kOrderStatusReserve;
    stock.simOrder.orderFlags |= 0x10000000;   // asks to be based
    stock.simOrder.level = 255;
    stock.viewOrder = stock.simOrder;
    fileUnit(*f.world, ScheduleTableKind::Reserve, stock);
    ASSERT_EQ(stock.scheduleEntry, f.world->reserveSchedules.arrays[1][5].entry(1));

    auto aboard = [&] {
        float n = 0.0f;
        for (CUnitList* c = u.nextCarried; c; c = c->nextCarried)
            n += c->itemCount;
        return n;
    };
    facilityHangarPass(*f.world, u, 3);
    EXPECT_EQ(aboard(), 1.0f);
    EXPECT_EQ(stock.itemCount, 4.0f);
    EXPECT_TRUE(u.stateFlags & 0x8000000);   // runs again at its next step
    facilityHangarPass(*f.world, u, 3);
    EXPECT_EQ(aboard(), 2.0f);
    facilityHangarPass(*f.world, u, 3);      // full: nothing more
    EXPECT_EQ(aboard(), 2.0f);
    EXPECT_EQ(stock.itemCount, 3.0f);
}

TEST(FacilityStage, SensorSweepPaintsByDistanceWithFogOnly)
{
    StageWorld f;
    World& w = *f.world;
    gSpotting[1] = SpottingRecord{10.0f, 90};   // reach of one hex span
    f.fortType().col21[0] = 1;
    CUnitList& u = f.fort(0x01000001, 2, 2);
    u.category = 4;
    w.sensorMap.assign(w.hexes.size(), 0);
    auto level = [&](int x, int y) { return int(w.sensorMap[size_t(y * w.header.width + x)]); };

    facilitySensorSweep(w, u, 3);   // fog of war off: nothing
    EXPECT_EQ(level(2, 2), 0);
    EXPECT_EQ(u.wakeTimer, 0);

    w.setup.head.ruleFlags |= kRuleFogOfWar;
    facilitySensorSweep(w, u, 3);
    EXPECT_EQ(level(2, 2), 90);   // distance 0: S
    EXPECT_EQ(level(2, 1), 60);   // distance 1: 2S/3
    EXPECT_EQ(level(2, 0), 30);   // distance 2: S/3
    EXPECT_EQ(level(5, 2), 0);    // distance 3: nothing
    EXPECT_EQ(u.wakeTimer, sweepPeriodMinutes(4));
    EXPECT_EQ(sweepPeriodMinutes(30), 240);   // categories past the table: one period

    // A region the local player shares no sight with never paints.
    w.sensorMap.assign(w.hexes.size(), 0);
    CUnitList& foreign = f.placeUnit(0x03000001, 3, kFort, 4, 1);
    facilitySensorSweep(w, foreign, 3);
    EXPECT_EQ(level(4, 1), 0);
    gSpotting[1] = SpottingRecord{};
}

TEST(ReserveStages, DepotRefillsOnlyFromLevelTwoAndMakesReady)
{
    struct Case {
        uint8_t level;
        bool refilled;
    } cases[] = {{1, false}, {3, true}};
    for (const Case& c : cases) {
        StageWorld f;
        UnitType& rifles = f.world->unitTypes[kRifles];
        rifles.col32 = 1.0f;   // fuel per item
        CUnitList& u = f.placeUnit(0x01000001, 1, kRifles, 2, 2, 10.0f);
        u.condition = 1.0f;
        u.simOrder.statusBits |= kOrderStatusReserve;
        fileUnit(*f.world, ScheduleTableKind::Reserve, u);
        f.hex(2, 2).supplyLevel = c.level;
        f.region(1).products[3].stock = 100.0f;
        UnitStepFrame fr(*f.world, u);
        fr.type = &rifles;
        fr.owner = &f.region(1);
        reserveUnitStage(fr);
        EXPECT_EQ(u.load0 > 0.0f, c.refilled) << int(c.level);
        EXPECT_FALSE(u.stateFlags & 0x4000000) << int(c.level);
        if (c.refilled) {
            u.load0 = 10.0f;   // full now: ready at the next step
            reserveUnitStage(fr);
            EXPECT_TRUE(u.stateFlags & 0x4000000);
        }
    }
}

TEST(ReserveStages, AutomaticMobilisationOnlyAfterTheFirstMinutes)
{
    for (uint32_t minute : {10u, 100u}) {
        StageWorld f;
        CUnitList& u = f.placeUnit(0x01000001, 1, kCruiser, 2, 2, 1.0f);
        u.simOrder.statusBits |= kOrderStatusReserve;
        u.stateFlags |= 0x4000000;   // ready
        fileUnit(*f.world, ScheduleTableKind::Reserve, u);
        f.world->state.minuteCounter = minute;   // the command lead is 25
        f.region(1).simulated.regionFlags = 0x4000;   // mobilise naval units automatically
        UnitStepFrame fr(*f.world, u);
        fr.type = unitTypeById(*f.world, kCruiser);
        fr.owner = &f.region(1);
        reserveUnitStage(fr);
        EXPECT_EQ((u.simOrder.stateFlags & 0x4000000) != 0, minute > 30) << minute;
    }
}

TEST(ReserveStages, RegionPolicyForTheCarrierKindAddsToTheUnitsSettingForCallUp)
{
    struct Case {
        uint8_t ownKindPolicy, otherKindPolicy;
        uint32_t setting;   // the unit's mobilisation setting, 0..3
        int32_t defcon;
        bool called;
    } cases[] = {
        {100, 0, 1, 3, true},    // 100 + 30 is over 120
        {0, 0, 1, 3, false},     // the setting alone is not
        {100, 0, 0, 3, false},   // the policy alone is not
        {0, 200, 1, 3, false},   // another carrier kind's policy does not count
        {100, 0, 1, 1, false},   // never at the lowest readiness
    };
    for (const Case& c : cases) {
        StageWorld f;
        CUnitList& u = f.placeUnit(0x01000001, 1, kRifles, 2, 2, 1.0f);
        u.carrierKind = 0;
        u.simOrder.statusBits |= kOrderStatusReserve;
        u.simOrder.settings = c.setting << 6;
        u.stateFlags |= 0x4000000;   // ready
        fileUnit(*f.world, ScheduleTableKind::Reserve, u);
        f.world->state.minuteCounter = 100;
        f.world->state.currentDay = 3;   // (unit id + day) mod 20 is 0
        f.region(1).simulated.kindPolicy[0] = c.ownKindPolicy;
        f.region(1).simulated.kindPolicy[2] = c.otherKindPolicy;
        f.region(1).simulated.defcon = c.defcon;
        UnitStepFrame fr(*f.world, u);
        fr.type = &f.world->unitTypes[kRifles];
        fr.owner = &f.region(1);
        reserveUnitStage(fr);
        EXPECT_EQ((u.simOrder.stateFlags & 0x4000000) != 0, c.called)
            << int(c.ownKindPolicy) << " " << int(c.otherKindPolicy) << " " << c.setting << " " << c.defcon;
    }
}

TEST(ReserveStages, SingleStockItemLoadsAndEndsItsOrder)
{
    StageWorld f;
    f.fortType().col20 = 4;
    CUnitList& base = f.fort(0x01000001, 2, 2, 1.0f);
    CUnitList& stock = f.addUnit(0x01000002, 1, kMissile);
    stock.stateFlags |= kUnitTypeFlag800;
    stock.itemCount = stock.fullCount = 1.0f;
    stock.simOrder.statusBits |= kOrderStatusReserve;
    stock.simOrder.orderFlags |= 0x10000000;
    stock.simOrder.linkedUnit = base.id;
    stock.simOrder.level = 255;
    fileUnit(*f.world, ScheduleTableKind::Reserve, stock);
    UnitStepFrame fr(*f.world, stock);
    fr.type = unitTypeById(*f.world, kMissile);
    fr.owner = &f.region(1);
    embarkedReserveStage(fr);
    EXPECT_EQ(stock.itemCount, 0.0f);
    EXPECT_FALSE(stock.simOrder.orderFlags & 0x10000000);
    EXPECT_EQ(stock.simOrder.linkedUnit, 0u);
    ASSERT_NE(base.nextCarried, nullptr);
    EXPECT_EQ(base.nextCarried->itemCount, 1.0f);
    EXPECT_EQ(unitCountdown(stock), 5);   // every 6 minutes
}
