// The unit minute step: countdowns and intervals, recovery, units walking their orders hex by
// hex, stranded units, turning, and the map point geometry the movement uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "military/hex_path.h"
#include "military/order_types.h"
#include "military/spotting.h"
#include "military/unit_movement.h"
#include "military/unit_removal.h"
#include "military/unit_stages.h"
#include "military/unit_step.h"
#include "military/unit_types.h"
#include "sim/executor.h"
#include "tests/military/military_fixture.h"
#include "world/map_effects.h"
#include "world/sound_cues.h"
#include "world/state_hash.h"

namespace {
constexpr float kDegree = 0.017453292f;

std::vector<MapEffectRequest> gEffects;
std::vector<int> gCues;

struct Recorders {
    Recorders()
    {
        gEffects.clear();
        gCues.clear();
        installMapEffectSink([](const MapEffectRequest& e) { gEffects.push_back(e); });
        installSoundCuePlayers({nullptr, [](int cue, float) { gCues.push_back(cue); }});
    }
    ~Recorders()
    {
        installMapEffectSink(nullptr);
        installSoundCuePlayers({});
    }
};

// A unit of the fixture filed in the active table, as the game start files it.
CUnitList& filedUnit(MilitaryWorld& f, uint32_t id, uint8_t owner, int16_t type, int x, int y)
{
    CUnitList& u = f.placeUnit(id, owner, type, x, y);
    fileUnit(*f.world, ScheduleTableKind::Active, u);
    updateMovementValues(*f.world, u, false);
    return u;
}

// One game minute of the unit step.
void minute(World& w)
{
    stepUnits(w, w.state.minuteCounter);
    ++w.state.minuteCounter;
}
} // namespace

TEST(UnitStep, CountdownsIntervalsAndRecovery)
{
    MilitaryWorld f({"........", "........"});
    World& w = *f.world;
    CUnitList& u = filedUnit(f, 0x01000001, 1, kRifles, 2, 1);

    // An entry counting down five minutes is stepped in the sixth with ticks 6.
    setUnitCountdown(u, 5);
    u.timerAction = 10;
    for (int i = 0; i < 5; ++i)
        minute(w);
    EXPECT_EQ(unitCountdown(u), 0);
    EXPECT_EQ(unitElapsed(u), 5);
    minute(w);
    EXPECT_EQ(u.timerAction, 4);   // aged by 6
    EXPECT_EQ(unitElapsed(u), 0);

    // Idle in two successive steps: 50 - 8 x defcon - fire rate, at least 3.
    struct Case {
        int defcon;
        uint16_t wake;
        int stored;
    } cases[] = {{5, 0, 9}, {6, 0, 2}, {0, 0, 49}, {5, 2, 0}, {5, 5, 3}};   // the wake timer is aged first
    for (const Case& c : cases) {
        f.region(1).simulated.defcon = c.defcon;
        u.stateFlags |= 0x2000000;   // unchanged in its previous step
        u.timerAction = 3;
        u.wakeTimer = c.wake;
        restartUnitCountdown(u, 0);
        minute(w);
        EXPECT_EQ(unitCountdown(u), c.stored) << "defcon " << c.defcon << " wake " << c.wake;
    }

    // A unit that changed waits for its action timer: 3 minutes.
    u.stateFlags &= ~0x2000000u;
    u.timerAction = 0;
    u.wakeTimer = 0;
    setUnitCountdown(u, 0);
    minute(w);
    EXPECT_EQ(unitCountdown(u), 2);

    // Recovery: 0.5 - 1.6 / 150, and the strength pair with it.
    u.wear = 0.5f;
    u.condition = u.condition2 = 0.8f;
    u.experience = 0.0f;
    u.alertness = 0.0f;
    u.itemCount = 10.0f;
    recoverUnit(u);
    EXPECT_NEAR(u.wear, 0.48933f, 1e-5f);
    EXPECT_NEAR(u.strength, 10.0f * std::sqrt(0.8f), 1e-4f);
    EXPECT_NEAR(u.effectiveStrength, u.strength * (1.01f - u.wear), 1e-4f);
}

