// Production: units made by the production commands, their confirmation, units made at
// once, and dismantling with its refunds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "world/unit_record.h"
#include "military/unit_schedule.h"
#include "nation/production_queue.h"
#include "tests/nation/research_fixture.h"

namespace {

// Design 100 of the research world: work 5 per item, class strength 4, category 1, and
// materials 2, 3 and 4 per item.
struct ProductionWorld : ResearchWorld {
    ProductionWorld() {
        UnitType& t = world->unitTypes[100];
        t.col26 = 2.0f;
        t.col24 = 3.0f;
        t.col25 = 4.0f;
        world->state.minuteCounter = 100;
    }
    ~ProductionWorld() { world->freeUnits(); }
    uint32_t produce(uint32_t type, uint32_t a1, uint32_t kind = kCmdProduceUnit, int r = 2) {
        GameCommand c{};
        initCommandHeader(*world, c, kind);
        c.region = uint8_t(r);
        c.a0 = type;
        c.a1 = a1;
        c.position = packHex(3, 2);
        return issueCommand(*world, c, false);
    }
    void dismantle(uint32_t id, int r = 2) {
        GameCommand c{};
        initCommandHeader(*world, c, kCmdDismantleUnit);
        c.region = uint8_t(r);
        c.a0 = id;
        issueCommand(*world, c, false);
        runQueued();
    }
    CUnitList* unit(uint32_t id) { return world->findUnitById(id); }
};

TEST(Production, UnitsUnderConstructionAreMadeThenConfirmed)
{
    ProductionWorld f;
    const uint32_t a = f.produce(100, floatWord(2.0f));
    const uint32_t b = f.produce(100, floatWord(0.0f));
    CUnitList* u = f.unit(a);
    ASSERT_NE(u, nullptr);
    EXPECT_TRUE(u->stateFlags & kUnitPending);
    EXPECT_EQ(u->owner, 2);
    EXPECT_EQ(u->position, packHex(3, 2));
    // Fewer items than the class strength cost more per item: 5 x 2 x sqrt(4 / 2).
    EXPECT_FLOAT_EQ(u->cost, 5.0f * 2.0f * std::sqrt(2.0f));
    EXPECT_FLOAT_EQ(f.unit(b)->cost, 5.0f * 4.0f);   // 0 stands for the class strength
    EXPECT_EQ(u->simOrder.statusBits, 0x3u);            // placed, under construction
    EXPECT_FLOAT_EQ(u->strength, 1.0f * 1.0f * 2.0f * std::sqrt(0.8f));
    EXPECT_EQ(f.region(2).builtUnits, 0);
    // The region counts a unit's serial number when the unit comes into being, at its
    // command's minute on every machine: until then it exists on the issuing machine alone,
    // and a unit the simulation makes meanwhile takes the number first, everywhere.
    CUnitList* meanwhile = createUnitNow(*f.world, f.region(2), 100, 1.0f, 0, false);
    ASSERT_NE(meanwhile, nullptr);
    EXPECT_EQ(meanwhile->serial, 1);
    f.runQueued();
    EXPECT_FALSE(u->stateFlags & kUnitPending);
    EXPECT_EQ(u->serial, 2);
    EXPECT_EQ(f.unit(b)->serial, 3);
    EXPECT_EQ(f.region(2).builtUnits, 2);

    // 0x113: one order edit in flight until the simulated run; not counted.
    const uint32_t c = f.produce(100, 3, kCmdProduceStockUnit);
    EXPECT_EQ(f.unit(c)->editsInFlight, 1);
    EXPECT_EQ(f.unit(c)->position, 0u);
    EXPECT_FLOAT_EQ(f.unit(c)->buildValue, 3.0f);
    f.unit(c)->simOrder.destHex = 77;
    f.runQueued();
    EXPECT_EQ(f.unit(c)->editsInFlight, 0);
    EXPECT_EQ(f.unit(c)->viewOrder.destHex, 77u);
    EXPECT_EQ(f.region(2).builtUnits, 2);

    // Ids in the list stay sorted whatever order the units come in.
    uint32_t last = 0;
    for (CLListItem* i = f.world->units.first; i; i = i->next) {
        EXPECT_GT(static_cast<CUnitList*>(i)->id, last);
        last = static_cast<CUnitList*>(i)->id;
    }
}

// Confirmed units are filed as arriving: the 64th of one region and category doubles the
// array (entry 0 is the header) and every unit's back reference follows its entry.
TEST(Production, FilingGrowsTheArrivingArrayAndKeepsBackReferences)
{
    ProductionWorld f;
    std::vector<uint32_t> ids;
    for (int i = 0; i < 64; ++i)
        ids.push_back(f.produce(100, floatWord(1.0f)));
    f.runQueued();
    const CUnitList& first = *f.unit(ids[0]);
    UnitScheduleArray& array = f.world->arrivingSchedules.arrays[2][scheduleCategoryOf(*f.world, first)];
    EXPECT_EQ(array.capacity(), 128u);
    EXPECT_EQ(array.count(), 65u);
    for (size_t i = 0; i < ids.size(); ++i) {
        const CUnitList& u = *f.unit(ids[i]);
        ASSERT_EQ(u.scheduleEntry, &array.entries[i + 1]) << i;
        EXPECT_EQ(u.scheduleEntry->unit, u.handle);
    }
    EXPECT_EQ(findScheduleEntry(*f.world, 2, 100, 0, 1), nullptr);   // arriving units are not offered
}

TEST(Production, BadBuildValuesAndTypesMakeNothing)
{
    ProductionWorld f;
    for (float v : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1.0f})
        f.produce(100, floatWord(v));
    f.produce(99, floatWord(1.0f));       // an empty slot
    f.produce(30000, floatWord(1.0f));    // past the table
    f.runQueued();
    EXPECT_EQ(f.world->units.count, 0);
    EXPECT_EQ(f.region(2).builtUnits, 0);
}

