// Merging two units of one type and splitting a unit in two.
#include <gtest/gtest.h>

#include "military/unit_stages.h"
#include "tests/military/military_fixture.h"

namespace {

struct SplitWorld : MilitaryWorld {
    SplitWorld() : MilitaryWorld({"......", "......"})
    {
        world->unitTypes[kRifles].flags |= 0x1000;   // a standard size of 1
        world->obtainRegion(0);
        world->rebuildRegionIndex();
    }
    void step(CUnitList& u)
    {
        UnitStepFrame frame(*world, u);
        frame.type = &world->unitTypes[size_t(u.unitType)];
        frame.owner = world->region(u.owner);
        mergeSplitStage(frame);
    }
};

} // namespace

TEST(MergeSplit, MergeUpToOneAndThreeQuartersStandardSizes)
{
    const struct {
        float partner;
        bool merges;
    } cases[] = {{0.75f, true}, {0.76f, false}};
    for (const auto& c : cases) {
        SplitWorld f;
        CUnitList& u = f.placeUnit(0x01000001, 1, kRifles, 2, 1, 1.0f);
        CUnitList& p = f.placeUnit(0x01000002, 1, kRifles, 2, 1, c.partner);
        CUnitList& rider = f.placeUnit(0x01000003, 1, kRifles, 0, 0, 0.1f);
        p.nextCarried = &rider;
        rider.carrier = &p;
        u.condition = 1.0f;
        p.condition = 0.0f;
        u.simOrder.typeBits = 0x4000000;
        u.simOrder.linkedUnit = p.id;
        u.mergedTally = 2;
        p.mergedTally = 3;
        u.mergedBits = 0x1;
        p.mergedBits = 0x8;
        f.step(u);
        if (c.merges) {
            EXPECT_EQ(u.mergedTally, 5);
            EXPECT_EQ(u.mergedBits, 0x9);
            EXPECT_FLOAT_EQ(u.itemCount, 1.75f);
            EXPECT_NEAR(u.condition, 1.0f / 1.75f, 1e-6f);
            EXPECT_TRUE(p.stateFlags & kUnitRemoved);
            EXPECT_EQ(u.nextCarried, &rider);
            EXPECT_EQ(rider.carrier, &u);
            EXPECT_EQ(u.simOrder.typeBits & 0x4000000u, 0u);
        } else {
            EXPECT_FLOAT_EQ(u.itemCount, 1.0f);
            EXPECT_FALSE(p.stateFlags & kUnitRemoved);
            EXPECT_TRUE(u.simOrder.typeBits & 0x4000000u);   // waits
        }
    }
    // A partner of another type cancels the request.
    SplitWorld f;
    CUnitList& u = f.placeUnit(0x01000001, 1, kRifles, 2, 1, 1.0f);
    CUnitList& other = f.placeUnit(0x01000002, 1, kCruiser, 2, 1, 1.0f);
    u.simOrder.typeBits = 0x4000000;
    u.simOrder.linkedUnit = other.id;
    f.step(u);
    EXPECT_EQ(u.simOrder.typeBits & 0x4000000u, 0u);
    EXPECT_FALSE(other.stateFlags & kUnitRemoved);
}