TEST(UnitStep, ArrivingAndArrivingTablesAreNotStepped)
{
    MilitaryWorld f({"........"});
    World& w = *f.world;
    CUnitList& u = f.placeUnit(0x01000001, 1, kRifles, 2, 0);
    UnitScheduleEntry* e = fileUnit(w, ScheduleTableKind::Arriving, u);
    ASSERT_NE(e, nullptr);
    setUnitCountdown(u, 3);
    minute(w);
    EXPECT_EQ(unitCountdown(u), 3);
    EXPECT_EQ(unitElapsed(u), 0);
}

TEST(UnitStep, LandUnitWalksHexByHexToItsDestinationUsingFuel)
{
    // A move that ends on arrival frees the unit (order kind 0, no flags, so the computer
    // player may send it again); one that stays in force keeps its kind at the hex.
    struct Case {
        uint32_t flags;
        uint32_t kindAfter, flagsAfter;
    };
    for (const Case c : {Case{0x00040000, 0, 0}, Case{0x00010000, 1, 0x00010000}}) {
        SCOPED_TRACE(c.flags);
        MilitaryWorld f({"..........", "..........", ".........."});
        World& w = *f.world;
        gOrderTypes[1] = OrderType{};
        gOrderTypes[1].flags = c.flags;
        UnitType& t = w.unitTypes[kRifles];
        t.col30 = 1000.0f;                   // range
        t.extra80[1] = 0.1f;                 // fuel per element and range unit
        t.col32 = 1.0f;                      // fuel per element
        CUnitList& u = filedUnit(f, 0x01000001, 1, kRifles, 1, 1);
        u.load0 = 10.0f;
        GameCommand cmd = MilitaryWorld::command(0x164, 1, u.id, 1, 0, packHex(7, 1));
        CommandData data;
        executeCommand(w, cmd, data, 1);
        ASSERT_EQ(u.simOrder.destHex, packHex(7, 1));

        std::vector<uint32_t> visited{u.position};
        for (int m = 0; m < 6000 && !(u.position == packHex(7, 1) && u.simOrder.destHex == 0); ++m) {
            minute(w);
            if (u.position != visited.back()) {
                bool neighbour = false;
                for (int d = 0; d < 6; ++d)
                    neighbour |= neighbourHex(w, visited.back(), d) == u.position;
                EXPECT_TRUE(neighbour) << "jumped to " << packedHexX(u.position) << "," << packedHexY(u.position);
                visited.push_back(u.position);
            }
        }
        EXPECT_EQ(u.position, packHex(7, 1));
        EXPECT_EQ(u.simOrder.destHex, 0u);
        EXPECT_EQ(u.simOrder.orderFlags & 0x800000u, 0u);
        EXPECT_LT(std::fabs(u.offsetX), 3.0f);
        EXPECT_LT(std::fabs(u.offsetY), 3.0f);
        EXPECT_EQ(visited.size(), 7u);       // six hexes east, one at a time
        EXPECT_LT(u.load0, 10.0f);
        EXPECT_GT(u.load0, 0.0f);
        // It stands in its new hex's list and no longer in the first one's.
        EXPECT_EQ(firstUnitInHex(w, f.hex(7, 1)), &u);
        EXPECT_EQ(f.hex(1, 1).units, 0u);
        EXPECT_EQ(u.simOrder.kind, c.kindAfter);
        EXPECT_EQ(u.simOrder.orderFlags, c.flagsAfter);
    }
}

TEST(UnitStep, ShipOnLandIsLostWithEffectAndCue)
{
    Recorders recorders;
    MilitaryWorld f({"....", "....", "...."});
    World& w = *f.world;
    w.unitTypes[kCruiser].col106[3] = 42;   // destroyed cue
    CUnitList& ship = filedUnit(f, 0x01000001, 1, kCruiser, 1, 1);
    minute(w);
    EXPECT_TRUE(ship.stateFlags & kUnitRemoved);
    EXPECT_EQ(ship.scheduleEntry, nullptr);
    EXPECT_EQ(f.hex(1, 1).units, 0u);
    ASSERT_EQ(gEffects.size(), 1u);
    EXPECT_EQ(gEffects[0].hex, packHex(1, 1));
    EXPECT_EQ(gEffects[0].frameCount, 16);
    EXPECT_EQ(gEffects[0].colour, 0xBFFFFFFFu);
    ASSERT_EQ(gCues.size(), 1u);
    EXPECT_EQ(gCues[0], 42);
    EXPECT_EQ(f.region(1).landTallies[0], 1);
}

