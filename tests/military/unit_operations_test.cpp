// Scenario rows split into units, spawning, record copies, carried loads and the nearest base.
#include <gtest/gtest.h>

#include "military/unit_operations.h"
#include "military/unit_spawn.h"
#include "tests/military/military_fixture.h"

namespace {
// Walks the world's unit list from its first entry and keeps that order, so a caller that compares
// against a set of values has to sort both sides.
std::vector<float> itemsOfType(const World& world, int type)
{
    std::vector<float> items;
    for (const CLListItem* i = world.units.first; i; i = i->next)
        if (static_cast<const CUnitList*>(i)->unitType == type)
            items.push_back(static_cast<const CUnitList*>(i)->itemCount);
    return items;
}
} // namespace

TEST(UnitOperations, ScenarioRowsSplitIntoUnits)
{
    struct Case {
        float pending;
        std::vector<float> items;
    };
    // The expected items are multiples of the row's itemCount, and they add up to the pending
    // count. With 10 items a unit, 8 pending gives units of 40, 20, 10 and 10, which is 80 items
    // in all; 3 pending gives 15, 10 and 5.
    const Case cases[] = {{8.0f, {4.0f, 2.0f, 1.0f, 1.0f}}, {3.0f, {1.5f, 1.0f, 0.5f}}, {1.0f, {1.0f}}};
    for (const Case& c : cases) {
        MilitaryWorld f({"...."});
        World& w = *f.world;
        auto row = std::make_unique<CUnitList>();
        row->unitType = kRifles;
        row->owner = 1;
        row->id = 0x00000001;
        row->pendingCount = c.pending;
        row->itemCount = 10.0f;
        row->name = newRecordText("Guards");
        // The row is moved into the world here and must not be read afterwards. The checks below
        // find the resulting units through the world's list.
        createUnitCopy(w, std::move(row));
        std::vector<float> expected;
        for (float k : c.items)
            expected.push_back(k * 10.0f);
        std::vector<float> got = itemsOfType(w, kRifles);
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected) << c.pending;
        // Every copy has its own name and its own id.
        std::vector<TextHandle> names;
        std::vector<uint32_t> ids;
        for (CLListItem* i = w.units.first; i; i = i->next) {
            names.push_back(static_cast<CUnitList*>(i)->name);
            ids.push_back(static_cast<CUnitList*>(i)->id);
            EXPECT_STREQ(recordText(static_cast<CUnitList*>(i)->name), "Guards");
        }
        // The names are handles, so sorting puts equal handles side by side for std::unique. The
        // text is the same in every copy, but no two copies may share one handle.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
        // The ids are deliberately left in list order. No equal neighbours here, together with the
        // sorted check that follows, means the ids rise strictly along the list, which also rules
        // out duplicates further apart.
        EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());
        EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    }
    // A missile row adds its count to the unit; a row with work left is under construction.
    MilitaryWorld f({"...."});
    auto rockets = std::make_unique<CUnitList>();
    rockets->unitType = kRocket;
    rockets->pendingCount = 0.5f;
    rockets->itemCount = 2.0f;
    // The pending count is added here, not multiplied: 2 + 0.5 = 2.5 items, in a single unit.
    EXPECT_FLOAT_EQ(createUnitCopy(*f.world, std::move(rockets))->itemCount, 2.5f);
    auto building = std::make_unique<CUnitList>();
    building->unitType = kRifles;
    building->pendingCount = 1.0f;
    building->fullCount = 8.0f;
    building->workLeft = 0.25f;
    CUnitList* b = createUnitCopy(*f.world, std::move(building));
    // The items follow from the full count and the share of work done: 8 x (1 - 0.25) = 6.
    EXPECT_FLOAT_EQ(b->itemCount, 6.0f);
    EXPECT_EQ(b->simOrder.statusBits & 3u, 3u);
}

