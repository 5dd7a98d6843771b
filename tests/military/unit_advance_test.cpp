// A unit's movement step: where a range-limited unit goes next under each of the two switches,
// units that keep their order, and a unit sent out of a hex it may not stay in walking to its
// base through the minute step.
#include <gtest/gtest.h>

#include "military/unit_routes.h"
#include "military/unit_stages.h"
#include "military/unit_step.h"
#include "military/unit_transfer.h"
#include "tests/military/military_fixture.h"
#include "world/region.h"

namespace {
constexpr int16_t kDepot = 11;   // a land base (movement kind 0)

CUnitList& filedUnit(MilitaryWorld& f, uint32_t id, uint8_t owner, int16_t type, int x, int y)
{
    CUnitList& u = f.placeUnit(id, owner, type, x, y);
    fileUnit(*f.world, ScheduleTableKind::Active, u);
    return u;
}

// An aircraft of region 1 at (1,1) bound for (8,1), seven hexes east: an airfield of region 2
// (open to region 1's aircraft) at (2,1), an own one with no room at (3,1), an own one with
// room at (6,1).
struct AirLegWorld {
    MilitaryWorld f{{"..........", "..........", ".........."}};
    World& w = *f.world;
    CUnitList* plane = nullptr;

    explicit AirLegWorld(int range)
    {
        w.unitTypes[12] = w.unitTypes[kAirbase];
        w.unitTypes[12].col10 = 0;   // no deck room
        finishUnitTypeRecord(w.unitTypes[12]);
        filedUnit(f, 0x02000050, 2, kAirbase, 2, 1);
        filedUnit(f, 0x01000050, 1, 12, 3, 1);
        filedUnit(f, 0x01000051, 1, kAirbase, 6, 1);
        f.hex(2, 1).owner = 2;
        setRegionFlagsOf(f.region(1), 0x20);
        f.region(1).work.passage[1].add(2);
        f.hex(8, 1).secondRegion = 2;   // a settled hex: somewhere to come down
        plane = &f.placeUnit(0x01000001, 1, kFighter, 1, 1);
        startUnitRoute(w, *plane, packHex(8, 1), false, true);
        plane->moveMinutes = range;   // its range in hexes
    }
};
} // namespace

TEST(AdvanceUnitMovement, LegUnderEachSwitch)
{
    struct Case {
        const char* what;
        int range, ownBasesOnly, forceStop;
        int stopX;   // 0: no stop, the unit flies straight on to (8,1)
    };
    const Case cases[] = {
        {"destination in range: straight there", 20, 0, 0, 0},
        {"out of range: the nearest base of any open region", 5, 0, 0, 2},
        {"forced stop although the destination is in range", 20, 0, 1, 2},
        {"own bases with room only", 20, 1, 0, 6},
        {"own bases with room, forced", 5, 1, 1, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AirLegWorld a(c.range);
        CUnitList& p = *a.plane;
        int out[8] = {-1, -1};
        advanceUnitMovement(a.w, p, out, c.ownBasesOnly, c.forceStop);
        EXPECT_EQ(out[1], -1);   // one value written
        if (c.stopX == 0) {
            EXPECT_EQ(uint32_t(out[0]), packHex(8, 1));
            EXPECT_EQ(p.simOrder.destHex, packHex(8, 1));
            EXPECT_EQ(p.path2, nullptr);
            continue;
        }
        const uint32_t stop = packHex(c.stopX, 1);
        EXPECT_EQ(uint32_t(out[0]), stop);
        EXPECT_EQ(p.simOrder.stepHex, stop);
        EXPECT_EQ(p.simOrder.destHex, stop);
        ASSERT_NE(p.path2, nullptr);   // a detour to the stop; the route to (8,1) stays
        EXPECT_EQ(p.path2->goal, stop);
        ASSERT_NE(p.path, nullptr);
        EXPECT_EQ(p.path->goal, packHex(8, 1));
    }
}

TEST(AdvanceUnitMovement, UnitsWithNowhereToGoOrNoWayToMoveKeepTheirOrder)
{
    MilitaryWorld f({"........", "........"});
    World& w = *f.world;
    // No order and no base anywhere: it stays.
    CUnitList& idle = filedUnit(f, 0x01000001, 1, kRifles, 2, 1);
    int out = -1;
    advanceUnitMovement(w, idle, &out, 0, 1);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(idle.simOrder.destHex, 0u);
    EXPECT_EQ(idle.path, nullptr);
    EXPECT_EQ(idle.path2, nullptr);

    // A base exists, but a removed unit, a facility and a carried unit are not sent there.
    w.unitTypes[kDepot] = w.unitTypes[kAirbase];
    w.unitTypes[kDepot].flags = kTypeFacility;
    finishUnitTypeRecord(w.unitTypes[kDepot]);
    CUnitList& depot = filedUnit(f, 0x01000050, 1, kDepot, 6, 1);
    CUnitList& removed = filedUnit(f, 0x01000002, 1, kRifles, 3, 1);
    removed.stateFlags |= kUnitRemoved;
    CUnitList& rider = filedUnit(f, 0x01000003, 1, kRifles, 4, 1);
    rider.carrier = &depot;
    for (CUnitList* u : {&removed, &depot, &rider}) {
        u->simOrder.destHex = packHex(1, 0);
        out = -1;
        advanceUnitMovement(w, *u, &out, 1, 1);
        EXPECT_EQ(uint32_t(out), packHex(1, 0));
        EXPECT_EQ(u->simOrder.destHex, packHex(1, 0));
        EXPECT_EQ(u->path2, nullptr);
    }
    rider.carrier = nullptr;
}

TEST(AdvanceUnitMovement, UnitInLandItMayNotStayInWalksToItsBase)
{
    MilitaryWorld f({"..........", "..........", ".........."});
    World& w = *f.world;
    w.unitTypes[kDepot] = w.unitTypes[kAirbase];
    w.unitTypes[kDepot].flags = kTypeFacility;   // a land base
    finishUnitTypeRecord(w.unitTypes[kDepot]);
    filedUnit(f, 0x01000050, 1, kDepot, 6, 1);
    for (int x = 0; x <= 2; ++x)
        f.hex(x, 1).owner = 2;   // region 2's land, no passage for region 1
    CUnitList& u = filedUnit(f, 0x01000001, 1, kRifles, 1, 1);
    updateMovementValues(w, u, false);

    uint32_t last = u.position;
    int hexesEntered = 0;
    for (int m = 0; m < 6000 && u.position != packHex(6, 1); ++m) {
        stepUnits(w, w.state.minuteCounter);
        ++w.state.minuteCounter;
        if (u.position != last) {
            // Every hex entered is a neighbour of the last and nearer the base.
            bool neighbour = false;
            for (int d = 0; d < 6; ++d)
                neighbour |= neighbourHex(w, last, d) == u.position;
            EXPECT_TRUE(neighbour);
            EXPECT_LT(hexDistance(w, u.position, packHex(6, 1)), hexDistance(w, last, packHex(6, 1)));
            last = u.position;
            ++hexesEntered;
        }
    }
    EXPECT_EQ(u.position, packHex(6, 1));
    EXPECT_EQ(hexesEntered, 5);
    EXPECT_FALSE(u.stateFlags & kUnitRemoved);
}
