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
        f.step(u);
        if (c.merges) {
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
