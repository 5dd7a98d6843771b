/*
 * Runs two pieces of unit logic on small text maps and checks the state they leave behind. The
 * reserve tests call switchUnitReserve twice on one unit: argument 0 changes the displayed order
 * and holds the manpower cost as pending, then argument 1 settles that cost and changes the
 * simulated order, so the calls must come in that order. The strike tests call carriedUnitStrike
 * on a rocket stack linked to a cruiser. Its launches draw on the cruiser's launch budget, the
 * stack's item count and the region's loaded stock, and these carry over from one call to the next
 * within a test.
 */
#include <gtest/gtest.h>

#include "military/carried_strike.h"
#include "military/hex_units.h"
#include "military/reserve_activation.h"
#include "military/unit_operations.h"
#include "military/unit_orders.h"
#include "tests/military/military_fixture.h"

namespace {
struct ReserveWorld : MilitaryWorld {
    ReserveWorld() : MilitaryWorld({"......", "......", "......"})
    {
        region(1).popminreserve = 100.0f;   // rifles cost 3 per item: 30 for ten
        placeUnit(0x01000100, 1, kAirbase, 1, 1, 1.0f);
    }

    // A unit of region 1 in reserve on (1, 1), filed in the reserve table.
    CUnitList& reserveUnit(uint32_t id, float items = 10.0f)
    {
        // Added with addUnit rather than placeUnit, so the unit has a position but is not linked
        // into its hex. The tests can then read inHexList to see whether a switch linked it.
        CUnitList& u = addUnit(id, 1, kRifles);
        u.position = packHex(1, 1);
        u.itemCount = items;
        u.simOrder.statusBits = u.viewOrder.statusBits = kOrderStatusReserve;
        fileUnit(*world, ScheduleTableKind::Reserve, u);
        // Counted by hand to match the reserve entry, so that a completed activation brings the
        // count back to 0.
        ++region(1).work.unitClassCounts[0];
        return u;
    }
};
} // namespace

TEST(ReserveActivation, BothRunsMoveThePoolsAndRefile)
{
    ReserveWorld f;
    Region& r = f.region(1);
    CUnitList& u = f.reserveUnit(0x01000001);
    // The first run charges nothing yet: 10 items at 3 each are held as 30 pending, and the
    // simulated order keeps its reserve bit. Bit 0x200 marks the unit as between the two runs.
    switchUnitReserve(*f.world, u, 0);
    EXPECT_TRUE(u.stateFlags2 & 0x200);
    EXPECT_FALSE(u.viewOrder.statusBits & kOrderStatusReserve);
    EXPECT_TRUE(u.simOrder.statusBits & kOrderStatusReserve);
    EXPECT_EQ(r.pendingReserveCost, 30.0f);
    EXPECT_TRUE(u.inHexList);
    EXPECT_EQ(u.editsInFlight, 1);

    // The second run turns the pending 30 into a payment: the reserve pool goes from 100 to 70 and
    // the army total rises to 30.
    switchUnitReserve(*f.world, u, 1);
    EXPECT_FALSE(u.simOrder.statusBits & kOrderStatusReserve);
    EXPECT_FALSE(u.stateFlags2 & 0x200);
    EXPECT_EQ(r.popminreserve, 70.0f);
    EXPECT_EQ(r.poptotalarmy, 30.0f);
    EXPECT_EQ(r.pendingReserveCost, 0.0f);
    EXPECT_EQ(r.unitsPerCategory[0], 1);
    EXPECT_EQ(r.work.unitClassCounts[0], 0);
    ASSERT_NE(u.scheduleEntry, nullptr);
    const UnitScheduleArray& active = scheduleTable(*f.world, ScheduleTableKind::Active).arrays[1][0];
    // The refiled unit is expected in the last entry of its active array, and entries hold the
    // unit's handle, not its id.
    EXPECT_EQ(active.entries[active.count() - 1].unit, u.handle);
    EXPECT_TRUE(u.inHexList);
    EXPECT_EQ(u.editsInFlight, 0);
}