TEST(Production, DismantlingRefundsWhatWasPaid)
{
    const struct {
        const char* what;
        bool building;
        float costLeft;      // of the full cost 5 x 4 x 1 = 20 (four items)
        float part;          // of the material shares
    } cases[] = {
        {"nothing paid", true, 20.0f, 0.0f},
        {"a quarter paid", true, 15.0f, 0.25f},
        {"finished", false, 0.0f, 0.9f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProductionWorld f;
        const uint32_t id = f.produce(100, floatWord(4.0f));
        f.runQueued();
        CUnitList& u = *f.unit(id);
        u.cost = c.costLeft;
        if (!c.building)
            u.simOrder.statusBits &= ~0x2u;
        u.load0 = 1.0f;
        u.load1 = 2.0f;
        u.load2 = 3.0f;
        f.region(2).unitsPerCategory[u.unitClass] = 1;
        f.dismantle(id);
        const Region& r = f.region(2);
        // Shares: 4 x material + 0.09 (the first is halved only for categories 2 and 3).
        EXPECT_FLOAT_EQ(r.products[10].stock, 2.0f + 3.0f + (4 * 2.0f + 0.09f) * c.part);
        EXPECT_FLOAT_EQ(r.products[9].stock, (4 * 3.0f + 0.09f) * c.part);
        EXPECT_FLOAT_EQ(r.products[6].stock, (4 * 4.0f + 0.09f) * c.part);
        EXPECT_FLOAT_EQ(r.products[3].stock, 1.0f);
        EXPECT_EQ(r.builtUnits, c.building ? 0 : 1);
        EXPECT_EQ(r.unitsPerCategory[u.unitClass], c.building ? 1 : 0);
        EXPECT_TRUE(u.stateFlags & kUnitRemoved);
        EXPECT_EQ(u.load0 + u.load1 + u.load2, 0.0f);
    }
}

TEST(Production, OnlyTheRegionsOwnPlacedUnitIsDismantled)
{
    ProductionWorld f;
    const uint32_t pending = f.produce(100, floatWord(1.0f));
    CUnitList* u = f.unit(pending);
    f.dismantle(pending, 1);                 // another region's unit
    EXPECT_FALSE(u->stateFlags & kUnitRemoved);
    u->simOrder.statusBits &= ~0x1u;          // not placed
    f.dismantle(pending);
    EXPECT_FALSE(u->stateFlags & kUnitRemoved);
    u->simOrder.statusBits |= 0x1u;
    f.dismantle(pending);
    EXPECT_TRUE(u->stateFlags & kUnitRemoved);
    const float stock = f.region(2).products[9].stock;
    f.dismantle(pending);                    // already gone
    EXPECT_EQ(f.region(2).products[9].stock, stock);
}

TEST(Production, UnitsMadeAtOnceAreFinishedAndOwnTheNextId)
{
    ProductionWorld f;
    f.world->unitTypes[100].col19 = 40;   // a moving type: its speed is filled in at making
    Region& r = f.region(2);
    r.commandCounter = 41;
    CUnitList* u = createUnitNow(*f.world, r, 100, 2.0f, 0x3, false);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->id, 0x0200002Au);
    EXPECT_EQ(r.commandCounter, 42u);
    EXPECT_FALSE(u->stateFlags & kUnitPending);
    EXPECT_EQ(u->cost, 0.0f);
    EXPECT_EQ(u->simOrder.statusBits & 0x2u, 0u);
    // Made at once, it is activated at once: out of reserve, the order's top state byte cleared.
    EXPECT_EQ(u->simOrder.statusBits & 0x1u, 0u);
    EXPECT_EQ(u->simOrder.stateFlags, 0u);
    EXPECT_EQ(u->editsInFlight, 0);
    // With no edit in flight the view copy is the simulated order, speed included.
    EXPECT_EQ(u->simOrder.speedPercent, 100);
    EXPECT_EQ(std::memcmp(&u->viewOrder, &u->simOrder, sizeof u->simOrder), 0);
    EXPECT_EQ(r.builtUnits, 0);
    EXPECT_EQ(createUnitNow(*f.world, r, 99, 1.0f, 0, false), nullptr);

    // Found among the active units of its category by type and mode bits.
    u->simOrder.stateFlags = 0x0C000000u;
    fileUnit(*f.world, ScheduleTableKind::Active, *u);
    EXPECT_EQ(findScheduleEntry(*f.world, 2, 100, 0x3, 1), u);
    EXPECT_EQ(findScheduleEntry(*f.world, 2, 100, 0x1, 1), nullptr);
    EXPECT_EQ(findScheduleEntry(*f.world, 2, 101, 0x3, 1), nullptr);
    EXPECT_EQ(findScheduleEntry(*f.world, 1, 100, 0x3, 1), nullptr);
    u->simOrder.linkedUnit = 5;   // assigned
    EXPECT_EQ(findScheduleEntry(*f.world, 2, 100, 0x3, 1), nullptr);
}

} // namespace