TEST(UnitOperations, SpawnTakesIdsFromRegionZeroNumbersTheUnitsAndCountsReserveUnits)
{
    MilitaryWorld f({"........", "........"});
    World& w = *f.world;
    Region& zero = *w.obtainRegion(0);
    w.rebuildRegionIndex();
    // The ids come from region 0's counter even though region 1 owns the units. It is raised
    // before use, so 40 makes the first id 41.
    zero.commandCounter = 40;
    Region& r = f.region(1);
    // Numbered on from the region's count of its class, as production numbers them, with the
    // region's settings for new units.
    const uint8_t cls = w.unitTypes[kRifles].classByte;
    r.unitClassSerial[cls] = 6;
    r.simulated.unitSettings[1] = 0x2A;
    uint32_t ids[4] = {};
    // Hex 0 means no place on the map: the three units go to the reserve table and stay out of the
    // hex lists.
    spawnUnits(w, 1, kRifles, 3, 0, 0, 0, ids, 0);
    EXPECT_EQ(ids[0], 41u);
    EXPECT_EQ(ids[2], 43u);
    EXPECT_EQ(r.work.unitClassCounts[0], 3);   // reserve units raise the reserve counter
    EXPECT_EQ(r.unitsPerCategory[0], 0);
    for (uint32_t id : {41u, 42u, 43u}) {
        CUnitList* u = w.findUnitById(id);
        ASSERT_NE(u, nullptr);
        EXPECT_NE(u->simOrder.statusBits & kOrderStatusReserve, 0u);
        EXPECT_FALSE(u->inHexList);
        ASSERT_NE(u->scheduleEntry, nullptr);
        // The first unit filed lands in entry 1, so id 41 is expected at index 41 - 40 = 1 and id
        // 43 at index 3.
        EXPECT_EQ(u->scheduleEntry, &w.reserveSchedules.arrays[1][0].entries[id - 40]);
        EXPECT_EQ(u->serial, 6 + id - 40) << id;
        EXPECT_EQ(u->simOrder.settings, 0x2Au) << id;
        EXPECT_EQ(u->stateFlags & kUnitPending, 0u) << id;
    }
    // The same call with a real hex gives an active unit: it joins the hex's list and raises the
    // per-category count instead of the reserve one.
    CUnitList* placed = spawnUnits(w, 1, kRifles, 1, packHex(3, 1), 0, 1, nullptr, 0);
    ASSERT_NE(placed, nullptr);
    EXPECT_TRUE(placed->inHexList);
    EXPECT_EQ(firstUnitInHex(w, f.hex(3, 1)), placed);
    EXPECT_EQ(r.unitsPerCategory[0], 1);
    EXPECT_FLOAT_EQ(placed->experience, 5.0f);
    EXPECT_EQ(std::memcmp(&placed->simOrder, &placed->viewOrder, sizeof(UnitOrder)), 0);
    // Reserve and placed units share one serial count: 6 at the start, 7 to 9 for the three
    // reserve units, then 10.
    EXPECT_EQ(placed->serial, 10);
    EXPECT_EQ(r.unitClassSerial[cls], 10);
    // A facility is no numbered unit: a structure, seen by every region.
    CUnitList* base = spawnUnits(w, 1, kAirbase, 1, packHex(5, 1), 0, 0, nullptr, 0);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->serial, 0);
    EXPECT_EQ(base->kind, kUnitKindStructure);
    EXPECT_EQ(base->scheduleWords[7], 0xFFFFFFFFu);
    EXPECT_EQ(r.unitClassSerial[cls], 10);
    // A stock type gives one record holding the whole count.
    CUnitList* stock = spawnUnits(w, 1, kRocket, 1000, 0, 0, 0, nullptr, 0);
    EXPECT_FLOAT_EQ(stock->itemCount, 1000.0f);
}

