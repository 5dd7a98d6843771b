// The arrival stage: a unit's own withdrawals and its stock notice.
#include <gtest/gtest.h>

#include "military/unit_stages.h"
#include "world/region_notices.h"
#include "tests/military/military_fixture.h"

namespace {

struct ArrivalWorld : MilitaryWorld {
    ArrivalWorld() : MilitaryWorld({"....", "...."}) { drop(); }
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