TEST(MergeSplit, SplitHalvesWithConsecutiveNeutralIds)
{
    SplitWorld f;
    CUnitList& a = f.placeUnit(0x01000001, 1, kRifles, 2, 1, 0.9f);
    CUnitList& b = f.placeUnit(0x02000001, 2, kRifles, 3, 1, 1.0f);
    a.load1 = 4.0f;
    for (CUnitList* u : {&a, &b})
        u->simOrder.typeBits = 0x2000000;
    f.step(a);
    f.step(b);
    std::vector<CUnitList*> made;
    for (CLListItem* i = f.world->units.first; i; i = i->next) {
        CUnitList* u = static_cast<CUnitList*>(i);
        if (u->id >> 24 == 0)
            made.push_back(u);
    }
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[1]->id, made[0]->id + 1);
    EXPECT_FLOAT_EQ(a.itemCount, 0.45f);
    EXPECT_FLOAT_EQ(made[0]->itemCount, 0.45f);
    EXPECT_FLOAT_EQ(made[0]->load1, 2.0f);
    EXPECT_EQ(made[0]->owner, 1);
    EXPECT_FALSE(made[0]->stateFlags & kUnitPending);
    EXPECT_EQ(a.simOrder.typeBits & 0x2000000u, 0u);

    // Too small: waits at full strength, is dropped when under-authorised too.
    CUnitList& small = f.placeUnit(0x01000005, 1, kRifles, 4, 1, 0.8f);
    small.simOrder.typeBits = 0x2000000;
    small.fullCount = 1.0f;
    f.step(small);
    EXPECT_TRUE(small.simOrder.typeBits & 0x2000000u);
    small.fullCount = 0.5f;
    f.step(small);
    EXPECT_EQ(small.simOrder.typeBits & 0x2000000u, 0u);
}

TEST(MergeSplit, OrderTailsFireAndHandBackSupplies)
{
    // Fire on order: the unit comes through its hex's fire and the order marks it done.
    {
        SplitWorld f;
        CUnitList& u = f.placeUnit(0x01000001, 1, kRifles, 2, 1, 1.0f);
        u.simOrder.orderFlags = 0x4;
        UnitStepFrame frame(*f.world, u);
        frame.type = &f.world->unitTypes[kRifles];
        EXPECT_EQ(mergeSplitStage(frame), StageResult::Continue);
        EXPECT_EQ(u.simOrder.orderFlags & 0x2u, 0x2u);
        // Moving on (0xFF8000 bits): no fire on order.
        u.simOrder.orderFlags = 0x4 | 0x800000;
        mergeSplitStage(frame);
        EXPECT_EQ(u.simOrder.orderFlags & 0x2u, 0u);
    }
    // Hand back supplies: an aircraft at its base gives its loads to its region's stocks and
    // its step ends there; away from a base nothing happens.
    for (bool atBase : {true, false}) {
        SplitWorld f;
        Region& r = f.region(1);
        const float fuel = r.products[3].stock, supply = r.products[10].stock;
        CUnitList& u = f.placeUnit(0x01000001, 1, kFighter, 2, 1, 1.0f);
        u.load0 = 4.0f;
        u.load1 = 2.0f;
        u.load2 = 1.0f;
        u.simOrder.typeBits = 0x8000000;
        if (atBase)
            u.stateFlags |= 0x100000;
        UnitStepFrame frame(*f.world, u);
        frame.type = &f.world->unitTypes[kFighter];
        EXPECT_EQ(mergeSplitStage(frame), atBase ? StageResult::Abandon : StageResult::Continue);
        EXPECT_FLOAT_EQ(r.products[3].stock - fuel, atBase ? 4.0f : 0.0f);
        EXPECT_FLOAT_EQ(r.products[10].stock - supply, atBase ? 3.0f : 0.0f);
        EXPECT_FLOAT_EQ(u.load0, atBase ? 0.0f : 4.0f);
    }
}

namespace {
struct PairingWorld : SplitWorld {
    PairingWorld() { world->unitTypes[kCruiser].flags &= ~0x10000000u; }
    CUnitList& ship(uint32_t id, int x, int y, bool portOnly)
    {
        world->unitTypes[size_t(kCruiser + (portOnly ? 10 : 0))] = world->unitTypes[kCruiser];
        UnitType& t = world->unitTypes[size_t(kCruiser + (portOnly ? 10 : 0))];
        if (portOnly)
            t.flags |= 0x10000000u;
        CUnitList& p = placeUnit(id, 1, int16_t(kCruiser + (portOnly ? 10 : 0)), x, y, 1.0f);
        fileUnit(*world, ScheduleTableKind::Active, p);
        return p;
    }
};
} // namespace