TEST(ReserveActivation, RefusalsAndEqualCost)
{
    ReserveWorld f;
    Region& r = f.region(1);
    CUnitList& u = f.reserveUnit(0x01000001);
    r.popminreserve = 30.0f;   // exactly the cost: the request refuses, the runs accept
    EXPECT_FALSE(checkUnitReserveRequest(*f.world, u));
    switchUnitReserve(*f.world, u, 0);
    switchUnitReserve(*f.world, u, 1);
    EXPECT_FALSE(u.simOrder.statusBits & kOrderStatusReserve);
    EXPECT_EQ(r.popminreserve, 0.0f);

    // With 0 in the pool against a cost of 30, each run sets bit 0x4000000 on its own order, and
    // nothing stays pending.
    CUnitList& poor = f.reserveUnit(0x01000002);   // the pool is empty now
    switchUnitReserve(*f.world, poor, 0);
    EXPECT_TRUE(poor.viewOrder.stateFlags & 0x4000000);
    EXPECT_FALSE(poor.inHexList);
    switchUnitReserve(*f.world, poor, 1);
    EXPECT_TRUE(poor.simOrder.statusBits & kOrderStatusReserve);
    EXPECT_TRUE(poor.simOrder.stateFlags & 0x4000000);
    EXPECT_EQ(r.pendingReserveCost, 0.0f);
}

TEST(ReserveActivation, ARemovedUnitGivesItsChargeBack)
{
    ReserveWorld f;
    Region& r = f.region(1);
    CUnitList& u = f.reserveUnit(0x01000001);
    switchUnitReserve(*f.world, u, 0);
    ASSERT_EQ(r.pendingReserveCost, 30.0f);
    // Removed between the two runs, while its 30 is still pending. The second run must release
    // that charge without paying it, so the pool stays at 100.
    u.stateFlags |= kUnitRemoved;
    switchUnitReserve(*f.world, u, 1);
    EXPECT_EQ(r.pendingReserveCost, 0.0f);
    EXPECT_FALSE(u.inHexList);
    EXPECT_EQ(r.popminreserve, 100.0f);
}

namespace {
struct StrikeWorld : MilitaryWorld {
    CUnitList* carrier = nullptr;
    CUnitList* striker = nullptr;
    StrikeWorld() : MilitaryWorld({"~~~~~~", "~~~~~~", "~~~~~~"})
    {
        // Multipliers of 1 leave the multiplied values unchanged.
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < kEffectMultipliers; ++k)
                world->effects[r][k] = 1.0f;
        region(1).simulated.atWar.add(2);
        world->unitTypes[kCruiser].col20 = 4;        // launch capacity per item
        // Bit 2 matches the cruiser's class group 2.
        world->unitTypes[kRocket].col11 = 1u << 2;   // launched from class-2 carriers
        world->unitTypes[kRocket].col35[2] = 5;      // strikes hexes
        carrier = &placeUnit(0x01000001, 1, kCruiser, 1, 1, 30.0f);
        striker = &addUnit(0x01000002, 1, kRocket);
        striker->itemCount = 20.0f;
        striker->stateFlags |= kUnitTypeFlag800;
        striker->moveMinutes = 10;
        // The link is set in both directions. The rocket stack itself is never put on a hex, so
        // its sortie starts from the carrier's position.
        striker->carrier = carrier;
        carrier->nextCarried = striker;
    }
};
} // namespace

