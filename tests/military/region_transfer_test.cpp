// Handing a unit to another region: schedule entry, counters, order, the relation penalty,
// stock items, the move to the new owner's key hex with the keep table, and the units that
// are removed instead.
#include <gtest/gtest.h>

#include "military/unit_removal.h"
#include "military/unit_transfer.h"
#include "tests/military/military_fixture.h"

namespace {
struct TransferWorld : MilitaryWorld {
    TransferWorld() : MilitaryWorld({"....", "....", "...."}) {}

    CUnitList& activeRifles(uint32_t id, uint8_t owner, int x, int y)
    {
        CUnitList& u = placeUnit(id, owner, kRifles, x, y);
        u.condition = u.condition2 = 0.8f;
        u.experience = 0.5f;
        fileUnit(*world, ScheduleTableKind::Active, u);
        ++region(owner).unitsPerCategory[0];
        return u;
    }
};
} // namespace

TEST(RegionTransfer, RefilesTheUnitMovesItsCountersAndEmptiesItsOrder)
{
    TransferWorld f;
    World& w = *f.world;
    CUnitList& u = f.activeRifles(0x01000001, 1, 1, 1);
    UnitScheduleEntry* old = u.scheduleEntry;
    u.simOrder.destHex = packHex(3, 2);
    u.simOrder.kind = 7;
    f.region(3).simulated.unitSettings[0] = 0x44;
    f.region(3).simulated.unitSettings[1] = 0x3001;
    transferUnitToRegion(w, u, 3, 1, 0);
    EXPECT_EQ(u.owner, 3);
    EXPECT_EQ(old->unit, 0u);   // the old entry is vacated
    ASSERT_NE(u.scheduleEntry, nullptr);
    EXPECT_EQ(w.activeSchedules.arrays[3][0].count(), 2u);
    EXPECT_EQ(f.region(1).unitsPerCategory[0], 0);
    EXPECT_EQ(f.region(3).unitsPerCategory[0], 1);
    EXPECT_EQ(u.simOrder.destHex, 0u);
    EXPECT_EQ(u.simOrder.kind, 0u);
    EXPECT_EQ(u.simOrder.optionFlags, 0x80000044u);
    EXPECT_EQ(u.simOrder.settings, 0x3001u);
    EXPECT_EQ(0, std::memcmp(&u.viewOrder, &u.simOrder, sizeof(UnitOrder)));
    EXPECT_TRUE(u.stateFlags2 & 0x40000000u);   // combat values filled for the new owner
    EXPECT_FLOAT_EQ(u.condition, 0.8f);           // state kept
}

TEST(RegionTransfer, RelationSetsTheDropInReadinessAndMorale)
{
    struct Case {
        const char* relation;
        float readiness, morale;
    } cases[] = {{"war", 0.1f, 0.4f}, {"other", 0.48f, 0.4f}, {"ally", 0.72f, 0.72f}};
    for (const Case& c : cases) {
        TransferWorld f;
        CUnitList& u = f.activeRifles(0x01000001, 1, 1, 1);
        if (c.relation[0] == 'w')
            f.region(1).simulated.atWar.add(3);
        if (c.relation[0] == 'a')
            f.region(1).simulated.allied.add(3);
        u.killCount = 4;
        transferUnitToRegion(*f.world, u, 3, 0, 0);
        SCOPED_TRACE(c.relation);
        EXPECT_FLOAT_EQ(u.condition, c.readiness);
        EXPECT_FLOAT_EQ(u.condition2, c.morale);
        EXPECT_EQ(u.experience, 0.0f);
        EXPECT_EQ(u.killCount, 0);
    }
}

TEST(RegionTransfer, KeyHexMoveKeepsPartOfTheItemsByLevel)
{
    // Keep share of class 0 by set-up level; mirrored when no person leads either region.
    struct Case {
        int level;
        bool person;
        float keep;
    } cases[] = {{1, true, 0.75f}, {1, false, 0.35f}, {0, false, 0.25f}, {2, false, 0.5f}, {9, true, 0.25f}};
    for (const Case& c : cases) {
        TransferWorld f;
        World& w = *f.world;
        w.setup.head.difficulty[0] = uint8_t(c.level);
        f.region(1).status = c.person ? kRegionHuman : kRegionComputer;
        f.region(3).keyHexes[0] = packHex(0, 2);
        CUnitList& u = f.activeRifles(0x01000001, 1, 1, 1);
        transferUnitToRegion(w, u, 3, 1, 1);
        SCOPED_TRACE(c.level);
        EXPECT_FLOAT_EQ(u.itemCount, 10.0f * c.keep);
        EXPECT_EQ(u.position, packHex(0, 2));
        EXPECT_EQ(f.hex(1, 1).units, 0u);
        EXPECT_EQ(firstUnitInHex(w, f.hex(0, 2)), &u);
    }
}

TEST(RegionTransfer, StockItemsMoveTheirCountAndSomeUnitsAreRemoved)
{
    TransferWorld f;
    World& w = *f.world;
    CUnitList& stock = f.placeUnit(0x01000001, 1, kRocket, 0, 0, 7.6f);
    stock.stateFlags |= kUnitTypeFlag800;
    stock.simOrder.statusBits |= kOrderStatusReserve;
    stock.condition = 0.9f;
    fileUnit(w, ScheduleTableKind::Reserve, stock);
    transferUnitToRegion(w, stock, 3, 0, 0);
    EXPECT_EQ(stock.owner, 3);
    EXPECT_EQ(f.region(1).stockInReserve[3], -7);
    EXPECT_EQ(f.region(3).stockInReserve[3], 7);
    EXPECT_FLOAT_EQ(stock.condition, 0.9f);   // a stock item keeps its state
    EXPECT_EQ(w.reserveSchedules.arrays[3][5].count(), 2u);

    // The victory unit never changes hands.
    UnitType& hq = w.unitTypes[6001];
    hq = w.unitTypes[kRifles];
    CUnitList& leader = f.placeUnit(0x01000002, 1, 6001, 2, 2);
    transferUnitToRegion(w, leader, 3, 1, 0);
    EXPECT_TRUE(leader.stateFlags & kUnitRemoved);
    EXPECT_EQ(leader.owner, 1);

    // A unit with no place on the map and a new owner without a key hex is removed.
    CUnitList& lost = f.placeUnit(0x01000003, 1, kRifles, 0, 0);
    transferUnitToRegion(w, lost, 2, 1, 0);
    EXPECT_TRUE(lost.stateFlags & kUnitRemoved);

    // An unknown region takes nothing.
    CUnitList& kept = f.activeRifles(0x01000004, 1, 1, 1);
    transferUnitToRegion(w, kept, 77, 1, 0);
    EXPECT_EQ(kept.owner, 1);
}