// A land unit bound for a ship pairs with the nearest one; without a port at the hex it is
// bound for, a ship that sets down anywhere comes first whatever the distance.
TEST(MergeSplit, ReturnTailPairsWithACarrier)
{
    for (bool portThere : {false, true}) {
        PairingWorld f;
        CUnitList& u = f.placeUnit(0x01000001, 1, kRifles, 0, 1, 1.0f);
        u.simOrder.orderFlags = 0x8;
        u.simOrder.secondHex = packHex(5, 1);
        CUnitList& near = f.ship(0x01000010, 3, 1, true);   // three hexes: needs a port
        CUnitList& far = f.ship(0x01000011, 5, 1, false);   // five hexes: sets down anywhere
        if (portThere) {
            CUnitList& port = f.placeUnit(0x01000020, 1, kAirbase, 5, 1);
            f.world->unitTypes[kAirbase].flags2 |= kType2Port;
            (void)port;
        }
        f.step(u);
        const CUnitList& chosen = portThere ? near : far;
        ASSERT_EQ(u.simOrder.linkedUnit, chosen.id) << portThere;
        EXPECT_EQ(chosen.simOrder.linkedUnit, u.id);
        EXPECT_TRUE(u.simOrder.orderFlags & 0x10000000u);
        EXPECT_TRUE(u.stateFlags & 0x10000u);
        EXPECT_TRUE(chosen.stateFlags & 0x200000u);
    }
    // The pairing is dropped as soon as the two are bound for different hexes.
    PairingWorld f;
    CUnitList& u = f.placeUnit(0x01000001, 1, kRifles, 0, 1, 1.0f);
    CUnitList& s = f.ship(0x01000010, 1, 1, false);
    u.simOrder.orderFlags = 0x8 | 0x10000000;
    u.stateFlags |= 0x10000;
    u.simOrder.linkedUnit = s.id;
    s.simOrder.linkedUnit = u.id;
    s.stateFlags |= 0x200000;
    u.simOrder.destHex = s.simOrder.destHex = packHex(3, 1);
    f.step(u);
    EXPECT_EQ(u.simOrder.linkedUnit, s.id);   // same destination: kept
    s.simOrder.destHex = packHex(4, 1);
    f.step(u);
    EXPECT_EQ(u.simOrder.linkedUnit, 0u);
    EXPECT_EQ(s.simOrder.linkedUnit, 0u);
    EXPECT_FALSE(u.stateFlags & 0x10000u);
    EXPECT_FALSE(s.stateFlags & 0x200000u);
    EXPECT_FALSE(u.simOrder.orderFlags & 0x10000000u);
}

// A unit bound for an aircraft carrier that finds none with room heads for a kind-1 base
// less than ten hexes away.
TEST(MergeSplit, ReturnTailWithoutCarrierHeadsForANearBase)
{
    for (int distance : {9, 10}) {
        MilitaryWorld big({"............", "............"});
        World& w = *big.world;
        w.obtainRegion(0);
        w.rebuildRegionIndex();
        CUnitList& u = big.placeUnit(0x01000001, 1, kRifles, 0, 1, 1.0f);
        w.unitTypes[kRifles].col26 = 1.0f;   // weight per item: it needs room
        u.simOrder.orderFlags = 0x10;
        CUnitList& base = big.placeUnit(0x01000020, 1, kAirbase, distance, 1);
        fileUnit(w, ScheduleTableKind::Active, base);
        CUnitList& carrier = big.placeUnit(0x01000010, 1, kFighter, 1, 1, 1.0f);   // no room
        fileUnit(w, ScheduleTableKind::Active, carrier);
        UnitStepFrame frame(w, u);
        frame.type = &w.unitTypes[kRifles];
        mergeSplitStage(frame);
        EXPECT_EQ(u.simOrder.linkedUnit, 0u);
        EXPECT_EQ(u.simOrder.destHex, distance < 10 ? packHex(distance, 1) : 0u) << distance;
    }
}