TEST(UnitStep, TurningTakesTheShortWayThroughNorth)
{
    MilitaryWorld f({"......", "......"});
    World& w = *f.world;
    CUnitList& u = filedUnit(f, 0x01000001, 1, kRifles, 2, 1);
    u.facing = 350.0f * kDegree;
    u.facingTarget = 10.0f * kDegree;
    minute(w);
    EXPECT_NEAR(u.facing / kDegree, 353.0f, 0.01f);   // 3 degrees a minute for land units
    setUnitCountdown(u, 0);
    for (int i = 0; i < 7; ++i) {
        setUnitCountdown(u, 0);
        minute(w);
    }
    EXPECT_NEAR(u.facing / kDegree, 10.0f, 0.01f);   // snapped onto the target
}

TEST(UnitMovement, MapPointsBelongToTheirHexes)
{
    MilitaryWorld f({"......", "......", "......"}, true);
    const World& w = *f.world;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) {
            float cx, cy;
            hexCentre(packHex(x, y), cx, cy);
            EXPECT_EQ(hexAtPoint(w, cx, cy), packHex(x, y)) << x << "," << y;
            for (int d = 0; d < 6; ++d) {
                // Two thirds of the way to a neighbour's centre lies in the neighbour.
                const uint32_t n = neighbourHex(w, packHex(x, y), d);
                if (n == 0)
                    continue;
                float nx, ny;
                hexCentre(n, nx, ny);
                if (std::fabs(nx - cx) > 40.0f)
                    nx += nx < cx ? 6 * 18.0f : -6 * 18.0f;   // across the seam
                EXPECT_EQ(hexAtPoint(w, cx + (nx - cx) * 0.66f, cy + (ny - cy) * 0.66f), n)
                    << x << "," << y << " d" << d;
            }
        }
    EXPECT_EQ(hexAtPoint(w, 12.0f, -30.0f), 0u);     // above the map
    EXPECT_EQ(hexAtPoint(w, -6.0f, 22.0f), packHex(5, 1));   // across the seam of a wrapping map
    EXPECT_EQ(sectorDirection(0.0f), 1);
    EXPECT_EQ(sectorDirection(100.0f * kDegree), 5);
    EXPECT_EQ(sectorDirection(340.0f * kDegree), 1);
}

TEST(UnitStep, PatrolRunsBackAndForth)
{
    MilitaryWorld f({"........", "........", "........"});
    World& w = *f.world;
    gOrderTypes[7] = OrderType{};
    gOrderTypes[7].flags = 0x00110000;   // a patrol
    CUnitList& u = filedUnit(f, 0x01000001, 1, kRifles, 1, 1);
    CommandData data;
    GameCommand patrol = MilitaryWorld::command(0x164, 1, u.id, 7, 0, packHex(4, 1));
    executeCommand(w, patrol, data, 1);
    int furthest = 1;
    bool back = false;
    for (int m = 0; m < 8000 && !back; ++m) {
        minute(w);
        furthest = std::max(furthest, int(packedHexX(u.position)));
        back = furthest == 4 && packedHexX(u.position) == 1;
    }
    EXPECT_EQ(furthest, 4);
    EXPECT_TRUE(back);
    EXPECT_TRUE(u.simOrder.orderFlags & 0x00100000u);   // still patrolling
    EXPECT_NE(u.simOrder.destHex, 0u);
}

TEST(UnitStep, AircraftWithNowhereToLandCircles)
{
    MilitaryWorld f({"......", "......", "......"});
    World& w = *f.world;
    UnitType& t = w.unitTypes[10];
    t = w.unitTypes[kFighter];
    t.classByte = kMoveClassRocket;      // flies by the circling rules
    w.terrainTypes[0].moveCost[kMoveClassRocket] = 10;
    CUnitList& a = filedUnit(f, 0x01000002, 1, 10, 2, 1);   // even id: counter-clockwise
    a.load0 = 50.0f;
    minute(w);
    // Heading 0 turned one radian counter-clockwise: 302.7 degrees, toward direction 0.
    EXPECT_EQ(a.simOrder.speedPercent, 35);
    EXPECT_TRUE(a.stateFlags & 0x400);
    ASSERT_NE(a.path2, nullptr);
    EXPECT_EQ(sectorDirection(kTwoPi - 1.0f), 0);
    EXPECT_EQ(a.path2->goal, neighbourHex(w, packHex(2, 1), 0));
    EXPECT_FALSE(a.stateFlags & kUnitRemoved);
}