TEST(CarriedStrike, LaunchesARoutedSortieWithinTheBudget)
{
    StrikeWorld f;
    CUnitList& target = f.placeUnit(0x02000001, 2, kCruiser, 4, 1);
    f.striker->simOrder.targetUnit = target.id;
    // Read before the launch, because the sortie's id is built from the owner in the top byte and
    // the next counter value.
    const uint32_t counter = f.region(1).commandCounter;
    f.region(1).stockLoaded[3] = 20;
    // 30 items with capacity 4: max(30 x 4 / 24, 15) = 15, held to 10; 3 of them leave.
    EXPECT_EQ(carriedUnitStrike(*f.world, *f.striker, 3), 3);
    EXPECT_EQ(f.carrier->launchBudget, 7);
    EXPECT_EQ(f.striker->itemCount, 17.0f);
    EXPECT_EQ(f.region(1).stockLoaded[3], 17);   // they leave the loaded count of their group
    EXPECT_TRUE(f.carrier->simOrder.orderFlags & 0x8000);
    CUnitList* sortie = f.world->findUnitById(1u << 24 | (counter + 1));
    ASSERT_NE(sortie, nullptr);
    EXPECT_EQ(sortie->itemCount, 3.0f);
    EXPECT_EQ(sortie->simOrder.targetUnit, target.id);
    EXPECT_EQ(sortie->position, f.carrier->position);
    EXPECT_EQ(sortie->simOrder.destHex, target.position);
    // The rest of the budget goes, then the carrier waits out its delay.
    EXPECT_EQ(carriedUnitStrike(*f.world, *f.striker, 12), 7);
    EXPECT_EQ(f.carrier->launchBudget, 0);
    // Twelve were asked for but only 7 were left in the budget, so the loaded count drops from 17
    // to 10.
    EXPECT_EQ(f.region(1).stockLoaded[3], 10);
    EXPECT_GE(f.carrier->fireDelay, 2);
    // Beyond reach nothing leaves and the target is kept.
    f.carrier->launchBudget = 5;
    // The budget is refilled first so that an empty one is not what stops this launch.
    f.striker->moveMinutes = 1;
    EXPECT_EQ(carriedUnitStrike(*f.world, *f.striker, 2), 0);
    EXPECT_EQ(f.striker->simOrder.targetUnit, target.id);
}

TEST(CarriedStrike, ANeutralVictimIsMarkedAttacked)
{
    StrikeWorld f;
    // Region 1 is at war with region 2 only, so a hex and base of region 3 make a neutral target,
    // here given by hex instead of by unit id.
    f.hex(4, 1).owner = 3;
    f.placeUnit(0x03000001, 3, kAirbase, 4, 1, 1.0f);
    f.striker->simOrder.targetHex = packHex(4, 1);
    EXPECT_GT(carriedUnitStrike(*f.world, *f.striker, 2), 0);
    EXPECT_TRUE(f.region(3).provocation[3].has(1));
    // A friendly hex is never struck: the order is dropped.
    f.hex(4, 1).owner = 1;
    f.striker->simOrder.targetHex = packHex(4, 1);
    EXPECT_EQ(carriedUnitStrike(*f.world, *f.striker, 2), 0);
    EXPECT_EQ(f.striker->simOrder.targetHex, 0u);
}

TEST(CarriedStrike, LaunchedItemsLeaveTheLoadedCountOfTheirGroup)
{
    const struct {
        uint32_t flags2;
        uint8_t basing;
        int group;
        bool base;
    } cases[] = {
        {0, 1u << 2, 3, false},
        {0x10000, 1u << 2, 2, false},
        {0x20000, 1u << 2, 0, false},
        {0, (1u << 2) | 0x10, 3, true},   // a type launched from bases was loaded on the base pair
    };
    // Both counts start at 20 and two rockets leave, so the count that pays ends at 18 and the
    // other shows it was left alone. In the last case the base count pays even though the cruiser
    // launches.
    for (const auto& c : cases) {
        StrikeWorld f;
        UnitType& rocket = f.world->unitTypes[kRocket];
        rocket.flags2 = c.flags2;
        rocket.col11 = c.basing;
        Region& r = f.region(1);
        r.stockLoaded[c.group] = r.baseStockLoaded[c.group] = 20;
        CUnitList& target = f.placeUnit(0x02000001, 2, kCruiser, 4, 1);
        f.striker->simOrder.targetUnit = target.id;
        ASSERT_EQ(carriedUnitStrike(*f.world, *f.striker, 2), 2) << c.flags2;
        EXPECT_EQ(r.stockLoaded[c.group], c.base ? 20 : 18) << c.flags2;
        EXPECT_EQ(r.baseStockLoaded[c.group], c.base ? 18 : 20) << c.flags2;
    }
}