TEST(UnitOperations, CarriedLoadsAndNearestBase)
{
    // The map is ten hexes wide and has to join at its seam for the base search below: from x = 0
    // the base at x = 8 is two steps away across the seam, while the one at x = 5 is five.
    MilitaryWorld f({"..........", ".........."}, true);
    World& w = *f.world;
    w.unitTypes[kRifles].col26 = 2.0f;    // weight per item
    w.unitTypes[kRocket].col26 = 1.0f;
    w.unitTypes[kCruiser].col26 = 10.0f;
    CUnitList& ship = f.placeUnit(0x01000001, 1, kCruiser, 1, 1, 1.0f);
    CUnitList& rifles = f.placeUnit(0x01000002, 1, kRifles, 0, 0, 5.0f);
    CUnitList& rockets = f.placeUnit(0x01000003, 1, kRocket, 0, 0, 4.0f);
    rockets.stateFlags |= kUnitTypeFlag800;
    rifles.load1 = 3.0f;
    // The ship heads one chain linked through nextCarried, and each carried unit also points back
    // to the ship. Both kinds of link are set by hand, so they have to agree.
    ship.nextCarried = &rifles;
    rifles.nextCarried = &rockets;
    rifles.carrier = rockets.carrier = &ship;
    EXPECT_FLOAT_EQ(carriedLoadTotal(w, rockets, true, true, true), 4.0f);               // a missile: its weight
    // Five items of weight 2 plus 3 of load1. The link from the rifles to the rockets only
    // continues the ship's chain, so the rockets' 4 must not count as the rifles' cargo.
    EXPECT_FLOAT_EQ(carriedLoadTotal(w, rifles, true, true, true), 10.0f + 3.0f);       // carried: no cargo
    // The ship's own weight of 10, then the rifles with their load (13) and the rockets (4), 27 in
    // all.
    EXPECT_FLOAT_EQ(carriedLoadTotal(w, ship, false, true, true), 10.0f + 13.0f + 4.0f);
    // The sum leaves out the ship itself. The last two switches choose what counts: the first of
    // them ordinary units, the second missiles.
    EXPECT_FLOAT_EQ(carriedLoadSum(w, ship, false, true, false), 13.0f);
    EXPECT_FLOAT_EQ(carriedLoadSum(w, ship, false, false, true), 4.0f);

    // Bases: from hex 0 the first in table order; else the nearest, across the seam.
    CUnitList& far = f.placeUnit(0x01000010, 1, kAirbase, 5, 1);
    CUnitList& near = f.placeUnit(0x01000011, 1, kAirbase, 8, 1);
    // The filing order matters: the far base goes in first, so a search from hex 0, which has no
    // distances to compare, must return it.
    fileUnit(w, ScheduleTableKind::Active, far);
    fileUnit(w, ScheduleTableKind::Active, near);
    CUnitList& plane = f.placeUnit(0x01000020, 1, kFighter, 0, 1);
    EXPECT_EQ(findNearestBase(w, plane, 0xFFFFFFFFu, 0, false, false), packHex(5, 1));
    EXPECT_EQ(findNearestBase(w, plane, 0xFFFFFFFFu, packHex(0, 1), false, false), packHex(8, 1));
    // A result of 0 means that no base fits, although two airbases are filed.
    EXPECT_EQ(findNearestBase(w, plane, 2, packHex(0, 1), false, false), 0u);   // no port
}

TEST(UnitOperations, FacilityRowsNameTheirHexAndBindingFilesTheFacility)
{
    MilitaryWorld f({"....", "...."});
    World& w = *f.world;
    // The row below names no owner, so the 3 expected later can only come from this hex.
    f.hex(2, 1).owner = 3;
    auto row = std::make_unique<CUnitList>();
    row->unitType = kAirbase;
    row->position = packHex(2, 1);
    row->kind = kUnitKindStructure;
    const TextHandle place = newRecordText("Northfield");
    // The place name has no field of its own in the record. Its handle is copied as bytes to its
    // offset in the raw rest of the image, where createUnitCopy picks it up for the hex.
    std::memcpy(row->rest + unit_image::kPlaceName, &place, sizeof place);
    CUnitList* base = createUnitCopy(w, std::move(row));
    ASSERT_NE(base, nullptr);
    EXPECT_STREQ(recordText(f.hex(2, 1).text), "Northfield");   // the hex takes the text
    EXPECT_TRUE(f.hex(2, 1).flags & 0x80);
    EXPECT_EQ(base->owner, 3);                                   // a facility belongs to its hex's owner
    EXPECT_EQ(base->simOrder.targetClassMask, 0x1F);

    // Binding to a type: a fresh facility of the type, filed under category 4 of its owner.
    initUnitFromType(w, *base, true, kAirbase, kUnitKindStructure);
    ASSERT_NE(base->scheduleEntry, nullptr);
    // The table is indexed by owner, then category: region 3, category 4. As with the reserve
    // units, the first one filed takes entry 1.
    EXPECT_EQ(base->scheduleEntry, &w.activeSchedules.arrays[3][4].entries[1]);
    EXPECT_EQ(base->simOrder.statusBits, 3u);
    EXPECT_EQ(std::memcmp(&base->simOrder, &base->viewOrder, sizeof(UnitOrder)), 0);
    EXPECT_FLOAT_EQ(base->fullCount, 1.0f);
    EXPECT_EQ(base->scheduleWords[7], 0xFFFFFFFFu);
}