TEST(UnitStep, MotionAndTimersSurviveTheStoredImage)
{
    MilitaryWorld f({"...."});
    CUnitList& u = f.placeUnit(0x01000001, 1, kRifles, 1, 0);
    u.offsetX = 2.5f;
    u.offsetY = -7.25f;
    u.velocityX = 0.125f;
    u.velocityY = -0.5f;
    u.aimAngle = 1.0f;
    u.aimTargetAngle = 2.0f;
    u.timerAction = 3;
    u.timerList = 6;
    u.timerArrival = 54;
    u.spotTimer = 1440;
    u.wakeTimer = 9;
    u.fireDelay = 250;
    u.defenceBonus = 7;
    u.searchMinutes = 255;
    u.mergedTally = 5;
    u.mergedBits = 0x9;
    uint8_t image[kUnitImageSize];
    writeUnitImage(u, image);
    CUnitList back;
    UnitImageLinks links;
    ASSERT_TRUE(readUnitImage(back, image, links));
    EXPECT_EQ(back.mergedTally, 5);
    EXPECT_EQ(back.mergedBits, 0x9);
    EXPECT_EQ(back.offsetX, 2.5f);
    EXPECT_EQ(back.offsetY, -7.25f);
    EXPECT_EQ(back.velocityX, 0.125f);
    EXPECT_EQ(back.velocityY, -0.5f);
    EXPECT_EQ(back.aimAngle, 1.0f);
    EXPECT_EQ(back.aimTargetAngle, 2.0f);
    EXPECT_EQ(back.timerAction, 3);
    EXPECT_EQ(back.timerList, 6);
    EXPECT_EQ(back.timerArrival, 54);
    EXPECT_EQ(back.spotTimer, 1440);
    EXPECT_EQ(back.wakeTimer, 9);
    EXPECT_EQ(back.fireDelay, 250);
    EXPECT_EQ(back.defenceBonus, 7);
    EXPECT_EQ(back.searchMinutes, 255);
    EXPECT_EQ(back.position, u.position);   // the fields around them are untouched
    EXPECT_EQ(back.id, u.id);
}

TEST(UnitStep, RefusedEntryIsNotedByTheRegionOfTheHexLeft)
{
    MilitaryWorld f({"....", "...."});
    World& w = *f.world;
    for (int x = 0; x < 4; ++x)
        f.hex(x, 0).owner = f.hex(x, 1).owner = x < 2 ? 1 : 2;
    HexSearchContext ctx = hexSearchContext();
    RegionSet mask{};
    mask.add(1);
    ctx.entryMask = &mask;
    ctx.moveClass = 0;
    // Inside the region the step is priced; into region 2 it is refused and noted.
    EXPECT_GT(hexStepPrice(w, ctx, packHex(0, 1), packHex(1, 1), 5), 0);
    EXPECT_FALSE(f.region(1).refusedEntries.has(2));
    int into = -1;
    for (int d = 0; d < 6; ++d)
        if (neighbourHex(w, packHex(1, 1), d) == packHex(2, 1))
            into = d;
    ASSERT_GE(into, 0);
    EXPECT_EQ(hexStepPrice(w, ctx, packHex(1, 1), packHex(2, 1), into), 0);
    EXPECT_TRUE(f.region(1).refusedEntries.has(2));
    EXPECT_FALSE(f.region(2).refusedEntries.has(1));
}

TEST(UnitStep, HeavyMissileStrikeCostsBothRegionsStanding)
{
    Recorders recorders;
    MilitaryWorld f({"....", "...."});
    World& w = *f.world;
    for (int x = 0; x < 4; ++x)
        f.hex(x, 0).owner = f.hex(x, 1).owner = 2;
    UnitType& t = w.unitTypes[kRocket];
    t.flags2 |= 0x20000;   // a heavy strike
    for (const uint8_t difficulty : {uint8_t(0), uint8_t(2)}) {
        w.setup.head.difficulty[0] = difficulty;
        for (int r : {1, 2, 3})
            f.region(r).dailyIntegrityChange = 0.0f;
        CUnitList& missile = filedUnit(f, 0x01000001u + difficulty, 1, kRocket, 2, 1);
        missile.load0 = 5.0f;
        missile.stepCost = 10;        // its flight cost, kept while timerArrival runs
        missile.timerArrival = 20;
        missile.simOrder.destHex = missile.position;
        minute(w);
        ASSERT_TRUE(missile.stateFlags & kUnitRemoved);
        // Both the striker and the struck region lose standing; a third region does not.
        EXPECT_LT(f.region(1).dailyIntegrityChange, 0.0f);
        EXPECT_LT(f.region(2).dailyIntegrityChange, 0.0f);
        EXPECT_EQ(f.region(3).dailyIntegrityChange, 0.0f);
        if (difficulty == 2) {
            EXPECT_LT(f.region(1).dailyIntegrityChange, -0.5f);   // 0.95 against 0.05 of the easiest
        }
    }
}

