// The resupply step: what a unit draws from its region's stocks by the level of its hex, the
// all-or-nothing draw with the hex owner as a second source, the serviced mark, and the
// hand-out of supplies to the units around a unit.
#include <gtest/gtest.h>

#include "military/resupply.h"
#include "military/unit_stages.h"
#include "tests/military/military_fixture.h"

namespace {
struct SupplyWorld : MilitaryWorld {
    SupplyWorld() : MilitaryWorld({"....", "....", "...."})
    {
        UnitType& t = world->unitTypes[kRifles];
        t.col32 = 8.0f;   // fuel per item (above 4: a quarter of it per rate unit)
        t.col28 = 2.0f;   // fire stock per item
        t.col25 = 1.0f;   // supplies per item
        t.col26 = 1.0f;   // weight per item
        t.col23 = 5.0f;   // work per item
        for (int r = 1; r <= 3; ++r) {
            region(r).products[3].stock = 10.0f;
            region(r).products[10].stock = 10.0f;
        }
    }

    // A rifle unit with empty loads, due for its list step, on hex (1, 1) of the given level.
    CUnitList& emptyUnit(uint32_t id, int level)
    {
        CUnitList& u = placeUnit(id, 1, kRifles, 1, 1);
        u.condition = 0.8f;
        hex(1, 1).supplyLevel = uint8_t(level);
        return u;
    }

    StageResult step(CUnitList& u, bool holdMark = true)
    {
        UnitStepFrame f(*world, u);
        f.type = unitTypeById(*world, u.unitType);
        f.owner = world->region(u.owner);
        f.hex = unitHex(*world, u);
        f.supplyLevel = std::max(int(f.hex->supplyLevel) - 1, 0);
        f.holdMark = holdMark;
        lastListStep = false;
        const StageResult r = resupplyStep(f);
        lastListStep = f.listStepRan;
        return r;
    }
    bool lastListStep = false;
};
} // namespace

TEST(Resupply, DrawsByTheLevelOfItsHex)
{
    // Rate R = L x readiness x 0.5; fuel R x 2 / 60, fire stock R / 240, supplies R / 30.
    struct Case {
        int level;
        uint8_t hexOwner;
        bool base;
        float fuel, fire, supply;
    } cases[] = {
        {0, 0, false, 0.0f, 0.0f, 0.0f},              // nobody's hex without a level: nothing
        {0, 1, false, 0.4f / 30, 0.0f, 0.0f},         // an owned hex counts as level 1: fuel only
        {2, 1, false, 0.4f / 30, 0.0f, 0.0f},         // level 1 above the first: still fuel only
        {4, 1, false, 1.2f / 30, 1.2f / 240, 1.2f / 30},
        {4, 1, true, 4.8f / 30, 4.8f / 240, 4.8f / 30},   // a base of its kind: four times
    };
    for (const Case& c : cases) {
        SupplyWorld f;
        if (c.base) {
            CUnitList& b = f.placeUnit(0x01000100, 1, kAirbase, 1, 1);
            b.itemCount = 1.0f;
            f.world->unitTypes[kAirbase].flags &= ~kTypeAirfield;   // a land base
        }
        CUnitList& u = f.emptyUnit(0x01000001, c.level);
        f.hex(1, 1).owner = c.hexOwner;
        f.step(u);
        SCOPED_TRACE(c.level);
        // What was drawn (the unit may pass its supplies on to itself at once).
        EXPECT_NEAR(10.0f - f.region(1).products[3].stock, c.fuel, 2e-6f);
        EXPECT_NEAR(10.0f - f.region(1).products[10].stock, c.fire + c.supply, 2e-6f);
        EXPECT_EQ(f.lastListStep, c.fuel > 0.0f);
    }
}

TEST(Resupply, TakesTheWholeAmountFromOneStockOrNothing)
{
    SupplyWorld f;
    CUnitList& u = f.emptyUnit(0x01000001, 2);
    const float want = 0.4f / 30;
    f.region(1).products[3].stock = want * 0.5f;     // the owner is short
    f.hex(1, 1).owner = 2;
    f.region(2).products[3].stock = 5.0f;            // the hex owner is not
    f.step(u);
    EXPECT_NEAR(u.load0, want, 1e-6f);
    EXPECT_FLOAT_EQ(f.region(1).products[3].stock, want * 0.5f);
    EXPECT_NEAR(f.region(2).products[3].stock, 5.0f - want, 1e-6f);

    // Both short: nothing, though the request is counted.
    f.region(2).products[3].stock = want * 0.5f;
    const float before = u.load0;
    const float asked = f.region(1).products[3].industrialDemandPerDay;
    f.step(u);
    EXPECT_EQ(u.load0, before);
    EXPECT_GT(f.region(1).products[3].industrialDemandPerDay, asked);
    EXPECT_FLOAT_EQ(f.region(1).products[3].industrialUsePerDay, want);
}

TEST(Resupply, FullUnitIsMarkedServicedAndItemsAreReplaced)
{
    SupplyWorld f;
    CUnitList& u = f.emptyUnit(0x01000001, 4);
    u.load0 = 80.0f;
    u.load1 = 20.0f;
    u.load2 = 10.0f;
    u.fullCount = 10.0005f;   // within the tolerance
    f.step(u);
    EXPECT_TRUE(u.stateFlags & 0x4000000);
    EXPECT_EQ(u.itemCount, u.fullCount);
    // A serviced unit is left alone even when it lacks something again.
    u.load0 = 0.0f;
    f.step(u);
    EXPECT_EQ(u.load0, 0.0f);

    // Missing items come back by weight from the supply stock, at level 2 or more only.
    SupplyWorld g;
    CUnitList& v = g.emptyUnit(0x01000002, 4);
    v.itemCount = 5.0f;
    v.load0 = 80.0f;
    g.step(v);
    EXPECT_GT(v.itemCount, 5.0f);
    EXPECT_LT(g.region(1).products[10].stock, 10.0f);
}

TEST(Resupply, SuppliesAreHandedOutInProportionToNeed)
{
    // A land unit hands out at most 1 of each store per unit; two units lacking 10 of fire
    // stock each share what the server holds when it holds less.
    for (const float held : {5.0f, 100.0f}) {
        SupplyWorld f;
        CUnitList& server = f.placeUnit(0x01000001, 1, kRifles, 1, 1);
        server.load0 = 80.0f;
        server.load1 = 20.0f;
        server.load2 = held;
        CUnitList& a = f.placeUnit(0x01000002, 1, kRifles, 2, 1);
        CUnitList& b = f.placeUnit(0x01000003, 1, kRifles, 1, 2);
        CUnitList& enemy = f.placeUnit(0x03000001, 3, kRifles, 1, 2);
        for (CUnitList* u : {&a, &b, &enemy}) {
            u->load0 = 80.0f;
            u->load1 = 10.0f;
        }
        EXPECT_EQ(handOutSupplies(*f.world, server), 2);
        const float share = std::min(1.0f, held / 20.0f);
        EXPECT_FLOAT_EQ(a.load1, 10.0f + share);
        EXPECT_FLOAT_EQ(b.load1, 10.0f + share);
        EXPECT_EQ(enemy.load1, 10.0f);
        EXPECT_FLOAT_EQ(server.load2, held - 2.0f * share);
    }
}