TEST(UnitStep, WithdrawalPressureAddsTheOwnersPolicyForTheKindOnceCommandsRun)
{
    MilitaryWorld f({"....", "...."});
    World& w = *f.world;
    f.hex(1, 1).owner = 1;
    f.region(1).simulated.kindPolicy[0] = 40;
    f.region(1).simulated.kindPolicy[2] = 90;   // another kind's policy does not count
    w.state.commandLead = 10;
    CUnitList& u = filedUnit(f, 0x01000001, 1, kRifles, 1, 1);
    u.simOrder.settings = 1u << 6;              // setting 3: 1
    struct Case {
        uint32_t minute;
        int pressure;
    } cases[] = {{0, 30}, {14, 30}, {15, 70}, {500, 70}};
    for (const Case& c : cases) {
        w.state.minuteCounter = c.minute;
        UnitStepFrame frame(w, u);
        frame.type = unitTypeById(w, u.unitType);
        frame.owner = w.region(u.owner);
        frame.hex = &f.hex(1, 1);
        ASSERT_EQ(freeUnitStartStages(frame), StageResult::Continue);
        EXPECT_EQ(frame.withdrawalPressure, c.pressure) << c.minute;
    }
}

// A removed unit stays in the lists until the session ends, but no saved game holds it: the
// world's hash is the one of the world without it, so a game loaded from a save goes on with
// the hash of the game that was saved.
TEST(UnitStep, ARemovedUnitIsNoPartOfTheWorldsHash)
{
    uint64_t hashes[2][2] = {};
    for (const bool withRemoved : {false, true}) {
        MilitaryWorld f({"..........", ".........."});
        filedUnit(f, 0x01000001, 1, kRifles, 1, 1);
        if (withRemoved)   // between two units of its hex, and last
            f.placeUnit(0x01000002, 1, kRifles, 1, 1).stateFlags |= kUnitRemoved;
        filedUnit(f, 0x01000003, 1, kRifles, 1, 1);
        if (withRemoved)
            f.placeUnit(0x01000004, 1, kRifles, 1, 1).stateFlags |= kUnitRemoved;
        hashes[withRemoved][0] = worldStateHash(*f.world);
        hashes[withRemoved][1] = peerStateHash(*f.world);
    }
    EXPECT_EQ(hashes[1][0], hashes[0][0]);
    EXPECT_EQ(hashes[1][1], hashes[0][1]);
}

TEST(UnitStep, AnOrderInFlightLeavesThePeersHashAlone)
{
    MilitaryWorld f({"..........", ".........."});
    World& w = *f.world;
    gOrderTypes[1] = OrderType{};
    gOrderTypes[1].flags = 0x00010000;
    CUnitList& u = filedUnit(f, 0x01000001, 1, kRifles, 1, 1);
    const uint64_t full = worldStateHash(w), peers = peerStateHash(w);
    // Run at issue on this peer only: the view order, the edits and the counter move.
    GameCommand cmd = MilitaryWorld::command(0x164, 1, u.id, 1, 0, packHex(6, 1));
    cmd.id = (1u << 24) | (f.region(1).commandCounter + 1);
    CommandData data;
    executeCommand(w, cmd, data, 0);
    EXPECT_NE(u.editsInFlight, 0);
    EXPECT_NE(worldStateHash(w), full);
    EXPECT_EQ(peerStateHash(w), peers);
    // Its run at its minute, which every peer makes, changes both.
    executeCommand(w, cmd, data, 1);
    EXPECT_EQ(u.simOrder.destHex, packHex(6, 1));
    EXPECT_NE(peerStateHash(w), peers);
}
